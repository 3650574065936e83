// search_front: an nsga2 search's evaluated points in objective space, from
// DIR/search.csv and DIR/pareto.csv (written when the search ends, or by
// `collect`). Every point is a dot at its objectives' measured means (not
// their minimised form), coloured by the round it first ran in; the final
// front is ringed, joined in the order of the first objective and drawn
// with its means' 95 % intervals where a point has two values or more. Two
// objectives make one chart; more make a panel for each pair.
//
// search_front.dat, two blocks: every point, then the front's points in
// the order of the first objective; a line is the point, its round, its
// rank, then each objective's mean, ci_low and ci_high ("?" where missing).
#pragma once

#include <filesystem>

#include "sweep/plots/drawing.h"

namespace plots {

// Draws the chart. Throws PlotError naming the file and line of a field at
// fault, a front point that search.csv lacks, or a file without rows.
void DrawFrontChart(Drawing* drawing, const std::filesystem::path& search,
                    const std::filesystem::path& pareto);

}  // namespace plots
