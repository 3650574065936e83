/*
 * Turns a collected study into sensitivity figures for one measure, one kind of trader and one
 * generation. AnalyzeStudy runs Analyze, which loads the plan and design, has one of three readers
 * reduce a collected CSV table to a PointRuns per point, and hands the point means to the method's
 * index function. Points are numbered from 1 in the files and stored at point - 1 here, and the
 * plan, the design and the outputs are joined by that position alone. Results gather in a Report,
 * which is written to sensitivity.csv before its summary is printed. Failures travel as
 * AnalyzeError and become the exit status in AnalyzeStudy.
 */
#include "sweep/results/analyze.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/results/measures.h"
#include "sweep/study/design.h"
#include "sweep/io/files.h"
#include "sweep/study/plan.h"
#include "sweep/results/outcomes.h"
#include "sweep/results/sensitivity.h"
#include "sweep/study/study.h"

namespace fs = std::filesystem;

namespace {

// Ends the analysis; status 1 or 2 as AnalyzeStudy returns it.
struct AnalyzeError : std::runtime_error {
  // Status 1 is for data that cannot give the analysis. Code 2 is passed where the plan does not
  // load, the measure or class is unknown, or a class measure is asked of a kind other than all.
  AnalyzeError(const std::string& what, int code = 1) : std::runtime_error(what), status(code) {}
  int status;
};

// Refuses infinities and NaN even where the text parses as a number, since a single one would
// spoil the mean and variance of its whole point.
bool ToDouble(const std::string& text, double* value) {
  return ParseNumber(text, value) && std::isfinite(*value);
}

// The measures read from each run's row of results.csv; the others are
// measures.csv's.
const std::vector<std::string> kRunMeasures = {"coop_rate", "avg_score"};
// The measure class:NAME, the share of runs in class NAME (outcomes.csv).
constexpr const char* kClassPrefix = "class:";

// What the analysis reads: the plan, the study file it was planned from,
// and for a sampled study its design.
struct Inputs {
  StudyPlan plan;
  Study study;
  Design design;
  std::string method;  // sobol, morris, lhs or grid
};

// Loads the plan first, because its failure alone gives status 2; a study file or design that does
// not load gives 1.
Inputs ReadInputs(const fs::path& dir) {
  Inputs in;
  if (std::string error = LoadPlan(dir, &in.plan); !error.empty()) throw AnalyzeError(error, 2);
  std::string text;
  if (std::string error = ReadStudy(dir / "study.toml", &in.study, &text); !error.empty()) {
    throw AnalyzeError(error);
  }
  in.method = in.study.sampled ? MethodName(in.study.sample.method) : "grid";
  // A grid study has no design to load, so in.design stays empty; only the sobol and morris
  // branches of Analyze read it.
  if (!in.study.sampled) return in;
  if (std::string error = LoadDesign(dir, in.study.sample.method, &in.design); !error.empty()) {
    throw AnalyzeError(error);
  }
  // Later code indexes design.points by a run's point and pairs the design's keys with results by
  // position. A differing count or key order would credit outputs to the wrong point or key, or
  // read past the end.
  if (in.design.points.size() != static_cast<std::size_t>(in.plan.points) || in.design.keys != in.plan.gridKeys) {
    throw AnalyzeError((dir / "design.csv").string() + " does not describe the points and keys of " +
                       (dir / "plan.csv").string());
  }
  return in;
}

// The runs of every point in the generation analyzed.
struct Outputs {
  // Point p of the plan is at index p - 1, and once a reader has returned, each entry has n > 0.
  std::vector<PointRuns> points;
  int generation = 0;
};

CsvTable ReadCollected(const fs::path& dir, const char* name) {
  const fs::path file = dir / name;
  // With an error_code, exists() returns false on failure instead of throwing a filesystem_error,
  // which AnalyzeStudy does not catch; a directory that cannot be examined is thus reported as not
  // collected.
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    throw AnalyzeError(dir.string() + " has no " + name + ": run xch-sweep collect " + dir.string() + " first");
  }
  CsvTable table;
  if (std::string error = ReadCsv(file, &table); !error.empty()) throw AnalyzeError(error);
  return table;
}

