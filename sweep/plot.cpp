/*
 * Draws a collected study: the plan, the two collected tables and one run's network per point are
 * read and checked first, then gnuplot and Graphviz scripts are written into a staging directory,
 * the tools run there, and the directory is renamed to DIR/plots at the end. An existing DIR/plots
 * stays untouched until then. Errors travel as PlotError up to PlotStudy, which prints them and
 * returns an exit status. Chart series and networks point into the plan and the summary rows
 * instead of copying them, so those must outlive the drawing.
 */
#include "sweep/plot.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "application/behaviour.h"
#include "sweep/csvtable.h"
#include "sweep/files.h"
#include "sweep/plan.h"
#include "sweep/runfiles.h"
#include "sweep/records.h"

namespace fs = std::filesystem;

namespace {

// Ends plotting; the text is the error line without the program's prefix.
class PlotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------- CSV input

// A CSV file of the study read whole. Its records are one line each, so row
// i stands on line i + 2; errors name the file and the line.
struct Table {
  fs::path path;
  CsvTable csv;

  std::string Where(std::size_t row) const { return path.string() + ":" + std::to_string(row + 2); }

  std::size_t Column(const std::string& name) const {
    const std::size_t column = csv.Column(name);
    if (column == std::string_view::npos) throw PlotError(path.string() + ":1: no column " + name);
    return column;
  }
};

Table LoadTable(const fs::path& path) {
  Table table{path, {}};
  if (std::string error = ReadCsv(path, &table.csv); !error.empty()) throw PlotError(error);
  return table;
}

// A data file of one run.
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
  // The whole field has to be the number: an empty field, trailing text as in "12x", a value
  // beyond long long and a negative one all throw, with the file, line and column in the error.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
    throw PlotError(table.Where(row) + ": " + table.csv.header[column] + " \"" + text +
                    "\" is not a whole number");
  }
  return value;
}

// The field's text when it is a finite number; empty when the field is empty
// (a figure the collection could not compute, such as the interval of one
// run).
std::string RealOrEmpty(const Table& table, std::size_t row, std::size_t column) {
  const std::string& text = table.csv.rows[row][column];
  if (text.empty()) return text;
  double value = 0;
  // The number is parsed just to check it; the text is returned, so the data files show the digits
  // of the table unchanged. from_chars also accepts "inf" and "nan", hence the test for a finite
  // value.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw PlotError(table.Where(row) + ": " + table.csv.header[column] + " \"" + text +
                    "\" is not a number");
  }
  return text;
}

// ---------------------------------------------------------------- the study

struct Point {
  int number = 0;
  std::vector<std::string> values;  // one per grid key, as the plan writes them
  std::vector<int> runs;            // in plan order
};

struct Plan {
  std::vector<std::string> keys;
  std::vector<Point> points;         // points[i].number == i + 1
  std::map<int, std::string> seeds;  // RandomSeed of every run

  // Takes long long so that a point number from a file is checked at full width before it is cast
  // to int. The range test relies on points being numbered from 1 without gaps.
  bool Has(long long point) const {
    return point >= 1 && point <= static_cast<long long>(points.size());
  }
};

// `RefusalPayoff=-1.6 BuyerQuota=2`: a point by its grid values.
std::string Label(const Plan& plan, const Point& point) {
  if (plan.keys.empty()) return "point " + std::to_string(point.number);
  std::string label;
  for (std::size_t k = 0; k < plan.keys.size(); ++k) {
    if (k > 0) label += ' ';
    label += plan.keys[k] + "=" + point.values[k];
  }
  return label;
}

Plan ReadPlan(const fs::path& dir) {
  StudyPlan study;
  if (std::string error = LoadPlan(dir, &study); !error.empty()) throw PlotError(error);
  Plan plan;
  plan.keys = study.gridKeys;
  for (const PlannedRun& run : study.runs) {
    // A new point starts whenever the number changes from one run to the next, so the runs of a
    // point must stand together in the plan. Runs 1 to 3 of point 1 and 4 to 6 of point 2 give two
    // points of three runs each. The values are taken from a point's first run.
    if (plan.points.empty() || plan.points.back().number != run.point) {
      plan.points.push_back({run.point, run.values, {}});
    }
    plan.points.back().runs.push_back(run.run);
    plan.seeds[run.run] = run.seed;
  }
  return plan;
}

// The kinds of trader in the order charts are drawn; `all` sums the others.
constexpr std::array<const char*, 4> kKinds = {"PureBuyer", "PureSeller", "BuyerSeller", "all"};

// Accepts "all" as well, which fits summary.csv; ReadCensus and ParseTrader, which need one kind
// of trader, refuse it on their own.
bool IsKind(const std::string& kind) {
  return std::find(kKinds.begin(), kKinds.end(), kind) != kKinds.end();
}

// One measure's mean and interval (texts; empty where missing).
struct Estimate {
  std::string mean, low, high;
};

struct SummaryRow {
  int point;
  int generation;
  std::string kind;
  Estimate avgScore, coopRate;
};

std::vector<SummaryRow> ReadSummary(const fs::path& path, const Plan& plan) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), generation = table.Column("generation"),
                    kind = table.Column("kind");
  auto columns = [&](const std::string& measure) {
    return std::array<std::size_t, 3>{table.Column(measure + "_mean"),
                                      table.Column(measure + "_ci_low"),
                                      table.Column(measure + "_ci_high")};
  };
  const auto avg = columns("avg_score"), coop = columns("coop_rate");
  auto estimate = [&](std::size_t row, const std::array<std::size_t, 3>& c) {
    return Estimate{RealOrEmpty(table, row, c[0]), RealOrEmpty(table, row, c[1]),
                    RealOrEmpty(table, row, c[2])};
  };
  std::vector<SummaryRow> rows;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const long long number = WholeNumber(table, i, point);
    if (!plan.Has(number)) {
      throw PlotError(table.Where(i) + ": point " + std::to_string(number) + " is not in plan.csv");
    }
    const std::string& kindName = table.csv.rows[i][kind];
    if (!IsKind(kindName)) {
      throw PlotError(table.Where(i) + ": kind \"" + kindName +
                      "\" is not PureBuyer, PureSeller, BuyerSeller or all");
    }
    // The generation is capped at 2^30 so that the cast to int cannot overflow, and neither can
    // the steps of one that LineChartPlot takes below the first and above the last generation.
    rows.push_back({static_cast<int>(number),
                    static_cast<int>(std::min(WholeNumber(table, i, generation), 1LL << 30)),
                    kindName, estimate(i, avg), estimate(i, coop)});
  }
  if (rows.empty()) throw PlotError(path.string() + " holds no generations to plot");
  // WriteLineChart reads a series' first and last generation off the ends of its rows, and lines
  // are drawn in row order, so the rows must ascend. The stable sort keeps the file's order within
  // a generation.
  std::stable_sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) {
    return a.generation < b.generation;
  });
  return rows;
}

