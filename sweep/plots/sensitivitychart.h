// sensitivity: the indices of DIR/sensitivity.csv (`xch-sweep analyze`) as
// bars with their 95 % intervals, one chart for the method the study used:
//   sobol        S1 and ST of each key side by side, and a dashed line at
//                mean_noise (the ST a key without effect gets);
//   morris       each key at (mu_star, sigma), mu_star's interval as a
//                horizontal bar, the key's name beside it;
//   lhs, grid    the partial rank correlation of each key, from -1 to 1.
// The title names the measure, the kind of trader and the generation; the
// subtitle gives the seed noise (or why there is none).
//
// sensitivity.dat, one line per key: its name, then value, ci_low, ci_high
// of each index the chart shows (S1 then ST; mu_star then sigma's value;
// prcc), "?" where missing.
#pragma once

#include <filesystem>

#include "sweep/plots/drawing.h"

namespace plots {

// Draws the chart of the file at path. Throws PlotError naming the file and
// line of a field at fault.
void DrawSensitivityChart(Drawing* drawing, const std::filesystem::path& path);

}  // namespace plots