// The columns, in the order named; throws for a missing one.
std::vector<std::size_t> Columns(const CsvTable& table, const fs::path& file,
                                 const std::vector<const char*>& names) {
  std::vector<std::size_t> columns;
  for (const char* name : names) {
    // The result is parallel to names, so callers address a cell as fields[c[i]] with i the
    // position in their own list; reordering that list means renumbering each c[i].
    columns.push_back(table.Column(name));
    if (columns.back() == std::string::npos) throw AnalyzeError(file.string() + ":1: no column " + name);
  }
  return columns;
}

// The set makes the list sorted and free of duplicates, whatever the order of the rows.
std::string Listed(const std::set<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// A point's row of one generation: one run's value (results.csv), or the
// point's runs (measures.csv).
struct Row {
  int point = 0, generation = 0;
  // ReadRunOutputs leaves this unset, since its rows are single runs whose values lie in a vector
  // beside them; the other two readers fill it.
  PointRuns runs;
};

// The generation asked for (the last by default) out of the rows.
int ChosenGeneration(const std::vector<Row>& rows, const AnalyzeOptions& options, const std::string& file) {
  // The last generation is the highest in any row, not one that each point reaches: with one point
  // ending at 20 and another at 30, the default is 30, and RequireEveryPoint then reports the
  // first. A request for 25 is refused rather than moved to a neighbour.
  int last = 0;
  for (const Row& row : rows) last = std::max(last, row.generation);
  const int generation = options.generation < 0 ? last : options.generation;
  if (std::none_of(rows.begin(), rows.end(), [&](const Row& row) { return row.generation == generation; })) {
    throw AnalyzeError(file + " has no generation " + std::to_string(generation) + " (its last is " +
                       std::to_string(last) + ")");
  }
  return generation;
}

// A point without runs would otherwise enter the indices with a mean that nobody measured, and
// leaving it out would shift the positions by which the design pairs points.
void RequireEveryPoint(const Outputs& out, const AnalyzeOptions& options) {
  for (std::size_t p = 0; p < out.points.size(); ++p) {
    if (out.points[p].n == 0) {
      throw AnalyzeError("point " + std::to_string(p + 1) + " has no run with a " + options.measure + " of " +
                         options.kind + " traders in generation " + std::to_string(out.generation) +
                         " (failed, not collected or without a value); the analysis needs every point");
    }
  }
}

// The outputs of rows that each hold a point's runs of a generation: those
// of the chosen generation, every point's.
Outputs PointOutputs(const std::vector<Row>& rows, const StudyPlan& plan, const AnalyzeOptions& options,
                     const std::string& file) {
  Outputs out;
  out.generation = ChosenGeneration(rows, options, file);
  // Sized by the plan, not by the rows, so that a point with no row in the chosen generation keeps
  // an empty entry for RequireEveryPoint to find.
  out.points.resize(static_cast<std::size_t>(plan.points));
  for (const Row& row : rows) {
    // The readers have checked that point lies in 1..plan.points, which keeps this index in range.
    // Of two rows for the same point and generation, the later one stands.
    if (row.generation == out.generation) out.points[static_cast<std::size_t>(row.point - 1)] = row.runs;
  }
  RequireEveryPoint(out, options);
  return out;
}

// Gives the mean and the sample variance, with divisor n - 1: values 0.2, 0.4 and 0.6 have mean
// 0.4, squared deviations summing to 0.08, and variance 0.04. An empty list returns before the
// division with n 0, and a single value has variance 0.
PointRuns Runs(const std::vector<double>& values) {
  PointRuns p;
  p.n = values.size();
  if (p.n == 0) return p;
  for (double v : values) p.mean += v;
  p.mean /= static_cast<double>(p.n);
  for (double v : values) p.variance += (v - p.mean) * (v - p.mean);
  if (p.n > 1) p.variance /= static_cast<double>(p.n - 1);
  return p;
}

// coop_rate or avg_score of every run, from results.csv.
Outputs ReadRunOutputs(const fs::path& dir, const StudyPlan& plan, const AnalyzeOptions& options) {
  const CsvTable table = ReadCollected(dir, "results.csv");
  const fs::path file = dir / "results.csv";
  const std::vector<std::size_t> c =
      Columns(table, file, {"point", "generation", "kind", "avg_score", "moves", "cooperations"});
  std::vector<Row> rows;
  std::vector<double> values;  // beside rows; NaN for a run without moves
  std::set<std::string> kinds;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& fields = table.rows[r];
    // Collected before the filter, so that the error for a kind without rows can list the kinds
    // the file does have.
    kinds.insert(fields[c[2]]);
    if (fields[c[2]] != options.kind) continue;
    const std::string where = file.string() + ":" + std::to_string(r + 2) + ": ";
    Row row;
    double score = 0, moves = 0, coops = 0;
    if (!ParseNumber(fields[c[0]], &row.point) || row.point < 1 || row.point > plan.points) {
      throw AnalyzeError(where + "point \"" + fields[c[0]] + "\" is not in plan.csv");
    }
    // All of these cells must be numbers whichever measure is asked for, so a broken cooperations
    // cell stops an avg_score analysis too.
    if (!ParseNumber(fields[c[1]], &row.generation) || !ToDouble(fields[c[3]], &score) ||
        !ToDouble(fields[c[4]], &moves) || !ToDouble(fields[c[5]], &coops)) {
      throw AnalyzeError(where + "generation, avg_score, moves or cooperations is no number");
    }
    rows.push_back(row);
    // For coop_rate, 30 cooperations in 40 moves give 0.75. Without moves the rate is undefined,
    // not 0, and the NaN marks the run to be left out below.
    values.push_back(options.measure == "avg_score" ? score : moves > 0 ? coops / moves : std::nan(""));
  }
  if (rows.empty()) {
    throw AnalyzeError(file.string() + " has no rows of kind " + options.kind + " (it has " + Listed(kinds) + ")");
  }
  Outputs out;
  // Runs marked NaN still count here, so a last generation in which nobody moved is chosen and
  // then reported by RequireEveryPoint, instead of an earlier one being analyzed silently.
  out.generation = ChosenGeneration(rows, options, file.string());
  std::vector<std::vector<double>> runs(static_cast<std::size_t>(plan.points));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].generation == out.generation && !std::isnan(values[r])) {
      runs[static_cast<std::size_t>(rows[r].point - 1)].push_back(values[r]);
    }
  }
  for (const std::vector<double>& point : runs) out.points.push_back(Runs(point));
  RequireEveryPoint(out, options);
  return out;
}

