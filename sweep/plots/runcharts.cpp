/*
 * Draws two kinds of gnuplot chart from csv tables: strips with a mark per run at the last
 * generation, and stacked class shares over the generations. ReadRunValues groups the run table by
 * point, kind and run, and DrawRunStrips passes that grouping to DrawStrip once per kind present
 * and measure. DrawOutcomeChart stands apart and reads its own table. In both, a point's number,
 * counted from 1, ties the rows to the plan and places the point in the chart.
 */
#include "sweep/plots/runcharts.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

#include "sweep/io/csvtable.h"

namespace plots {

// Rows are filed under point and kind, then run, so the file need not be grouped; within one run
// they keep the file's order. Numbers stay as text so that an empty field remains distinct from 0.
RunValues ReadRunValues(const std::filesystem::path& path, const Plan& plan) {
  const Table table = LoadTable(path);
  const std::size_t run = table.Column("run"), point = table.Column("point"),
                    generation = table.Column("generation"), kind = table.Column("kind"),
                    score = table.Column("avg_score"), moves = table.Column("moves"),
                    coops = table.Column("cooperations");
  RunValues values;
  for (std::size_t r = 0; r < table.csv.rows.size(); ++r) {
    const int p = PointNumber(plan, table, r, point);
    const std::string& k = KindField(table, r, kind, true);
    const long long m = WholeNumber(table, r, moves), c = WholeNumber(table, r, coops);
    // The rate is worked out here: 30 cooperations in 40 moves give 0.75. Without moves it is left
    // empty, which avoids a division by 0 and makes DrawStrip pass over the row.
    RunValues::Row row{static_cast<int>(WholeNumber(table, r, generation)), RealOrEmpty(table, r, score),
                       m > 0 ? CsvNumber(static_cast<double>(c) / static_cast<double>(m)) : ""};
    values.runs[{p, k}][static_cast<int>(WholeNumber(table, r, run))].push_back(std::move(row));
  }
  return values;
}

namespace {

struct StripMeasure {
  const char* name;
  const char* title;
  const char* ylabel;
  // A pointer to member lets DrawStrip read either field of a row through the same code.
  std::string RunValues::Row::*value;
  // A gnuplot range for the y axis; the empty string leaves the axis to autoscaling.
  const char* range;
};

const std::array<StripMeasure, 2> kStrips = {{
    {"coop_rate", "Cooperation rate", "Cooperation rate (cooperations / moves)", &RunValues::Row::coopRate,
     "[0:1]"},
    {"avg_score", "Average score", "Average score", &RunValues::Row::avgScore, ""},
}};

// The xtics of the points, one slot each at 1, 2, ...
std::string PointTics(const Plan& plan) {
  std::string tics = "set xtics (";
  for (const Point& point : plan.points) {
    // The comma is left out before point number 1 only, so the list is well formed as long as that
    // point comes first.
    tics += (point.number > 1 ? ", " : "") + TicLabel(plan, point) + " " + std::to_string(point.number);
  }
  return tics + ")\n";
}

// Draws one measure for one kind of trader. Points without a usable value leave their slot empty,
// and if that holds for all of them the chart is still added, with its axes alone.
void DrawStrip(Drawing* drawing, const Plan& plan, const RunValues& values, const std::string& kind,
               const StripMeasure& measure) {
  // The last generation is taken over all points and kinds, not just the one drawn, so the strips
  // of one table show the same generation. A run that stopped earlier has no mark.
  int last = 0;
  for (const auto& [key, runs] : values.runs) {
    for (const auto& [run, rows] : runs) {
      for (const RunValues::Row& row : rows) last = std::max(last, row.generation);
    }
  }
  std::ostringstream marks, medians;
  bool any = false;
  for (const Point& point : plan.points) {
    const auto it = values.runs.find({point.number, kind});
    if (it == values.runs.end()) continue;
    std::vector<std::pair<double, int>> runs;  // value, run
    for (const auto& [run, rows] : it->second) {
      for (const RunValues::Row& row : rows) {
        const std::string& text = row.*measure.value;
        if (row.generation == last && !text.empty()) runs.emplace_back(std::strtod(text.c_str(), nullptr), run);
      }
    }
    if (runs.empty()) continue;
    any = true;
    // Sorting pairs orders by value and then by run number, so equal values come out in a stable
    // order. Both the spread of the marks and the median depend on it.
    std::sort(runs.begin(), runs.end());
    const std::size_t n = runs.size();
    for (std::size_t i = 0; i < n; ++i) {
      // The marks cover 0.3 to either side of the point: three runs of point 2 stand at 1.7, 2.0
      // and 2.3. A single run sits in the middle, where n - 1 would otherwise divide by 0.
      const double x = point.number + (n == 1 ? 0.0 : -0.3 + 0.6 * static_cast<double>(i) / static_cast<double>(n - 1));
      marks << CsvNumber(x) << ' ' << CsvNumber(runs[i].first) << ' ' << point.number << ' ' << runs[i].second
            << '\n';
    }
    // Values 1, 2, 4 and 9 give (2 + 4) / 2 = 3; an odd count takes the middle one.
    const double median = n % 2 ? runs[n / 2].first : (runs[n / 2 - 1].first + runs[n / 2].first) / 2;
    // A segment is two rows closed by one blank line, which breaks the line in gnuplot; without it
    // the medians of neighbouring points would be joined up.
    medians << CsvNumber(point.number - 0.38) << ' ' << CsvNumber(median) << '\n'
            << CsvNumber(point.number + 0.38) << ' ' << CsvNumber(median) << "\n\n";
  }
  const std::string name = std::string("runs_") + measure.name + "_" + kind;
  const std::string title = std::string(measure.title) + " of " + KindTitle(kind) + ", generation " +
                            std::to_string(last) + ", run by run";
  // The marks end in a newline, so the two added here make the two blank lines that open index 1.
  const std::string data = "# " + title +
                           ": index 0 one line per run (x within its point's slot, value, point, run),\n"
                           "# the runs of a point spread across its slot in the order of their values;\n"
                           "# index 1 each point's median as a segment.\n" +
                           marks.str() + "\n\n" + medians.str();
  std::ostringstream gp;
  // The width grows with the points but not below 800: three points would give 680 and so get 800,
  // four give 840. The third data column, the point number, picks the colour of a mark.
  gp << ScriptHead(title + ":\n# one mark per run, each point's median as a bar.", name)
     << "set title " << Quoted(title) << " . \"\\n\" . "
     << Quoted("one mark per run of each point, the bar its median") << "\n"
     << "set ylabel " << Quoted(measure.ylabel) << "\n"
     << (*measure.range ? std::string("set yrange ") + measure.range + "\n" : "")
     << "set xrange [0.5:" << plan.points.size() << ".5]\n"
     << PointTics(plan) << "set grid ytics\nset key below\n"
     << "# One colour per point of the study, cycling after ten.\n"
     << kLineColours
     << PngThenSvg(name, std::to_string(std::max<std::size_t>(800, 160 * plan.points.size() + 200)) + "," +
                             std::to_string(560 + 16 * plan.keys.size()),
                   any ? "plot " + Quoted(name + ".dat") +
                             " index 0 using 1:2:3 with points pt 7 ps 0.8 lc variable notitle, \\\n     \"\" "
                             "index 1 using 1:2 with lines lw 3 lc rgb \"black\" title \"median\""
                       : "plot NaN notitle");
  drawing->AddChart(name, gp.str(), data);
}

}  // namespace

void DrawRunStrips(Drawing* drawing, const Plan& plan, const RunValues& values) {
  for (const char* kind : kKinds) {
    // A kind without rows in the table gets no chart at all, rather than an empty one.
    const bool listed = std::any_of(values.runs.begin(), values.runs.end(),
                                    [&](const auto& entry) { return entry.first.second == kind; });
    if (!listed) continue;
    for (const StripMeasure& measure : kStrips) DrawStrip(drawing, plan, values, kind, measure);
  }
}

namespace {

// The position of a class here is its slot in the shares, its place in the stack from the bottom
// up and its index into the colours. A new class also needs the array sizes, the error text and
// the data header below to follow.
constexpr std::array<const char*, 5> kClasses = {"isolated", "cooperative", "defecting", "exploitative", "mixed"};
constexpr std::array<const char*, 5> kClassColours = {"#7f7f7f", "#2ca02c", "#d62728", "#ff7f0e", "#1f77b4"};

}  // namespace

void DrawOutcomeChart(Drawing* drawing, const Plan& plan, const std::filesystem::path& outcomes) {
  const Table table = LoadTable(outcomes);
  const std::size_t point = table.Column("point"), generation = table.Column("generation"),
                    klass = table.Column("class"), runs = table.Column("runs"), share = table.Column("share");
  // point -> generation -> shares by class, and the runs of its first generation.
  std::map<int, std::map<int, std::array<double, 5>>> shares;
  std::map<int, long long> runCount;
  for (std::size_t r = 0; r < table.csv.rows.size(); ++r) {
    const int p = PointNumber(plan, table, r, point);
    const int g = static_cast<int>(WholeNumber(table, r, generation));
    const std::string& name = table.csv.rows[r][klass];
    // The name must match exactly; the position found is used as the slot in the shares.
    const auto at = std::find(kClasses.begin(), kClasses.end(), name);
    if (at == kClasses.end()) {
      throw PlotError(table.Where(r) + ": class \"" + name + "\" is none of isolated, cooperative, defecting, "
                                       "exploitative and mixed");
    }
    const std::string value = RealOrEmpty(table, r, share);
    // A new entry of the map starts with five zeros, so a class without a row counts as 0, and so
    // does an empty share. A repeated row overwrites the earlier share.
    shares[p][g][static_cast<std::size_t>(at - kClasses.begin())] = std::strtod(value.c_str(), nullptr);
    // The line above has just inserted g, so begin() is valid and holds the lowest generation seen
    // so far. The sum is therefore right when a point's lowest generation comes first in the file:
    // class rows of 12 and 8 runs there give 20, and later generations add nothing.
    if (g == shares[p].begin()->first) runCount[p] += WholeNumber(table, r, runs);
  }
  // Past this point at least one panel is drawn, which keeps the column count, a divisor below,
  // above 0.
  if (shares.empty()) return;
  std::ostringstream data, panels;
  data << "# The share of each point's runs in each class, by generation: one block per\n"
       << "# point (gnuplot index), columns generation, then the shares stacked: 0, isolated,\n"
       << "# + cooperative, + defecting, + exploitative, + mixed (1).\n";
  int index = 0;
  std::size_t drawn = 0;
  for (const auto& [p, byGeneration] : shares) {
    // Tested before a panel is drawn, so the note appears only when there are more points than the
    // limit.
    if (drawn == kMaxOutcomePanels) {
      drawing->Note("outcomes: the first " + std::to_string(kMaxOutcomePanels) + " of the " +
                    std::to_string(shares.size()) + " points drawn");
      break;
    }
    ++drawn;
    data << (index > 0 ? "\n\n" : "") << "# index " << index << ": point " << p << ", "
         << Label(plan, plan.points[static_cast<std::size_t>(p - 1)]) << "\n";
    for (const auto& [g, s] : byGeneration) {
      double sum = 0;
      data << g << " 0";
      // Writes the running sum, not the share: 0.5, 0.25, 0.25, 0, 0 becomes 0.5 0.75 1 1 1 after
      // the leading 0, which serves as the floor of the lowest band.
      for (double part : s) data << ' ' << CsvNumber(sum += part);
      data << '\n';
    }
    panels << "set title " << Quoted(Label(plan, plan.points[static_cast<std::size_t>(p - 1)]) + " (" +
                                     std::to_string(runCount[p]) + " runs)")
           << "\nplot ";
    // Class k fills the band between columns k + 2 and k + 3, its lower and upper bound: 2 and 3
    // for the first class, 6 and 7 for the last.
    for (std::size_t k = 0; k < kClasses.size(); ++k) {
      panels << (k > 0 ? ", \\\n     " : "") << Quoted("outcomes.dat") << " index " << index << " using 1:"
             << k + 2 << ":" << k + 3 << " with filledcurves lc rgb " << Quoted(kClassColours[k])
             << " title " << Quoted(kClasses[k]);
    }
    panels << "\n";
    ++index;
  }
  const std::size_t columns = std::min<std::size_t>(drawn, 3);
  // Division rounded up: seven panels in three columns take three rows, for a picture of 1480 by
  // 1200.
  const std::size_t rows = (drawn + columns - 1) / columns;
  std::ostringstream gp;
  // The grid is set to the front because the filled bands would otherwise cover it.
  gp << ScriptHead("The classes of the runs' markets over the generations, one panel per point:\n# the "
                   "share of its runs in each class, stacked.",
                   "outcomes")
     << "set xlabel \"Generation\"\nset ylabel \"Share of runs\"\nset yrange [0:1]\nset autoscale xfix\n"
     << "set style fill solid 1 noborder\nset key below horizontal maxrows 1 samplen 2 height 1\nset grid front\n"
     << MultiplotPngThenSvg("outcomes",
                            std::to_string(480 * columns + 40) + "," + std::to_string(380 * rows + 60),
                            "layout " + std::to_string(rows) + "," + std::to_string(columns) + " title " +
                                Quoted("Which market the runs became: the share of each point's runs in each "
                                       "class"),
                            panels.str());
  drawing->AddChart("outcomes", gp.str(), data.str());
}

}  // namespace plots
