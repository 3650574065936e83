#include "sweep/results/collect.h"

#include <map>
#include <vector>

#include "sweep/results/census.h"
#include "sweep/io/csvtable.h"
#include "sweep/results/families.h"
#include "sweep/results/lineages.h"
#include "sweep/io/files.h"
#include "sweep/results/measures.h"
#include "sweep/results/outcomes.h"
#include "sweep/study/plan.h"
#include "sweep/results/runfiles.h"
#include "sweep/results/stats.h"
#include "sweep/run/status.h"

namespace fs = std::filesystem;

namespace {

const char* const kNeeded[] = {"generation", "kind", "avg_score", "moves", "cooperations"};

// The samples of one generation and kind of one point.
struct Cell {
  std::string generation;
  std::string kind;
  std::vector<double> scores;
  std::vector<double> coopRates;
};

// The cells of a point, in the order its metrics files list them.
struct PointCells {
  std::vector<Cell> cells;
  std::map<std::pair<std::string, std::string>, std::size_t> index;

  Cell& At(const std::string& generation, const std::string& kind) {
    const auto [it, fresh] = index.emplace(std::make_pair(generation, kind), cells.size());
    if (fresh) cells.push_back({generation, kind, {}, {}});
    return cells[it->second];
  }
};

std::string Header(const StudyPlan& plan, const std::vector<std::string>& tail) {
  std::vector<std::string> header = {"run", "point"};
  header.insert(header.end(), plan.gridKeys.begin(), plan.gridKeys.end());
  header.push_back("RandomSeed");
  header.insert(header.end(), tail.begin(), tail.end());
  return CsvLine(header);
}

std::string Prefix(const std::vector<std::string>& fields) {
  std::string line = CsvLine(fields);
  line.back() = ',';
  return line;
}

class Collector {
 public:
  // The collected files beyond the metrics, each with the tables it feeds.
  struct CollectedFile {
    const char* name;
    const char* what;    // "runs done before xch-sweep recorded <what>"
    const char* tables;  // what a run without the file is left out of
    std::string (Collector::*add)(const CsvTable&, const std::string&, const PlannedRun&);
  };
  static constexpr std::size_t kFiles = 4;
  static const CollectedFile kCollectedFiles[kFiles];
  // Whether the study's runs write the file at all.
  static bool Recorded(const CollectedFile& file, const StudyPlan& plan) {
    return plan.recording.market || std::string(file.name) != "market.csv";
  }

  Collector(const fs::path& dir, const StudyRecords& records, const StudyPlan& plan,
            const PointColumns* extra)
      : _extra(extra), _dir(dir), _files(records), _plan(plan), _points(static_cast<std::size_t>(plan.points)),
        _census(plan.points), _measures(plan.points), _families(plan.points), _outcomes(plan.points),
        _history(plan.points), _results(dir / "results.csv") {}

  // Adds one run's metrics to results.csv and to its point's cells, and its
  // other data files to the census, the measures and the families; a run
  // without one of those files is only noted.
  std::string Add(const PlannedRun& run) {
    if (std::string error = AddMetrics(run); !error.empty()) return error;
    for (const CollectedFile& collected : kCollectedFiles) {
      if (!Recorded(collected, _plan)) continue;
      if (!_files.Has(run.run, collected.name)) {
        _without[&collected - kCollectedFiles].push_back(run.run);
        continue;
      }
      CsvTable table;
      if (std::string error = _files.ReadTable(run.run, collected.name, &table); !error.empty()) {
        return error;
      }
      const std::string file = _files.Where(run.run, collected.name);
      if (std::string error = (this->*collected.add)(table, file, run); !error.empty()) {
        return error;
      }
    }
    return AddHistory(run);
  }

  // Per entry of kCollectedFiles, the runs added without that file.
  const std::vector<int>& Without(std::size_t file) const { return _without[file]; }
  // The runs added without lineage.csv, in a study that records it.
  const std::vector<int>& WithoutLineage() const { return _withoutLineage; }