// Any other measure, from measures.csv: its points' runs, means and
// standard deviations.
Outputs ReadMeasureOutputs(const fs::path& dir, const StudyPlan& plan, const AnalyzeOptions& options) {
  const CsvTable table = ReadCollected(dir, "measures.csv");
  const fs::path file = dir / "measures.csv";
  const std::vector<std::size_t> c =
      Columns(table, file, {"point", "generation", "kind", "measure", "runs", "mean", "sd"});
  std::vector<Row> rows;
  std::set<std::string> measures, kinds;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& fields = table.rows[r];
    // The two sets are filled at different stages: measures from every row, kinds only from rows
    // of the measure asked for. This lets the errors below tell an unknown measure from a known
    // one that lacks the kind.
    measures.insert(fields[c[3]]);
    if (fields[c[3]] != options.measure) continue;
    kinds.insert(fields[c[2]]);
    if (fields[c[2]] != options.kind) continue;
    const std::string where = file.string() + ":" + std::to_string(r + 2) + ": ";
    Row row;
    int runs = 0;
    double sd = 0;
    if (!ParseNumber(fields[c[0]], &row.point) || row.point < 1 || row.point > plan.points) {
      throw AnalyzeError(where + "point \"" + fields[c[0]] + "\" is not in plan.csv");
    }
    // The mean is read only from one run on and the sd only from two on, so those cells may be
    // blank where there is nothing to state; the variance is then 0.
    if (!ParseNumber(fields[c[1]], &row.generation) || !ParseNumber(fields[c[4]], &runs) || runs < 0 ||
        (runs > 0 && !ToDouble(fields[c[5]], &row.runs.mean)) ||
        (runs > 1 && !ToDouble(fields[c[6]], &sd))) {
      throw AnalyzeError(where + "generation, runs, mean or sd is no number");
    }
    row.runs.n = static_cast<std::size_t>(runs);
    // The file holds the standard deviation while PointRuns holds the variance: an sd of 0.2
    // becomes 0.04, the same form that Runs gives.
    row.runs.variance = sd * sd;
    rows.push_back(row);
  }
  // Must come before the check for empty rows, which would otherwise answer a mistyped measure
  // with an empty list of kinds and status 1.
  if (measures.count(options.measure) == 0) {
    throw AnalyzeError("unknown measure " + options.measure + ": coop_rate, avg_score, class:NAME or one of " +
                           file.string() + " (" + Listed(measures) + ")",
                       2);
  }
  if (rows.empty()) {
    throw AnalyzeError(file.string() + " has no " + options.measure + " of kind " + options.kind + " (it has " +
                       Listed(kinds) + ")");
  }
  return PointOutputs(rows, plan, options, file.string());
}

