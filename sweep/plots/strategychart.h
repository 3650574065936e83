// strategies_<kind>: per kind with a census (not for all traders), one
// stacked bar per point, the shares of the last generation's behaviours in
// the order of DIR/strategies.csv, other machines by their text.
#pragma once

#include <filesystem>

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// Reads DIR/strategies.csv (throwing naming the file and line: a point not
// in the plan, a kind that is no kind of trader, no behaviour, a share that
// is no number) and draws a chart per kind it lists.
void DrawStrategyCharts(Drawing* drawing, const Plan& plan, const std::filesystem::path& census);

// Named behaviours keep their colour in every chart: "#rrggbb", or empty
// for a name that is no named behaviour.
std::string NamedColour(const std::string& behaviour);

// Pale hues spread over the wheel, alternately lighter, so that neighbours
// in a bar differ: the colour of the i-th of n.
std::string PaleHue(std::size_t i, std::size_t n);

}  // namespace plots
