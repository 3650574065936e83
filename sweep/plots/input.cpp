/*
 * Loads a study's plan and tables and checks fields as they are taken out. The loaders turn the
 * error texts returned by the reading functions into PlotError, and the field checks add the file
 * and line through Table::Where. ReadPlan groups the planned runs by point, and PointNumber tests
 * table fields against that plan. StudyData ties the plan to the records of its runs, which decide
 * the run that stands for a point.
 */
#include "sweep/plots/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "sweep/study/plan.h"

namespace fs = std::filesystem;

namespace plots {

std::string Table::Where(std::size_t row) const {
  return path.string() + ":" + std::to_string(row + 2);
}

std::size_t Table::Column(const std::string& name) const {
  const std::size_t column = csv.Column(name);
  if (column == std::string_view::npos) throw PlotError(path.string() + ":1: no column " + name);
  return column;
}

Table LoadTable(const fs::path& path) {
  Table table{path, {}};
  if (std::string error = ReadCsv(path, &table.csv); !error.empty()) throw PlotError(error);
  return table;
}

Table LoadRunTable(const RunFiles& files, int run, std::string_view name) {
  Table table{files.Where(run, name), {}};
  if (std::string error = files.ReadTable(run, name, &table.csv); !error.empty()) {
    throw PlotError(error);
  }
  return table;
}

long long WholeNumber(const Table& table, std::size_t row, std::size_t column) {
  const std::string& text = table.csv.rows[row][column];
  long long value = 0;
  // The whole field must be consumed, so "12x" is refused, as are an empty field and a number too
  // large for long long. "-3" parses and is refused by its sign.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
    throw PlotError(table.Where(row) + ": " + table.csv.header[column] + " \"" + text +
                    "\" is not a whole number");
  }
  return value;
}

std::string RealOrEmpty(const Table& table, std::size_t row, std::size_t column) {
  const std::string& text = table.csv.rows[row][column];
  if (text.empty()) return text;
  double value = 0;
  // from_chars also accepts "inf" and "nan", hence the finite test. The original text is returned,
  // so a chart keeps the digits as the table has them.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw PlotError(table.Where(row) + ": " + table.csv.header[column] + " \"" + text +
                    "\" is not a number");
  }
  return text;
}

Plan ReadPlan(const fs::path& dir) {
  StudyPlan study;
  if (std::string error = LoadPlan(dir, &study); !error.empty()) throw PlotError(error);
  Plan plan;
  plan.keys = study.gridKeys;
  plan.recording = study.recording;
  // In a study in rounds a later round may run an earlier point again, so
  // a point's runs need not stand together.
  for (const PlannedRun& run : study.runs) {
    // Slots are made on demand. If point 3 comes first, the list grows to 3 and slots 1 and 2 keep
    // number 0, the mark of a point not yet filled in; later runs of a known point only add to its
    // runs.
    const std::size_t at = static_cast<std::size_t>(run.point) - 1;
    if (at >= plan.points.size()) plan.points.resize(at + 1);
    Point& point = plan.points[at];
    if (point.number == 0) point = {run.point, run.values, {}};
    point.runs.push_back(run.run);
    plan.seeds[run.run] = run.seed;
  }
  return plan;
}

int PointNumber(const Plan& plan, const Table& table, std::size_t row, std::size_t column) {
  const long long number = WholeNumber(table, row, column);
  // The range test comes before the cast, so the narrowing to int cannot change the number.
  if (!plan.Has(number)) {
    throw PlotError(table.Where(row) + ": point " + std::to_string(number) + " is not in plan.csv");
  }
  return static_cast<int>(number);
}

std::string Label(const Plan& plan, const Point& point) {
  if (plan.keys.empty()) return "point " + std::to_string(point.number);
  std::string label;
  for (std::size_t k = 0; k < plan.keys.size(); ++k) {
    if (k > 0) label += ' ';
    label += plan.keys[k] + "=" + point.values[k];
  }
  return label;
}

std::string TicLabel(const Plan& plan, const Point& point) {
  auto escaped = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  };
  if (plan.keys.empty()) return "\"point " + std::to_string(point.number) + "\"";
  std::string label = "\"";
  for (std::size_t k = 0; k < plan.keys.size(); ++k) {
    // The separator is a backslash and an n, which gnuplot turns into a line break inside double
    // quotes. It is added outside escaped, which would double the backslash. Keys A and B with
    // values 1 and 2 give "A=1\nB=2".
    label += (k > 0 ? "\\n" : "") + escaped(plan.keys[k] + "=" + point.values[k]);
  }
  return label + "\"";
}

// Returns a reference into the table, so the table must outlive its use.
const std::string& KindField(const Table& table, std::size_t row, std::size_t column,
                             bool withAll) {
  const std::string& kind = table.csv.rows[row][column];
  if (!IsKind(kind) || (kind == "all" && !withAll)) {
    throw PlotError(table.Where(row) + ": kind \"" + kind + "\" is not PureBuyer, PureSeller" +
                    (withAll ? ", BuyerSeller or all" : " or BuyerSeller"));
  }
  return kind;
}

bool IsKind(const std::string& kind) {
  // The string is compared with each entry by its text, not by pointer; "all" counts as a kind
  // here.
  return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

std::string KindTitle(const std::string& kind) {
  return kind == "all" ? "all traders" : kind + " traders";
}

// Members are initialised in the order they are declared, so plan must stay before records, which
// takes the highest run number from it. The map is sorted by run, so its last key is that number;
// a plan without runs gives 0.
StudyData::StudyData(const fs::path& studyDir)
    : dir(studyDir), plan(ReadPlan(studyDir)),
      records(studyDir, plan.seeds.empty() ? 0 : plan.seeds.rbegin()->first), files(records) {
  if (std::string error = records.Load(); !error.empty()) throw PlotError(error);
}

bool StudyData::CompletedOk(int run) const {
  bool failed = false;
  return records.IsDone(run, &failed) && !failed;
}

// Tries the runs in plan order. Callers must test for 0 before using the result as a run.
int StudyData::FirstCompletedRun(const Point& point) const {
  for (int run : point.runs) {
    if (CompletedOk(run)) return run;
  }
  return 0;
}

}  // namespace plots
