#define EVO_MODULE "PLAN"
#include "sweep/study/plan.h"

#include <stdio.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <map>

#include "application/config.h"
#include "application/csv.h"
#include "foundation/evocore.h"
#include "sweep/io/csvtable.h"
#include "sweep/study/design.h"
#include "sweep/io/files.h"
#include "sweep/io/lines.h"
#include "sweep/study/studydir.h"

namespace fs = std::filesystem;

namespace {

// A directory path without a trailing separator, so that its parent and
// name are what they look like ("out/" is out in its parent).
fs::path Plain(const fs::path& dir) {
  fs::path plain = fs::absolute(dir).lexically_normal();
  if (!plain.has_filename() && plain.has_parent_path()) plain = plain.parent_path();
  return plain;
}

// Whether the study in dir is this one: the same plan.csv, design.csv,
// [base] values, [record] table and sample seed (which draws the analysis's
// resamples even where it draws no design), so an edited comment in the
// study file still counts as the same; names the first file that differs in
// *differs.
bool SamePlan(const fs::path& dir, const Study& study, const std::string& planCsv,
              const std::string& designCsv, std::string* differs) {
  std::string text;
  if (!ReadWholeFile(dir / "plan.csv", &text).empty() || text != planCsv) {
    *differs = (dir / "plan.csv").string();
    return false;
  }
  std::error_code ec;
  if (!designCsv.empty() || fs::exists(dir / "design.csv", ec)) {
    if (!ReadWholeFile(dir / "design.csv", &text).empty() || text != designCsv) {
      *differs = (dir / "design.csv").string();
      return false;
    }
  }
  Study planned;
  std::string plannedText;
  using Values = std::map<std::string, std::string>;
  if (!ReadStudy(dir / "study.toml", &planned, &plannedText).empty() ||
      Values(planned.base.begin(), planned.base.end()) != Values(study.base.begin(), study.base.end()) ||
      planned.recording != study.recording || planned.sample.seed != study.sample.seed) {
    *differs = (dir / "study.toml").string();
    return false;
  }
  return true;
}

std::string Fill(const fs::path& work, const std::string& studyText, const std::string& planCsv,
                 const std::string& designCsv, bool rounds) {
  std::error_code ec;
  for (const char* sub : {"logs", "claims", "work", "rounds"}) {
    if (!rounds && std::string(sub) == "rounds") continue;
    if (fs::create_directory(work / sub, ec); ec) {
      return "cannot create " + (work / sub).string() + ": " + ec.message();
    }
  }
  if (std::string error = WriteNewFile(work / "study.toml", studyText); !error.empty()) return error;
  if (!designCsv.empty()) {
    if (std::string error = WriteNewFile(work / "design.csv", designCsv); !error.empty()) return error;
  }
  return WriteNewFile(work / "plan.csv", planCsv);
}

// Moves the prepared study into dir: at once when dir does not exist yet;
// into an existing (empty) dir entry by entry, plan.csv last, since
// renaming over it would leave whoever stands in it in a deleted directory.
std::string Install(const fs::path& work, const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    if (::rename(work.c_str(), dir.c_str()) == 0) return "";
    return "cannot create " + dir.string() + ": " + std::strerror(errno);
  }
  for (const char* entry : {"logs", "claims", "work", "rounds", "study.toml", "design.csv", "plan.csv"}) {
    if (!fs::exists(work / entry, ec)) continue;
    if (::rename((work / entry).c_str(), (dir / entry).c_str()) != 0) {
      return "cannot write " + (dir / entry).string() + ": " + std::strerror(errno);
    }
  }
  fs::remove(work, ec);
  return "";
}

}  // namespace

