// posterior: an abc search's weighted posterior, from DIR/posterior.csv
// (written when the search ends, or by `collect`), as a matrix of panels:
// on the diagonal each key's histogram, the particles' weight in each of 20
// bins of equal width over its prior range (on its log scale for a log key;
// one bin a value for an integer key of at most 40 values), with the
// prior's share of each bin as a dashed line and the weighted mean and
// standard deviation in the title; below the diagonal each pair of keys,
// a dot per particle whose area grows with its weight.
//
// posterior.dat: index 0 the particles (each key's value, then the
// weight); index k the histogram of key k: bin centre, low edge, high
// edge, weight share, prior share.
#pragma once

#include <filesystem>
#include <vector>

#include "sweep/plots/drawing.h"
#include "sweep/search/abc.h"
#include "sweep/study/study.h"

namespace plots {

// Draws the chart. REQUIRES: ranges are the study's [search.ranges].
// Throws PlotError naming the file and line of a field at fault, a key of
// the ranges the file lacks, or a file without particles.
void DrawPosteriorChart(Drawing* drawing, const std::filesystem::path& posterior,
                        const std::vector<RangeKey>& ranges);

}  // namespace plots
