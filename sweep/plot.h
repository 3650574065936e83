// Plots of a collected study: gnuplot charts from DIR/summary.csv and
// Graphviz trade networks from the runs' network files.
#pragma once

#include <filesystem>

// `xch-sweep plot DIR`. Returns the exit status: 0 when every plot was
// written, 1 (after one line on standard error) otherwise.
int PlotStudy(const std::filesystem::path& dir);
