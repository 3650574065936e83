// families_<kind>: per kind of trader, one stacked bar per point, the shares
// of the last generation's behaviour families (DIR/families.csv): the most
// frequent families of the kind over the whole study named in the key, the
// families of named behaviours in their behaviour's colour, the rest
// together as one grey segment on top.
#pragma once

#include <cstddef>
#include <filesystem>

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// How many families a chart names.
inline constexpr std::size_t kNamedFamilies = 10;

// Reads families.csv (throwing naming the file and line: a point not in the
// plan, a kind that is no kind of trader, no family, a count or share that
// is no number) and draws a chart per kind it lists.
void DrawFamilyCharts(Drawing* drawing, const Plan& plan, const std::filesystem::path& families);

}  // namespace plots