  // Writes the tables through temporary files, all of them complete and
  // synced before the first is renamed into place, so that a full disk
  // leaves every table as it was.
  std::string Finish() {
    if (_header.empty()) _results.Write(Header(_plan, {}));
    AtomicFile summary(_dir / "summary.csv"), strategies(_dir / "strategies.csv"),
        measures(_dir / "measures.csv"), families(_dir / "families.csv"),
        history(_dir / "family-history.csv"), origins(_dir / "origins.csv"),
        outcomes(_dir / "outcomes.csv"), distributions(_dir / "distributions.csv");
    summary.Write(SummaryText());
    strategies.Write(PointRows(kCensusColumns, [&](int p, const std::string& key) {
      return _census.Rows(p, key);
    }));
    measures.Write(PointRows(kMeasureColumns, [&](int p, const std::string& key) {
      return _measures.Rows(p, key);
    }));
    families.Write(PointRows(kFamilyColumns, [&](int p, const std::string& key) {
      return _families.Rows(p, key);
    }));
    history.Write(PointRows(kFamilyHistoryColumns, [&](int p, const std::string& key) {
      return _history.HistoryRows(p, key);
    }));
    std::vector<std::string> header = {"run", "point"};
    header.insert(header.end(), _plan.gridKeys.begin(), _plan.gridKeys.end());
    origins.Write(Prefix(header) + kOriginColumns + "\n" + _history.OriginRows());
    outcomes.Write(PointRows(kOutcomeColumns, [&](int p, const std::string& key) {
      return _outcomes.Rows(p, key);
    }));
    distributions.Write(PointRows(kDistributionColumns, [&](int p, const std::string& key) {
      return DistributionText(p, key);
    }));
    for (AtomicFile* file :
         {&_results, &summary, &strategies, &measures, &families, &history, &origins, &outcomes, &distributions}) {
      if (std::string error = file->Close(); !error.empty()) return error;
    }
    for (AtomicFile* file :
         {&summary, &strategies, &measures, &families, &history, &origins, &outcomes, &distributions, &_results}) {
      if (std::string error = file->Commit(); !error.empty()) return error;
    }
    return "";
  }

 private:
  std::string AddMetrics(const PlannedRun& run) {
    const std::string file = _files.Where(run.run, "metrics.csv");
    CsvTable metrics;
    if (std::string error = _files.ReadTable(run.run, "metrics.csv", &metrics); !error.empty()) {
      return error;
    }
    if (_header.empty()) {
      for (const char* name : kNeeded) {
        if (metrics.Column(name) == std::string::npos) {
          return file + ":1: no column " + name;
        }
      }
      _header = metrics.header;
      _results.Write(Header(_plan, _header));
    } else if (metrics.header != _header) {
      return file + ":1: its columns differ from those of the other runs' metrics files";
    }
    std::vector<std::string> key = {std::to_string(run.run), std::to_string(run.point)};
    key.insert(key.end(), run.values.begin(), run.values.end());
    key.push_back(run.seed);
    const std::string prefix = Prefix(key);
    PointCells& point = _points[static_cast<std::size_t>(run.point - 1)];
    const std::size_t gen = metrics.Column("generation"), kind = metrics.Column("kind"),
                      score = metrics.Column("avg_score"), moves = metrics.Column("moves"),
                      coops = metrics.Column("cooperations");
    for (std::size_t r = 0; r < metrics.rows.size(); ++r) {
      const std::vector<std::string>& row = metrics.rows[r];
      double avg = 0, moveCount = 0, coopCount = 0;
      if (!ParseNumber(row[score], &avg) || !ParseNumber(row[moves], &moveCount) ||
          !ParseNumber(row[coops], &coopCount)) {
        return file + ":" + std::to_string(r + 2) + ": avg_score, moves or cooperations is no number";
      }
      _results.Write(prefix);
      _results.Write(metrics.lines[r]);
      _results.Write("\n");
      Cell& cell = point.At(row[gen], row[kind]);
      cell.scores.push_back(avg);
      if (moveCount > 0) cell.coopRates.push_back(coopCount / moveCount);
    }
    return "";
  }

  // The grid values of each point, from its first run in the plan.
  std::vector<std::string> PointKeys() const {
    std::vector<std::string> keys(_points.size());
    for (const PlannedRun& run : _plan.runs) {
      std::string& key = keys[static_cast<std::size_t>(run.point - 1)];
      if (!key.empty()) continue;
      std::vector<std::string> fields = {std::to_string(run.point)};
      fields.insert(fields.end(), run.values.begin(), run.values.end());
      key = Prefix(fields);
    }
    return keys;
  }

  // "point", the grid keys, then the table's own columns.
  std::string HeaderLine(const char* columns) const {
    std::vector<std::string> header = {"point"};
    header.insert(header.end(), _plan.gridKeys.begin(), _plan.gridKeys.end());
    return Prefix(header) + columns + "\n";
  }