// ---------------------------------------------------------------- networks

struct Trader {
  std::string name;  // `PureBuyer 1`
  std::string kind;
  std::string number;
};

// What two traders did with each other in the last generation, from both
// records; either may be missing.
struct Pair {
  long long trades = 0;        // games they played
  long long moves = 0;         // moves in the records read (one per game and record)
  long long cooperations = 0;  // cooperative ones among them
};

struct Network {
  const Point* point;
  int run;
  std::vector<Trader> traders;
  std::map<std::pair<std::size_t, std::size_t>, Pair> pairs;  // only pairs that traded
};

Trader ParseTrader(const Table& table, std::size_t row, std::size_t column) {
  const std::string& name = table.csv.rows[row][column];
  // "PureBuyer 1" splits at its last space into kind "PureBuyer" and number "1". A name without a
  // space gets an empty kind and one ending in a space an empty number, and both are refused
  // below.
  const std::size_t space = name.rfind(' ');
  Trader trader{name, name.substr(0, space == std::string::npos ? 0 : space),
                space == std::string::npos ? "" : name.substr(space + 1)};
  if (trader.kind == "all" || !IsKind(trader.kind) || trader.number.empty()) {
    throw PlotError(table.Where(row) + ": " + table.csv.header[column] + " \"" + name +
                    "\" is not a trader name such as \"PureBuyer 1\"");
  }
  return trader;
}

Network ReadNetwork(const RunFiles& files, const Point& point, int run) {
  const Table table = LoadRunTable(files, run, "network.csv");
  const std::size_t traderColumn = table.Column("trader"), partnerColumn = table.Column("partner"),
                    tradesColumn = table.Column("trades"),
                    cooperationsColumn = table.Column("cooperations");
  Network network{&point, run, {}, {}};
  std::map<std::string, std::size_t> index;
  // Gives the index of the trader named in this field, adding the trader on first sight. The map
  // and the vector grow together: the size before the push is the new trader's index, so nothing
  // may be put into traders by another way.
  auto node = [&](std::size_t row, std::size_t column) {
    Trader trader = ParseTrader(table, row, column);
    auto [it, added] = index.emplace(trader.name, network.traders.size());
    if (added) network.traders.push_back(std::move(trader));
    return it->second;
  };
  for (std::size_t row = 0; row < table.csv.rows.size(); ++row) {
    const std::size_t a = node(row, traderColumn), b = node(row, partnerColumn);
    const long long trades = WholeNumber(table, row, tradesColumn);
    const long long cooperations = WholeNumber(table, row, cooperationsColumn);
    // Skipped after both names were looked up, so that traders without a game still appear in the
    // picture as nodes without an edge.
    if (trades == 0) continue;
    // minmax puts the smaller index first, so A's row about B and B's row about A meet in one
    // entry. If both list 10 trades, with 8 and 4 cooperations, trades stays 10, as these are the
    // same games, while moves becomes 20 and cooperations 12: a share of 0.6.
    Pair& pair = network.pairs[std::minmax(a, b)];
    pair.trades = std::max(pair.trades, trades);
    pair.moves += trades;
    pair.cooperations += cooperations;
  }
  return network;
}

// One network per point, from its first run that completed; points without
// one are left out, with a note for each in *notes.
std::vector<Network> ReadNetworks(const fs::path& dir, const Plan& plan, std::string* notes) {
  StudyRecords records(dir, plan.seeds.empty() ? 0 : plan.seeds.rbegin()->first);
  if (std::string error = records.Load(); !error.empty()) throw PlotError(error);
  const RunFiles files(records);
  // A run can be done and have failed, so both answers are needed: failed is set by IsDone and
  // read after it, an order that && guarantees.
  const auto completedOk = [&](int run) {
    bool failed = false;
    return records.IsDone(run, &failed) && !failed;
  };
  std::vector<Network> networks;
  for (const Point& point : plan.points) {
    auto run = std::find_if(point.runs.begin(), point.runs.end(),
                            completedOk);
    if (run == point.runs.end()) {
      *notes += "xch-sweep: point " + std::to_string(point.number) +
                " has no completed run; its network is left out\n";
      continue;
    }
    networks.push_back(ReadNetwork(files, point, *run));
  }
  return networks;
}

// ---------------------------------------------------------------- scripts

void WriteText(const fs::path& path, const std::string& text) {
  if (std::string error = WriteNewFile(path, text); !error.empty()) throw PlotError(error);
}

