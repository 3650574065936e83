// `xch-sweep collect`: the study's data in seven tables.
//
//   DIR/results.csv  run,point,<grid keys>,RandomSeed, then every column of
//                    the metrics files: one row per run, generation and kind,
//                    each a run's metrics row unchanged behind its run's plan
//   DIR/summary.csv  point,<grid keys>,generation,kind,runs, then mean,
//                    sample standard deviation and 95 % confidence interval
//                    of the mean (Student's t) of avg_score and of the
//                    cooperation rate (cooperations / moves)
//   DIR/strategies.csv  point,<grid keys>,kind,behaviour,traders,share: the
//                    census of the last generation's behaviours per point
//                    and kind over the runs (sweep/results/census.h)
//   DIR/measures.csv point,<grid keys>,generation,kind,measure,runs, then
//                    mean, sd and interval of each run's network measures,
//                    mean traits and market measures (sweep/results/measures.h)
//   DIR/families.csv point,<grid keys>,kind,family,traders,share: the last
//                    generation's census by behaviour family (sweep/results/families.h)
//   DIR/outcomes.csv point,<grid keys>,generation,class,runs,share,ci_low,
//                    ci_high: the classes of the runs' markets
//   DIR/distributions.csv  point,<grid keys>,generation,kind,measure,runs,
//                    quantiles and modes of the runs' values
//                    (both sweep/results/outcomes.h)
//
// Only runs done without failure count. A point with one run has no spread:
// its sd and interval fields are empty. A run without moves in a generation
// has no cooperation rate there and is left out of that generation's
// cooperation figures (all of them empty when no run has moves).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The columns of summary.csv after the grid keys.
inline constexpr const char* kSummaryColumns =
    "generation,kind,runs,avg_score_mean,avg_score_sd,avg_score_ci_low,avg_score_ci_high,"
    "coop_rate_mean,coop_rate_sd,coop_rate_ci_low,coop_rate_ci_high";

// Writes the seven tables of the study in dir. Refuses (writing nothing)
// while runs are pending or running, or while done runs lack their
// strategies.csv, network-metrics.csv, traits.csv or market.csv (runs done
// by an xch-sweep that did not yet record them; market.csv only where the
// study's [record] keeps it), unless partial. Failed runs, and
// with partial the runs not done, are left out and counted in *note, a line
// for the user; with partial, a run without strategies.csv is left out of
// strategies.csv only, one without network-metrics.csv out of the network
// rows of measures.csv, one without traits.csv out of the trait rows and of
// families.csv, one without market.csv out of the market rows, outcomes.csv
// and distributions.csv. Returns "" or one error line.
//
// A study in rounds may add columns to every row of a point in summary.csv:
// extra's header (",seeds,reached") and per point its fields (",12,1"),
// fields[p - 1] of point p.
struct PointColumns {
  std::string header;
  std::vector<std::string> fields;
};
std::string CollectStudy(const std::filesystem::path& dir, bool partial, std::string* note,
                         const PointColumns* extra = nullptr);