  std::string SummaryText() const {
    std::string summary = HeaderLine(kSummaryColumns);
    if (_extra != nullptr) summary.insert(summary.size() - 1, _extra->header);
    const std::vector<std::string> keys = PointKeys();
    for (std::size_t p = 0; p < _points.size(); ++p) {
      for (const Cell& cell : _points[p].cells) {
        summary += keys[p] + Prefix({cell.generation, cell.kind, std::to_string(cell.scores.size())}) +
                   SummaryFields(cell.scores) + "," + SummaryFields(cell.coopRates) +
                   (_extra != nullptr && p < _extra->fields.size() ? _extra->fields[p] : "") + "\n";
      }
    }
    return summary;
  }

  // A table of rows per point: its header, then each point's rows.
  template <typename RowsOf>
  std::string PointRows(const char* columns, RowsOf rows) const {
    std::string text = HeaderLine(columns);
    const std::vector<std::string> keys = PointKeys();
    for (std::size_t p = 0; p < _points.size(); ++p) text += rows(static_cast<int>(p + 1), keys[p]);
    return text;
  }

  // The run's families through its generations, from traits.csv and, where
  // the run has it, lineage.csv: family-history.csv, and origins.csv and the
  // coalescence of measures.csv.
  std::string AddHistory(const PlannedRun& run) {
    if (!_files.Has(run.run, "traits.csv")) return "";
    CsvTable traits, lineage;
    if (std::string error = _files.ReadTable(run.run, "traits.csv", &traits); !error.empty()) return error;
    const bool hasLineage = _files.Has(run.run, "lineage.csv");
    if (hasLineage) {
      if (std::string error = _files.ReadTable(run.run, "lineage.csv", &lineage); !error.empty()) {
        return error;
      }
    } else if (_plan.recording.lineage) {
      _withoutLineage.push_back(run.run);
    }
    RunHistory history;
    if (std::string error = ReadRunHistory(traits, _files.Where(run.run, "traits.csv"),
                                           hasLineage ? &lineage : nullptr,
                                           _files.Where(run.run, "lineage.csv"), &history);
        !error.empty()) {
      return error;
    }
    if (hasLineage) {
      for (int k = 0; k < 3; ++k) {
        const RunHistory::Kind& kind = history.kinds[static_cast<std::size_t>(k)];
        if (kind.traders.count(history.lastGeneration) == 0) continue;
        _measures.AddCoalescence(run.point, history.lastGeneration, k, kind.coalescence);
      }
    }
    std::vector<std::string> key = {std::to_string(run.run), std::to_string(run.point)};
    key.insert(key.end(), run.values.begin(), run.values.end());
    _history.Add(run.point, Prefix(key), std::move(history));
    return "";
  }

  // The point's rows of distributions.csv: per generation shown and kind,
  // coop_rate and avg_score as summary.csv has them, then the measures.
  std::string DistributionText(int point, const std::string& prefix) const {
    const PointCells& cells = _points[static_cast<std::size_t>(point - 1)];
    long long last = 0;
    for (const Cell& cell : cells.cells) {
      long long generation = 0;
      if (ParseNumber(cell.generation, &generation)) last = std::max(last, generation);
    }
    std::string rows;
    for (const Cell& cell : cells.cells) {
      long long generation = 0;
      if (!ParseNumber(cell.generation, &generation) || !Distributed(generation, last)) continue;
      const std::string lead = prefix + cell.generation + "," + cell.kind + ",";
      rows += DistributionRow(lead + "coop_rate,", cell.coopRates) +
              DistributionRow(lead + "avg_score,", cell.scores) +
              _measures.DistributionRows(point, lead, generation, cell.kind);
    }
    return rows;
  }

  std::string AddStrategies(const CsvTable& table, const std::string& file, const PlannedRun& run) {
    return _census.Add(table, file, run.point);
  }
  std::string AddNetwork(const CsvTable& table, const std::string& file, const PlannedRun& run) {
    return _measures.AddNetwork(table, file, run.point);
  }
  std::string AddTraits(const CsvTable& table, const std::string& file, const PlannedRun& run) {
    if (std::string error = _measures.AddTraits(table, file, run.point); !error.empty()) return error;
    return _families.Add(table, file, run.point);
  }
  std::string AddMarket(const CsvTable& table, const std::string& file, const PlannedRun& run) {
    double cycles = 0;
    ParseNumber(PlannedValue(_plan, run, "IMax"), &cycles);
    if (std::string error = _measures.AddMarket(table, file, run.point, cycles); !error.empty()) return error;
    return _outcomes.Add(table, file, run.point, cycles, _plan.outcomes);
  }

