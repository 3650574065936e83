// coop_rate_heatmap: for a grid of exactly two keys, one cell per point
// holding the last generation's mean cooperation rate of all traders (from
// DIR/summary.csv).
#pragma once

#include <string>
#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/plots/summary.h"

namespace plots {

// Draws the heat map when the plan has two grid keys; otherwise nothing.
void DrawCoopRateHeatmap(Drawing* drawing, const Plan& plan, const std::vector<SummaryRow>& rows);

// The values a grid key takes, in the order of the points.
std::vector<std::string> KeyValues(const Plan& plan, std::size_t key);

// A gnuplot tics list naming the values at 0, 1, ...
std::string Tics(const std::vector<std::string>& values);

}  // namespace plots