// A double-quoted string for gnuplot and for Graphviz alike.
std::string Quoted(const std::string& text) {
  // A quote or backslash in the text gets a backslash before it, since a bare quote would end the
  // string early. An escape such as \n put in by a caller would be doubled too, which is why line
  // breaks are added outside these strings.
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string KindTitle(const std::string& kind) {
  return kind == "all" ? "all traders" : kind + " traders";
}

// "?" is what WriteLineChart's script declares as gnuplot's missing value, so the two must agree.
std::string Missing(const std::string& value) { return value.empty() ? "?" : value; }

// The lines that draw the plot set up above into NAME.png, then NAME.svg.
std::string PngThenSvg(const std::string& name, const std::string& size, const std::string& plot) {
  // The plot command runs once, and replot repeats it for the second terminal and file, so both
  // pictures come from the same commands. The text in plot needs no line end of its own.
  std::ostringstream lines;
  lines << "set terminal pngcairo size " << size << " font \"sans,11\" noenhanced\n"
        << "set output " << Quoted(name + ".png") << "\n"
        << plot << "\n"
        << "set terminal svg size " << size << " dynamic font \"sans,11\" noenhanced\n"
        << "set output " << Quoted(name + ".svg") << "\n"
        << "replot\n";
  return lines.str();
}

std::string ScriptHead(const std::string& what, const std::string& name) {
  return "# " + what + "\n# Written by `xch-sweep plot`; restyle it and redraw " + name +
         ".png and " + name + ".svg\n# with `gnuplot " + name + ".gp` in this directory.\n\n";
}

const char kLineColours[] =
    "set linetype 1 lc rgb \"#1f77b4\"\nset linetype 2 lc rgb \"#ff7f0e\"\n"
    "set linetype 3 lc rgb \"#2ca02c\"\nset linetype 4 lc rgb \"#d62728\"\n"
    "set linetype 5 lc rgb \"#9467bd\"\nset linetype 6 lc rgb \"#8c564b\"\n"
    "set linetype 7 lc rgb \"#e377c2\"\nset linetype 8 lc rgb \"#7f7f7f\"\n"
    "set linetype 9 lc rgb \"#bcbd22\"\nset linetype 10 lc rgb \"#17becf\"\n"
    "set linetype cycle 10\n";

struct Measure {
  const char* name;  // file-name prefix
  const char* title;
  const char* ylabel;
  // A pointer to a member tells the chart code which estimate of a row to use, so one set of
  // functions draws both measures. A further measure needs a field in SummaryRow, its columns in
  // ReadSummary and an entry in kMeasures.
  Estimate SummaryRow::*estimate;
};

constexpr std::array<Measure, 2> kMeasures = {{
    {"avg_score", "Average score", "Average score", &SummaryRow::avgScore},
    {"coop_rate", "Cooperation rate", "Cooperation rate (cooperations / moves)",
     &SummaryRow::coopRate},
}};

// One point's line of a chart: its rows of one kind, by generation.
struct Series {
  // point and rows refer to objects owned by the plan and by the summary rows, which may not be
  // moved or resized while a series lives.
  const Point* point;
  std::vector<const SummaryRow*> rows;
  bool hasMean = false, hasBand = false;
};

std::vector<Series> SeriesOf(const Plan& plan, const std::vector<SummaryRow>& rows,
                             const Measure& measure, const std::string& kind) {
  std::vector<Series> series;
  for (const Point& point : plan.points) {
    Series s{&point, {}};
    for (const SummaryRow& row : rows) {
      if (row.point != point.number || row.kind != kind) continue;
      const Estimate& e = row.*measure.estimate;
      s.rows.push_back(&row);
      s.hasMean = s.hasMean || !e.mean.empty();
      s.hasBand = s.hasBand || (!e.low.empty() && !e.high.empty());
    }
    // A point without rows of this kind is left out, so a series' place in the vector can differ
    // from the point's place in the plan; data blocks and plot commands both count by the series.
    if (!s.rows.empty()) series.push_back(std::move(s));
  }
  return series;
}

// NAME.dat: one block per series (gnuplot's `index`), a line per generation.
std::string LineChartData(const Plan& plan, const std::vector<Series>& series,
                          const Measure& measure, const std::string& kind) {
  std::ostringstream data;
  data << "# " << measure.title << " of " << KindTitle(kind)
       << ": one block per point of the study (gnuplot index 0, 1, ...),\n"
       << "# columns generation, mean, ci_low, ci_high (the mean's 95 % confidence\n"
       << "# interval); ? where a value is missing.\n";
  for (std::size_t i = 0; i < series.size(); ++i) {
    // Two blank lines divide blocks for gnuplot's index. A series is written even if it holds no
    // values, so that block i stays series i for LineChartPlot.
    data << (i > 0 ? "\n\n" : "") << "# index " << i << ": point " << series[i].point->number
         << ", " << Label(plan, *series[i].point) << "\n";
    for (const SummaryRow* row : series[i].rows) {
      const Estimate& e = row->*measure.estimate;
      data << row->generation << ' ' << Missing(e.mean) << ' ' << Missing(e.low) << ' '
           << Missing(e.high) << '\n';
    }
  }
  return data.str();
}

// The plot command: the bands of all series (where they have one), then
// their lines over them, each in its band's colour, so that no band hides a
// line. A chart without any value keeps its axes over a fixed range, where
// gnuplot would refuse to autoscale.
std::string LineChartPlot(const Plan& plan, const std::vector<Series>& series,
                          const std::string& dataFile, int firstGeneration, int lastGeneration) {
  std::vector<std::string> bands, lines;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const std::string source = Quoted(dataFile) + " index " + std::to_string(i);
    // Line types start at 1 and block indices at 0: series 0 takes colour 1, and series 10 takes
    // 11, which the cycle of ten turns back into colour 1.
    const std::string colour = " lc " + std::to_string(i + 1);
    if (series[i].hasBand) {
      bands.push_back(source + " using 1:3:4 with filledcurves" + colour + " notitle");
    }
    if (series[i].hasMean) {
      // A line through one generation has no length and would show nothing, so a single generation
      // is drawn as points.
      lines.push_back(source + " using 1:2 with " +
                      (firstGeneration == lastGeneration ? "points pt 7 ps 1.5" : "lines lw 2") +
                      colour + " title " + Quoted(Label(plan, *series[i].point)));
    }
  }
  std::vector<std::string> clauses = std::move(bands);
  clauses.insert(clauses.end(), lines.begin(), lines.end());
  if (clauses.empty()) {
    return "set xrange [" + std::to_string(firstGeneration - 1) + ":" +
           std::to_string(lastGeneration + 1) + "]\nset yrange [0:1]\nplot NaN notitle";
  }
  std::string plot = "plot ";
  for (std::size_t i = 0; i < clauses.size(); ++i) {
    plot += (i > 0 ? ", \\\n     " : "") + clauses[i];
  }
  return plot;
}