  const PointColumns* _extra;
  const fs::path& _dir;
  RunFiles _files;
  const StudyPlan& _plan;
  std::vector<PointCells> _points;
  StrategyCensus _census;
  MeasureTable _measures;
  FamilyCensus _families;
  FamilyHistory _history;
  OutcomeTable _outcomes;
  std::vector<int> _without[kFiles];
  AtomicFile _results;
  std::vector<std::string> _header;
  std::vector<int> _withoutLineage;
};

const Collector::CollectedFile Collector::kCollectedFiles[kFiles] = {
    {"strategies.csv", "strategies", "strategies.csv", &Collector::AddStrategies},
    {"network-metrics.csv", "network measures", "measures.csv", &Collector::AddNetwork},
    {"traits.csv", "traits", "measures.csv and families.csv", &Collector::AddTraits},
    {"market.csv", "the market", "measures.csv, outcomes.csv and distributions.csv", &Collector::AddMarket},
};

std::string RunList(const std::vector<int>& runs) {
  std::string list;
  for (std::size_t i = 0; i < runs.size() && i < 20; ++i) list += (i ? ", " : "") + std::to_string(runs[i]);
  if (runs.size() > 20) list += ", ...";
  return list;
}

}  // namespace

std::string CollectStudy(const fs::path& dir, bool partial, std::string* note, const PointColumns* extra) {
  StudyPlan plan;
  if (std::string error = LoadPlan(dir, &plan); !error.empty()) return error;
  StudyRecords records(dir, static_cast<int>(plan.runs.size()));
  if (std::string error = records.Load(); !error.empty()) return error;
  const StudyStatus status = SurveyStudy(records, plan);
  const int unfinished = status.pending + status.running;
  if (unfinished > 0 && !partial) {
    return std::to_string(unfinished) + " of " + std::to_string(plan.runs.size()) + " runs of " +
           dir.string() + " are not done (" + std::to_string(status.pending) + " pending, " +
           std::to_string(status.running) +
           " running); run them first, or collect what is done with --partial";
  }
  Collector collector(dir, records, plan, extra);
  std::vector<int> failed, left;
  for (const PlannedRun& run : plan.runs) {
    const RunState state = status.states[static_cast<std::size_t>(run.run - 1)];
    if (state == RunState::kFailed) failed.push_back(run.run);
    if (state == RunState::kPending || state == RunState::kRunning) left.push_back(run.run);
    if (state != RunState::kDone) continue;
    if (std::string error = collector.Add(run); !error.empty()) return error;
  }
  for (const auto& file : Collector::kCollectedFiles) {
    const std::vector<int>& bare = collector.Without(&file - Collector::kCollectedFiles);
    if (bare.empty() || partial) continue;
    return RunFiles(records).Where(bare.front(), file.name) + " does not exist; " +
           std::to_string(bare.size()) + " of the " + std::to_string(status.done) +
           (bare.size() == 1 ? " done runs has" : " done runs have") + " no " + file.name + " (" +
           RunList(bare) + "), as runs done before xch-sweep recorded " + file.what +
           ": collect the others' with --partial";
  }
  if (std::string error = collector.Finish(); !error.empty()) return error;
  *note = "collected " + std::to_string(status.done) + " of " + std::to_string(plan.runs.size()) +
          " runs into " + (dir / "results.csv").string() + ", " + (dir / "summary.csv").string() +
          ", " + (dir / "strategies.csv").string() + ", " + (dir / "measures.csv").string() +
          ", " + (dir / "families.csv").string() + ", " + (dir / "family-history.csv").string() +
          ", " + (dir / "origins.csv").string() + ", " + (dir / "outcomes.csv").string() + " and " +
          (dir / "distributions.csv").string();
  if (!failed.empty()) {
    *note += "; " + std::to_string(failed.size()) + " failed runs left out: " + RunList(failed);
  }
  if (!left.empty()) {
    *note += "; " + std::to_string(left.size()) + " unfinished runs left out: " + RunList(left);
  }
  for (const auto& file : Collector::kCollectedFiles) {
    const std::vector<int>& bare = collector.Without(&file - Collector::kCollectedFiles);
    if (bare.empty()) continue;
    *note += "; " + std::to_string(bare.size()) + " runs without " + file.name +
             " left out of " + file.tables + ": " + RunList(bare);
  }
  if (const std::vector<int>& bare = collector.WithoutLineage(); !bare.empty()) {
    *note += "; " + std::to_string(bare.size()) +
             " runs without lineage.csv left out of origins.csv and the coalescence of measures.csv: " +
             RunList(bare);
  }
  return "";
}