namespace {

// The values of every point of the grid, the last key varying fastest.
std::vector<std::vector<std::string>> GridPoints(const Study& study) {
  std::vector<std::vector<std::string>> points;
  std::vector<std::size_t> index(study.grid.size(), 0);
  for (std::int64_t point = 0; point < study.PointCount(); ++point) {
    std::vector<std::string>& values = points.emplace_back();
    for (std::size_t k = 0; k < study.grid.size(); ++k) values.push_back(study.grid[k].values[index[k]]);
    for (std::size_t k = study.grid.size(); k-- > 0;) {
      if (++index[k] < study.grid[k].values.size()) break;
      index[k] = 0;
    }
  }
  return points;
}

// The values of a search's first points.
std::vector<std::vector<std::string>> SearchPoints(const Search& search) {
  std::vector<std::vector<std::string>> points;
  for (const std::vector<double>& u : FirstSearchPoints(search)) {
    std::vector<std::string>& values = points.emplace_back();
    for (std::size_t k = 0; k < search.ranges.size(); ++k) values.push_back(SampledValue(search.ranges[k], u[k]));
  }
  return points;
}

// The values of every point of the sampled design.
std::vector<std::vector<std::string>> SampledPoints(const Sample& sample) {
  std::vector<std::vector<std::string>> points;
  for (const DesignPoint& point : MakeDesign(sample).points) {
    std::vector<std::string>& values = points.emplace_back();
    for (std::size_t k = 0; k < sample.ranges.size(); ++k) {
      values.push_back(SampledValue(sample.ranges[k], point.u[k]));
    }
  }
  return points;
}

}  // namespace

StudyPlan MakePlan(const Study& study) {
  EVO_ASSERT(study.RunCount() <= kMaxRuns && !study.seeds.empty());
  StudyPlan plan;
  if (study.searched) {
    for (const RangeKey& key : study.search.ranges) plan.gridKeys.push_back(key.name);
  } else if (study.sampled) {
    for (const RangeKey& key : study.sample.ranges) plan.gridKeys.push_back(key.name);
  } else {
    for (const GridKey& key : study.grid) plan.gridKeys.push_back(key.name);
  }
  const auto points = study.searched  ? SearchPoints(study.search)
                      : study.sampled ? SampledPoints(study.sample)
                                      : GridPoints(study);
  plan.points = static_cast<int>(points.size());
  const std::size_t seeds = study.FirstSeeds();
  for (int point = 1; point <= plan.points; ++point) {
    for (std::size_t s = 0; s < seeds; ++s) {
      if (s == 0) plan.firstRuns.push_back(static_cast<int>(plan.runs.size() + 1));
      plan.runs.push_back({static_cast<int>(plan.runs.size() + 1), point,
                           points[static_cast<std::size_t>(point - 1)], std::to_string(study.seeds[s])});
    }
  }
  plan.roundEnds = {static_cast<int>(plan.runs.size())};
  return plan;
}

std::string PlannedValue(const StudyPlan& plan, const PlannedRun& run, const std::string& key) {
  for (std::size_t k = 0; k < plan.gridKeys.size(); ++k) {
    if (plan.gridKeys[k] == key) return run.values[k];
  }
  for (const auto& [name, value] : plan.base) {
    if (name == key) return value;
  }
  const ConfigKey* known = FindConfigKey(key);
  EVO_ASSERT(known != nullptr);
  return FormatReal(known->defaultValue);
}

std::vector<std::pair<std::string, std::string>> RunSettings(const Study& study,
                                                             const StudyPlan& plan,
                                                             const PlannedRun& run) {
  std::map<std::string, std::string> values(study.base.begin(), study.base.end());
  for (std::size_t k = 0; k < plan.gridKeys.size(); ++k) values[plan.gridKeys[k]] = run.values[k];
  values["RandomSeed"] = run.seed;
  std::vector<std::pair<std::string, std::string>> settings;
  for (const ConfigKey& key : ConfigKeys()) {
    const auto it = values.find(key.name);
    if (it == values.end()) continue;
    // The study checked every value; xch must read back exactly the value
    // planned, or the plan would describe runs that never happen.
    EVO_ASSERT(CheckValueText(key, it->second).empty());
    settings.emplace_back(key.name, it->second);
  }
  return settings;
}