// The measure class:NAME: per point the share of its runs whose market
// fell into class NAME (outcomes.csv), the runs' indicators of the class
// giving the spread.
Outputs ReadClassOutputs(const fs::path& dir, const StudyPlan& plan, const AnalyzeOptions& options) {
  const std::string name = options.measure.substr(std::string(kClassPrefix).size());
  // The class and the kind are checked before outcomes.csv is read, so a mistaken request gets its
  // own message and status 2 even when the study is not collected.
  if (std::find(kOutcomeClasses.begin(), kOutcomeClasses.end(), name) == kOutcomeClasses.end()) {
    throw AnalyzeError("unknown class " + name + " in --measure " + options.measure +
                           ": the classes are isolated, cooperative, defecting, exploitative and mixed",
                       2);
  }
  if (options.kind != "all") {
    throw AnalyzeError("--measure " + options.measure + " classifies the market of all traders: --kind " +
                           options.kind + " has no classes",
                       2);
  }
  const CsvTable table = ReadCollected(dir, "outcomes.csv");
  const fs::path file = dir / "outcomes.csv";
  const std::vector<std::size_t> c = Columns(table, file, {"point", "generation", "class", "runs"});
  // Per point and generation: the runs in the class, and all its runs.
  std::map<std::pair<int, int>, std::pair<long long, long long>> counts;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& fields = table.rows[r];
    int point = 0, generation = 0;
    long long runs = 0;
    if (!ParseNumber(fields[c[0]], &point) || point < 1 || point > plan.points) {
      throw AnalyzeError(file.string() + ":" + std::to_string(r + 2) + ": point \"" + fields[c[0]] +
                         "\" is not in plan.csv");
    }
    if (!ParseNumber(fields[c[1]], &generation) || !ParseNumber(fields[c[3]], &runs) || runs < 0) {
      throw AnalyzeError(file.string() + ":" + std::to_string(r + 2) + ": generation or runs is no number");
    }
    // A new key starts with both counts at 0. Every row adds to all, whatever its class, so a
    // point whose runs never fell into the class gets a share of 0 rather than counting as a point
    // without runs.
    auto& [in, all] = counts[{point, generation}];
    all += runs;
    if (fields[c[2]] == name) in += runs;
  }
  if (counts.empty()) {
    throw AnalyzeError(file.string() + " has no rows: the study's runs record no market.csv, or none was done");
  }
  std::vector<Row> rows;
  for (const auto& [key, count] : counts) {
    Row row;
    row.point = key.first;
    row.generation = key.second;
    const auto [in, all] = count;
    row.runs.n = static_cast<std::size_t>(all);
    if (all > 0) row.runs.mean = static_cast<double>(in) / static_cast<double>(all);
    if (all > 1) {
      // This is the sample variance of indicators that are 1 for a run in the class and 0
      // otherwise, without listing them. With 3 of 4 runs in the class it is 3 * 1 / (4 * 3) =
      // 0.25, as Runs would give for 1, 1, 1, 0. The casts keep the division from being a
      // whole-number one.
      row.runs.variance = static_cast<double>(in) * static_cast<double>(all - in) /
                          (static_cast<double>(all) * static_cast<double>(all - 1));
    }
    rows.push_back(row);
  }
  return PointOutputs(rows, plan, options, file.string());
}

// sensitivity.csv and the lines for the user, row by row.
class Report {
 public:
  // The order of _fixed is that of the columns measure, kind and generation in
  // kSensitivityColumns, because Add copies it as it stands into each row.
  Report(const std::string& method, const AnalyzeOptions& options, int generation)
      : _fixed{options.measure, options.kind, std::to_string(generation)}, _method(method),
        _csv(std::string(kSensitivityColumns) + "\n") {}

