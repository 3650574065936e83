// Plots of a collected study: gnuplot charts from DIR/summary.csv and
// DIR/strategies.csv, and Graphviz trade networks from the runs' network
// files.
//
// Everything lands in DIR/plots/: for every chart and network its PNG and SVG,
// the gnuplot (.gp) or Graphviz (.dot) script that drew them and the data
// file the script reads, so that a user can restyle a script and rerun it
// there (`gnuplot coop_rate_all.gp`, `dot -Tpng -o network_point1.png
// network_point1.dot`). Per kind of trader (and for all traders together):
//   avg_score_<kind>   mean average score over the generations, one line per
//                      point of the grid, with its 95 % confidence band;
//   coop_rate_<kind>   the same for the cooperation rate;
//   coop_rate_heatmap  for a grid of exactly two keys: the last generation's
//                      mean cooperation rate of all traders per point;
//   strategies_<kind>  per kind with a census (not for all traders): one
//                      stacked bar per point, the shares of the last
//                      generation's behaviours in the order of
//                      strategies.csv, other machines by their text;
//   network_point<P>   the last generation's trade network of the first
//                      completed run of point P.
// The plots are drawn in a hidden directory beside DIR/plots and moved into
// place only when all of them are drawn, so a failure leaves the previous
// DIR/plots as it was.
#pragma once

#include <filesystem>

// `xch-sweep plot DIR`. Returns the exit status: 0 when every plot was
// written, 1 (after one line on standard error) otherwise.
// REQUIRES: DIR/plan.csv, DIR/summary.csv and DIR/strategies.csv as `plan`
// and `collect` write them; gnuplot and dot on PATH.
int PlotStudy(const std::filesystem::path& dir);
