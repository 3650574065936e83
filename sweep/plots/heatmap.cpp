/*
 * Draws a two-key study as a gnuplot heat map. The distinct values of both keys are collected in
 * plan order, and a value's position in its list becomes the cell coordinate. The data text and
 * the script's tics and ranges are built from those same two lists, so they must stay in step.
 * Both texts reach the Drawing together under one chart name.
 */
#include "sweep/plots/heatmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace plots {

// The linear search drops repeats and keeps the order of first appearance, not a sorted one: 10,
// 2, 10 gives 10, 2. The key must be a valid index into each point's values.
std::vector<std::string> KeyValues(const Plan& plan, std::size_t key) {
  std::vector<std::string> values;
  for (const Point& point : plan.points) {
    if (std::find(values.begin(), values.end(), point.values[key]) == values.end()) {
      values.push_back(point.values[key]);
    }
  }
  return values;
}

// Positions here must match the indices written to the data file: values a and b give ("a" 0, "b"
// 1).
std::string Tics(const std::vector<std::string>& values) {
  std::string tics = "(";
  for (std::size_t i = 0; i < values.size(); ++i) {
    tics += (i > 0 ? ", " : "") + Quoted(values[i]) + " " + std::to_string(i);
  }
  return tics + ")";
}

void DrawCoopRateHeatmap(Drawing* drawing, const Plan& plan, const std::vector<SummaryRow>& rows) {
  if (plan.keys.size() != 2) return;
  const std::string name = "coop_rate_heatmap";
  // The last generation is taken over all points together, so a point whose rows stop earlier
  // shows n/a instead of an older rate.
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
    // The cell text is rounded, 0.456 showing as 0.46, while the colour column keeps the figure as
    // the table wrote it.
    if (!rate.empty()) {
      char cell[32];
      std::snprintf(cell, sizeof cell, "%.2f", std::strtod(rate.c_str(), nullptr));
      text = cell;
    }
    data << x << ' ' << y << ' ' << (rate.empty() ? "NaN" : rate) << ' ' << Quoted(text)
         << "  # point " << point.number << ", " << Label(plan, point) << '\n';
  }
  std::ostringstream gp;
  // Cells are centred on whole numbers with half-width 0.5, so three values need the range -0.5 to
  // 2.5 to show the outer cells whole.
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
  drawing->AddChart(name, gp.str(), data.str());
}

}  // namespace plots