// NAME.gp and NAME.dat for one measure of one kind over the generations.
void WriteLineChart(const fs::path& staging, const Plan& plan, const std::vector<SummaryRow>& rows,
                    const Measure& measure, const std::string& kind) {
  const std::vector<Series> series = SeriesOf(plan, rows, measure, kind);
  const std::string name = std::string(measure.name) + "_" + kind;
  // series must not be empty here. Plot calls this for kinds that have rows, and ReadSummary lets
  // in only rows whose point is in the plan, so at least one series exists with at least one row.
  // The ends of the ascending rows give first and last.
  int first = series.front().rows.front()->generation, last = first;
  bool anyBand = false, anyMean = false;
  for (const Series& s : series) {
    anyMean = anyMean || s.hasMean;
    first = std::min(first, s.rows.front()->generation);
    last = std::max(last, s.rows.back()->generation);
    anyBand = anyBand || s.hasBand;
  }
  const std::string title = std::string(measure.title) + " of " + KindTitle(kind);
  // gnuplot's dot joins strings. The line break in the title stands in a literal of its own,
  // because Quoted would escape its backslash. The subtitle says which of band, mean or nothing
  // the chart has.
  std::ostringstream gp;
  gp << ScriptHead(title +
                       " over the generations, one line per point of the study:\n# the "
                       "mean over the point's runs with its 95 % confidence band.",
                   name)
     << "set datafile missing \"?\"\n"
     << "set title " << Quoted(title) << " . \"\\n\" . "
     << Quoted(anyBand   ? "mean over each point's runs, with its 95 % confidence band"
               : anyMean ? "mean over each point's runs (one run each: no confidence band)"
                         : "no values")
     << "\nset xlabel \"Generation\"\nset ylabel " << Quoted(measure.ylabel) << "\n"
     << "set key outside right top Left reverse title \"Grid point\"\n"
     << "# One colour per point of the study, cycling after ten.\n"
     << kLineColours << "set grid\nset autoscale xfix\n"
     << "set style fill transparent solid 0.15 noborder\n"
     << PngThenSvg(name, "1100,600", LineChartPlot(plan, series, name + ".dat", first, last));
  WriteText(staging / (name + ".dat"), LineChartData(plan, series, measure, kind));
  WriteText(staging / (name + ".gp"), gp.str());
}

// The values a grid key takes, in the order of the points.
std::vector<std::string> KeyValues(const Plan& plan, std::size_t key) {
  std::vector<std::string> values;
  for (const Point& point : plan.points) {
    if (std::find(values.begin(), values.end(), point.values[key]) == values.end()) {
      values.push_back(point.values[key]);
    }
  }
  return values;
}

std::string Tics(const std::vector<std::string>& values) {
  std::string tics = "(";
  // Values "0.5" and "2" give ("0.5" 0, "2" 1): the text is shown at the position of its index, so
  // the tics are evenly spaced whatever the values are.
  for (std::size_t i = 0; i < values.size(); ++i) {
    tics += (i > 0 ? ", " : "") + Quoted(values[i]) + " " + std::to_string(i);
  }
  return tics + ")";
}

// coop_rate_heatmap.gp and .dat: for a grid of two keys, one cell per point
// holding the mean cooperation rate of all traders in the last generation.
void WriteHeatmap(const fs::path& staging, const Plan& plan, const std::vector<SummaryRow>& rows) {
  const std::string name = "coop_rate_heatmap";
  // The last generation is sought among all points, so a point whose rows end earlier shows as
  // "n/a" instead of lending an older rate.
  int last = 0;
  for (const SummaryRow& row : rows) {
    if (row.kind == "all") last = std::max(last, row.generation);
  }
  const std::vector<std::string> xs = KeyValues(plan, 0), ys = KeyValues(plan, 1);
  std::ostringstream data;
  data << "# Mean cooperation rate of all traders in generation " << last
       << ", one line per point of the study:\n# columns " << plan.keys[0] << " (index into "
       << "the x tics), " << plan.keys[1] << " (index into the y tics),\n"
       << "# rate (NaN where missing), the rate as the cell shows it.\n";
  for (const Point& point : plan.points) {
    const auto x = std::find(xs.begin(), xs.end(), point.values[0]) - xs.begin();
    const auto y = std::find(ys.begin(), ys.end(), point.values[1]) - ys.begin();
    std::string rate, text = "n/a";
    for (const SummaryRow& row : rows) {
      if (row.point == point.number && row.kind == "all" && row.generation == last) {
        rate = row.coopRate.mean;
      }
    }
    if (!rate.empty()) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.2f", std::strtod(rate.c_str(), nullptr));
      text = cell;
    }
    data << x << ' ' << y << ' ' << (rate.empty() ? "NaN" : rate) << ' ' << Quoted(text)
         << "  # point " << point.number << ", " << Label(plan, point) << '\n';
  }
  // Cells are centred on whole numbers and reach 0.5 to each side, which is why three values need
  // the range -0.5 to 2.5. The colour scale is held at 0 to 1, so that a colour means the same
  // rate in any study's chart.
  std::ostringstream gp;
  gp << ScriptHead(
            "Mean cooperation rate of all traders in the last generation, one cell "
            "per point.",
            name)
     << "set title "
     << Quoted("Cooperation rate of all traders in generation " + std::to_string(last))
     << " . \"\\n\" . " << Quoted("mean over each point's runs") << "\n"
     << "set xlabel " << Quoted(plan.keys[0]) << "\nset ylabel " << Quoted(plan.keys[1]) << "\n"
     << "set xtics " << Tics(xs) << "\nset ytics " << Tics(ys) << "\n"
     << "set xrange [-0.5:" << xs.size() - 0.5 << "]\nset yrange [-0.5:" << ys.size() - 0.5
     << "]\nset cbrange [0:1]\nset cblabel \"Cooperation rate\"\n"
     << "set palette defined (0 \"#d73027\", 0.5 \"#ffffbf\", 1 \"#1a9850\")\n"
     << "set style fill solid 1 noborder\nunset key\n"
     << PngThenSvg(name, "800,600",
                   "plot " + Quoted(name + ".dat") +
                       " using 1:2:(0.5):(0.5):3 with boxxyerror fc palette, \\\n     " +
                       Quoted(name + ".dat") + " using 1:2:4 with labels font \",13\"");
  WriteText(staging / (name + ".dat"), data.str());
  WriteText(staging / (name + ".gp"), gp.str());
}

