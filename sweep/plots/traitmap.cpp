/*
 * Bins the last-generation traders of completed runs into a grid of trait cells and writes each
 * kind's grids as a gnuplot script with its data. All runs are added up first, per point and kind;
 * drawing starts only afterwards, since the colour scale needs the largest share of all panels.
 * The maps handed to the drawing follow the order of plan.points, so one index serves for the
 * point, its data block and its panel.
 */
#include "sweep/plots/traitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/plots/heatmap.h"

namespace plots {

namespace {

constexpr int kCells = 11;  // per axis: 0, 0.1, ..., 1

// The traders of one point and kind, by cell.
struct Map {
  // The braces set the counts to zero, which AddRun needs as it only increments. The cells add up
  // to traders, and runs counts the runs that gave at least one trader.
  std::array<std::array<long long, kCells>, kCells> cells{};  // [x][y]
  long long traders = 0;
  int runs = 0;
};

// The mean of the values present; NaN without any.
double MeanOf(const std::string& a, const std::string& b) {
  // An empty text is left out of the mean and not taken as 0: "1" and "" give 1, while "1" and "0"
  // give 0.5.
  double sum = 0;
  int count = 0;
  for (const std::string* text : {&a, &b}) {
    if (!text->empty()) {
      sum += std::stod(*text);
      ++count;
    }
  }
  return count == 0 ? std::nan("") : sum / count;
}

// Rounds to the nearest tenth, halves upwards: 0.25 becomes 2.5 and lands in cell 3. Values
// outside 0 to 1 go to the edge cells. NaN must be filtered out before the call.
int Cell(double value) { return std::clamp(static_cast<int>(std::lround(value * 10)), 0, kCells - 1); }

// Adds the last generation of one run's traits to the point's maps by kind.
void AddRun(const Table& table, std::map<std::string, Map>* maps) {
  const std::size_t generation = table.Column("generation"), kind = table.Column("kind"),
                    cc = table.Column("p_cc"), cd = table.Column("p_cd"),
                    dc = table.Column("p_dc"), dd = table.Column("p_dd");
  // The last generation is that of the whole table, not of each kind, so a kind missing from it
  // adds nothing for this run.
  long long last = 0;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    last = std::max(last, WholeNumber(table, i, generation));
  }
  std::map<std::string, bool> seen;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const std::string& kindName = KindField(table, i, kind, false);
    const double x = MeanOf(RealOrEmpty(table, i, cc), RealOrEmpty(table, i, dc));
    const double y = MeanOf(RealOrEmpty(table, i, cd), RealOrEmpty(table, i, dd));
    // A trader needs both coordinates. One with neither p_cc nor p_dc, or neither p_cd nor p_dd,
    // has no place on the plane and is not counted in the total either.
    if (WholeNumber(table, i, generation) != last || std::isnan(x) || std::isnan(y)) continue;
    // The entry is made only once a trader counts, so a kind's presence in the maps means it has
    // traders. DrawTraitMaps relies on this to choose the kinds to draw.
    Map& map = (*maps)[kindName];
    ++map.cells[static_cast<std::size_t>(Cell(x))][static_cast<std::size_t>(Cell(y))];
    ++map.traders;
    // seen lives for one call, that is one run, so a run counts once per kind however many traders
    // it has.
    if (!seen[kindName]) ++map.runs;
    seen[kindName] = true;
  }
}

// The named behaviours where they stand, as gnuplot datablocks: those on
// the right edge labelled leftwards, so that their labels stay inside.
const char kNamed[] =
    "$named << EOD\n"
    "0 0 \"AllD\"\n0.5 0 \"Grim\"\n0.5 0.5 \"WSLS\"\nEOD\n"
    "$namedRight << EOD\n"
    "1 1 \"AllC\"\n1 0 \"TFT, STFT\"\n1 0.5 \"TF2T\"\nEOD\n";

// What the short labels stand for, under the figure's title.
const char kLabels[] =
    "circles: TFT TitForTat, STFT SuspiciousTitForTat, TF2T TitForTwoTats, "
    "WSLS WinStayLoseShift, Grim, AllC, AllD";

