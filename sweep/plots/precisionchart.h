// precision: a study replicated to a precision, each point's runs and the
// 95 % interval of their mean, as the rounds left them (DIR/rounds/, so it
// needs no `collect`): a grey dot per run with a value of the measure, the
// mean with its interval (Student's t) in green where the point reached
// +-half_width and in red where it ran max seeds without, and the seeds it
// took above it. The title names the measure, the kind of trader, the
// generation and the precision asked for.
//
// precision.dat: index 0 one line per run with a value (point, value);
// index 1 one line per point (point, mean, ci_low, ci_high, seeds,
// reached 1 or 0, the height of its label; "?" where the point has too few
// values).
#pragma once

#include "sweep/plots/drawing.h"
#include "sweep/plots/input.h"

namespace plots {

// Draws the chart. REQUIRES: study.dir a study replicated to a precision.
// Throws PlotError with the line that says why its rounds cannot be read.
void DrawPrecisionChart(Drawing* drawing, const StudyData& study);

}  // namespace plots
