// Stacked bar charts: one bar per point of the study, its segments the
// shares of the categories (behaviours, families) among a kind's traders.
//
// NAME.dat: a comment naming each column's category, then one line per
// bar: the point's number, its tic label (grid values a line each), one
// share per category in the order of the stack, bottom first. The key below
// the bars lists the categories in that order.
#pragma once

#include <string>
#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

struct Segment {
  std::string title;   // in the key
  std::string colour;  // "#rrggbb"
};

struct Bar {
  const Point* point;
  std::vector<std::string> shares;  // one per segment, as the table writes it
};

struct StackedBars {
  std::string name;      // NAME.gp, NAME.dat, ...
  std::string title;     // "Behaviours of PureBuyer traders in the last generation"
  std::string subtitle;  // the second line of the title
  std::string what;      // the first line of the script: what the chart shows
  std::vector<Segment> segments;
};

void DrawStackedBars(Drawing* drawing, const Plan& plan, const StackedBars& chart,
                     const std::vector<Bar>& bars);

}  // namespace plots
