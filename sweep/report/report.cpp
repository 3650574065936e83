/*
 * Builds the HTML report of a study and swaps it into DIR/report. ReportStudy opens the study,
 * lets a Builder gather tables, charts and notes in memory, and hands the result to WritePage, so
 * an error while building leaves an earlier report as it was. The Builder's steps share state and
 * run in a fixed order: points and samples, then one pass over the sampled runs, then the
 * sections. Sections read the study's collected tables and add scripts through Data and Chart;
 * where input is missing they are left out or say so in a note. A malformed table ends the build
 * with a ReportError.
 */
#include "sweep/report/report.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/io/files.h"
#include "sweep/report/jsfile.h"
#include "sweep/report/runtables.h"
#include "sweep/results/runfiles.h"
#include "sweep/run/records.h"
#include "sweep/run/status.h"
#include "sweep/search/abc.h"
#include "sweep/study/plan.h"
#include "sweep/study/study.h"

namespace fs = std::filesystem;

namespace report {

namespace {

// Ends the report with one line (without the program's prefix).
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The order counts twice: KindsInOrder lists the kinds by it, and ReadRuns takes history.kinds[k]
// to be kKinds[k]. An entry added or moved here must still match the kinds of RunHistory.
constexpr const char* kKinds[] = {"PureBuyer", "PureSeller", "BuyerSeller", "all"};
// A fraction, so 0.05 is 5 %. FamiliesSection writes the figure out as "5 %" in its texts, so the
// two have to change together.
constexpr double kNamedFamilyShare = 0.05;
// How many families of a kind the families chart names; the rest are summed as "other" with rank
// 11, one past the last named rank. The table's description says "ten largest" in words.
constexpr std::size_t kNamedFamilies = 10;
// The per-point charts stay readable with this many points; a larger study
// shows a stated choice of them (Builder::ChoosePoints).
constexpr std::size_t kShownPoints = 12;

// Escapes text for element content and for attributes in double quotes. The single quote stays as
// it is, so an attribute holding such text must not be written with single quotes.
std::string Html(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// An empty list gives "[]", which is still valid JSON for a placeholder.
std::string JsonArray(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (std::size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + JsonString(texts[i]);
  return out + "]";
}

// The numbers stay unquoted: {1, 3} becomes [1, 3], so a chart can compare them with numeric
// fields.
std::string JsonNumbers(const std::vector<int>& numbers) {
  std::string out = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) out += (i ? ", " : "") + std::to_string(numbers[i]);
  return out + "]";
}

// Adds a plain "s" for any count but 1: "1 run", "0 runs", "3 runs". The noun must therefore form
// its plural that way, and its last word must be the one counted, as in "embedded run".
std::string Counted(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// MakePoints fills these from the plan's runs. values stands in the order of the plan's gridKeys,
// so one index k serves both lists.
struct Point {
  int number = 0;
  std::vector<std::string> values;
  std::vector<int> runs;  // plan order
  std::string label;      // "RefusalPayoff=-1.6 BuyerQuota=2"
};

// A table of the study read whole, with the column lookups that name it.
struct Table {
  fs::path path;
  CsvTable csv;

  // CsvTable::Column answers npos for a name it does not have; here that becomes a ReportError
  // naming the file, so callers can index a row with the result at once. Code that can do without
  // a column asks csv.Column itself, as AnalysisSection does.
  std::size_t Column(const std::string& name) const {
    const std::size_t column = csv.Column(name);
    if (column == std::string::npos) throw ReportError(path.string() + ": no column " + name);
    return column;
  }
  std::string Where(std::size_t row) const { return path.string() + ":" + std::to_string(row + 2); }
  // The point number in a field, checked to lie from 1 to points. Callers rely on that range when
  // they index _points with the number minus 1.
  int PointAt(std::size_t row, std::size_t column, std::size_t points) const {
    int point = 0;
    if (!ParseNumber(csv.rows[row][column], &point) || point < 1 ||
        static_cast<std::size_t>(point) > points) {
      throw ReportError(Where(row) + ": point \"" + csv.rows[row][column] +
                        "\" is not a point of the plan");
    }
    return point;
  }
};

// The table DIR/name when it exists; throws when it is malformed.
bool LoadTable(const fs::path& dir, const std::string& name, Table* table) {
  table->path = dir / name;
  std::error_code ec;
  // An absent table is no error: the caller gets false and leaves out what depends on it. A table
  // that exists but cannot be parsed throws instead, so that the page does not pass over it in
  // silence.
  if (!fs::exists(table->path, ec)) return false;
  if (std::string error = ReadCsv(table->path, &table->csv); !error.empty()) throw ReportError(error);
  return true;
}

// The search chart's column of objective o.
std::string Objective(int o) {
  std::string column = "o";
  column += std::to_string(o);
  return column;
}

// One section of the page: its heading, its notes and the charts that
// report.js draws into it.
struct Section {
  // id is the section's anchor in the page, and the same text goes to Chart as the section of its
  // charts, so the two must be spelled alike.
  std::string id, title;
  // Page inserts the notes as they are. Text that comes from the study, such as a path or a
  // sampling rule, has to go through Html before it is put into one.
  std::vector<std::string> notes;  // HTML paragraphs
};

// Gathers the whole report in memory: _out holds the scripts by relative path, _scripts their load
// order, _sections the headings and notes. Build must run once, before Page and Files are read,
// since the sections append to these members and nothing clears them. Writing to disk is left to
// WritePage.
class Builder {
 public:
  // The plan and the records are kept as references, so both must outlive the Builder; ReportStudy
  // keeps them in its OpenedStudy.
  Builder(const fs::path& dir, const StudyPlan& plan, const StudyRecords& records)
      : _dir(dir), _plan(plan), _records(records), _files(records) {}

  void Build(const StudyStatus& status);

  // relative path -> content
  const std::map<std::string, std::string>& Files() const { return _out; }
  std::string Page(const std::string& version) const;
  std::size_t SectionCount() const { return _sections.size(); }

 private:
  void MakePoints();
  void ReadRuns();
  void StudySection(const StudyStatus& status);
  void MeasuresSection();
  void OutcomesSection();
  void FamiliesSection();
  void NetworkSection();
  void AnalysisSection();
  void SearchCharts(const Table& search, const Table* pareto, Section* section);
  void PosteriorCharts(const Table& posterior, Section* section);

  void Data(const std::string& name, const std::string& what, const std::string& csv);
  void Chart(const std::string& section, const std::string& name, const std::string& templ,
             std::map<std::string, std::string> values);
  Section& Add(const std::string& id, const std::string& title);
  std::string DefaultKind(const std::set<std::string>& kinds) const;
  std::vector<std::string> KindsInOrder(const std::set<std::string>& kinds) const;
  void ChoosePoints();
  bool Shown(int point) const;
  // The table's rows of the shown points, as CSV.
  std::string ShownRows(const Table& table) const;
  std::vector<int> ShownPoints() const { return _shown; }

  fs::path _dir;
  const StudyPlan& _plan;
  const StudyRecords& _records;
  RunFiles _files;
  // Point p stands at _points[p - 1]. MakePoints sets this up, and the sections look labels up
  // that way.
  std::vector<Point> _points;
  // The points the per-point charts show (all of a small study), in plan
  // order, and the rule that chose them ("" when all are shown).
  std::vector<int> _shown;
  std::string _shownRule;
  std::vector<int> _sample;  // runs embedded with their families
  std::string _sampleRule;
  std::vector<int> _networkSample;  // runs embedded with their networks
  std::string _networkRule;
  // What the embedded runs left, read in one pass (a run's record is read
  // whole, whichever of its files one needs).
  std::set<std::string> _versions;
  // Starts as the header line, so the text is a valid table before any run is appended. ReadRuns
  // tells by its growth whether a run added rows.
  std::string _runFamilies = std::string(kRunFamiliesHeader);
  std::string _runOrigins = std::string(kRunOriginsHeader);
  // The runs that added rows to _runFamilies, in ascending order; the chart of single runs offers
  // just these.
  std::vector<int> _familyRuns;
  int _lineageRuns = 0;  // of _familyRuns
  // MeasuresSection sets this and FamiliesSection reads it, so the first must run before the
  // second.
  bool _hasCoalescence = false;  // measures.csv has a coalescence value
  std::set<std::string> _runKinds;
  std::map<int, RunNetwork> _networks;  // a run without trades maps to an empty network
  // Both this and _facts go into the page unescaped; StudySection passes paths and values through
  // Html as it appends them.
  std::string _banner;        // HTML
  std::string _facts;         // HTML
  std::vector<Section> _sections;
  std::vector<std::string> _scripts;  // data then charts, in load order
  std::vector<std::string> _absent;   // tables this study lacks, for the contents line
  std::map<std::string, std::string> _out;
};

// Registers a table as a script the page loads. _scripts keeps the order of the calls, which is
// the order of the script tags, so a section calls Data before the Chart that uses the table. The
// name must be new: a second call with it would replace the content but list the script twice.
void Builder::Data(const std::string& name, const std::string& what, const std::string& csv) {
  const std::string path = "data/" + name + ".js";
  _out[path] = CsvScript(name, what, csv);
  _scripts.push_back(path);
}

// Fills the template charts/TEMPL.vl.json and registers the result as a chart of the section. The
// values are JSON texts: strings through JsonString, lists through JsonArray or JsonNumbers,
// numbers as bare digits. Fill throws for a placeholder without a value but ignores a value
// without a placeholder, so LABELS can go to every template.
void Builder::Chart(const std::string& section, const std::string& name, const std::string& templ,
                    std::map<std::string, std::string> values) {
  // The labels of the shown points, in the order of _shown. emplace leaves a LABELS that the
  // caller passed itself in place.
  values.emplace("LABELS", [&] {
    std::vector<std::string> labels;
    for (int p : _shown) labels.push_back(_points[static_cast<std::size_t>(p - 1)].label);
    return JsonArray(labels);
  }());
  const std::string chart = Fill(Template("charts/" + templ + ".vl.json"), values);
  const std::string path = "charts/" + name + ".vl.js";
  _out[path] = ChartScript(section, name, chart);
  _scripts.push_back(path);
}

// The reference points into the vector _sections and is good only until the next Add, which may
// move the elements. A section method calls Add once and finishes its notes before another section
// starts.
Section& Builder::Add(const std::string& id, const std::string& title) {
  _sections.push_back({id, title, {}});
  return _sections.back();
}

// The known kinds in the order of kKinds, then unknown names in alphabetical order, so a kind that
// a table adds is still offered. {"all", "PureSeller", "X"} gives PureSeller, all, X.
std::vector<std::string> Builder::KindsInOrder(const std::set<std::string>& kinds) const {
  std::vector<std::string> ordered;
  for (const char* kind : kKinds) {
    if (kinds.count(kind) > 0) ordered.push_back(kind);
  }
  for (const std::string& kind : kinds) {
    if (std::find(ordered.begin(), ordered.end(), kind) == ordered.end()) ordered.push_back(kind);
  }
  return ordered;
}

// "all" where the table has it, or else the first kind in order. An empty set also gives "all", so
// a chart without rows still gets a valid choice.
std::string Builder::DefaultKind(const std::set<std::string>& kinds) const {
  if (kinds.count("all") > 0) return "all";
  return kinds.empty() ? "all" : KindsInOrder(kinds).front();
}

// Picks at most kShownPoints points for the per-point charts and notes the rule for the reader. A
// search's own result comes first: the front in pareto.csv, or else the closest particles in
// posterior.csv; other studies show the first points of the plan. It needs _points filled, and
// _shown must be empty before it.
void Builder::ChoosePoints() {
  // Points are taken in the order offered until the limit is reached; a repeated one is passed
  // over and uses up no place. With a front of 20 distinct points, the first 12 rows of the file
  // win.
  auto take = [&](int point) {
    if (_shown.size() < kShownPoints &&
        std::find(_shown.begin(), _shown.end(), point) == _shown.end()) {
      _shown.push_back(point);
    }
  };
  Table front, posterior;
  if (LoadTable(_dir, "pareto.csv", &front)) {
    // An nsga2 search: its final front is what it found.
    const std::size_t point = front.Column("point");
    // The loop goes on when _shown is full, so a bad point number in a later row is still
    // reported.
    for (std::size_t i = 0; i < front.csv.rows.size(); ++i) take(front.PointAt(i, point, _points.size()));
    _shownRule = "the points of the search's final front (pareto.csv)";
  } else if (LoadTable(_dir, "posterior.csv", &posterior)) {
    // An abc search: the points of the particles closest to the targets
    // (the file lists them closest first), found by their keys' values.
    std::map<std::vector<std::string>, int> byValues;
    // The values are compared as text, so posterior.csv must write them just as the plan does.
    // Where two points have the same values, emplace keeps the lower number.
    for (const Point& p : _points) byValues.emplace(p.values, p.number);
    std::vector<std::size_t> columns;
    for (const std::string& key : _plan.gridKeys) columns.push_back(posterior.Column(key));
    for (const auto& row : posterior.csv.rows) {
      std::vector<std::string> values;
      for (std::size_t c : columns) values.push_back(row[c]);
      const auto found = byValues.find(values);
      // A particle whose values match no point of the plan is passed over.
      if (found != byValues.end()) take(found->second);
    }
    _shownRule = "the points of the particles closest to the targets (posterior.csv)";
  }
  // Reached without a search, but also when the front is empty or no particle matched. The rule
  // set above is then replaced, so the note describes what is really shown.
  if (_shown.empty()) {
    for (const Point& p : _points) take(p.number);
    _shownRule = "the first points of the plan";
  }
  // With every point shown there is no choice to explain; the empty rule also keeps the note out
  // of MeasuresSection.
  if (_shown.size() == _points.size()) _shownRule.clear();
  // Shown uses a binary search, which needs ascending order. The order of preference has done its
  // work by now.
  std::sort(_shown.begin(), _shown.end());
}

bool Builder::Shown(int point) const {
  return std::binary_search(_shown.begin(), _shown.end(), point);
}

// Keeps the header and the rows whose point is shown, in file order. Hidden rows are checked too,
// since PointAt throws for a number outside the plan.
std::string Builder::ShownRows(const Table& table) const {
  const std::size_t point = table.Column("point");
  std::string csv = CsvLine(table.csv.header);
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    if (Shown(table.PointAt(i, point, _points.size()))) csv += CsvLine(table.csv.rows[i]);
  }
  return csv;
}

// Groups the plan's runs into points, labels them and embeds the points table. Then it chooses the
// shown points and samples their completed runs. Everything later builds on this, so it must be
// the first step of Build.
void Builder::MakePoints() {
  _points.resize(static_cast<std::size_t>(_plan.points));
  for (const PlannedRun& run : _plan.runs) {
    // Point numbers start at 1 and must not exceed _plan.points, or the index would leave the
    // vector. The values are written again with each run of the point, which share them.
    Point& p = _points[static_cast<std::size_t>(run.point - 1)];
    p.number = run.point;
    p.values = run.values;
    p.runs.push_back(run.run);
  }
  std::string csv = "point,label";
  for (const std::string& key : _plan.gridKeys) csv += "," + key;
  csv += "\n";
  for (Point& p : _points) {
    for (std::size_t k = 0; k < _plan.gridKeys.size(); ++k) {
      p.label += (k ? " " : "") + _plan.gridKeys[k] + "=" + p.values[k];
    }
    // A study without grid keys would have blank labels; its points are named by number instead.
    if (p.label.empty()) p.label = "point " + std::to_string(p.number);
    std::vector<std::string> fields = {std::to_string(p.number), p.label};
    fields.insert(fields.end(), p.values.begin(), p.values.end());
    csv += CsvLine(fields);
  }
  Data("points", "The study's points: number, label and grid values (plan.csv).", csv);

  ChoosePoints();
  std::vector<std::vector<int>> completed;
  for (const Point& p : _points) {
    // A hidden point still gets an entry, though an empty one. SampleRuns passes over empty
    // entries, so no run of a hidden point is embedded.
    completed.emplace_back();
    if (!Shown(p.number)) continue;
    for (int run : p.runs) {
      bool failed = false;
      if (_records.IsDone(run, &failed) && !failed) completed.back().push_back(run);
    }
  }
  // The two samples have their own limits and may overlap. ReadRuns merges them so that a run in
  // both is read in one go.
  _sample = SampleRuns(completed, kFamilyRuns, &_sampleRule);
  _networkSample = SampleRuns(completed, kNetworkRuns, &_networkRule);
}

// Reads what the page needs from the sampled runs: the program versions, the families with their
// origins, and the trade networks. A missing file is tolerated, but a families, lineage or trades
// file that cannot be read ends the report. The results wait in members for StudySection,
// FamiliesSection and NetworkSection.
void Builder::ReadRuns() {
  // The union of both samples as a set: a run comes up once, and the appended tables are in
  // ascending order of run.
  std::set<int> runs(_sample.begin(), _sample.end());
  runs.insert(_networkSample.begin(), _networkSample.end());
  const std::set<int> networks(_networkSample.begin(), _networkSample.end());
  const std::set<int> families(_sample.begin(), _sample.end());
  for (int run : runs) {
    std::string version;
    // The version is extra information, so a run without a readable version.txt is passed over.
    // Line ends are cut so that equal versions fall together in the set.
    if (_files.Has(run, "version.txt") && _files.Read(run, "version.txt", &version).empty()) {
      while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
      _versions.insert(version);
    }
    // A run sampled just for its network skips this part, so that the families table keeps to the
    // runs that _sampleRule describes.
    if (families.count(run) > 0 && _files.Has(run, "traits.csv")) {
      CsvTable traits, lineage;
      if (std::string error = _files.ReadTable(run, "traits.csv", &traits); !error.empty()) {
        throw ReportError(error);
      }
      // A sampled design's runs, and older studies', have no lineage: their
      // families are stacked without nesting.
      const bool hasLineage = _files.Has(run, "lineage.csv");
      if (hasLineage) {
        if (std::string error = _files.ReadTable(run, "lineage.csv", &lineage); !error.empty()) {
          throw ReportError(error);
        }
      }
      RunHistory history;
      if (std::string error = ReadRunHistory(traits, _files.Where(run, "traits.csv"),
                                             hasLineage ? &lineage : nullptr,
                                             _files.Where(run, "lineage.csv"), &history);
          !error.empty()) {
        throw ReportError(error);
      }
      // AppendRunMuller may add nothing for a run. Comparing sizes finds that out, and such a run
      // is kept off the chart's list.
      const std::size_t before = _runFamilies.size();
      AppendRunMuller(run, history, kNamedFamilyShare, &_runFamilies);
      AppendRunOrigins(run, history, kNamedFamilyShare, &_runOrigins);
      if (_runFamilies.size() > before) _familyRuns.push_back(run);
      if (hasLineage) ++_lineageRuns;
      for (std::size_t k = 0; k < history.kinds.size(); ++k) {
        // Kinds without counts in any embedded run are not offered for the chart.
        if (!history.kinds[k].counts.empty()) _runKinds.insert(kKinds[k]);
      }
    }
    if (networks.count(run) > 0 && _plan.recording.Has("trades")) {
      // The entry is made before the check for trades.csv, so each sampled run has a network even
      // if it is empty. NetworkSection depends on that: it uses at() and reports the empty ones.
      RunNetwork& network = _networks[run];
      if (!_files.Has(run, "trades.csv")) continue;
      std::string ledger;
      if (std::string error = _files.Read(run, "trades.csv", &ledger); !error.empty()) {
        throw ReportError(error);
      }
      if (std::string error = ReadNetwork(ledger, _files.Where(run, "trades.csv"), &network);
          !error.empty()) {
        throw ReportError(error);
      }
    }
  }
}

// Builds the head of the page: warnings in _banner, the table of facts in _facts. It reads _points
// and _versions, so it comes after MakePoints and ReadRuns. It adds no entry to _sections.
void Builder::StudySection(const StudyStatus& status) {
  const long long runs = static_cast<long long>(_plan.runs.size());
  std::string text;
  ReadWholeFile(_dir / "study.toml", &text);
  std::error_code ec;
  std::string kind = "grid";
  if (fs::exists(_dir / "design.csv", ec)) kind = "sampled design";
  // The later test wins: a study file with a [search] table is called a search even if design.csv
  // exists.
  if (text.find("[search]") != std::string::npos) kind = "search";

  // The warnings are independent and add up. A study with failed and pending runs and no
  // summary.csv shows three of them.
  if (status.pending + status.running > 0) {
    _banner += "<p class=\"warn\">This study is not finished: " + std::to_string(status.done) +
               " of " + std::to_string(runs) + " runs done, " + std::to_string(status.failed) +
               " failed, " + std::to_string(status.running) + " running, " +
               std::to_string(status.pending) +
               " pending. The page shows what was collected so far; run <code>xch-sweep run " +
               Html(_dir.string()) + "</code>, then <code>xch-sweep collect " + Html(_dir.string()) +
               "</code> and <code>xch-sweep report " + Html(_dir.string()) + "</code> again.</p>";
  }
  if (status.failed > 0) {
    _banner += "<p class=\"warn\">" + Counted(status.failed, "run") + " of " +
               std::to_string(runs) + " failed and " + (status.failed == 1 ? "is" : "are") +
               " left out (<code>xch-sweep status " + Html(_dir.string()) +
               "</code> lists them with their diagnostics).</p>";
  }
  std::error_code ec2;
  // What the reader should do next depends on the progress: with no run done, run the study; with
  // some done, collect them. While runs are pending or running, the collect command is shown with
  // --partial.
  if (!fs::exists(_dir / "summary.csv", ec2)) {
    _banner += status.done == 0
                   ? "<p class=\"warn\">No run is done yet: run <code>xch-sweep run " +
                         Html(_dir.string()) + "</code>, then <code>xch-sweep collect " +
                         Html(_dir.string()) + "</code> and make the report again.</p>"
                   : "<p class=\"warn\">Nothing is collected yet: run <code>xch-sweep collect " +
                         Html(_dir.string()) + (status.pending + status.running > 0 ? " --partial" : "") +
                         "</code> and make the report again.</p>";
  }

  std::ostringstream facts;
  facts << "<table class=\"facts\">";
  facts << "<tr><th>study</th><td>" << Html(_dir.string())
        << " (" << kind << ")</td></tr>";
  facts << "<tr><th>points</th><td>" << _plan.points << "</td></tr>";
  for (std::size_t k = 0; k < _plan.gridKeys.size(); ++k) {
    std::vector<std::string> values;
    for (const Point& p : _points) {
      // Distinct values in the order in which the points first use them, so a grid's values appear
      // as the plan lists them and not sorted as text.
      if (std::find(values.begin(), values.end(), p.values[k]) == values.end()) {
        values.push_back(p.values[k]);
      }
    }
    std::string shown;
    // At most 12 values are written out; with 30, the cell ends in ", ... (30 values)".
    for (std::size_t i = 0; i < values.size() && i < 12; ++i) shown += (i ? ", " : "") + values[i];
    if (values.size() > 12) shown += ", ... (" + std::to_string(values.size()) + " values)";
    facts << "<tr><th>" << Html(_plan.gridKeys[k]) << "</th><td>" << Html(shown) << "</td></tr>";
  }
  std::vector<std::string> seeds;
  for (const PlannedRun& run : _plan.runs) {
    // The seeds are those of the plan's leading runs of point 1, up to the first run of another
    // point. The plan must list point 1's runs together at the start.
    if (run.point != 1) break;
    seeds.push_back(run.seed);
  }
  std::string seedText;
  for (std::size_t i = 0; i < seeds.size() && i < 12; ++i) seedText += (i ? ", " : "") + seeds[i];
  if (seeds.size() > 12) seedText += ", ...";
  facts << "<tr><th>seeds</th><td>" << Counted(static_cast<long long>(seeds.size()), "seed")
        << " a point (RandomSeed " << Html(seedText) << ")</td></tr>";
  facts << "<tr><th>runs</th><td>" << runs << ": " << status.done << " done, " << status.failed
        << " failed, " << status.running << " running, " << status.pending << " pending</td></tr>";
  // More than one entry means that the embedded runs came from different versions; they are joined
  // with "; ". The cell speaks of the embedded runs because no others were read.
  const std::set<std::string>& versions = _versions;
  std::string versionText;
  for (const std::string& v : versions) versionText += (versionText.empty() ? "" : "; ") + v;
  facts << "<tr><th>xch</th><td>"
        << (versions.empty() ? "(no completed run)" : Html(versionText) + " (of the embedded runs)")
        << "</td></tr>";
  facts << "</table>";
  // text is empty when study.toml could not be read; the page then leaves the block out rather
  // than showing an empty one.
  if (!text.empty()) {
    facts << "<details><summary>the study file (study.toml)</summary><pre>" << Html(text)
          << "</pre></details>";
  }
  _facts = facts.str();
}

// Brings two differently shaped tables into one long table with a row per point, generation, kind
// and measure, then adds a chart per measure. summary.csv has a group of columns for each of its
// two measures, while measures.csv already has a row per measure. Only shown points go in. Either
// table alone is enough.
void Builder::MeasuresSection() {
  Table summary, measures;
  const bool hasSummary = LoadTable(_dir, "summary.csv", &summary);
  const bool hasMeasures = LoadTable(_dir, "measures.csv", &measures);
  if (!hasSummary && !hasMeasures) return;
  std::vector<std::string> order;                 // measures in first-seen order
  std::map<std::string, std::set<std::string>> kinds;  // measure -> kinds
  std::string csv = "point,generation,kind,measure,runs,mean,ci_low,ci_high\n";
  // Records the measure and kind of a row that is kept. The count is tested before kinds[measure]
  // creates the entry; the other way round, order would stay empty and no chart would be drawn.
  auto add = [&](const std::string& measure, const std::string& kind) {
    if (kinds.count(measure) == 0) order.push_back(measure);
    kinds[measure].insert(kind);
  };
  if (hasSummary) {
    const std::size_t point = summary.Column("point"), generation = summary.Column("generation"),
                      kind = summary.Column("kind"), runs = summary.Column("runs");
    for (const char* measure : {"avg_score", "coop_rate"}) {
      const std::string m = measure;
      // The column names are built from the measure: avg_score gives avg_score_mean,
      // avg_score_ci_low and avg_score_ci_high.
      const std::size_t mean = summary.Column(m + "_mean"), low = summary.Column(m + "_ci_low"),
                        high = summary.Column(m + "_ci_high");
      for (std::size_t i = 0; i < summary.csv.rows.size(); ++i) {
        const std::vector<std::string>& r = summary.csv.rows[i];
        if (!Shown(summary.PointAt(i, point, _points.size()))) continue;
        add(m, r[kind]);
        csv += CsvLine({r[point], r[generation], r[kind], m, r[runs], r[mean], r[low], r[high]});
      }
    }
  }
  if (hasMeasures) {
    const std::size_t point = measures.Column("point"), generation = measures.Column("generation"),
                      kind = measures.Column("kind"), measure = measures.Column("measure"),
                      runs = measures.Column("runs"), mean = measures.Column("mean"),
                      low = measures.Column("ci_low"), high = measures.Column("ci_high");
    for (std::size_t i = 0; i < measures.csv.rows.size(); ++i) {
      const std::vector<std::string>& r = measures.csv.rows[i];
      if (!Shown(measures.PointAt(i, point, _points.size()))) continue;
      add(r[measure], r[kind]);
      // Rows of this measure can have an empty mean. One filled value among the shown points is
      // enough for FamiliesSection to draw its chart.
      if (r[measure] == "coalescence" && !r[mean].empty()) _hasCoalescence = true;
      csv += CsvLine({r[point], r[generation], r[kind], r[measure], r[runs], r[mean], r[low], r[high]});
    }
  }
  Data("measures",
       "Every measure over the generations per point and kind: the mean over the point's runs "
       "and its 95 % interval (summary.csv, measures.csv).",
       csv);
  Section& section = Add("measures", "Measures over the generations");
  // Says once, at the first section with per-point charts, that points were left out and by which
  // rule.
  if (!_shownRule.empty()) {
    section.notes.push_back("<p class=\"warn\">This study has " + std::to_string(_points.size()) +
                            " points; this chart and those of every point below show " +
                            std::to_string(_shown.size()) + " of them: " + Html(_shownRule) +
                            ". The tables in the study directory hold them all.</p>");
  }
  section.notes.push_back(
      "<p>One chart per measure: a line per point with the 95 % interval of its mean as a band "
      "(Student's t over the point's runs), the values on hover. Click a point in a chart's key to "
      "hide or show it (double-click to show all); choose the kind of trader below each chart. "
      "The measures are those of <code>summary.csv</code> and <code>measures.csv</code>; see the "
      "reference of the collected files for each.</p>");
  // A measure that is not listed here is still drawn, with its bare name as the title.
  static const std::map<std::string, std::string> kTitles = {
      {"avg_score", "average score"},
      {"coop_rate", "cooperation rate (cooperations / moves)"},
      {"trading", "traders that traded"},
      {"partners_mean", "partners per trader (mean)"},
      {"partners_max", "partners of the best-connected trader"},
      {"loyalty_mean", "loyalty (mean)"},
      {"repeat_rate", "repeated pairs' share of games"},
      {"pairs", "pairs that traded"},
      {"density", "network density"},
      {"components", "network components"},
      {"largest_component", "largest component's share of traders"},
      {"coop_random", "coop_random (mean over traders)"},
      {"states", "states of the minimal machines (mean)"},
  };
  for (const std::string& m : order) {
    // One value a run, of its last generation: drawn with the lineage.
    if (m == "coalescence") continue;
    const auto title = kTitles.find(m);
    const std::vector<std::string> k = KindsInOrder(kinds[m]);
    // A chart per measure from one template, all reading the table "measures" and filtering it by
    // MEASURE. For coop_rate the chart is named measure_coop_rate.
    Chart("measures", "measure_" + m, "measure",
          {{"TITLE", JsonString(title == kTitles.end() ? m : m + ": " + title->second)},
           {"MEASURE", JsonString(m)},
           {"YTITLE", JsonString(m)},
           {"KIND", JsonString(DefaultKind(kinds[m]))},
           {"KINDS", JsonArray(k)}});
  }
}

// Two independent parts, the classes of outcomes.csv and the spread of distributions.csv. A
// missing table goes into _absent, which Page lists after the links; with both missing there is no
// section.
void Builder::OutcomesSection() {
  Table outcomes, distributions;
  const bool hasOutcomes = LoadTable(_dir, "outcomes.csv", &outcomes);
  const bool hasDistributions = LoadTable(_dir, "distributions.csv", &distributions);
  if (!hasOutcomes) _absent.push_back("outcomes.csv");
  if (!hasDistributions) _absent.push_back("distributions.csv");
  if (!hasOutcomes && !hasDistributions) return;
  Add("outcomes", "Outcomes: which kind of market the runs become");
  const std::vector<int> shown = ShownPoints();
  if (hasOutcomes) {
    // Called for the check alone: Column throws when a column is missing, so the report ends with
    // the file's name instead of embedding a table that the chart cannot use.
    for (const char* c : {"point", "generation", "class", "share"}) outcomes.Column(c);
    Data("outcomes", "The classes' shares of each point's runs per generation (outcomes.csv).",
         ShownRows(outcomes));
    Chart("outcomes", "outcomes", "outcomes", {{"SHOWNPOINTS", JsonNumbers(shown)}});
  }
  if (hasDistributions) {
    const std::size_t generation = distributions.Column("generation"),
                      measure = distributions.Column("measure"), kind = distributions.Column("kind");
    long long last = 0;
    std::vector<std::string> measures;
    std::set<std::string> kinds;
    const std::size_t point = distributions.Column("point");
    for (std::size_t i = 0; i < distributions.csv.rows.size(); ++i) {
      const std::vector<std::string>& r = distributions.csv.rows[i];
      if (!Shown(distributions.PointAt(i, point, _points.size()))) continue;
      long long g = 0;
      // The generation is compared as a number below; as text, "90" would come after "100".
      if (!ParseNumber(r[generation], &g)) {
        throw ReportError(distributions.Where(i) + ": generation \"" + r[generation] +
                          "\" is not a whole number");
      }
      last = std::max(last, g);
      if (std::find(measures.begin(), measures.end(), r[measure]) == measures.end()) {
        measures.push_back(r[measure]);
      }
      kinds.insert(r[kind]);
    }
    // No measures means that no shown point has a row, and then neither table nor chart is added.
    if (!measures.empty()) {
      Data("distributions",
           "Quantiles and modes of the per-run values per point (distributions.csv).",
           ShownRows(distributions));
      // The chart opens on the cooperation rate where the table has it, otherwise on the first
      // measure of the file, and on the last generation found.
      const bool coop = std::find(measures.begin(), measures.end(), "coop_rate") != measures.end();
      Chart("outcomes", "distribution", "distribution",
            {{"GENERATION", std::to_string(last)},
             {"MEASURE", JsonString(coop ? "coop_rate" : measures.front())},
             {"MEASURES", JsonArray(measures)},
             {"KIND", JsonString(DefaultKind(kinds))},
             {"KINDS", JsonArray(KindsInOrder(kinds))}});
    }
  }
}

// Up to four charts: the last generation's families, their history, the Muller plots of the
// embedded runs, and the coalescence. Each depends on its own input, and the section is dropped
// when none is there. It uses what ReadRuns and MeasuresSection left in the members.
void Builder::FamiliesSection() {
  Table families, history;
  const bool hasFamilies = LoadTable(_dir, "families.csv", &families);
  const bool hasHistory = LoadTable(_dir, "family-history.csv", &history);
  if (!hasHistory) _absent.push_back("family-history.csv");
  const std::vector<int>& runs = _familyRuns;
  if (!hasFamilies && !hasHistory && runs.empty() && !_hasCoalescence) return;
  Section& section = Add("families", "Behaviour families and lineage");
  section.notes.push_back(
      "<p>A trader's family is its first move and its four memory-one responses, each rounded to "
      "0 or 1 (TitForTat is <code>c1010</code>).</p>");
  if (hasFamilies) {
    const std::size_t point = families.Column("point"), kind = families.Column("kind"),
                      family = families.Column("family"), traders = families.Column("traders"),
                      share = families.Column("share");
    // The ten largest families of each kind over the study keep their names.
    std::map<std::string, std::map<std::string, long long>> totals;
    // The totals run over the whole table, hidden points included, so which families are named
    // does not depend on the points shown.
    for (std::size_t i = 0; i < families.csv.rows.size(); ++i) {
      const auto& r = families.csv.rows[i];
      long long n = 0;
      if (!ParseNumber(r[traders], &n)) {
        throw ReportError(families.Where(i) + ": traders \"" + r[traders] + "\" is not a whole number");
      }
      totals[r[kind]][r[family]] += n;
    }
    std::map<std::string, std::map<std::string, int>> rank;  // kind -> family -> rank
    for (const auto& [k, byFamily] : totals) {
      std::vector<std::pair<long long, std::string>> sorted;
      // The negated count makes the ascending sort put the largest family first, and equal counts
      // fall back to the name. Counts of 40 for c1111, 40 for c0000 and 7 for c1010 give the ranks
      // c0000 1, c1111 2, c1010 3.
      for (const auto& [f, n] : byFamily) sorted.push_back({-n, f});
      std::sort(sorted.begin(), sorted.end());
      for (std::size_t i = 0; i < sorted.size() && i < kNamedFamilies; ++i) {
        rank[k][sorted[i].second] = static_cast<int>(i + 1);
      }
    }
    std::map<std::tuple<int, std::string, std::string>, std::pair<long long, double>> folded;
    std::set<std::string> kinds;
    for (std::size_t i = 0; i < families.csv.rows.size(); ++i) {
      const auto& r = families.csv.rows[i];
      const int p = families.PointAt(i, point, _points.size());
      if (!Shown(p)) continue;
      // Families outside their kind's first ten share one cell per point and kind. Two of them
      // with shares 0.02 and 0.01 become one row "other" with 0.03.
      const bool named = rank[r[kind]].count(r[family]) > 0;
      long long n = 0;
      double s = 0;
      // The result needs no check here: the first loop parsed the same field of every row and
      // threw if it was no number.
      ParseNumber(r[traders], &n);
      if (!ParseNumber(r[share], &s)) {
        throw ReportError(families.Where(i) + ": share \"" + r[share] + "\" is not a number");
      }
      auto& cell = folded[{p, r[kind], named ? r[family] : "other"}];
      cell.first += n;
      cell.second += s;
      kinds.insert(r[kind]);
    }
    std::string csv = "point,kind,family,traders,share,rank\n";
    for (const auto& [key, cell] : folded) {
      const auto& [p, k, f] = key;
      // "other" has no entry in rank and gets 11, which sorts it behind the named families. A
      // named family has its rank, or it would not have been kept under its name.
      const int r = f == "other" ? static_cast<int>(kNamedFamilies + 1) : rank[k][f];
      csv += CsvLine({std::to_string(p), k, f, std::to_string(cell.first), CsvNumber(cell.second),
                      std::to_string(r)});
    }
    Data("families",
         "The last generation's families per point and kind, the ten largest of each kind named "
         "(families.csv).",
         csv);
    // Without a row of a shown point there are no kinds; PureBuyer then stands in, because front()
    // on an empty list is undefined.
    Chart("families", "families", "families",
          {{"KIND", JsonString(KindsInOrder(kinds).empty() ? "PureBuyer" : KindsInOrder(kinds).front())},
           {"KINDS", JsonArray(KindsInOrder(kinds))}});
  }
  if (hasHistory) {
    // The columns are checked before the table is embedded, as in OutcomesSection. family and
    // share_mean are not used here but go to the page with the rows.
    for (const char* c : {"point", "generation", "kind", "family", "share_mean"}) history.Column(c);
    std::set<std::string> kinds;
    const std::size_t kind = history.Column("kind");
    for (const auto& r : history.csv.rows) kinds.insert(r[kind]);
    Data("familyhistory", "Family shares over the generations per point (family-history.csv).",
         ShownRows(history));
    Chart("families", "familyhistory", "familyhistory",
          {{"SHOWNPOINTS", JsonNumbers(ShownPoints())},
           {"KIND", JsonString(KindsInOrder(kinds).empty() ? "PureBuyer" : KindsInOrder(kinds).front())},
           {"KINDS", JsonArray(KindsInOrder(kinds))}});
  }
  if (!runs.empty()) {
    Data("runfamilies",
         "A Muller plot of each embedded run: each family's share of its kind over the "
         "generations, its band inside the family it first arose from (the runs' traits.csv and "
         "lineage.csv).",
         _runFamilies);
    std::string origins;
    if (_lineageRuns > 0) {
      Data("origins",
           "Where and how often each family of at least 5 % arose in each embedded run, as "
           "origins.csv holds it.",
           _runOrigins);
      // The chart of origins goes into the surrounding template as a further list element, so it
      // brings its own leading comma; without a lineage the value is empty and no stray comma is
      // left. Fill does not scan a value for placeholders, so origins.vl.json must not contain
      // any.
      origins = ",\n    " + std::string(Template("charts/origins.vl.json"));
    }
    std::vector<std::string> labels;
    for (int run : runs) {
      // Run n has to stand at position n - 1 of the plan's runs. The labels are in the order of
      // RUNS, so that the two lists match by index.
      const PlannedRun& planned = _plan.runs[static_cast<std::size_t>(run - 1)];
      labels.push_back("run " + std::to_string(run) + ": " +
                       _points[static_cast<std::size_t>(planned.point - 1)].label +
                       ", RandomSeed " + planned.seed);
    }
    const std::vector<std::string> kinds = KindsInOrder(_runKinds);
    Chart("families", "runfamilies", "runfamilies",
          {{"RUN", std::to_string(runs.front())},
           {"RUNS", JsonNumbers(runs)},
           {"RUNLABELS", JsonArray(labels)},
           {"KIND", JsonString(kinds.front())},
           {"KINDS", JsonArray(kinds)},
           {"SUBTITLE", JsonString(_lineageRuns > 0
                                       ? "each family's share of the kind, drawn inside the family it first "
                                         "arose from (its first child's first parent); families that never "
                                         "reach 5 % as other"
                                       : "each family's share of the kind, stacked in the order the families "
                                         "first appear; families that never reach 5 % as other")},
           {"ORIGINS", origins}});
    const std::size_t without = runs.size() - static_cast<std::size_t>(_lineageRuns);
    std::string nesting;
    if (_lineageRuns == 0) {
      nesting = "These runs have no lineage (<code>lineage.csv</code>: grid studies record it unless "
                "<code>[record]</code> says <code>lineage = false</code>), so their families are "
                "stacked in the order they first appear, not nested by origin. ";
    } else if (without > 0) {
      nesting = Counted(static_cast<long long>(without), "embedded run") +
                " without a lineage " + (without == 1 ? "has its" : "have their") +
                " families stacked, not nested. ";
    }
    // The note describes the drawing in general; nesting adds how runs without a lineage differ,
    // and is empty when they all have one.
    section.notes.push_back(
        "<p>The Muller plot of a run draws each family inside the band of the family it first arose "
        "from, so that a family spreading from one arising widens inside its parent; below it, "
        "where each family arose. " + nesting + "Runs embedded: " + Html(_sampleRule) + ".</p>");
  }
  if (_hasCoalescence) {
    // No Data call goes with this chart: the coalescence rows are already in the table "measures"
    // that MeasuresSection embedded. "all" is not among the kinds it offers.
    Chart("families", "coalescence", "coalescence",
          {{"KINDS", JsonArray({"PureBuyer", "PureSeller", "BuyerSeller"})}});
  }
}

// The section is there in every report, because its notes also tell how to get a network. It ends
// early when the study records no trades or when no sampled run has any; otherwise it embeds the
// traders and the pairs of the sampled runs for one chart.
void Builder::NetworkSection() {
  Section& section = Add("network", "The trade network over the generations");
  if (!_plan.recording.Has("trades")) {
    section.notes.push_back(
        "<p class=\"warn\">This study does not record its runs' trades, so there is no network to "
        "play. To get it, add</p><pre>[record]\ntrades = true</pre><p>to the study file, plan it "
        "into a new directory and run it (the payoff ledger takes about 2 MB a run of the "
        "example study).</p>");
    return;
  }
  std::string traders(kTradersHeader), edges(kEdgesHeader);
  std::vector<int> runs;
  std::vector<std::string> labels;
  std::vector<int> without;
  // The largest number of generations among the embedded runs, and at least 1. The chart gets one
  // value for all the runs.
  long long generations = 1;
  for (int run : _networkSample) {
    // at() finds an entry for each sampled run, because ReadRuns makes one whenever the study
    // records trades, and studies that do not have returned above.
    const RunNetwork& network = _networks.at(run);
    // Runs without traders are named in a note instead of being offered as an empty picture.
    if (network.traders.empty()) {
      without.push_back(run);
      continue;
    }
    generations = std::max(generations, network.generations);
    AppendTraders(run, network, &traders);
    AppendEdges(run, network, &edges);
    runs.push_back(run);
    const PlannedRun& planned = _plan.runs[static_cast<std::size_t>(run - 1)];
    labels.push_back("run " + std::to_string(run) + ": " +
                     _points[static_cast<std::size_t>(planned.point - 1)].label + ", RandomSeed " +
                     planned.seed);
  }
  if (!without.empty()) {
    std::string list;
    // Names at most ten runs; the count in front of the list covers them all.
    for (std::size_t i = 0; i < without.size() && i < 10; ++i) {
      list += (i ? ", " : "") + std::to_string(without[i]);
    }
    if (without.size() > 10) list += ", ...";
    section.notes.push_back("<p class=\"warn\">" + Counted(static_cast<long long>(without.size()), "run") +
                            " (" + list +
                            ") left no trades (no <code>trades.csv</code>, or one that books "
                            "nothing) and " + (without.size() == 1 ? "is" : "are") +
                            " not in the list.</p>");
  }
  // Also reached when every sampled run was without trades; the reader then sees both notes.
  if (runs.empty()) {
    section.notes.push_back("<p class=\"warn\">No completed run has trades yet: run <code>xch-sweep run " +
                            Html(_dir.string()) + "</code> and make the report again.</p>");
    return;
  }
  Data("traders", "Each embedded run's traders and their one place on the circle (trades.csv).",
       traders);
  Data("edges",
       "Each embedded run's pairs that played, per generation: their games and their cooperative "
       "moves, of two moves a game (trades.csv).",
       edges);
  Chart("network", "network", "network",
        {{"RUN", std::to_string(runs.front())},
         {"RUNS", JsonNumbers(runs)},
         {"RUNLABELS", JsonArray(labels)},
         {"GENERATIONS", std::to_string(generations)}});
  section.notes.push_back(
      "<p>Choose a run, then play the generations or move the slider. Every trader keeps its place "
      "(buyers, then sellers, then buyer-sellers, clockwise from the top); a line joins two traders "
      "that played in the generation, its width by their games on one scale for the run, its colour "
      "by their share of cooperative moves. Runs embedded: " +
      Html(_networkRule) + ".</p>");
}

// Covers what `xch-sweep analyze` and the searches leave. pareto.csv alone makes no section, since
// it just marks points in the chart of search.csv, and tolerances.csv is looked at only once the
// section exists.
void Builder::AnalysisSection() {
  Table sensitivity, search, pareto, posterior;
  const bool hasSensitivity = LoadTable(_dir, "sensitivity.csv", &sensitivity);
  const bool hasSearch = LoadTable(_dir, "search.csv", &search);
  const bool hasPareto = LoadTable(_dir, "pareto.csv", &pareto);
  const bool hasPosterior = LoadTable(_dir, "posterior.csv", &posterior);
  if (!hasSensitivity && !hasSearch && !hasPosterior) return;
  Section& section = Add("analysis", "Sensitivity and search");
  // Reads the file again as text, so the page gets the table as it was written rather than one put
  // together from parsed fields.
  auto text = [](const Table& t) {
    std::string s;
    ReadWholeFile(t.path, &s);
    return s;
  };
  if (hasSensitivity && !sensitivity.csv.rows.empty()) {
    for (const char* c : {"key", "index", "value", "ci_low", "ci_high"}) sensitivity.Column(c);
    const auto& first = sensitivity.csv.rows.front();
    std::string what = "the measure";
    // These columns are optional, so they are looked up without throwing. With all three, the
    // title names what the first row measures; otherwise it says "the measure".
    const std::size_t m = sensitivity.csv.Column("measure"), k = sensitivity.csv.Column("kind"),
                      g = sensitivity.csv.Column("generation");
    if (m != std::string::npos && k != std::string::npos && g != std::string::npos) {
      what = first[m] + " (" + first[k] + ", generation " + first[g] + ")";
    }
    Data("sensitivity", "The sensitivity indices of `xch-sweep analyze` (sensitivity.csv).",
         text(sensitivity));
    Chart("analysis", "sensitivity", "sensitivity", {{"WHAT", JsonString(what)}});
  }
  if (hasSearch) SearchCharts(search, hasPareto ? &pareto : nullptr, &section);
  if (hasPosterior) PosteriorCharts(posterior, &section);
  Table tolerances;
  // A missing or empty table is simply passed over.
  if (LoadTable(_dir, "tolerances.csv", &tolerances) && !tolerances.csv.rows.empty()) {
    for (const char* c : {"round", "evaluations", "tolerance", "acceptance"}) tolerances.Column(c);
    Data("tolerances", "The abc search's tolerance and acceptance rate per round (tolerances.csv).",
         text(tolerances));
    Chart("analysis", "tolerances", "tolerances", {});
  }
}

// search.csv holds a row per point and objective; the chart reads a row per
// point, each objective's mean and interval as columns o<i>, o<i>_low and
// o<i>_high, and front 1 for the points of pareto.csv.
void Builder::SearchCharts(const Table& search, const Table* pareto, Section* section) {
  // All columns are looked up first, so a missing one ends the report before any row is read. The
  // chart covers every point of the search and not just the shown ones.
  const std::size_t point = search.Column("point"), round = search.Column("round"),
                    replications = search.Column("replications"), rank = search.Column("rank"),
                    objective = search.Column("objective"), measure = search.Column("measure"),
                    kind = search.Column("kind"), generation = search.Column("generation"),
                    goal = search.Column("goal"), mean = search.Column("mean"),
                    low = search.Column("ci_low"), high = search.Column("ci_high");
  std::set<int> front;
  if (pareto != nullptr) {
    const std::size_t p = pareto->Column("point");
    for (std::size_t i = 0; i < pareto->csv.rows.size(); ++i) front.insert(pareto->PointAt(i, p, _points.size()));
  }
  std::map<int, std::string> titles;  // objective -> axis title
  std::map<int, std::vector<std::string>> rows;  // point -> round, replications, rank, then o<i>...
  std::map<int, std::map<int, std::array<std::string, 3>>> values;  // point -> objective -> mean, low, high
  for (std::size_t i = 0; i < search.csv.rows.size(); ++i) {
    const auto& r = search.csv.rows[i];
    const int p = search.PointAt(i, point, _points.size());
    int o = 0;
    // Objectives count from 1; the number becomes part of a column name, o1 for the first.
    if (!ParseNumber(r[objective], &o) || o < 1) {
      throw ReportError(search.Where(i) + ": objective \"" + r[objective] + "\" is not a whole number from 1");
    }
    // A goal other than the two words is a value to aim at: "0.8" is shown as "target 0.8".
    const std::string g = r[goal] == "minimize" || r[goal] == "maximize" ? r[goal] : "target " + r[goal];
    // The first row of an objective sets its axis title, and the first row of a point sets its
    // round, replications and rank. Measured values work the other way: a later row for the same
    // point and objective replaces the earlier one.
    titles.emplace(o, r[measure] + " (" + r[kind] + ", generation " + r[generation] + "): " + g);
    rows.emplace(p, std::vector<std::string>{r[round], r[replications], r[rank]});
    values[p][o] = {r[mean], r[low], r[high]};
  }
  // A chart sets one objective against another, so it takes at least two. The note stands in for
  // the chart and the table.
  if (titles.size() < 2) {
    section->notes.push_back("<p>search.csv has fewer than two objectives: nothing to draw.</p>");
    return;
  }
  std::vector<std::string> header = {"point", "label", "round", "replications", "rank", "front"};
  for (const auto& [o, title] : titles) {
    for (const char* suffix : {"", "_low", "_high"}) header.push_back(Objective(o) + suffix);
  }
  std::string csv = CsvLine(header);
  for (const auto& [p, fields] : rows) {
    std::vector<std::string> line = {std::to_string(p), _points[static_cast<std::size_t>(p - 1)].label};
    line.insert(line.end(), fields.begin(), fields.end());
    line.push_back(front.count(p) > 0 ? "1" : "0");
    for (const auto& [o, title] : titles) {
      const auto found = values[p].find(o);
      // A point without a row for an objective gets three empty fields, so that its line keeps as
      // many columns as the header.
      for (std::size_t v = 0; v < 3; ++v) line.push_back(found == values[p].end() ? "" : found->second[v]);
    }
    csv += CsvLine(line);
  }
  Data("search",
       "Every point the search evaluated, a row each: its round, replications, rank and each "
       "objective's measured mean with its 95 % interval (search.csv), front 1 for the final "
       "front (pareto.csv).",
       csv);
  // One chart per unordered pair of objectives: 1, 2 and 3 give search_1_2, search_1_3 and
  // search_2_3.
  for (auto x = titles.begin(); x != titles.end(); ++x) {
    for (auto y = std::next(x); y != titles.end(); ++y) {
      const std::string name = "search_" + std::to_string(x->first) + "_" + std::to_string(y->first);
      Chart("analysis", name, "search",
            {{"X", JsonString(Objective(x->first))},
             {"Y", JsonString(Objective(y->first))},
             {"XTITLE", JsonString(x->second)},
             {"YTITLE", JsonString(y->second)}});
    }
  }
  section->notes.push_back("<p>The search evaluated " + Counted(static_cast<long long>(rows.size()), "point") +
                           "; its final front holds " + std::to_string(front.size()) +
                           ". The objectives' means are the measured ones, not their minimised form.</p>");
}

// The weighted histogram of each key against its prior, and each pair of
// keys, from posterior.csv and the study's [search.ranges].
void Builder::PosteriorCharts(const Table& posterior, Section* section) {
  // The ranges are needed for the bins and the axis scales. posterior.csv does not supply them
  // here, so the study file is read again.
  Study study;
  std::string text;
  if (std::string error = ReadStudy(_dir / "study.toml", &study, &text); !error.empty()) {
    throw ReportError(error);
  }
  const std::vector<RangeKey>& ranges = study.search.ranges;
  const std::size_t weight = posterior.Column("weight");
  std::vector<std::size_t> columns;
  std::vector<std::string> keys;
  // columns, keys and ranges run in parallel, and the loops below use one index for the three.
  for (const RangeKey& key : ranges) {
    columns.push_back(posterior.Column(key.name));
    keys.push_back(key.name);
  }
  if (posterior.csv.rows.empty() || keys.empty()) {
    section->notes.push_back("<p>posterior.csv holds no particles yet.</p>");
    return;
  }
  std::vector<double> weights;
  double total = 0;
  for (std::size_t i = 0; i < posterior.csv.rows.size(); ++i) {
    double w = 0;
    // !(w >= 0) also catches a weight that is not a number at all (NaN), which w < 0 would let
    // through.
    if (!ParseNumber(posterior.csv.rows[i][weight], &w) || !(w >= 0)) {
      throw ReportError(posterior.Where(i) + ": weight \"" + posterior.csv.rows[i][weight] +
                        "\" is not a number >= 0");
    }
    weights.push_back(w);
    total += w;
  }
  std::string bins = "key,low,high,weight,prior\n";
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    const PosteriorBins b = MakePosteriorBins(ranges[k]);
    // One sum per bin of this key. b.edges must hold one value more than b.prior, since bin i lies
    // between edges i and i + 1.
    std::vector<double> share(b.prior.size(), 0);
    for (std::size_t i = 0; i < weights.size(); ++i) {
      double v = 0;
      if (!ParseNumber(posterior.csv.rows[i][columns[k]], &v)) {
        throw ReportError(posterior.Where(i) + ": " + keys[k] + " \"" + posterior.csv.rows[i][columns[k]] +
                          "\" is not a number");
      }
      // The weights become shares of their total: 1, 1 and 2 count as 0.25, 0.25 and 0.5. If the
      // weights add up to 0, the shares are 0, which avoids a division by zero.
      share[PosteriorBin(ranges[k], b, v)] += total > 0 ? weights[i] / total : 0;
    }
    for (std::size_t i = 0; i < share.size(); ++i) {
      bins += CsvLine({keys[k], CsvNumber(b.edges[i]), CsvNumber(b.edges[i + 1]), CsvNumber(share[i]),
                       CsvNumber(b.prior[i])});
    }
  }
  Data("posteriorbins",
       "Each key's posterior: the particles' share of the weight in each bin of its prior range "
       "(posterior.csv), and the prior's share of the bin.",
       bins);
  // A panel a key, each with its own range: the keys' ranges differ.
  std::string panels;
  for (const std::string& key : keys) {
    // A panel's template is filled by itself, because Fill does not look for placeholders inside a
    // value. The filled panels form a JSON array, opened before the first one and closed in the
    // Chart call below.
    panels += (panels.empty() ? "[" : ", ") + Fill(Template("charts/posteriorkey.vl.json"), {{"KEY", JsonString(key)}});
  }
  Chart("analysis", "posterior", "posterior", {{"PANELS", panels + "]"}});
  std::string particles;
  ReadWholeFile(posterior.path, &particles);
  Data("posterior", "The search's kept particles, closest first, with their weights (posterior.csv).",
       particles);
  // One scatter chart per pair of keys, so three keys give three charts and a single key none. A
  // key with a logarithmic range gets a logarithmic axis.
  for (std::size_t a = 0; a < keys.size(); ++a) {
    for (std::size_t b = a + 1; b < keys.size(); ++b) {
      Chart("analysis", "posterior_" + keys[a] + "_" + keys[b], "particles",
            {{"X", JsonString(keys[a])}, {"Y", JsonString(keys[b])}, {"XSCALE", JsonString(ranges[a].log ? "log" : "linear")},
             {"YSCALE", JsonString(ranges[b].log ? "log" : "linear")}});
    }
  }
}

// The order is part of the design: MakePoints sets up _points, _shown and the samples, ReadRuns
// reads the sampled runs for the sections, and MeasuresSection sets _hasCoalescence for
// FamiliesSection. The sections also appear on the page in this order. A ReportError from any step
// leaves the Builder half filled; ReportStudy then writes nothing.
void Builder::Build(const StudyStatus& status) {
  MakePoints();
  ReadRuns();
  StudySection(status);
  MeasuresSection();
  OutcomesSection();
  FamiliesSection();
  NetworkSection();
  AnalysisSection();
}

// Puts the page together from what Build gathered. A section gets its heading, its notes and an
// empty div for the charts; the scripts follow in the order in which they were registered.
std::string Builder::Page(const std::string& version) const {
  std::string contents, sections, scripts;
  for (const Section& s : _sections) {
    contents += "<a href=\"#" + s.id + "\">" + Html(s.title) + "</a> ";
    sections += "<section id=\"" + s.id + "\"><h2>" + Html(s.title) + "</h2>\n";
    for (const std::string& note : s.notes) sections += note + "\n";
    sections += "<div class=\"charts\"></div></section>\n";
  }
  // Tells the reader which tables the study lacks, so that a missing chart is not taken for an
  // error.
  if (!_absent.empty()) {
    std::string list;
    for (const std::string& name : _absent) list += (list.empty() ? "" : ", ") + name;
    contents += "<span class=\"absent\">(not in this study: " + Html(list) + ")</span>";
  }
  for (const std::string& script : _scripts) scripts += "<script src=\"" + script + "\"></script>\n";
  std::string title = "xch study " + fs::absolute(_dir).lexically_normal().filename().string();
  // HTML, not JSON: none of these starts and ends with a quote.
  return Fill(Template("page.html"), {{"TITLE", Html(title)},
                                      {"BANNER", _banner},
                                      {"FACTS", _facts},
                                      {"CONTENTS", contents},
                                      {"SECTIONS", sections},
                                      {"SCRIPTS", scripts},
                                      {"VERSION", Html(version)}});
}

// Writes the page into a hidden directory beside DIR/report, then swaps it
// into place.
std::string WritePage(const fs::path& dir, const Builder& builder, const std::string& page,
                      const fs::path& vega) {
  // Both temporary directories lie beside the target, so the moves below are renames within one
  // directory and not copies.
  const fs::path target = dir / "report";
  const fs::path staging = dir / (".report-" + WorkerTag());
  const fs::path old = dir / (".report-old-" + WorkerTag());
  std::error_code ec;
  // Clears what an earlier attempt with the same tag may have left; old files must not end up in
  // the new report.
  fs::remove_all(staging, ec);
  fs::remove_all(old, ec);
  // Removes the unfinished directory and passes the message on, so that a failed attempt leaves no
  // half-written page behind. ec is not touched, since the message may have been built from it.
  auto fail = [&](const std::string& error) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return error;
  };
  for (const char* sub : {"data", "charts", "vega"}) {
    // create_directories also returns false for a directory that exists already, so only ec tells
    // a failure. The first call creates the staging directory as well.
    if (!fs::create_directories(staging / sub, ec) && ec) {
      return fail("cannot create " + (staging / sub).string() + ": " + ec.message());
    }
  }
  // A copy, because the page itself and report.js join the Builder's files here.
  std::map<std::string, std::string> files = builder.Files();
  files["index.html"] = page;
  files["report.js"] = std::string(Template("report.js"));
  for (const auto& [name, content] : files) {
    if (std::string error = WriteNewFile(staging / name, content); !error.empty()) return fail(error);
  }
  for (const auto& entry : fs::directory_iterator(vega, ec)) {
    if (!entry.is_regular_file()) continue;
    fs::copy_file(entry.path(), staging / "vega" / entry.path().filename(), ec);
    if (ec) return fail("cannot copy " + entry.path().string() + ": " + ec.message());
  }
  // If the directory cannot be opened, the loop has no entries and ec still holds the error. After
  // a normal loop ec is clear, as each copy that succeeded reset it.
  if (ec) return fail("cannot read " + vega.string() + ": " + ec.message());
  // By now the new report is complete, so the old one is moved aside as late as possible. If that
  // fails, the old one stays where it is.
  if (fs::exists(target, ec)) {
    fs::rename(target, old, ec);
    if (ec) return fail("cannot move " + target.string() + " aside: " + ec.message());
  }
  fs::rename(staging, target, ec);
  if (ec) {
    // Puts the earlier report back. The result is ignored: on a first report there is nothing to
    // put back, and the error worth telling is that of the rename above.
    std::error_code ignored;
    fs::rename(old, target, ignored);
    return fail("cannot move the report into " + target.string() + ": " + ec.message());
  }
  fs::remove_all(old, ec);
  return "";
}

}  // namespace