  // Each call makes one CSV row and extends the key's summary line, so the figures of a key share
  // a line while the table stays long. An undefined estimate leaves its value and bounds empty and
  // gives its reason in the note; an empty p means there is no p-value.
  void Add(const std::string& key, const std::string& index, const Estimate95& e, const std::string& p = "") {
    auto number = [&](bool has, double value) { return has ? CsvNumber(value) : std::string(); };
    const bool interval = e.defined && e.hasInterval;
    // The fields must follow kSensitivityColumns: these seven, then _fixed, then the note.
    std::vector<std::string> fields = {_method, key, index, number(e.defined, e.value),
                                       number(interval, e.low), number(interval, e.high), p};
    fields.insert(fields.end(), _fixed.begin(), _fixed.end());
    fields.push_back(e.why);
    _csv += CsvLine(fields);
    std::string& line = _lines[key];
    if (!line.empty()) line += "  ";
    line += index + " ";
    line += e.defined ? Shown(e.value) : "undefined (" + e.why + ")";
    if (interval) line += " [" + Shown(e.low) + ", " + Shown(e.high) + "]";
    // p arrives as the text for the CSV cell and is parsed back only to be rounded for display, so
    // a caller must pass a number or an empty string.
    if (!p.empty()) line += " p " + Shown(std::stod(p));
    // _lines is sorted by key, so _keys keeps the order of first mention, in which Print shows the
    // lines.
    if (std::find(_keys.begin(), _keys.end(), key) == _keys.end()) _keys.push_back(key);
  }

  const std::string& Csv() const { return _csv; }

  void Print(const std::string& head) const {
    std::printf("%s\n", head.c_str());
    for (const std::string& key : _keys) {
      // The empty key belongs to seed_noise and mean_noise, which concern the study as a whole and
      // so share one line.
      std::printf("  %s: %s\n", key.empty() ? "noise" : key.c_str(), _lines.at(key).c_str());
    }
  }

 private:
  static std::string Shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
  }

  std::vector<std::string> _fixed;  // measure, kind, generation
  std::string _method, _csv;
  std::vector<std::string> _keys;
  std::map<std::string, std::string> _lines;
};

// Splits the outputs by the design's A, B and AB points, AB further by the key it belongs to. Each
// list keeps the order of the design, which matters because the estimates pair outputs by position
// within the lists. y is as long as design.points, as ReadInputs has checked.
void Sobol(const Inputs& in, const std::vector<double>& y, Report* report) {
  const std::size_t k = in.design.keys.size();
  std::vector<double> fA, fB;
  std::vector<std::vector<double>> fAB(k);
  for (std::size_t p = 0; p < y.size(); ++p) {
    const DesignPoint& point = in.design.points[p];
    if (point.step == "A") fA.push_back(y[p]);
    if (point.step == "B") fB.push_back(y[p]);
    if (point.step == "AB") fAB[static_cast<std::size_t>(point.key)].push_back(y[p]);
  }
  const std::vector<SobolIndex> indices = SobolIndices(fA, fB, fAB, in.study.sample.seed);
  for (std::size_t i = 0; i < k; ++i) {
    report->Add(in.design.keys[i], "S1", indices[i].first);
    report->Add(in.design.keys[i], "ST", indices[i].total);
  }
}

// The design with each integer key's u the value its runs got, as a
// fraction of the key's range. Its levels stand for whole numbers
// (SampledValue floors) that are evenly spaced only when the key has as many
// values as the design has levels; measured by its levels, a step of 1 and
// one of 2 would count alike. Real keys keep their levels.
Design MeasuredSteps(const Inputs& in) {
  // Works on a copy, so the design as loaded stays unchanged. Several runs of a point write the
  // same entry, and the last one stands.
  Design design = in.design;
  const std::vector<RangeKey>& ranges = in.study.sample.ranges;
  for (const PlannedRun& run : in.plan.runs) {
    DesignPoint& point = design.points[static_cast<std::size_t>(run.point - 1)];
    for (std::size_t i = 0; i < ranges.size() && i < point.u.size(); ++i) {
      double value = 0;
      if (ranges[i].integer && ParseNumber(run.values[i], &value)) {
        // For a key ranging from 1 to 5, the values 2, 3 and 4 become 0.25, 0.5 and 0.75, so
        // moving from 2 to 4 counts twice as far as moving from 2 to 3.
        point.u[i] = (value - ranges[i].min) / (ranges[i].max - ranges[i].min);
      }
    }
  }
  return design;
}

