// The runs one by one, where the means of a point hide that its runs split:
//
//   runs_coop_rate_<kind>, runs_avg_score_<kind>  (results.csv) one mark per
//       run of the last generation, the points side by side, each point's
//       runs spread across its slot in the order of their values, with the
//       median as a bar: two attractors show as two clusters;
//   outcomes  (outcomes.csv) per point a panel of the shares of the runs in
//       each class over the generations, stacked: which market the runs
//       became and from when. Drawn for the first kMaxOutcomePanels points.
//
// RunValues also gives the score charts (scorecharts.h) a thin line per run
// behind each point's mean, for at most kRunsDrawnPerPoint (linechart.h)
// runs of a point, the first in plan order: a sample that keeps a large
// study's chart legible.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

inline constexpr std::size_t kMaxOutcomePanels = 24;

// Every run's avg_score and coop_rate (cooperations / moves; empty without
// moves), per point, kind and run, by generation.
struct RunValues {
  struct Row {
    int generation;
    std::string avgScore, coopRate;
  };
  // (point, kind) -> run -> rows in file order.
  std::map<std::pair<int, std::string>, std::map<int, std::vector<Row>>> runs;
};

// DIR/results.csv. Throws naming the file and line: a missing column, a
// point not in the plan, an unknown kind, a field that is no number.
RunValues ReadRunValues(const std::filesystem::path& path, const Plan& plan);

// The two strips of every kind results.csv lists.
void DrawRunStrips(Drawing* drawing, const Plan& plan, const RunValues& values);

// The outcomes chart from DIR/outcomes.csv; nothing when it has no rows
// (a study whose runs record no market.csv). Throws as ReadRunValues.
void DrawOutcomeChart(Drawing* drawing, const Plan& plan, const std::filesystem::path& outcomes);

}  // namespace plots