// ---------------------------------------------------------------- strategies

// One row of strategies.csv: a behaviour's traders among a point's traders
// of one kind.
struct CensusRow {
  int point;
  std::string kind;
  std::string behaviour;  // a name, a machine's text or "other"
  std::string share;
};

std::vector<CensusRow> ReadCensus(const fs::path& path, const Plan& plan) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), kind = table.Column("kind"),
                    behaviour = table.Column("behaviour"), traders = table.Column("traders"),
                    share = table.Column("share");
  std::vector<CensusRow> rows;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const long long number = WholeNumber(table, i, point);
    if (!plan.Has(number)) {
      throw PlotError(table.Where(i) + ": point " + std::to_string(number) + " is not in plan.csv");
    }
    const std::string& kindName = table.csv.rows[i][kind];
    if (kindName == "all" || !IsKind(kindName)) {
      throw PlotError(table.Where(i) + ": kind \"" + kindName +
                      "\" is not PureBuyer, PureSeller or BuyerSeller");
    }
    if (table.csv.rows[i][behaviour].empty()) throw PlotError(table.Where(i) + ": no behaviour");
    WholeNumber(table, i, traders);  // checked; the bars show the shares
    const std::string value = RealOrEmpty(table, i, share);
    if (value.empty()) throw PlotError(table.Where(i) + ": no share");
    rows.push_back({static_cast<int>(number), kindName, table.csv.rows[i][behaviour], value});
  }
  return rows;
}

// Where a behaviour stands in the stack: the named ones in their fixed
// order, then the machines, then the rest of them.
std::size_t Rank(const std::string& behaviour) {
  // With n named behaviours they rank 0 to n - 1, machines share n and "other" gets n + 1.
  // WriteStrategyChart recognises a machine by the rank n, so changing these numbers means
  // changing it too.
  const std::vector<NamedBehaviour>& named = NamedBehaviours();
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (behaviour == named[i].name) return i;
  }
  return behaviour == "other" ? named.size() + 1 : named.size();
}

