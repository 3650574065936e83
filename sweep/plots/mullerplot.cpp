/*
 * Draws nested bands of family shares for one run per point, with a chart for each kind that has
 * counts. The run is read into a RunHistory, its families are arranged as a tree by origin, and a
 * recursive walk per generation turns counts into stacked bands. Data columns and plot clauses are
 * tied by the order of the families alone, so both loops must go over the same sorted list. The
 * counts from origins.csv only add to the labels.
 */
#include "sweep/plots/mullerplot.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/plots/familychart.h"
#include "sweep/plots/strategychart.h"
#include "sweep/results/lineages.h"

namespace plots {

namespace {

const char* const kPalette[] = {"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd",
                                "#8c564b", "#e377c2", "#bcbd22", "#17becf", "#7f7f7f"};

// Per point, family and kind: the runs in which the family was fixed, and
// the point's runs in origins.csv.
struct Fixed {
  // Sets of run numbers, so a run that appears in several rows counts once.
  std::map<std::pair<std::string, std::string>, std::set<long long>> fixed;  // kind, family
  std::set<long long> runs;
};

std::vector<Fixed> ReadFixed(const StudyData& study) {
  std::vector<Fixed> points(study.plan.points.size());
  const std::filesystem::path path = study.dir / "origins.csv";
  // Without the file every point keeps empty sets, and the labels then leave out the number of
  // runs.
  if (!std::filesystem::exists(path)) return points;
  const Table table = LoadTable(path);
  const std::size_t run = table.Column("run"), point = table.Column("point"),
                    kind = table.Column("kind"), family = table.Column("family"),
                    fixed = table.Column("fixed");
  for (std::size_t r = 0; r < table.csv.rows.size(); ++r) {
    const auto& row = table.csv.rows[r];
    Fixed& p = points[static_cast<std::size_t>(PointNumber(study.plan, table, r, point) - 1)];
    const long long number = WholeNumber(table, r, run);
    p.runs.insert(number);
    if (row[fixed] == "1") p.fixed[{row[kind], row[family]}].insert(number);
  }
  return points;
}

// The families nested by origin: children of a family in the order they
// first appear.
struct Tree {
  std::map<std::string, std::vector<std::string>> children;  // "" holds the roots
};

// Lays out the family's band from y: its own share halved around its
// children's bands; fills lo/hi (two pieces per family).
double Place(const Tree& tree, const std::string& family, const std::map<std::string, long long>& counts,
             double all, double y, std::map<std::string, std::array<double, 4>>* bands) {
  // A family with no traders in this generation has share 0 and so no height of its own, but its
  // children are still placed, since they may live on after it.
  const auto own = counts.find(family);
  const double share = own == counts.end() ? 0.0 : static_cast<double>(own->second) / all;
  // This reference is held across the recursive calls, which insert more bands into the same map.
  // Inserting into a std::map does not move its elements, so it stays valid.
  std::array<double, 4>& band = (*bands)[family];
  band[0] = y;
  band[1] = y + share / 2;
  double top = band[1];
  const auto kids = tree.children.find(family);
  if (kids != tree.children.end()) {
    // Each child starts where the one before it ended. For 40 of 100 traders with one child of 20,
    // from y = 0, the lower half is 0 to 0.2, the child 0.2 to 0.4 and the upper half 0.4 to 0.6;
    // 0.6 is returned as the start of the next sibling.
    for (const std::string& child : kids->second) top = Place(tree, child, counts, all, top, bands);
  }
  band[2] = top;
  band[3] = top + share / 2;
  return band[3];
}

void DrawMuller(Drawing* drawing, const StudyData& study, const Point& point, int run,
                const std::string& kind, const RunHistory::Kind& history,
                const std::map<std::string, FamilyOrigin>& origins, const Fixed& fixed) {
  Tree tree;
  std::vector<std::pair<std::string, FamilyOrigin>> order(origins.begin(), origins.end());
  // The sort is stable over the map's order, so families with an equal first stay in order of name
  // and the columns come out the same each time.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second.first < b.second.first; });
  std::map<std::string, double> area;
  for (const auto& [generation, counts] : history.counts) {
    for (const auto& [family, count] : counts) {
      // Shares are summed rather than counts, so a generation weighs the same whatever its number
      // of traders.
      area[family] += static_cast<double>(count) / static_cast<double>(history.traders.at(generation));
    }
  }
  for (const auto& [family, origin] : order) tree.children[origin.from].push_back(family);
  std::vector<std::pair<std::string, double>> largest(area.begin(), area.end());
  std::stable_sort(largest.begin(), largest.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::map<std::string, std::size_t> named;  // family -> its colour
  // The rank by area decides both which families are named and their colour, so the largest takes
  // the first palette entry. Families left out of this map are drawn grey and without a title.
  for (std::size_t i = 0; i < largest.size() && i < kNamedFamilies; ++i) named[largest[i].first] = i;
  std::ostringstream data;
  for (const auto& [generation, counts] : history.counts) {
    std::map<std::string, std::array<double, 4>> bands;
    double y = 0;
    const auto all = static_cast<double>(history.traders.at(generation));
    for (const std::string& root : tree.children[""]) y = Place(tree, root, counts, all, y, &bands);
    data << generation;
    for (const auto& [family, origin] : order) {
      // A family that the walk from the roots does not reach gets four zeros, because the plot
      // finds a family by its column and no row may fall short.
      const std::array<double, 4> band = bands.count(family) ? bands[family] : std::array<double, 4>{};
      for (double v : band) data << ' ' << CsvNumber(v);
    }
    data << '\n';
  }
  const std::string name = "muller_p" + std::to_string(point.number) + "_" + kind;
  std::ostringstream plot;
  plot << "plot ";
  for (std::size_t f = 0; f < order.size(); ++f) {
    const std::string& family = order[f].first;
    const auto colour = named.find(family);
    const std::string fill = colour == named.end() ? "#d9d9d9" : kPalette[colour->second % 10];
    std::string title = "notitle";
    if (colour != named.end()) {
      std::string label = family + " (from " + (order[f].second.from.empty() ? "the start" : order[f].second.from) + ")";
      if (!fixed.runs.empty()) {
        const auto it = fixed.fixed.find({kind, family});
        label += ", fixed in " + std::to_string(it == fixed.fixed.end() ? 0 : it->second.size()) + " of " +
                 std::to_string(fixed.runs.size()) + " runs";
      }
      title = "title " + Quoted(label);
    }
    // Column 1 is the generation and a family takes four: the third, f = 2, has 10 to 13. The
    // pairs 10:11 and 12:13 are its two halves, and only the first carries the title, so the key
    // shows the family once.
    const std::size_t c = 2 + 4 * f;
    plot << (f ? ", " : "") << "'" << name << ".dat' using 1:" << c << ":" << c + 1
         << " with filledcurves fc rgb " << Quoted(fill) << " fs solid 1 noborder " << title << ", '' using 1:"
         << c + 2 << ":" << c + 3 << " with filledcurves fc rgb " << Quoted(fill) << " fs solid 1 noborder notitle";
  }
  std::ostringstream gp;
  gp << ScriptHead("Muller plot of run " + std::to_string(run) + " (" + Label(study.plan, point) + "), " +
                       KindTitle(kind) + ":\n# each family's share, drawn inside the family it first arose from.",
                   name)
     << "set title " << Quoted("Families of " + KindTitle(kind) + ", run " + std::to_string(run) + " (" +
                               Label(study.plan, point) + ")")
     << "\nset xlabel \"generation\"\nset ylabel \"share of the traders\"\nset yrange [0:1]\n"
     << "set key outside right top box\nset xrange [" << history.counts.begin()->first << ":"
     << history.counts.rbegin()->first << "]\n"
     << PngThenSvg(name, "1100,560", plot.str());
  drawing->AddChart(name, gp.str(), data.str());
}

}  // namespace

void DrawMullerPlots(Drawing* drawing, const StudyData& study) {
  const std::vector<Fixed> fixed = ReadFixed(study);
  for (const Point& point : study.plan.points) {
    const int run = study.FirstCompletedRun(point);
    if (run == 0 || !study.files.Has(run, "traits.csv")) continue;
    // A sampled design's runs, and those of older studies, have none.
    if (!study.files.Has(run, "lineage.csv")) continue;
    const Table traits = LoadRunTable(study.files, run, "traits.csv");
    const Table lineage = LoadRunTable(study.files, run, "lineage.csv");
    RunHistory history;
    if (std::string error = ReadRunHistory(traits.csv, traits.path.string(), &lineage.csv,
                                           lineage.path.string(), &history);
        !error.empty()) {
      throw PlotError(error);
    }
    for (std::size_t k = 0; k < history.kinds.size(); ++k) {
      // DrawMuller takes the x range from the first and last generation in counts, which an empty
      // map does not have.
      if (history.kinds[k].counts.empty()) continue;
      DrawMuller(drawing, study, point, run, kKinds[k], history.kinds[k], history.kinds[k].families,
                 fixed[static_cast<std::size_t>(point.number - 1)]);
    }
  }
}

}  // namespace plots
