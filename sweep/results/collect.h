// `xch-sweep collect`: the study's data in nine tables.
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
//   DIR/family-history.csv, DIR/origins.csv  the behaviour families through
//                    the generations and where they arose (sweep/results/lineages.h)
//
// A table whose runs' file the study does not record (its [record] table,
// sweep/study/datafiles.h) is not written, and *note says so in a line of
// its own; measures.csv holds the rows of the files recorded.
//
// Only runs done without failure count. A point with one run has no spread:
// its sd and interval fields are empty. A run without moves in a generation
// has no cooperation rate there and is left out of that generation's
// cooperation figures (all of them empty when no run has moves).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "sweep/results/generations.h"

// The columns of summary.csv after the grid keys.
inline constexpr const char* kSummaryColumns =
    "generation,kind,runs,avg_score_mean,avg_score_sd,avg_score_ci_low,avg_score_ci_high,"
    "coop_rate_mean,coop_rate_sd,coop_rate_ci_low,coop_rate_ci_high";

// A study in rounds may add columns to every row of a point in summary.csv:
// extra's header (",seeds,reached") and per point its fields (",12,1"),
// fields[p - 1] of point p.
struct PointColumns {
  std::string header;
  std::vector<std::string> fields;
};

struct CollectOptions {
  bool partial = false;
  int jobs = 0;  // threads that read and reduce the records; 0: every CPU
  // Of results.csv, summary.csv, measures.csv, outcomes.csv,
  // family-history.csv and distributions.csv (whose every tenth and last
  // generations are kept where the filter keeps them).
  GenerationFilter generations;
  const PointColumns* extra = nullptr;  // summary.csv's columns of a study in rounds
  // The bytes of rows that may wait to be written in order while the
  // threads go on (0: 64 MiB); the tables are the same whatever it is.
  std::size_t window = 0;
};

// Writes the nine tables of the study in dir (those whose files the study
// records), reading and reducing its records on options.jobs threads: the
// tables are the same bytes whatever their number. Memory holds the plan,
// the points' summaries (every run's figures of each kept generation), the
// text of a block of runs per thread and the rows waiting to be written in
// order (options.window), not the runs' texts. Refuses (writing
// nothing) while runs are pending or running, or while done runs lack their
// strategies.csv, network-metrics.csv, traits.csv or market.csv (runs done
// by an xch-sweep that did not yet record them), unless options.partial.
// Failed runs, and
// with partial the runs not done, are left out and counted in *note, a line
// for the user; with partial, a run without strategies.csv is left out of
// strategies.csv only, one without network-metrics.csv out of the network
// rows of measures.csv, one without traits.csv out of the trait rows and of
// families.csv, one without market.csv out of the market rows, outcomes.csv
// and distributions.csv; a run without lineage.csv (where the study records
// it) out of origins.csv and the coalescence rows. Returns "" or one error
// line.
std::string CollectStudy(const std::filesystem::path& dir, const CollectOptions& options,
                         std::string* note);