// The segments of a kind's bars, bottom first: every behaviour some point
// lists, in the order of strategies.csv, machines in the order they first
// appear.
std::vector<std::string> Segments(const std::vector<CensusRow>& rows, const std::string& kind) {
  std::vector<std::string> segments;
  for (const CensusRow& row : rows) {
    if (row.kind == kind &&
        std::find(segments.begin(), segments.end(), row.behaviour) == segments.end()) {
      segments.push_back(row.behaviour);
    }
  }
  // Machines have equal ranks, so the sort must be stable to keep them in the order of first
  // appearance. The colours depend on that order too, as a machine's hue follows from its place
  // among the machines.
  std::stable_sort(segments.begin(), segments.end(),
                   [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
  return segments;
}

// Named behaviours keep their colour in every chart; machines get pale
// hues spread over the wheel, alternately lighter, so that neighbours in a
// bar differ; the rest is light grey.
std::string SegmentColour(const std::string& behaviour, std::size_t machine, std::size_t machines) {
  static const std::map<std::string, const char*> kNamed = {
      {"AllC", "#2ca02c"},      {"AllD", "#d62728"},
      {"TitForTat", "#1f77b4"}, {"SuspiciousTitForTat", "#9467bd"},
      {"Grim", "#8c564b"},      {"WinStayLoseShift", "#ff7f0e"},
      {"TitForTwoTats", "#17becf"}};
  if (const auto it = kNamed.find(behaviour); it != kNamed.end()) return it->second;
  // Returned before the hue is computed: "other" comes after the machines, where machine can equal
  // machines, and a hue of 6 would index past the six rows of rgb.
  if (behaviour == "other") return "#d9d9d9";
  // Machine 1 of 4 gets hue 1.5 and, being odd, value 0.8 with low 0.44. x lies halfway between
  // them at 0.62, and sector 1 orders them as x, value, low: #9ecc70. machine must be below
  // machines, and machines above 0.
  const double hue = 6.0 * static_cast<double>(machine) / static_cast<double>(machines);
  const double value = machine % 2 == 0 ? 0.95 : 0.8, low = value * 0.55;
  const double x = low + (value - low) * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  const int sector = static_cast<int>(hue);
  const double rgb[6][3] = {{value, x, low}, {x, value, low}, {low, value, x},
                            {low, x, value}, {x, low, value}, {value, low, x}};
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x",
                static_cast<unsigned>(std::lround(255 * rgb[sector][0])),
                static_cast<unsigned>(std::lround(255 * rgb[sector][1])),
                static_cast<unsigned>(std::lround(255 * rgb[sector][2])));
  return colour;
}

// A point's tic label, one grid key a line, as a gnuplot string.
std::string TicLabel(const Plan& plan, const Point& point) {
  if (plan.keys.empty()) return Quoted("point " + std::to_string(point.number));
  std::string label = "\"";
  for (std::size_t k = 0; k < plan.keys.size(); ++k) {
    // Each line is quoted for its escapes and then stripped of the outer quotes, so that the lines
    // can be joined by \n inside one string; quoting the joined text would double that backslash.
    // Keys A=1 and B=2 give "A=1\nB=2".
    const std::string line = Quoted(plan.keys[k] + "=" + point.values[k]);
    label += (k > 0 ? "\\n" : "") + line.substr(1, line.size() - 2);
  }
  return label + "\"";
}

// strategies_<kind>.gp and .dat: one stacked bar per point, its segments
// the shares of the behaviours of the kind's traders in the last generation.
void WriteStrategyChart(const fs::path& staging, const Plan& plan,
                        const std::vector<CensusRow>& rows, const std::string& kind) {
  const std::string name = "strategies_" + kind;
  const std::vector<std::string> segments = Segments(rows, kind);
  std::ostringstream data;
  data << "# Behaviours of " << KindTitle(kind)
       << " in the last generation, their share of the kind's traders\n"
       << "# over each point's runs: one line per point of the study, columns point,\n"
       << "# its label, then one share per behaviour, as the bars stack them:\n";
  for (std::size_t s = 0; s < segments.size(); ++s) {
    data << "#   column " << s + 3 << ": " << segments[s] << "\n";
  }
  std::size_t bars = 0;
  for (const Point& point : plan.points) {
    // A behaviour the point does not list counts as 0, so each line has one column per segment and
    // column s + 3 means the same behaviour for every point.
    std::vector<std::string> shares(segments.size(), "0");
    bool listed = false;
    for (const CensusRow& row : rows) {
      if (row.point != point.number || row.kind != kind) continue;
      listed = true;
      shares[static_cast<std::size_t>(
          std::find(segments.begin(), segments.end(), row.behaviour) - segments.begin())] = row.share;
    }
    if (!listed) continue;
    ++bars;
    data << point.number << ' ' << TicLabel(plan, point);
    for (const std::string& share : shares) data << ' ' << share;
    data << '\n';
  }
  // The key below the bars, in as many columns as its longest entry allows
  // at about 8 pixels a character; the picture grows with its rows, and
  // widens for a single column of long machines.
  std::size_t longest = 0, machines = 0;
  for (const std::string& segment : segments) {
    longest = std::max(longest, segment.size());
    if (Rank(segment) == NamedBehaviours().size()) ++machines;
  }
  // With 2 grid keys, 5 segments and a longest name of 40 characters, the width stays 1100,
  // columns is 1000 / 390 = 2, keyRows rounds 5 / 2 up to 3, and the height is 520 + 60 + 32 =
  // 612. A name of 130 characters widens the picture to 1180 and would give 0 columns, which the
  // clamp lifts to 1.
  const std::size_t width = std::max<std::size_t>(1100, 8 * longest + 140);
  const std::size_t columns = std::clamp<std::size_t>(1000 / (8 * longest + 70), 1, 4);
  const std::size_t keyRows = (segments.size() + columns - 1) / columns;
  const std::string size =
      std::to_string(width) + "," + std::to_string(520 + 20 * keyRows + 16 * plan.keys.size());
  std::string plot = "plot ";
  for (std::size_t s = 0, machine = 0; s < segments.size(); ++s) {
    const bool isMachine = Rank(segments[s]) == NamedBehaviours().size();
    // The first clause names the data file and takes the tic labels from column 2; the further
    // ones say "" for the same file again. Shares start in column 3, so segment s reads column s +
    // 3.
    plot += (s > 0 ? ", \\\n     \"\"" : Quoted(name + ".dat")) + " using " + std::to_string(s + 3) +
            (s == 0 ? ":xtic(2)" : "") + " title " + Quoted(segments[s]) + " lc rgb " +
            Quoted(SegmentColour(segments[s], machine, std::max<std::size_t>(machines, 1)));
    if (isMachine) ++machine;
  }
  if (segments.empty()) plot = "set xrange [-1:1]\nplot NaN notitle";
  const std::string title = "Behaviours of " + KindTitle(kind) + " in the last generation";
  // Histogram bars stand at 0, 1, 2 and so on, so three bars get the range -0.6 to 2.6. bars
  // counts the lines written and not the points of the plan, since a point without traders of this
  // kind has no bar.
  std::ostringstream gp;
  gp << ScriptHead(title + ", one stacked bar per point of the study:\n# each behaviour's share "
                           "of the kind's traders over the point's runs.",
                   name)
     << "set title " << Quoted(title) << " . \"\\n\" . "
     << Quoted("share of the traders over each point's runs; the key lists the behaviours "
               "bottom first, other machines by their text")
     << "\n"
     << "set ylabel \"Share of traders\"\nset yrange [0:1]\nset ytics 0.1\nset grid ytics\n"
     << "set xrange [-0.6:" << (bars == 0 ? 0.6 : static_cast<double>(bars) - 0.4) << "]\n"
     << "set style data histograms\nset style histogram rowstacked\n"
     << "set style fill solid 1 border rgb \"white\"\nset boxwidth 0.7\n"
     << "# The key below the bars; height makes room for the tic labels' lines.\n"
     << "set key below Left reverse maxcols " << columns << " height " << plan.keys.size() + 1
     << "\n"
     << PngThenSvg(name, size, plot);
  WriteText(staging / (name + ".dat"), data.str());
  WriteText(staging / (name + ".gp"), gp.str());
}

// Colours of the trader kinds, and of an edge by its share of cooperative
// moves (red: all defections, blue: all cooperations).
const char* KindColour(const std::string& kind) {
  if (kind == "PureBuyer") return "#fdb863";
  if (kind == "PureSeller") return "#b2abd2";
  return "#a6dba0";
}

// Through grey at one half, so that a mixed pair reads as neither.
std::string ShareColour(double share) {
  const double red[3] = {0xb2, 0x18, 0x2b}, grey[3] = {0xbb, 0xbb, 0xbb},
               blue[3] = {0x21, 0x66, 0xac};
  // A share of 0.25 lies halfway from red to grey, #b76a73, and 0.75 halfway from grey to blue,
  // #6e91b4; 0.5 is exactly grey. The share must lie in 0 to 1, or components could leave the
  // range of two hex digits.
  const double* from = share < 0.5 ? red : grey;
  const double* to = share < 0.5 ? grey : blue;
  const double t = share < 0.5 ? 2 * share : 2 * share - 1;
  unsigned rgb[3];
  for (int i = 0; i < 3; ++i) {
    rgb[i] = static_cast<unsigned>(std::lround(from[i] + t * (to[i] - from[i])));
  }
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return colour;
}

std::string Html(const std::string& text) {
  std::string html;
  // In a label between angle brackets Graphviz reads markup, so these three characters must be
  // written as entities or a grid value could break the label.
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      default: html += c;
    }
  }
  return html;
}

