// trait_map_<kind>: where each point's last-generation traders of the kind
// lie in trait space, as a heat map per point (one panel each, the grid's
// layout where it has two keys), over all the point's completed runs (each
// run's own last generation in its traits.csv).
//
// The plane is the reactive reading of the memory-one profile:
//   x = how the trader answers a partner's cooperation, the mean of p_cc
//       and p_dc (those of the two it has);
//   y = how it answers a partner's defection, the mean of p_cd and p_dd.
// On it the named behaviours stand apart: AllD (0, 0), AllC (1, 1),
// TitForTat and SuspiciousTitForTat (1, 0), Grim (0.5, 0),
// WinStayLoseShift (0.5, 0.5), TitForTwoTats (1, 0.5); unconditional
// behaviours lie on the diagonal, reciprocity below it. A cell (0.1 wide,
// centred on the multiples of 0.1, where the exact halves land) shows the
// share of the point's traders in it; the colour scale is common to a
// kind's panels.
#pragma once

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// A chart per kind with traits in some completed run; runs without
// traits.csv are left out. Throws naming the file and line of a traits file
// at fault.
void DrawTraitMaps(Drawing* drawing, const StudyData& study);

}  // namespace plots
