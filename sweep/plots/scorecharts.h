// avg_score_<kind> and coop_rate_<kind>: the mean average score and the
// cooperation rate over the generations, per kind of trader and for all
// traders, one line per point with its 95 % band (from DIR/summary.csv).
#pragma once

#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/plots/runcharts.h"
#include "sweep/plots/summary.h"

namespace plots {

// Two charts for every kind that summary.csv lists, each point's runs
// (runs, from results.csv) as thin lines behind its mean.
void DrawScoreCharts(Drawing* drawing, const Plan& plan, const std::vector<SummaryRow>& rows,
                     const RunValues& runs);

}  // namespace plots
