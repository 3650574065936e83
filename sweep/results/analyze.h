// `xch-sweep analyze DIR`: the sensitivity of one measure of a collected
// study to its keys, written to DIR/sensitivity.csv and summed up on
// standard output.
//
// A point's output is the mean of the measure over its runs (its seeds) in
// one generation and for one kind of trader: coop_rate (cooperations /
// moves; a run without moves is left out) or avg_score from each run's rows
// of DIR/results.csv, any other measure of DIR/measures.csv
// (sweep/results/measures.h) from its point's runs, mean and sd there, or
// class:NAME, the share of the point's runs whose market fell into class
// NAME (DIR/outcomes.csv, sweep/results/outcomes.h; kind all only), each
// run's indicator of the class giving the spread. The study's
// design decides the indices (sweep/results/sensitivity.h): sobol S1 and ST, morris
// mu, mu_star and sigma, lhs and grid studies the partial rank correlation
// of each key; every study adds its seed noise. A morris step of an integer
// key counts by how far the runs' values moved, not by the design's levels.
//
// DIR/sensitivity.csv, one row per key and index (tidy, long):
//   method,key,index,value,ci_low,ci_high,p_value,measure,kind,generation,note
// method: sobol, morris, lhs or grid; index: S1, ST, mu, mu_star, sigma,
// prcc, or seed_noise and mean_noise (key empty; sweep/results/sensitivity.h);
// ci_low/ci_high the 95 % interval and p_value (prcc only) where there is
// one, else empty; value empty where the index is undefined, with note
// saying why. Written through a
// temporary file: a failure leaves the previous one as it was.
#pragma once

#include <filesystem>
#include <string>

struct AnalyzeOptions {
  std::string measure = "coop_rate";
  std::string kind = "all";
  int generation = -1;  // -1: the last one the study has
};

// The header of sensitivity.csv.
inline constexpr const char* kSensitivityColumns =
    "method,key,index,value,ci_low,ci_high,p_value,measure,kind,generation,note";

// Returns the exit status: 0 when sensitivity.csv was written; 1 (after one
// line on standard error) when the study's data cannot give it (not
// collected, a point without runs, a measure, kind or generation it lacks)
// or it cannot be written; 2 when DIR is no study.
int AnalyzeStudy(const std::filesystem::path& dir, const AnalyzeOptions& options);
