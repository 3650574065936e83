// muller_p<point>_<kind>: a Muller plot of each point's first completed run
// per kind of trader: the behaviour families' shares of the kind over the
// generations as stacked areas, each family drawn inside the family it
// first arose from (sweep/results/lineages.h), so that a family that
// spreads from one arising widens inside its parent's band. The ten
// families of the largest area are named, each with the share of the
// point's runs in which it was ever fixed (from DIR/origins.csv); the rest
// are grey. A point whose first completed run has no lineage.csv has no
// Muller plot.
#pragma once

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

void DrawMullerPlots(Drawing* drawing, const StudyData& study);

}  // namespace plots
