/*
 * Turns the two result tables of a search into one data file and one gnuplot script. ReadRows
 * folds the rows, one per point and objective, into a record per point; DrawFrontChart reads both
 * tables, sorts the front, writes each record with Line and builds the plot commands with Panel.
 * The number of objectives in the search table fixes the columns of both data blocks, so Line and
 * Panel must agree on the column layout.
 */
#include "sweep/plots/frontchart.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/plots/input.h"

namespace plots {

namespace {

// The texts of one objective as the table gives them; they serve only for the axis labels.
struct Objective {
  std::string measure, kind, generation, goal;
};

struct Evaluated {
  long long round = 0, rank = 0;
  // The three lists are resized together, so one index is valid in all of them.
  std::vector<std::string> means, lows, highs;  // per objective; empty text where missing
};

struct Evaluations {
  std::vector<Objective> objectives;   // objective o at [o - 1]
  std::map<long long, Evaluated> at;   // by point
  // The highest round seen, which sets the end of the colour scale.
  long long rounds = 0;
};

// Reads the rows of a search.csv or pareto.csv; the points in file order.
std::vector<long long> ReadRows(const std::filesystem::path& path, Evaluations* into) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), round = table.Column("round"),
                    rank = table.Column("rank"), objective = table.Column("objective"),
                    measure = table.Column("measure"), kind = table.Column("kind"),
                    generation = table.Column("generation"), goal = table.Column("goal"),
                    mean = table.Column("mean"), low = table.Column("ci_low"),
                    high = table.Column("ci_high");
  if (table.csv.rows.empty()) throw PlotError(path.string() + " holds no points to plot");
  std::vector<long long> order;
  for (std::size_t r = 0; r < table.csv.rows.size(); ++r) {
    const std::vector<std::string>& row = table.csv.rows[r];
    const long long p = WholeNumber(table, r, point), o = WholeNumber(table, r, objective);
    // The bound comes before the index is formed: 0 would wrap round in the subtraction, and a
    // huge number would make the resizes below ask for huge lists.
    if (o < 1 || o > 64) {
      throw PlotError(table.Where(r) + ": objective " + row[objective] + " is not from 1 to 64");
    }
    const std::size_t at = static_cast<std::size_t>(o) - 1;
    if (into->objectives.size() <= at) into->objectives.resize(at + 1);
    into->objectives[at] = {row[measure], row[kind], row[generation], row[goal]};
    Evaluated& e = into->at[p];
    // An empty list marks a point met for the first time, as every row leaves at least one entry
    // in it. This must therefore be tested before the resize.
    if (e.means.empty()) order.push_back(p);
    e.round = WholeNumber(table, r, round);
    e.rank = WholeNumber(table, r, rank);
    // Rows may come in any order of objectives: if objective 3 comes first, the lists grow to 3
    // and the first two entries stay empty until their rows arrive.
    if (e.means.size() <= at) {
      e.means.resize(at + 1);
      e.lows.resize(at + 1);
      e.highs.resize(at + 1);
    }
    e.means[at] = RealOrEmpty(table, r, mean);
    e.lows[at] = RealOrEmpty(table, r, low);
    e.highs[at] = RealOrEmpty(table, r, high);
    into->rounds = std::max(into->rounds, e.round);
  }
  return order;
}

// Pads a point that lacks objectives, so that each line has 3 + 3 * objectives fields. Point 4 of
// round 2 and rank 1 with a mean of 1.5 and no interval gives "4 2 1 1.5 ? ?" for one objective.
std::string Line(long long point, const Evaluated& e, std::size_t objectives) {
  std::ostringstream line;
  line << point << ' ' << e.round << ' ' << e.rank;
  for (std::size_t o = 0; o < objectives; ++o) {
    const bool has = o < e.means.size();
    line << ' ' << Missing(has ? e.means[o] : "") << ' ' << Missing(has ? e.lows[o] : "") << ' '
         << Missing(has ? e.highs[o] : "");
  }
  return line.str() + "\n";
}

std::string AxisLabel(const Objective& o) {
  // A goal that is neither word is taken as the value to reach: "0.6" is shown as "target 0.6".
  const bool target = o.goal != "minimize" && o.goal != "maximize";
  return o.measure + ", " + KindTitle(o.kind) + ", generation " + o.generation + " (" +
         (target ? "target " + o.goal : o.goal) + ")";
}

