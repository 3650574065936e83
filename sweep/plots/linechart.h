// Line charts over the generations: one line per point of the study, the
// mean over its runs with its 95 % confidence band, for any measure that a
// collected table gives per point and generation (summary.csv, measures.csv).
//
// NAME.dat holds one block per line (gnuplot's `index`), a line per
// generation: generation, mean, ci_low, ci_high, "?" where missing; then,
// after the blocks of every line (of every panel), one block per run drawn:
// generation, value. The plot draws the runs' thin lines first, then the
// bands of all lines, then the lines over them in their band's colour, so
// that no band hides a line.
#pragma once

#include <string>
#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// One measure's mean and interval (texts; empty where missing).
struct Estimate {
  std::string mean, low, high;
};

// One point's line: its estimates by generation, in increasing order.
struct Series {
  const Point* point = nullptr;
  std::vector<std::pair<int, Estimate>> rows;
  // The point's runs drawn behind its mean, in plan order: each its number
  // and its values by generation, "?" where missing.
  struct Run {
    int run = 0;
    std::vector<std::pair<int, std::string>> values;
  };
  std::vector<Run> runs;

  bool HasMean() const;
  bool HasBand() const;
};

// The most runs of a point a chart draws: its first, in plan order, of
// those that completed and left the values (a sample that keeps a large
// study's chart legible; the chart's title says so).
inline constexpr std::size_t kRunsDrawnPerPoint = 20;

struct LineChart {
  std::string name;    // NAME.gp, NAME.dat, NAME.png, NAME.svg
  std::string title;   // "Average score of all traders"
  std::string ylabel;
  std::string range;   // a gnuplot yrange such as "[0:1]"; empty: autoscaled
};

// NAME.gp and NAME.dat: the chart of the series (points without rows left
// out). REQUIRES: some series has rows.
void DrawLineChart(Drawing* drawing, const Plan& plan, const LineChart& chart,
                   const std::vector<Series>& series);

// A chart of several panels side by side (a row of them, or two rows for
// four), each a LineChart of its own over the same generations; one key of
// the points beside them all. chart.title is the whole figure's; panels[i]
// draws series[i].
void DrawLinePanels(Drawing* drawing, const Plan& plan, const LineChart& chart,
                    const std::vector<LineChart>& panels,
                    const std::vector<std::vector<Series>>& series);

}  // namespace plots
