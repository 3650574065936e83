/*
 * Draws shares as stacked bars, one bar per point, and supplies the reading side for the census
 * tables behind such charts. The reader checks each row and keeps the share as text, and a helper
 * lists the kinds that occur. The drawing function writes the bars as data columns, sizes the
 * picture around its key and emits one histogram layer per segment.
 */
#include "sweep/plots/stackedbars.h"

#include <algorithm>
#include <sstream>

namespace plots {

// The shares of each bar must match chart.segments in number and order: they are written out
// unchecked, and segment s reads column s + 3.
void DrawStackedBars(Drawing* drawing, const Plan& plan, const StackedBars& chart,
                     const std::vector<Bar>& bars) {
  const std::string& name = chart.name;
  const std::vector<Segment>& segments = chart.segments;
  std::ostringstream data;
  data << "# " << chart.title << ", their share of the kind's traders\n"
       << "# over each point's runs: one line per point of the study, columns point,\n"
       << "# its label, then one share per category, as the bars stack them:\n";
  for (std::size_t s = 0; s < segments.size(); ++s) {
    // Columns 1 and 2 hold the point and its label, so the first segment, with s = 0, is column 3.
    data << "#   column " << s + 3 << ": " << segments[s].title << "\n";
  }
  for (const Bar& bar : bars) {
    data << bar.point->number << ' ' << TicLabel(plan, *bar.point);
    for (const std::string& share : bar.shares) data << ' ' << share;
    data << '\n';
  }
  // The key below the bars, in as many columns as its longest entry allows
  // at about 8 pixels a character; the picture grows with its rows, and
  // widens for a single column of long entries.
  std::size_t longest = 0;
  for (const Segment& segment : segments) longest = std::max(longest, segment.title.size());
  // The default of 1100 holds for titles of up to 120 characters; longer ones widen the picture.
  const std::size_t width = std::max<std::size_t>(1100, 8 * longest + 140);
  // A longest title of 50 gives 1000 / 470 = 2 columns. From 117 characters on the division yields
  // 0, which the clamp lifts to 1, so the next line cannot divide by zero.
  const std::size_t columns = std::clamp<std::size_t>(1000 / (8 * longest + 70), 1, 4);
  // Rounds up: five segments in two columns take three rows.
  const std::size_t keyRows = (segments.size() + columns - 1) / columns;
  const std::string size =
      std::to_string(width) + "," + std::to_string(520 + 20 * keyRows + 16 * plan.keys.size());
  std::string plot = "plot ";
  for (std::size_t s = 0; s < segments.size(); ++s) {
    // The empty file name makes gnuplot reuse the previous one. The tic labels come from column 2
    // and are set once, by the first layer.
    plot += (s > 0 ? ", \\\n     \"\"" : Quoted(name + ".dat")) + " using " + std::to_string(s + 3) +
            (s == 0 ? ":xtic(2)" : "") + " title " + Quoted(segments[s].title) + " lc rgb " +
            Quoted(segments[s].colour);
  }
  // Without segments the text built so far is a bare "plot ", which has nothing to draw.
  if (segments.empty()) plot = "set xrange [-1:1]\nplot NaN notitle";
  std::ostringstream gp;
  gp << ScriptHead(chart.what, name) << "set title " << Quoted(chart.title) << " . \"\\n\" . "
     << Quoted(chart.subtitle) << "\n"
     << "set ylabel \"Share of traders\"\nset yrange [0:1]\nset ytics 0.1\nset grid ytics\n"
     << "set xrange [-0.6:" << (bars.empty() ? 0.6 : static_cast<double>(bars.size()) - 0.4)
     << "]\n"
     << "set style data histograms\nset style histogram rowstacked\n"
     << "set style fill solid 1 border rgb \"white\"\nset boxwidth 0.7\n"
     << "# The key below the bars; height makes room for the tic labels' lines.\n"
     << "set key below Left reverse maxcols " << columns << " height " << plan.keys.size() + 1
     << "\n"
     << PngThenSvg(name, size, plot);
  drawing->AddChart(name, gp.str(), data.str());
}

// The caller names the column that holds the category, so tables that differ only in that column
// share this reader.
std::vector<CensusRow> ReadCensusTable(const std::filesystem::path& path, const Plan& plan,
                                       const std::string& labelColumn) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), kind = table.Column("kind"),
                    label = table.Column(labelColumn), traders = table.Column("traders"),
                    share = table.Column("share");
  std::vector<CensusRow> rows;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const int number = PointNumber(plan, table, i, point);
    const std::string& kindName = KindField(table, i, kind, false);
    if (table.csv.rows[i][label].empty()) throw PlotError(table.Where(i) + ": no " + labelColumn);
    const long long count = WholeNumber(table, i, traders);
    const std::string value = RealOrEmpty(table, i, share);
    // RealOrEmpty lets an empty field pass, but a bar needs a figure for each share, so it is
    // refused here.
    if (value.empty()) throw PlotError(table.Where(i) + ": no share");
    rows.push_back({number, kindName, table.csv.rows[i][label], count, value});
  }
  return rows;
}

// Kinds come out once each and in the order of kKinds, whatever the order of the rows; one that
// kKinds does not list is left out.
std::vector<std::string> KindsOf(const std::vector<CensusRow>& rows) {
  std::vector<std::string> kinds;
  for (const char* kind : kKinds) {
    if (std::any_of(rows.begin(), rows.end(), [&](const CensusRow& r) { return r.kind == kind; })) {
      kinds.push_back(kind);
    }
  }
  return kinds;
}

}  // namespace plots
