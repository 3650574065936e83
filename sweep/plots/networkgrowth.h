// network_growth_point<P>: for a study that records trades, how the trade
// network of point P forms: its first completed run's network at the
// first, middle and last generation side by side, from the run's payoff
// ledger (trades.csv). The traders keep their place on a circle in every
// panel (buyers, then sellers, then buyer-sellers, each by number), so that
// one sees pairs appear, persist and vanish; an edge joins two traders that
// played in that generation, its width by games on a scale common to the
// three panels, its colour by their share of cooperative moves.
#pragma once

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// A graph per point with a completed run that has trades.csv (the others
// get a note). REQUIRES: the study records trades. Throws
// naming the file and line of a ledger at fault.
void DrawNetworkGrowth(Drawing* drawing, const StudyData& study);

}  // namespace plots
