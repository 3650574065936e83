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

// One row of a census table (strategies.csv, families.csv): the traders of
// a point and kind that share one label, and their share of the kind.
struct CensusRow {
  int point;
  std::string kind;
  std::string label;  // the row's behaviour or family
  long long traders;
  std::string share;  // as the table writes it
};

// The rows of a census table whose labels stand in labelColumn
// ("behaviour", "family"). Throws a PlotError naming the file and line of a
// row without its point, kind, label, traders or share.
std::vector<CensusRow> ReadCensusTable(const std::filesystem::path& path, const Plan& plan,
                                       const std::string& labelColumn);

// The kinds that have rows, in the order of the populations: one chart
// each.
std::vector<std::string> KindsOf(const std::vector<CensusRow>& rows);

}  // namespace plots