// The graph's label: what it shows, and a key to the colours and widths.
std::string NetworkLegend(const Plan& plan, const Network& network, long long maxTrades) {
  std::ostringstream label;
  label << "<<b>Trade network of " << Html(Label(plan, *network.point)) << "</b><br/>"
        << "last generation of run " << network.run << " (RandomSeed "
        << Html(plan.seeds.at(network.run)) << "), point " << network.point->number << "<br/>";
  for (const char* kind : {"PureBuyer", "PureSeller", "BuyerSeller"}) {
    if (std::any_of(network.traders.begin(), network.traders.end(),
                    [&](const Trader& t) { return t.kind == kind; })) {
      label << "<font color=\"" << KindColour(kind) << "\">\u25cf</font> " << kind << "   ";
    }
  }
  label << "<br/>line width: trades (widest " << maxTrades
        << "); colour: share of cooperative moves, <font color=\"" << ShareColour(0)
        << "\">red 0</font>, <font color=\"" << ShareColour(0.5)
        << "\">grey 0.5</font>, <font color=\"" << ShareColour(1) << "\">blue 1</font>>";
  return label.str();
}

// network_point<P>.dot: traders as nodes coloured by kind, one edge per pair
// that traded, its width by trades on a scale common to the whole study.
void WriteNetwork(const fs::path& staging, const Plan& plan, const Network& network,
                  long long maxTrades) {
  const std::string name = "network_point" + std::to_string(network.point->number);
  std::ostringstream dot;
  dot << "// Trade network of point " << network.point->number << " ("
      << Label(plan, *network.point) << ") in the last generation of run " << network.run
      << ".\n// Written by `xch-sweep plot`; restyle it and redraw " << name << ".png and " << name
      << ".svg with\n//   dot -Tpng -o " << name << ".png -Tsvg -o " << name << ".svg " << name
      << ".dot\n"
      << "graph trade_network {\n"
      << "  layout=neato; overlap=false; outputorder=edgesfirst; pad=0.3\n"
      << "  fontname=\"sans\"; labelloc=t\n"
      << "  label=" << NetworkLegend(plan, network, maxTrades) << "\n"
      << "  node [shape=circle, style=filled, fixedsize=true, width=0.4, fontname=\"sans\", "
         "fontsize=10]\n";
  for (const Trader& trader : network.traders) {
    dot << "  " << Quoted(trader.name) << " [label=" << Quoted(trader.number) << ", fillcolor=\""
        << KindColour(trader.kind) << "\", tooltip=" << Quoted(trader.name) << "]\n";
  }
  for (const auto& [ends, pair] : network.pairs) {
    // The share can pass 1 if a record lists more cooperations than trades, so it is clamped
    // before it becomes a colour.
    const double share =
        pair.moves > 0 ? static_cast<double>(pair.cooperations) / static_cast<double>(pair.moves)
                       : 0.0;
    char width[16];
    // 20 trades where the widest edge has 40 give 0.5 + 5.5 / 2 = 3.25; the widest gets 6.00.
    // maxTrades must be at least 1, which Plot sees to by starting from 1.
    std::snprintf(width, sizeof width, "%.2f",
                  0.5 + 5.5 * static_cast<double>(pair.trades) / static_cast<double>(maxTrades));
    const std::string& a = network.traders[ends.first].name;
    const std::string& b = network.traders[ends.second].name;
    dot << "  " << Quoted(a) << " -- " << Quoted(b) << " [penwidth=" << width << ", color=\""
        << ShareColour(std::clamp(share, 0.0, 1.0)) << "\", tooltip="
        << Quoted(a + " - " + b + ": " + std::to_string(pair.trades) + " trades, " +
                  std::to_string(std::lround(100 * share)) + " % cooperative moves")
        << "]\n";
  }
  dot << "}\n";
  WriteText(staging / (name + ".dot"), dot.str());
}

// ---------------------------------------------------------------- tools

// The tool's path on PATH, or empty.
fs::path FindOnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = dirs.substr(start, end - start);
    const fs::path candidate = (dir.empty() ? fs::path(".") : fs::path(dir)) / tool;
    std::error_code ec;
    // access alone would accept a directory, whose execute bit means that it can be searched, so
    // the test for a regular file comes first. With the error_code an entry that cannot be
    // examined counts as no match instead of throwing.
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return {};
}

fs::path RequireTool(const std::string& tool, const std::string& package) {
  fs::path found = FindOnPath(tool);
  if (found.empty()) {
    throw PlotError(tool + " not found (Debian package " + package + ")");
  }
  return found;
}

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  }
  return last;
}

