/*
 * Moves a study from one round to the next and keeps its files in step with the method in memory.
 * Once the last planned round's runs are done, Advance reads their measures, lets the method take
 * them, saves values and state, and plans on from there. LatestMethod serves the readers: it
 * rebuilds the method from the newest state file for the status and the tables.
 */
#include "sweep/search/rounds.h"

#include <cstdio>
#include <limits>

#include "sweep/io/csvtable.h"
#include "sweep/io/files.h"
#include "sweep/results/runfiles.h"
#include "sweep/results/runmeasure.h"
#include "sweep/search/abc.h"
#include "sweep/search/nsga2.h"
#include "sweep/search/replicate.h"

namespace fs = std::filesystem;

namespace {

fs::path ValuesFile(const fs::path& dir, int round) {
  return dir / "rounds" / (std::to_string(round) + ".values");
}

// Every run's values of the round, read from its records.
std::string ReadValues(const StudyRecords& records, const StudyPlan& plan, int round,
                       const std::vector<MeasureOf>& measures, RoundValues* values) {
  const RunFiles files(records);
  const int end = plan.roundEnds[static_cast<std::size_t>(round - 1)];
  values->clear();
  for (int run = plan.RoundStart(round); run <= end; ++run) {
    // The row is added as all NaN before the run is looked at, so a failed run or a missing
    // measure keeps its place and row i stays the round's i-th run.
    std::vector<double>& row = values->emplace_back(measures.size(), std::numeric_limits<double>::quiet_NaN());
    bool failed = false;
    if (!records.IsDone(run, &failed) || failed) continue;
    for (std::size_t m = 0; m < measures.size(); ++m) {
      double value = 0;
      bool has = false;
      if (std::string error = RunValue(files, plan, run, measures[m], &value, &has); !error.empty()) return error;
      if (has) row[m] = value;
    }
  }
  return "";
}

std::string ValuesCsv(const StudyPlan& plan, int round, const RoundValues& values, std::size_t measures) {
  std::vector<std::string> header = {"run", "point"};
  for (std::size_t m = 0; m < measures; ++m) header.push_back("value_" + std::to_string(m + 1));
  std::string text = CsvLine(header);
  const int start = plan.RoundStart(round);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Run numbers start at 1 and the vector at 0: in a round that starts at run 41, i = 2 gives
    // plan.runs[42], which is run 43.
    const PlannedRun& run = plan.runs[static_cast<std::size_t>(start - 1) + i];
    std::vector<std::string> row = {std::to_string(run.run), std::to_string(run.point)};
    for (double value : values[i]) row.push_back(HasValue(value) ? CsvNumber(value) : "");
    text += CsvLine(row);
  }
  return text;
}

