// `xch-sweep plot DIR`: the charts of a collected study (gnuplot) and its
// trade networks (Graphviz). What each chart shows is in its module's header
// and in docs/reference/xch-sweep.md.
//
// Everything lands in DIR/plots/: for every chart and network its PNG and SVG,
// the gnuplot (.gp) or Graphviz (.dot) script that drew them and the data
// file the script reads, so that a user can restyle a script and rerun it
// there (`gnuplot coop_rate_all.gp`, `dot -Tpng -o network_point1.png
// network_point1.dot`). The plots are drawn in a hidden directory beside
// DIR/plots and moved into place only when all of them are drawn, so a
// failure leaves the previous DIR/plots as it was.
//
// How the code is laid out: sweep/plots/ holds one module per kind of
// chart, each turning a collected table into scripts, and what they share:
//   input.h        the plan and the study's tables, read with errors that
//                  name the file and line
//   drawing.h      the one place that writes scripts and runs gnuplot and
//                  dot (staging directory, tool errors)
//   linechart.h    lines over the generations with 95 % bands (any measure)
//   stackedbars.h  one stacked bar per point (any census)
//   summary.h, measuretable.h  summary.csv and measures.csv read as series
//   scorecharts.h  avg_score_<kind>, coop_rate_<kind>   (summary.csv)
//   heatmap.h      coop_rate_heatmap                    (summary.csv)
//   strategychart.h  strategies_<kind>                  (strategies.csv)
//   networkcharts.h  network_<measure>                  (measures.csv)
//   traitcharts.h  traits_<kind>                        (measures.csv)
//   familychart.h  families_<kind>                      (families.csv)
//   traitmap.h     trait_map_<kind>                     (the runs' traits.csv)
//   network.h      network_point<P>                     (a run's network.csv)
//   networkgrowth.h  network_growth_point<P>            (a run's trades.csv)
//   sensitivitychart.h  sensitivity                     (sensitivity.csv)
//   frontchart.h   search_front          (an nsga2 search's search.csv, pareto.csv)
//   posteriorchart.h  posterior          (an abc search's posterior.csv)
//   precisionchart.h  precision          (replication to a precision: rounds/)
//   runcharts.h    runs_coop_rate_<kind>, runs_avg_score_<kind>  (results.csv)
//                  outcomes                             (outcomes.csv)
// A new chart is a new module there with one Draw function, called from
// Plot in plot.cpp.
#pragma once

#include <filesystem>

// Returns the exit status: 0 when every plot was written, 1 (after one line
// on standard error) otherwise.
// REQUIRES: DIR/plan.csv, and DIR/summary.csv, strategies.csv, measures.csv
// and families.csv as `plan` and `collect` write them; for a sampled study
// (DIR/design.csv) DIR/sensitivity.csv as `analyze` writes it instead; for
// a search only its tables (search.csv and pareto.csv, or posterior.csv),
// which are its only charts. A study replicated to a precision gets the
// precision chart besides. A missing file is named with the command that
// makes it. gnuplot and dot on PATH.
int PlotStudy(const std::filesystem::path& dir);