std::string RunIni(const Study& study, const StudyPlan& plan, const PlannedRun& run) {
  std::string ini;
  for (const auto& [key, value] : RunSettings(study, plan, run)) {
    ini.append(key).append("=").append(value).append("\n");
  }
  return ini;
}

std::string PlanCsv(const StudyPlan& plan) {
  std::vector<std::string> header = {"run", "point"};
  header.insert(header.end(), plan.gridKeys.begin(), plan.gridKeys.end());
  header.push_back("RandomSeed");
  std::string text = CsvLine(header);
  for (const PlannedRun& run : plan.runs) {
    std::vector<std::string> row = {std::to_string(run.run), std::to_string(run.point)};
    row.insert(row.end(), run.values.begin(), run.values.end());
    row.push_back(run.seed);
    text += CsvLine(row);
  }
  return text;
}

std::string WritePlan(const Study& study, const std::string& studyText, const fs::path& target,
                      bool* unchanged) {
  *unchanged = false;
  const fs::path dir = Plain(target);
  const StudyPlan plan = MakePlan(study);
  const std::string planCsv = PlanCsv(plan);
  const std::string designCsv = study.sampled ? DesignCsv(MakeDesign(study.sample)) : "";

  std::error_code ec;
  if (fs::exists(dir / "plan.csv", ec)) {
    if (LayoutOf(dir) == Layout::kRunDirs) return dir.string() + OlderLayout();
    std::string differs;
    if (!SamePlan(dir, study, planCsv, designCsv, &differs)) {
      return dir.string() + " holds a different study (" + differs +
             " differs); plan this one into another directory";
    }
    *unchanged = true;
    return "";
  }
  if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
    return dir.string() + " exists and is not a study; plan into a new or empty directory";
  }
  const fs::path work = dir.parent_path() / ("." + dir.filename().string() + ".plan-" + WorkerTag());
  fs::remove_all(work, ec);
  std::string error;
  if (fs::create_directories(work, ec); ec) {
    error = "cannot create " + work.string() + ": " + ec.message();
  } else if (error = Fill(work, studyText, planCsv, designCsv, study.InRounds()); error.empty()) {
    error = Install(work, dir);
  }
  if (!error.empty()) {
    fs::remove_all(work, ec);
    // The user knows the directory, not the one it was prepared in.
    if (const std::size_t at = error.find(work.string()); at != std::string::npos) {
      error.replace(at, work.string().size(), dir.string());
    }
  }
  return error;
}

fs::path RoundFile(const fs::path& dir, int round) {
  return dir / "rounds" / (std::to_string(round) + ".csv");
}

fs::path RoundState(const fs::path& dir, int round) {
  return dir / "rounds" / (std::to_string(round) + ".state");
}

namespace {

// Takes the rows of a table of runs (plan.csv or a round's file) into plan:
// runs numbered on, each point a new one (the next number) or an earlier one
// with the values it had (only in later rounds).
std::string TakeRuns(const CsvTable& table, const fs::path& file, bool later, StudyPlan* plan) {
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const std::vector<std::string>& row = table.rows[i];
    PlannedRun run;
    const std::string where = file.string() + ":" + std::to_string(i + 2) + ": ";
    if (!ParseNumber(row[0], &run.run) || run.run != static_cast<int>(plan->runs.size() + 1) ||
        !ParseNumber(row[1], &run.point) || run.point < 1 ||
        (run.point != plan->points + 1 && (later ? run.point > plan->points : run.point != plan->points))) {
      return where + "runs and points are not numbered in order";
    }
    run.values.assign(row.begin() + 2, row.end() - 1);
    run.seed = row.back();
    if (run.point == plan->points + 1) {
      plan->points = run.point;
      plan->firstRuns.push_back(run.run);
    } else if (plan->runs[static_cast<std::size_t>(plan->firstRuns[static_cast<std::size_t>(run.point - 1)] - 1)]
                   .values != run.values) {
      return where + "point " + row[1] + " has other values than in its first run";
    }
    plan->runs.push_back(std::move(run));
  }
  return "";
}