bool RoundDone(const StudyRecords& records, const StudyPlan& plan, int round) {
  const int end = plan.roundEnds[static_cast<std::size_t>(round - 1)];
  for (int run = plan.RoundStart(round); run <= end; ++run) {
    if (!records.IsDone(run)) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<RoundMethod> MakeRoundMethod(const Study& study, const StudyPlan& plan) {
  if (!study.searched) return MakeReplication(study, plan);
  if (study.search.method == SearchMethod::kNsga2) return MakeNsga2(study);
  return MakeAbc(study);
}

StudyRounds::StudyRounds(fs::path dir, const Study& study) : _dir(std::move(dir)), _study(study) {}

std::string StudyRounds::StateAfter(int round, const StudyPlan& plan) {
  // After a Take in this object the method is already at the round and its file need not be read.
  // Otherwise it is built anew, so that nothing of another round is left in it.
  if (_method != nullptr && _method->Round() == round) return "";
  _method = MakeRoundMethod(_study, plan);
  if (round == 0) return "";
  std::string text;
  const fs::path file = RoundState(_dir, round);
  if (std::string error = ReadWholeFile(file, &text); !error.empty()) return error;
  if (std::string error = _method->Restore(text); !error.empty()) return file.string() + ": " + error;
  if (_method->Round() != round) return file.string() + ": holds the state after another round";
  return "";
}

std::string StudyRounds::Advance(const StudyRecords& records, StudyPlan* plan, bool* ended) {
  *ended = false;
  for (;;) {
    const int round = plan->Rounds();
    std::error_code ec;
    // A missing state means that the round has not been taken in yet. If another worker has
    // written it, this block is skipped and StateAfter below reads the file.
    if (!fs::exists(RoundState(_dir, round), ec)) {
      // Not an error: runs are still open, and *ended stays false so that the caller can ask
      // again.
      if (!RoundDone(records, *plan, round)) return "";
      if (std::string error = StateAfter(round - 1, *plan); !error.empty()) return error;
      // The runs returned are dropped, as they are planned already. The call is for its side
      // effect: Replicator's Take matches values to points by the list that Propose leaves behind.
      _method->Propose();
      RoundValues values;
      if (std::string error = ReadValues(records, *plan, round, _method->Measures(), &values); !error.empty()) {
        return error;
      }
      _method->Take(values);
      // The values first: whoever finds the state finds them too.
      if (std::string error = WriteFileAtomically(
              ValuesFile(_dir, round), ValuesCsv(*plan, round, values, _method->Measures().size()));
          !error.empty()) {
        return error;
      }
      if (std::string error = WriteFileAtomically(RoundState(_dir, round), _method->Save()); !error.empty()) {
        return error;
      }
    }
    if (std::string error = StateAfter(round, *plan); !error.empty()) return error;
    std::vector<PlannedRun> runs = _method->Propose();
    if (runs.empty()) {
      *ended = true;
      // Advance may be called again after the end; the flag keeps this object from writing the
      // tables twice.
      if (_tablesWritten) return "";
      std::vector<RoundValues> rounds;
      if (std::string error = ReadRoundValues(_dir, *plan, &rounds); !error.empty()) return error;
      _tablesWritten = true;
      return _method->WriteTables(_dir, *plan, rounds);
    }
    // The loop then looks at the round just added: it returns if that round's runs are open, or
    // catches up if other workers have already finished them.
    if (std::string error = AddRound(_dir, std::move(runs), plan); !error.empty()) return error;
  }
}

std::string ReadRoundValues(const fs::path& dir, const StudyPlan& plan, std::vector<RoundValues>* rounds) {
  rounds->clear();
  for (int round = 1; round <= plan.Rounds(); ++round) {
    const fs::path file = ValuesFile(dir, round);
    std::error_code ec;
    // Rounds are taken in order, so the first missing file ends the list, which may be shorter
    // than plan.Rounds().
    if (!fs::exists(file, ec)) break;
    CsvTable table;
    if (std::string error = ReadCsv(file, &table); !error.empty()) return error;
    RoundValues& values = rounds->emplace_back();
    const int start = plan.RoundStart(round);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      const std::vector<std::string>& row = table.rows[r];
      int run = 0;
      if (!ParseNumber(row[0], &run) || run != start + static_cast<int>(r)) {
        return file.string() + ":" + std::to_string(r + 2) + ": not the round's run " +
               std::to_string(start + static_cast<int>(r));
      }
      std::vector<double>& v = values.emplace_back();
      for (std::size_t c = 2; c < row.size(); ++c) {
        double x = std::numeric_limits<double>::quiet_NaN();
        if (!row[c].empty() && !ParseNumber(row[c], &x)) {
          return file.string() + ":" + std::to_string(r + 2) + ": \"" + row[c] + "\" is not a number";
        }
        v.push_back(x);
      }
    }
  }
  return "";
}

std::unique_ptr<RoundMethod> LatestMethod(const fs::path& dir, Study* study, StudyPlan* plan,
                                          std::string* error) {
  std::string text;
  // The error is held back until the plan is loaded, and a plan error goes ahead of it. For a
  // study not in rounds *error is left untouched, so callers have to pass it empty.
  const std::string unread = ReadStudy(dir / "study.toml", study, &text);
  // The plan of a study not in rounds is not needed here, and reading a
  // million runs' plan takes a while (collect asks twice).
  if (unread.empty() && !study->InRounds()) return nullptr;
  if (*error = LoadPlan(dir, plan); !error->empty()) return nullptr;
  if (*error = unread; !error->empty()) return nullptr;
  std::unique_ptr<RoundMethod> method = MakeRoundMethod(*study, *plan);
  std::error_code ec;
  // The last planned round has no state while its runs are open: with 5 rounds planned and states
  // up to 4, the method is restored to 4. At 0 it stays as built.
  int round = plan->Rounds();
  while (round > 0 && !fs::exists(RoundState(dir, round), ec)) --round;
  if (round == 0) return method;
  if (*error = ReadWholeFile(RoundState(dir, round), &text); !error->empty()) return nullptr;
  if (std::string why = method->Restore(text); !why.empty()) {
    *error = RoundState(dir, round).string() + ": " + why;
    return nullptr;
  }
  return method;
}

std::string PrintRoundStatus(const fs::path& dir) {
  Study study;
  StudyPlan plan;
  std::string error;
  // Replicator keeps a reference to the study, so study is declared before the method and outlives
  // it.
  std::unique_ptr<RoundMethod> method = LatestMethod(dir, &study, &plan, &error);
  if (method == nullptr) return error;
  // Propose is asked only once the last planned round is taken; before that it would return runs
  // that are already planned and say nothing about the end.
  const bool ended = method->Round() == plan.Rounds() && method->Propose().empty();
  const char* what = study.searched ? MethodName(study.search.method) : "replication";
  std::printf("%s: round %d planned, %d taken%s\n", what, plan.Rounds(), method->Round(),
              ended ? "; ended" : "");
  for (const std::string& line : method->Status()) std::printf("%s\n", line.c_str());
  return "";
}

std::string WriteRoundTables(const fs::path& dir) {
  Study study;
  StudyPlan plan;
  std::string error;
  std::unique_ptr<RoundMethod> method = LatestMethod(dir, &study, &plan, &error);
  if (method == nullptr) return error;
  std::vector<RoundValues> rounds;
  if (error = ReadRoundValues(dir, plan, &rounds); !error.empty()) return error;
  return method->WriteTables(dir, plan, rounds);
}