void Morris(const Inputs& in, const std::vector<double>& y, Report* report) {
  const std::vector<MorrisEffect> effects = MorrisEffects(MeasuredSteps(in), y, in.study.sample.seed);
  for (std::size_t i = 0; i < effects.size(); ++i) {
    report->Add(in.design.keys[i], "mu", effects[i].mu);
    report->Add(in.design.keys[i], "mu_star", effects[i].muStar);
    report->Add(in.design.keys[i], "sigma", effects[i].sigma);
  }
}

// Serves both lhs and grid studies, and so takes keys and values from the plan, which both have,
// not from the design. columns[i][p] is the value of key i at point p + 1, parallel to y[p].
void RankCorrelations(const Inputs& in, const std::vector<double>& y, Report* report) {
  const std::size_t k = in.plan.gridKeys.size();
  std::vector<std::vector<double>> columns(k, std::vector<double>(y.size()));
  for (const PlannedRun& run : in.plan.runs) {
    for (std::size_t i = 0; i < k; ++i) {
      // plan.csv holds the values written into the runs, numbers by the
      // study's checks.
      ToDouble(run.values[i], &columns[i][static_cast<std::size_t>(run.point - 1)]);
    }
  }
  const std::vector<RankCorrelation> r = PartialRankCorrelations(columns, y);
  for (std::size_t i = 0; i < k; ++i) {
    // An undefined correlation has no meaningful p-value, so Add gets an empty one and leaves the
    // cell blank.
    report->Add(in.plan.gridKeys[i], "prcc", r[i].r, r[i].r.defined ? CsvNumber(r[i].pValue) : "");
  }
}

void Analyze(const fs::path& dir, const AnalyzeOptions& options) {
  const Inputs in = ReadInputs(dir);
  const bool perRun = std::find(kRunMeasures.begin(), kRunMeasures.end(), options.measure) != kRunMeasures.end();
  // A measure of a file the runs did not record: say which key records it.
  if (const char* source = RecordKeyOfMeasure(options.measure);
      source != nullptr && !in.plan.recording.Has(source)) {
    throw AnalyzeError(options.measure + " comes from the runs' " + DataFileName(source) + ", which " +
                       dir.string() + " does not record: set " + source +
                       " = true in [record] of its study file and plan it into a new directory");
  }
  // Searching backwards from position 0 can match only at the start, so this tests for the prefix
  // and not for the text anywhere in the name.
  const bool byClass = options.measure.rfind(kClassPrefix, 0) == 0;
  const Outputs out = byClass  ? ReadClassOutputs(dir, in.plan, options)
                      : perRun ? ReadRunOutputs(dir, in.plan, options)
                               : ReadMeasureOutputs(dir, in.plan, options);
  const std::vector<PointRuns>& points = out.points;
  std::vector<double> y;
  // y[p] is the mean of point p + 1. The indices see only these means; the spread between a
  // point's runs enters through the two noise figures below.
  for (const PointRuns& point : points) y.push_back(point.mean);
  Report report(in.method, options, out.generation);
  if (in.method == "sobol") {
    Sobol(in, y, &report);
  } else if (in.method == "morris") {
    Morris(in, y, &report);
  } else if (in.plan.gridKeys.empty()) {
    // A study of one point has nothing to correlate; only its seed noise.
  } else {
    RankCorrelations(in, y, &report);
  }
  report.Add("", "seed_noise", SeedNoise(points));
  report.Add("", "mean_noise", MeanNoise(points));
  AtomicFile file(dir / "sensitivity.csv");
  file.Write(report.Csv());
  // Commit comes before Print, so a summary that names sensitivity.csv appears only once the file
  // is in place.
  if (std::string error = file.Commit(); !error.empty()) throw AnalyzeError(error);
  std::size_t runs = 0;
  for (const PointRuns& p : points) runs += p.n;
  report.Print(dir.string() + ": " + in.method + " sensitivity of " + options.measure + " (" + options.kind +
               " traders, generation " + std::to_string(out.generation) + ") over " +
               std::to_string(points.size()) + " points, " + std::to_string(runs) +
               " runs; 95 % intervals, figures to 3 significant digits (in full in " +
               (dir / "sensitivity.csv").string() + ")");
}

}  // namespace

// The one place where AnalyzeError becomes a message and an exit status; exceptions of other types
// pass on to the caller.
int AnalyzeStudy(const fs::path& dir, const AnalyzeOptions& options) {
  try {
    Analyze(dir, options);
    return 0;
  } catch (const AnalyzeError& error) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.what());
    return error.status;
  }
}
