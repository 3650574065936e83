// What kind of market each run became, and how a point's runs spread:
//
//   DIR/outcomes.csv       point,<grid keys>,generation,class,runs,share,ci_low,ci_high
//   DIR/distributions.csv  point,<grid keys>,generation,kind,measure,runs,min,q10,q25,
//                          median,q75,q90,max,modes
//
// Every generation of a run falls into one class, from the all row of its
// market.csv, by the first rule that holds (thresholds from the study's
// [outcomes] table, sweep/study/study.h; defaults in brackets):
//
//   isolated      no games, or wallflower_cycles >= [0.5] x traders x IMax
//   cooperative   (cc + cd) / games >= [0.9]
//   defecting     (cc + cd) / games <= [0.1]
//   exploitative  (cd + dc) / games >= [0.5]
//   mixed         otherwise
//
// outcomes.csv has a row for every point, generation and class, in that
// order (classes as above, zero counts included): runs counts the point's
// runs in the class in that generation, share is runs over the point's runs
// that have the generation, and ci_low, ci_high its Wilson 95 % interval.
//
// distributions.csv has, for every point, for its last generation and every
// tenth, every kind and every measure, the runs' values: their number, the
// quantiles by linear interpolation between order statistics (R's type 7:
// with h = (n - 1) p, x[floor h] + (h - floor h)(x[floor h + 1] - x[floor h])
// of the sorted values, from 0), and modes, the number of local maxima of a
// Gaussian kernel density estimate (CountModes).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/study/study.h"

inline constexpr const char* kOutcomeColumns = "generation,class,runs,share,ci_low,ci_high";
inline constexpr const char* kDistributionColumns =
    "generation,kind,measure,runs,min,q10,q25,median,q75,q90,max,modes";

// The classes in the order of their rules.
inline constexpr std::array<const char*, 5> kOutcomeClasses = {"isolated", "cooperative", "defecting",
                                                               "exploitative", "mixed"};

// The counts of a generation's all row of market.csv that decide its class.
struct MarketCounts {
  double traders = 0, games = 0, cc = 0, cd = 0, dc = 0, wallflowerCycles = 0;
};

// The index in kOutcomeClasses of the class of a generation of cycles trade
// cycles.
int Classify(const MarketCounts& counts, double cycles, const OutcomeThresholds& thresholds);

// The Wilson score interval (95 %) of a share of k in n. REQUIRES: 0 <= k <= n, n > 0.
std::pair<double, double> WilsonInterval(std::int64_t k, std::int64_t n);

// The quantile p (0 <= p <= 1) of sorted values by R's type 7. REQUIRES:
// values sorted, not empty.
double Quantile(const std::vector<double>& sorted, double p);

// The modes of values: the local maxima of a Gaussian kernel density
// estimate with Silverman's bandwidth, h = 0.9 min(sd, IQR / 1.34) n^(-1/5)
// (sd the sample standard deviation, IQR by Quantile; sd alone when the IQR
// is 0), evaluated at 512 evenly spaced points from min - 3h to max + 3h.
// A maximum is where the density, having risen, falls (a level stretch
// between counts once); differences below 1e-9 of the highest density count
// as level, and a maximum below kModeShare of the highest is not counted
// (a few stray runs). 0 for no values, 1 when all are equal.
inline constexpr double kModeShare = 0.05;
int CountModes(std::vector<double> values);

// The row of distributions.csv after the point's prefix: lead is
// "generation,kind,measure,".
std::string DistributionRow(const std::string& lead, std::vector<double> values);

// Whether a generation stands in distributions.csv: every tenth and the last.
inline bool Distributed(long long generation, long long last) {
  return generation % 10 == 0 || generation == last;
}

// The classes of the runs of every point, generation by generation.
class OutcomeTable {
 public:
  explicit OutcomeTable(int points);

  // Classifies every generation of one run's market.csv (table; named file
  // in errors) of cycles trade cycles a generation, for its point
  // (1-based). Returns "" or one line naming the file and line: a missing
  // column, a generation that is no whole number from 1, a count that is
  // no number, a generation without its all row.
  std::string Add(const CsvTable& table, const std::string& file, int point, double cycles,
                  const OutcomeThresholds& thresholds);

  // The point's rows, each behind prefix (its point and grid values, ending
  // in a comma).
  std::string Rows(int point, const std::string& prefix) const;

  // The point's runs in each class (in the order of kOutcomeClasses) in the
  // generation; null when none of them has it.
  using Counts = std::array<std::int64_t, kOutcomeClasses.size()>;
  const Counts* CountsOf(int point, long long generation) const;

 private:
  std::vector<std::map<long long, Counts>> _points;  // per generation
};