// Chooses at most limit runs, spread evenly over the points, and words the rule for the reader.
// With more points than places, every step-th point gives its first run; otherwise the points give
// their first runs in whole rounds. Points without runs are passed over. limit must be at least 1,
// since the step is divided by it. With no runs the sample is empty and the rule reads "all 0
// completed runs".
std::vector<int> SampleRuns(const std::vector<std::vector<int>>& points, std::size_t limit,
                            std::string* rule) {
  std::size_t total = 0, withRuns = 0, most = 0;
  for (const auto& runs : points) {
    total += runs.size();
    withRuns += !runs.empty();
    most = std::max(most, runs.size());
  }
  std::vector<int> sample;
  const std::string of = " of the " + std::to_string(total) + " completed runs: ";
  if (withRuns > limit) {
    // Division rounded up, so that the sample stays within the limit. 30 points and a limit of 12
    // give (30 + 11) / 12 = 3: points 1, 4, 7 and so on up to 28, which makes 10 runs.
    const std::size_t step = (withRuns + limit - 1) / limit;
    std::size_t seen = 0;
    for (const auto& runs : points) {
      // seen counts only points with runs, as the && stops at an empty one, so gaps in the study
      // do not shift the spacing.
      if (!runs.empty() && seen++ % step == 0) sample.push_back(runs.front());
    }
    *rule = std::to_string(sample.size()) + of + "the first completed run of one point in every " +
            std::to_string(step) + " of those with one, from the first";
    return sample;
  }
  // Whole rounds only, so that every point has as many runs as the next.
  std::size_t rounds = 0;
  // Adds a round while the runs of all rounds together fit. Three points of five runs and a limit
  // of 8: one round takes 3, two take 6, three would take 9, so it stops at two. A point with
  // fewer runs gives what it has.
  while (rounds < most) {
    std::size_t next = 0;
    for (const auto& runs : points) next += std::min(runs.size(), rounds + 1);
    if (next > limit) break;
    ++rounds;
  }
  for (const auto& runs : points) {
    for (std::size_t r = 0; r < runs.size() && r < rounds; ++r) sample.push_back(runs[r]);
  }
  // The runs were gathered point by point; sorting puts them in the order of their numbers.
  std::sort(sample.begin(), sample.end());
  if (sample.size() == total) {
    *rule = "all " + Counted(static_cast<long long>(total), "completed run");
  } else {
    *rule = std::to_string(sample.size()) + of + "the first " +
            (rounds == 1 ? std::string("completed run") : std::to_string(rounds) + " completed runs") +
            " of each point";
  }
  return sample;
}

