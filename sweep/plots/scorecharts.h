// avg_score_<kind> and coop_rate_<kind>: the mean average score and the
// cooperation rate over the generations, per kind of trader and for all
// traders, one line per point with its 95 % band (from DIR/summary.csv).
#pragma once

#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/plots/summary.h"

namespace plots {

// Two charts for every kind that summary.csv lists.
void DrawScoreCharts(Drawing* drawing, const Plan& plan, const std::vector<SummaryRow>& rows);

}  // namespace plots