// Whether text holds no quote and no carriage return, so that its lines
// are its records and its commas part their fields. (Two passes: its
// find_first_of would search the pair for every character.)
bool IsPlain(std::string_view text) {
  return text.find('"') == std::string_view::npos && text.find('\r') == std::string_view::npos;
}

// The fields of a line of a plain file, in fields; false unless there are
// as many as fields holds.
bool SplitPlain(std::string_view line, std::vector<std::string_view>* fields) {
  std::size_t n = 0, start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && line[i] != ',') continue;
    if (n == fields->size()) return false;
    (*fields)[n++] = line.substr(start, i - start);
    start = i + 1;
  }
  return n == fields->size();
}

// The runs of a piece of plan.csv's rows, into runs (one per line), the
// run and point numbers read but not yet checked; false at the first line
// that is not plain, as wide as the header and numbered.
bool TakePlainRows(std::string_view piece, std::size_t width, PlannedRun* runs) {
  if (!IsPlain(piece)) return false;
  std::vector<std::string_view> fields(width);
  for (std::size_t at = 0; at < piece.size(); ++runs) {
    const std::size_t end = std::min(piece.find('\n', at), piece.size());
    if (!SplitPlain(piece.substr(at, end - at), &fields) || !ParseNumber(fields[0], &runs->run) ||
        !ParseNumber(fields[1], &runs->point)) {
      return false;
    }
    runs->values.assign(fields.begin() + 2, fields.end() - 1);
    runs->seed = fields.back();
    at = end + 1;
  }
  return true;
}

// plan.csv as the plan writes it, read on up to jobs threads: the general
// reading's plan, or false where the file is anything but plain rows as
// wide as its header with runs and points numbered in order, for the
// general reading to say what is wrong with it. REQUIRES: plan->gridKeys
// set from the header, body the text after it.
bool TakePlainPlan(std::string_view body, int jobs, StudyPlan* plan) {
  const std::vector<std::string_view> pieces = LinePieces(body, 4 * static_cast<std::size_t>(std::max(jobs, 1)));
  std::vector<std::size_t> first(pieces.size() + 1, 0);  // each piece's first row
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::size_t breaks = static_cast<std::size_t>(std::count(pieces[i].begin(), pieces[i].end(), '\n'));
    first[i + 1] = first[i] + breaks + (pieces[i].empty() || pieces[i].back() == '\n' ? 0 : 1);
  }
  plan->runs.resize(first.back());
  std::vector<char> plain(pieces.size(), 0);
  ForEachPiece(pieces.size(), jobs, [&](std::size_t i) {
    plain[i] = TakePlainRows(pieces[i], plan->gridKeys.size() + 3, plan->runs.data() + first[i]);
  });
  if (std::find(plain.begin(), plain.end(), 0) != plain.end()) return false;
  // The checks of TakeRuns: numbered in order, a point's runs alike.
  for (std::size_t i = 0; i < plan->runs.size(); ++i) {
    const PlannedRun& run = plan->runs[i];
    if (run.run != static_cast<int>(i + 1) || run.point < 1 ||
        (run.point != plan->points + 1 && run.point != plan->points)) {
      return false;
    }
    if (run.point == plan->points + 1) {
      plan->points = run.point;
      plan->firstRuns.push_back(run.run);
    } else if (plan->runs[static_cast<std::size_t>(plan->firstRuns.back() - 1)].values != run.values) {
      return false;
    }
  }
  return true;
}

std::string ReadRunTable(const fs::path& file, const StudyPlan& plan, CsvTable* table) {
  if (std::string error = ReadCsv(file, table); !error.empty()) return error;
  std::vector<std::string> header = {"run", "point"};
  header.insert(header.end(), plan.gridKeys.begin(), plan.gridKeys.end());
  header.push_back("RandomSeed");
  if (table->header != header) return file.string() + ":1: expected the header " + CsvLine(header).substr(0, CsvLine(header).size() - 1);
  return "";
}

}  // namespace