// Runs the tool with the arguments in the directory; a failure names the
// script and quotes the tool's last line of diagnostics.
void RunTool(const fs::path& tool, const std::vector<std::string>& args, const fs::path& dir,
             const std::string& script) {
  // The arguments are built before the fork, because allocating memory in the child would not be
  // async-signal-safe. argv points into the strings of words, so words must not change until the
  // tool has been started.
  std::vector<std::string> words{tool.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Close-on-exec, so that the tool holds only its own standard streams.
  int errors[2];
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0 || ::pipe2(errors, O_CLOEXEC) != 0) {
    const int error = errno;
    if (null >= 0) ::close(null);
    throw PlotError("cannot start " + tool.filename().string() + ": " + std::strerror(error));
  }
  const pid_t child = ::fork();
  // The child reads from /dev/null, its standard output is dropped and its standard error goes
  // into the pipe. execv returns only if it fails, so the lines after the if are the failure path.
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (::chdir(dir.c_str()) == 0 && ::dup2(null, 0) == 0 && ::dup2(null, 1) == 1 &&
        ::dup2(errors[1], 2) == 2) {
      ::execv(argv[0], argv.data());
    }
    // Reached when chdir, a dup2 or execv fails. The parent reads this text like the tool's own
    // diagnostics, so it becomes the reason in the error line. The - 1 leaves out the terminating
    // null.
    static const char kCannot[] = "cannot be started\n";
    [[maybe_unused]] const ssize_t written = ::write(errors[1], kCannot, sizeof kCannot - 1);
    ::_exit(127);
  }
  // Saved before the closes, which may overwrite errno. The parent has to close its write end of
  // the pipe before it reads, or the read loop would never see the end of the data.
  const int forkError = errno;
  ::close(null);
  ::close(errors[1]);
  if (child < 0) {
    ::close(errors[0]);
    throw PlotError("cannot start " + tool.filename().string() + ": " + std::strerror(forkError));
  }
  std::string diagnostics;
  char buffer[4096];
  for (;;) {
    // The pipe is emptied before waitpid: a tool that writes more than the pipe holds would block,
    // and waiting for it first would never end. A read interrupted by a signal is tried again.
    const ssize_t n = ::read(errors[0], buffer, sizeof buffer);
    if (n > 0) {
      diagnostics.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(errors[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::string why = LastLine(diagnostics);
  // A tool that failed without a word is described by its signal or its exit status instead.
  if (why.empty()) {
    why = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                              : "exit status " + std::to_string(WEXITSTATUS(status));
  }
  throw PlotError(tool.filename().string() + " failed on " + script + ": " + why);
}

// ---------------------------------------------------------------- staging

// A directory beside DIR/plots that the plots are drawn in; removed with all
// it holds unless it was moved into place.
class Staging {
 public:
  explicit Staging(const fs::path& dir) {
    // mkdtemp fills in the X's in place, so name holds the real path afterwards. Being inside dir,
    // next to plots, the directory can later be renamed into place, which does not work across
    // file systems.
    std::string name = (dir / ".plots.tmp-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
      throw PlotError("cannot create a directory in " + dir.string() + ": " + std::strerror(errno));
    }
    path_ = name;
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() {
    std::error_code ec;
    // An empty path means that MoveTo succeeded. The error_code form keeps a failed removal from
    // throwing out of a destructor, possibly during another exception.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }

  const fs::path& path() const { return path_; }

  // Replaces TARGET (if any) by the staged directory.
  void MoveTo(const fs::path& target) {
    std::error_code ec;
    fs::path old;
    // An existing target is moved aside first, since rename cannot replace a directory that is not
    // empty. If the second rename fails, the old one is put back, and path_ stays set so that the
    // destructor removes the staged files.
    if (fs::exists(target)) {
      old = path_.string() + ".old";
      fs::rename(target, old, ec);
      if (ec) throw PlotError("cannot replace " + target.string() + ": " + ec.message());
    }
    fs::rename(path_, target, ec);
    if (ec) {
      if (!old.empty()) fs::rename(old, target);
      throw PlotError("cannot create " + target.string() + ": " + ec.message());
    }
    // Cleared before the old directory is removed: from here the plots are in place, and a failure
    // to delete the old ones is not reported.
    path_.clear();
    if (!old.empty()) fs::remove_all(old, ec);
  }

 private:
  fs::path path_;
};

void Plot(const fs::path& dir) {
  const Plan plan = ReadPlan(dir);
  if (!fs::exists(dir / "summary.csv")) {
    throw PlotError(dir.string() + " has no summary.csv: run xch-sweep collect " + dir.string() +
                    " first");
  }
  if (!fs::exists(dir / "strategies.csv")) {
    throw PlotError(dir.string() + " has no strategies.csv: run xch-sweep collect " + dir.string() +
                    " again");
  }
  const fs::path gnuplot = RequireTool("gnuplot", "gnuplot-nox");
  const fs::path dot = RequireTool("dot", "graphviz");
  const std::vector<SummaryRow> rows = ReadSummary(dir / "summary.csv", plan);
  const std::vector<CensusRow> census = ReadCensus(dir / "strategies.csv", plan);
  std::string notes;
  const std::vector<Network> networks = ReadNetworks(dir, plan, &notes);

  // Created after the reading has succeeded; if a later step throws a PlotError, its destructor
  // removes the half-drawn plots.
  Staging staging(dir);
  std::vector<std::string> charts;
  for (const char* kind : kKinds) {
    // A kind without rows is skipped, which WriteLineChart depends on: it takes the front of a
    // series list that would be empty.
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const SummaryRow& r) { return r.kind == kind; })) {
      continue;
    }
    for (const Measure& measure : kMeasures) {
      WriteLineChart(staging.path(), plan, rows, measure, kind);
      charts.push_back(std::string(measure.name) + "_" + kind);
    }
  }
  // WriteHeatmap uses keys 0 and 1 without a check, so exactly two keys are required here.
  if (plan.keys.size() == 2) {
    WriteHeatmap(staging.path(), plan, rows);
    charts.push_back("coop_rate_heatmap");
  }
  for (const char* kind : kKinds) {
    if (std::none_of(census.begin(), census.end(), [&](const CensusRow& r) { return r.kind == kind; })) {
      continue;
    }
    WriteStrategyChart(staging.path(), plan, census, kind);
    charts.push_back(std::string("strategies_") + kind);
  }
  // Starts at 1 because it divides the edge widths, and is taken over the networks of all points
  // so that equal widths mean equal trades across pictures.
  long long maxTrades = 1;
  for (const Network& network : networks) {
    for (const auto& entry : network.pairs) maxTrades = std::max(maxTrades, entry.second.trades);
  }
  for (const Network& network : networks) WriteNetwork(staging.path(), plan, network, maxTrades);

  // The scripts name their data and pictures without a directory, so the tools run inside the
  // staging directory, and the same scripts still work after the move.
  for (const std::string& chart : charts) {
    RunTool(gnuplot, {chart + ".gp"}, staging.path(), chart + ".gp");
  }
  for (const Network& network : networks) {
    const std::string name = "network_point" + std::to_string(network.point->number);
    RunTool(dot, {"-Tpng", "-o", name + ".png", "-Tsvg", "-o", name + ".svg", name + ".dot"},
            staging.path(), name + ".dot");
  }
  staging.MoveTo(dir / "plots");
  // The notes about left-out networks are printed only now, so a command that fails shows its
  // error line alone.
  std::fputs(notes.c_str(), stderr);
  std::printf("%s: %zu chart%s and %zu trade network%s, each as PNG and SVG\n",
              (dir / "plots").string().c_str(), charts.size(), charts.size() == 1 ? "" : "s",
              networks.size(), networks.size() == 1 ? "" : "s");
}

}  // namespace

int PlotStudy(const std::filesystem::path& dir) {
  try {
    // PlotError and filesystem_error are turned into status 1; an exception of another type passes
    // on to the caller.
    Plot(dir);
    return 0;
  } catch (const PlotError& error) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.what());
  } catch (const fs::filesystem_error& error) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.what());
  }
  return 1;
}
