// traits_<kind>: the four memory-one responses of measures.csv over the
// generations, per kind of trader: a panel each for p_cc, p_cd, p_dc and
// p_dd (the probability of cooperating after the round's outcome, own move
// first), one line per point with its 95 % band.
#pragma once

#include "sweep/plots/drawing.h"
#include "sweep/plots/measuretable.h"

namespace plots {

// A chart for every kind with traits in the table.
void DrawTraitCharts(Drawing* drawing, const Plan& plan, const MeasureSeries& measures);

}  // namespace plots