std::string AddRound(const fs::path& dir, std::vector<PlannedRun> runs, StudyPlan* plan) {
  const int round = plan->Rounds() + 1;
  const fs::path file = RoundFile(dir, round);
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    StudyPlan rows;
    rows.gridKeys = plan->gridKeys;
    rows.runs = runs;
    if (std::string error = WriteFileAtomically(file, PlanCsv(rows)); !error.empty()) return error;
  }
  // Whoever wrote it planned the same round; the file is what counts.
  CsvTable table;
  if (std::string error = ReadRunTable(file, *plan, &table); !error.empty()) return error;
  if (std::string error = TakeRuns(table, file, true, plan); !error.empty()) return error;
  plan->roundEnds.push_back(static_cast<int>(plan->runs.size()));
  return "";
}

namespace {

bool IsPlanHeader(const std::vector<std::string>& header) {
  return header.size() >= 3 && header[0] == "run" && header[1] == "point" && header.back() == "RandomSeed";
}

// plan.csv's runs into plan, the plain file the plan writes on jobs
// threads, any other through the general reading, which reports what is
// wrong with it. Returns "" or one error line.
std::string TakePlanText(const std::string& text, const fs::path& file, int jobs, StudyPlan* plan) {
  const std::size_t eol = text.find('\n');
  const std::string_view head = std::string_view(text).substr(0, eol);
  if (eol != std::string::npos && IsPlain(head)) {
    std::vector<std::string_view> fields(static_cast<std::size_t>(std::count(head.begin(), head.end(), ',')) + 1);
    SplitPlain(head, &fields);
    const std::vector<std::string> header(fields.begin(), fields.end());
    if (IsPlanHeader(header)) {
      plan->gridKeys.assign(header.begin() + 2, header.end() - 1);
      if (TakePlainPlan(std::string_view(text).substr(eol + 1), jobs, plan) && !plan->runs.empty()) return "";
    }
    *plan = StudyPlan();
  }
  CsvTable table;
  if (std::string error = ParseCsv(text, file.string(), &table); !error.empty()) return error;
  if (!IsPlanHeader(table.header)) {
    return file.string() + ":1: expected the header run,point,<grid keys>,RandomSeed";
  }
  plan->gridKeys.assign(table.header.begin() + 2, table.header.end() - 1);
  if (std::string error = TakeRuns(table, file, false, plan); !error.empty()) return error;
  if (plan->runs.empty()) return file.string() + ": holds no runs";
  return "";
}

}  // namespace

std::string LoadPlan(const fs::path& dir, StudyPlan* plan, int jobs) {
  *plan = StudyPlan();
  const fs::path file = dir / "plan.csv";
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    return dir.string() + " is not a study: it has no plan.csv (xch-sweep plan STUDY " +
           dir.string() + " makes one)";
  }
  {
    std::string text;
    if (std::string error = ReadWholeFile(file, &text); !error.empty()) return error;
    if (std::string error = TakePlanText(text, file, jobs, plan); !error.empty()) return error;
  }
  CsvTable table;
  plan->roundEnds = {static_cast<int>(plan->runs.size())};
  for (int round = 2; fs::exists(RoundFile(dir, round), ec); ++round) {
    if (std::string error = ReadRunTable(RoundFile(dir, round), *plan, &table); !error.empty()) return error;
    if (std::string error = TakeRuns(table, RoundFile(dir, round), true, plan); !error.empty()) return error;
    plan->roundEnds.push_back(static_cast<int>(plan->runs.size()));
  }
  if (fs::exists(dir / "study.toml", ec)) {
    Study study;
    std::string text;
    if (std::string error = ReadStudy(dir / "study.toml", &study, &text); !error.empty()) {
      return error;
    }
    plan->recording = study.recording;
    plan->outcomes = study.outcomes;
    plan->base = study.base;
  }
  return "";
}