// The first candidate that has all three library files wins, so the order of the candidates is
// their priority. An empty path means that none has them; the caller has to check for it.
fs::path FindVega(const std::vector<fs::path>& candidates) {
  for (const fs::path& dir : candidates) {
    std::error_code ec;
    if (fs::exists(dir / "vega.min.js", ec) && fs::exists(dir / "vega-lite.min.js", ec) &&
        fs::exists(dir / "vega-embed.min.js", ec)) {
      return dir;
    }
  }
  return {};
}

// Returns 0 when the report is written, the code of OpenStudy when the study cannot be opened, and
// 1 when building or writing fails, with one line on stderr. study must live as long as builder,
// which refers to its plan and records.
int ReportStudy(const fs::path& dir, const ReportOptions& options) {
  OpenedStudy study;
  if (const int exit = OpenStudy(dir, &study); exit != 0) return exit;
  const StudyStatus& status = study.status;
  Builder builder(dir, study.plan, *study.records);
  std::string page;
  try {
    // Building and page assembly are done before anything is written. The catch is for faults in
    // the study's data; the std::logic_error that Fill throws for a template without its value is
    // a programming error and goes on to the caller.
    builder.Build(status);
    page = builder.Page(options.version);
  } catch (const ReportError& e) {
    std::fprintf(stderr, "xch-sweep: %s\n", e.what());
    return 1;
  }
  if (std::string error = WritePage(dir, builder, page, options.vega); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 1;
  }
  // Counts the page and the Builder's scripts; report.js and the chart library are left out of the
  // figure.
  std::size_t bytes = page.size();
  for (const auto& entry : builder.Files()) bytes += entry.second.size();
  std::fprintf(stderr, "xch-sweep: wrote %s (%s, %.1f MB of data and charts besides the chart library)\n",
               (dir / "report" / "index.html").string().c_str(),
               Counted(static_cast<long long>(builder.SectionCount()) + 1, "section").c_str(),
               static_cast<double>(bytes) / 1e6);
  return 0;
}

}  // namespace report
