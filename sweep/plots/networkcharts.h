// network_<measure>: each network measure of measures.csv over the
// generations, one line per point with its 95 % band: a panel per kind of
// trader (and all traders) for the measures of every kind, one chart of all
// traders for those of the whole market (pairs, density, components,
// largest_component).
#pragma once

#include "sweep/plots/drawing.h"
#include "sweep/plots/measuretable.h"

namespace plots {

// A chart for every network measure the table has.
void DrawNetworkCharts(Drawing* drawing, const Plan& plan, const MeasureSeries& measures);

}  // namespace plots