// Writes one kind's figure. REQUIRES: maps holds one map per point of the plan, in the plan's
// order, with an empty map for a point without the kind.
void DrawTraitMap(Drawing* drawing, const Plan& plan, const std::string& kind,
                  const std::vector<const Map*>& maps) {
  const std::string name = "trait_map_" + kind;
  // The largest share in any cell of any point: 30 of 120 traders in a cell make 0.25. It ends the
  // colour scale that the panels share.
  double top = 0;
  for (const Map* map : maps) {
    for (const auto& column : map->cells) {
      for (long long count : column) {
        if (map->traders > 0) top = std::max(top, static_cast<double>(count) / map->traders);
      }
    }
  }
  std::ostringstream data, panels;
  data << "# Last-generation " << KindTitle(kind)
       << " by their answer to a partner's cooperation (x, the mean of\n"
       << "# p_cc and p_dc) and to its defection (y, the mean of p_cd and p_dd): one block per\n"
       << "# point (gnuplot index 0, 1, ...), a line per occupied cell: x, y (the cell's\n"
       << "# centre), share of the point's traders of the kind, traders.\n";
  for (std::size_t p = 0; p < maps.size(); ++p) {
    const Point& point = plan.points[p];
    // Each block ends its own last line, so the two newlines leave the two blank lines by which
    // gnuplot tells one index from the next.
    data << (p > 0 ? "\n\n" : "") << "# index " << p << ": point " << point.number << ", "
         << Label(plan, point) << ", " << maps[p]->traders << " traders in " << maps[p]->runs
         << " runs\n";
    for (int x = 0; x < kCells; ++x) {
      for (int y = 0; y < kCells; ++y) {
        const long long count = maps[p]->cells[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
        if (count == 0) continue;
        // Cell number over ten is the cell's centre, the reverse of Cell: cell 3 is written as
        // 0.3.
        data << x / 10.0 << ' ' << y / 10.0 << ' '
             << CsvNumber(static_cast<double>(count) / static_cast<double>(maps[p]->traders)) << ' '
             << count << '\n';
      }
    }
    // A block of comments alone holds no data for gnuplot to count, and later panels would read
    // the wrong index. The NaN line keeps the block in place and draws nothing.
    if (maps[p]->traders == 0) data << "NaN NaN NaN 0\n";
    // The 0.05 are half widths, which makes each box 0.1 wide and lets neighbouring cells touch.
    // Circles and labels come after the boxes so that they lie on top.
    panels << "set title " << Quoted(Label(plan, point)) << " . \"\\n\" . "
           << Quoted(std::to_string(maps[p]->traders) + " traders, " +
                     std::to_string(maps[p]->runs) + " runs")
           << "\nplot " << Quoted(name + ".dat") << " index " << p
           << " using 1:2:(0.05):(0.05):3 with boxxyerror fc palette notitle, \\\n"
           << "     $named using 1:2 with points pt 6 ps 1.6 lc rgb \"#000000\" notitle, \\\n"
           << "     $namedRight using 1:2 with points pt 6 ps 1.6 lc rgb \"#000000\" notitle, \\\n"
           << "     $named using 1:2:3 with labels left offset 0.6,0.7 font \",8\" notitle, \\\n"
           << "     $namedRight using 1:2:3 with labels right offset -0.6,0.7 font \",8\" "
              "notitle\n";
  }
  // Two grid keys: rows by the first, columns by the second, as the points
  // are numbered; otherwise as square as may be.
  std::size_t columns = plan.keys.size() == 2
                            ? KeyValues(plan, 1).size()
                            : static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(maps.size()))));
  // The row count below divides by this, so it must not be zero.
  columns = std::max<std::size_t>(columns, 1);
  // Rounds up to hold every panel: five points without two keys give 3 columns, and (5 + 3 - 1) /
  // 3 = 2 rows.
  const std::size_t rows = (maps.size() + columns - 1) / columns;
  const std::string title = "Where the last generation's " + KindTitle(kind) +
                            " lie in trait space, point by point";
  std::ostringstream gp;
  // The axes run 0.05 past 0 and 1 so that the edge cells show whole. The canvas grows with the
  // layout: 3 columns by 2 rows make 1420 by 900.
  gp << ScriptHead(title + ":\n# x answers a partner's cooperation (mean of p_cc, p_dc), y its "
                           "defection (mean of p_cd, p_dd).",
                   name)
     << kNamed << "set xrange [-0.05:1.05]\nset yrange [-0.05:1.05]\n"
     << "set xtics 0,0.25,1\nset ytics 0,0.25,1\nset size ratio -1\n"
     << "set xlabel \"after the partner cooperated (p_cc, p_dc)\"\n"
     << "set ylabel \"after it defected (p_cd, p_dd)\"\n"
     << "set cbrange [0:" << CsvNumber(top > 0 ? top : 1) << "]\nset cblabel \"share of traders\"\n"
     << "set palette defined (0 \"#f7fbff\", 0.3 \"#6baed6\", 1 \"#08306b\")\n"
     << "set style fill solid 1 noborder\nset grid front\n"
     << MultiplotPngThenSvg(name,
                            std::to_string(460 * columns + 40) + "," +
                                std::to_string(420 * rows + 60),
                            "layout " + std::to_string(rows) + "," + std::to_string(columns) +
                                " title " + Quoted(title) + " . \"\\n\" . " + Quoted(kLabels),
                            panels.str());
  drawing->AddChart(name, gp.str(), data.str());
}

}  // namespace

void DrawTraitMaps(Drawing* drawing, const StudyData& study) {
  // point -> kind -> map
  std::vector<std::map<std::string, Map>> points(study.plan.points.size());
  bool any = false;
  for (const Point& point : study.plan.points) {
    for (int run : point.runs) {
      if (!study.CompletedOk(run) || !study.files.Has(run, "traits.csv")) continue;
      // Point numbers start at 1, and the slot has to match the point's place in the plan, as the
      // maps are later read back in that order.
      AddRun(LoadRunTable(study.files, run, "traits.csv"),
             &points[static_cast<std::size_t>(point.number - 1)]);
      any = true;
    }
  }
  // Without a single traits table there is nothing to draw.
  if (!any) return;
  for (const char* kind : kKinds) {
    std::vector<const Map*> maps;
    bool has = false;
    // One shared empty map stands in for every point that lacks the kind, so no panel is dropped
    // and the grid keeps its layout. Being static, it outlives the pointers to it.
    static const Map kEmpty;
    for (const auto& kinds : points) {
      const auto it = kinds.find(kind);
      // The pointers lead into points, which must not change from here until the chart is drawn.
      maps.push_back(it == kinds.end() ? &kEmpty : &it->second);
      has = has || it != kinds.end();
    }
    if (has) DrawTraitMap(drawing, study.plan, kind, maps);
  }
}

}  // namespace plots