// The panel of objectives x and y (columns from 1).
std::string Panel(const Evaluations& e, std::size_t x, std::size_t y, bool key) {
  const std::string file = Quoted("search_front.dat");
  // Point, round and rank take columns 1 to 3, then each objective takes three. Objective index 1
  // thus has its mean in column 7, its low in 8 and its high in 9.
  const std::string mx = std::to_string(4 + 3 * x), my = std::to_string(4 + 3 * y);
  const std::string lx = std::to_string(5 + 3 * x), hx = std::to_string(6 + 3 * x);
  const std::string ly = std::to_string(5 + 3 * y), hy = std::to_string(6 + 3 * y);
  std::ostringstream gp;
  // Column 2, the round, is the third value of the first plot and picks the palette colour. The
  // last plot uses the means alone, so a front point without an interval is still ringed and
  // joined.
  gp << "set xlabel " << Quoted(AxisLabel(e.objectives[x])) << "\n"
     << "set ylabel " << Quoted(AxisLabel(e.objectives[y])) << "\n"
     << (key ? "set key outside bottom center horizontal\n" : "unset key\n")
     << "plot " << file << " index 0 using " << mx << ":" << my
     << ":2 with points pt 7 ps 0.7 lc palette title \"evaluated points (colour: round)\", \\\n     "
     << file << " index 1 using " << mx << ":" << my << ":" << lx << ":" << hx << ":" << ly << ":"
     << hy << " with xyerrorbars pt 6 ps 1.6 lw 1.2 lc rgb \"black\" title \"final front, 95 % intervals\", \\\n     "
     << file << " index 1 using " << mx << ":" << my
     << " with linespoints pt 6 ps 1.6 lw 1.2 lc rgb \"black\" notitle\n";
  return gp.str();
}

}  // namespace

void DrawFrontChart(Drawing* drawing, const std::filesystem::path& search,
                    const std::filesystem::path& pareto) {
  Evaluations all;
  const std::vector<long long> points = ReadRows(search, &all);
  Evaluations front;
  std::vector<long long> frontPoints = ReadRows(pareto, &front);
  if (all.objectives.size() < 2) throw PlotError(search.string() + " holds fewer than 2 objectives");
  // Checked before anything is written, so that every ringed point also has its dot in the first
  // block.
  for (long long p : frontPoints) {
    if (!all.at.count(p)) {
      throw PlotError(pareto.string() + ": point " + std::to_string(p) + " is not in " +
                      search.filename().string());
    }
  }
  // The front joined along the first objective; points without its value last.
  auto first = [&](long long p) {
    // means[0] exists for each point read, though its text may be empty.
    const std::string& m = front.at[p].means[0];
    return m.empty() ? 1e300 : std::strtod(m.c_str(), nullptr);
  };
  // Stable, so points with equal first means keep their order in the pareto file.
  std::stable_sort(frontPoints.begin(), frontPoints.end(),
                   [&](long long a, long long b) { return first(a) < first(b); });
  const std::size_t k = all.objectives.size();
  std::ostringstream data;
  data << "# The points an nsga2 search evaluated (" << search.filename().string()
       << "), then its final front (" << pareto.filename().string() << ")\n"
       << "# in the order of objective 1: point, round, rank, then each objective's mean,\n"
       << "# ci_low, ci_high (? where missing).\n# index 0: every point\n";
  for (long long p : points) data << Line(p, all.at[p], k);
  // Each line already ends in a newline, so these two make the two blank lines by which gnuplot's
  // `index` tells blocks apart.
  data << "\n\n# index 1: the final front\n";
  for (long long p : frontPoints) data << Line(p, front.at[p], k);

  const std::string name = "search_front";
  std::ostringstream gp;
  // The colour range ends at 2 or more, since a search of a single round would otherwise give the
  // empty range [1:1].
  gp << ScriptHead("An nsga2 search's evaluated points by round and its final front.", name)
     << "set datafile missing \"?\"\nset grid\n"
     << "set palette defined (0 \"#440154\", 0.5 \"#21918c\", 1 \"#fde725\")\n"
     << "set cbrange [1:" << std::max<long long>(all.rounds, 2) << "]\nset cblabel \"round\"\n";
  const std::string title = "nsga2: " + std::to_string(points.size()) + " points evaluated in " +
                            std::to_string(all.rounds) + " round" + (all.rounds == 1 ? "" : "s") +
                            "; the final front of " + std::to_string(frontPoints.size());
  if (k == 2) {
    gp << "set title " << Quoted(title) << "\n";
    std::string panel = Panel(all, 0, 1, true);
    // Panel ends in a newline and PngThenSvg adds its own, so one is dropped.
    panel.pop_back();
    gp << PngThenSvg(name, "900,640", panel);
  } else {
    std::string panels;
    // Takes each pair once, with x below y: three objectives give (0,1), (0,2) and (1,2).
    for (std::size_t x = 0; x < k; ++x) {
      for (std::size_t y = x + 1; y < k; ++y) panels += Panel(all, x, y, false);
    }
    // At least three objectives reach this branch, so there are at least three pairs and the
    // layout is three columns wide, with the rows rounded up. Four objectives give 6 pairs, (6 +
    // 2) / 3 = 2 rows and a size of 1560,880.
    const std::size_t pairs = k * (k - 1) / 2, columns = std::min<std::size_t>(pairs, 3);
    const std::size_t rows = (pairs + columns - 1) / columns;
    gp << MultiplotPngThenSvg(name, std::to_string(520 * columns) + "," + std::to_string(440 * rows),
                              "layout " + std::to_string(rows) + "," + std::to_string(columns) +
                                  " title " + Quoted(title),
                              panels);
  }
  drawing->AddChart(name, gp.str(), data.str());
}

}  // namespace plots
