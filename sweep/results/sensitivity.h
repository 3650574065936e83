// Global sensitivity indices of a study's output: Sobol' indices from a
// Saltelli design, Morris elementary effects, partial rank correlations,
// and how much of the output's spread is seed noise. Pure computations on
// the outputs of the design's points (a point's output: the mean over its
// seeds); sweep/results/analyze.h reads a study and writes them out.
//
// Intervals are 95 %: bootstrap percentiles for Sobol' and Morris (1000
// resamples drawn by std::mt19937_64 from the study's seed through
// DrawBelow, the 2.5 and 97.5 % quantiles of the resampled indices by
// linear interpolation between order statistics), Fisher's z for partial
// rank correlations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sweep/study/design.h"

// An estimate with its 95 % interval; defined is false (and why says why)
// where the data cannot give one.
struct Estimate95 {
  double value = 0, low = 0, high = 0;
  bool defined = false;
  bool hasInterval = false;
  std::string why;
};

inline constexpr int kResamples = 1000;

struct SobolIndex {
  Estimate95 first;  // S1
  Estimate95 total;  // ST
};

// Per key i, from the outputs fA[j], fB[j] and fAB[i][j] of the base rows
// j = 0 ... N - 1 with V the variance (divided by 2N) of all 2N outputs of
// A and B:
//   S1_i = (1/N) sum_j fB[j] (fAB[i][j] - fA[j]) / V       (Saltelli 2010)
//   ST_i = (1/(2N)) sum_j (fA[j] - fAB[i][j])^2 / V        (Jansen 1999)
// with bootstrap intervals over the base rows. REQUIRES: N >= 2, every
// fAB[i] of size N.
std::vector<SobolIndex> SobolIndices(const std::vector<double>& fA, const std::vector<double>& fB,
                                     const std::vector<std::vector<double>>& fAB, std::uint64_t seed);

struct MorrisEffect {
  Estimate95 mu;      // mean elementary effect (no interval)
  Estimate95 muStar;  // mean absolute elementary effect, bootstrap interval
  Estimate95 sigma;   // sample standard deviation (n - 1) of the effects
};

// Per key, from the design's trajectories and the output of each point: the
// elementary effect of a step that moves key i by du (its change in u, a
// fraction of the key's range: +-D on the design's levels) is (y_step -
// y_before) / du, the output's change over the key's whole range; mu, mu* and sigma over the r trajectories, mu*'s
// interval by resampling trajectories. REQUIRES: a morris design of r >= 2
// trajectories, output.size() == design.points.size().
std::vector<MorrisEffect> MorrisEffects(const Design& design, const std::vector<double>& output,
                                        std::uint64_t seed);

struct RankCorrelation {
  Estimate95 r;         // PRCC with Fisher's z interval
  double pValue = 0;    // two-sided, Student's t with n - 2 - (k - 1) degrees of freedom
};

// Per key (columns[i][p]: key i's value at point p), the partial rank
// correlation with the output: the correlation of the residuals of the
// ranks of key i and of the output after a least-squares fit on the ranks
// of the other keys (ties take their mean rank). Undefined where a key or
// the output does not vary apart from the other keys, or with fewer than
// k + 3 points. Interval tanh(atanh(r) -+ 1.96 / sqrt(n - 3 - (k - 1))), the
// normal quantile from Boost.Math.
std::vector<RankCorrelation> PartialRankCorrelations(const std::vector<std::vector<double>>& columns,
                                                     const std::vector<double>& output);

// The runs of one point: how many, their mean and sample variance (n - 1;
// 0 for one run).
struct PointRuns {
  std::size_t n = 0;
  double mean = 0, variance = 0;
};

// The pooled variance within points over the variance of all runs' outputs:
//   sum_p (n_p - 1) s_p^2 / sum_p (n_p - 1)   over
//   (sum_p (n_p - 1) s_p^2 + sum_p n_p (m_p - m)^2) / (sum_p n_p - 1).
// Undefined with one run per point (nothing to pool) or an output that does
// not vary. REQUIRES: every point has n >= 1.
Estimate95 SeedNoise(const std::vector<PointRuns>& points);

// The share of the variance of the points' outputs (their means over their
// seeds) that seed noise alone gives them:
//   s^2 (1/P) sum_p 1/n_p  over  sum_p (m_p - mbar)^2 / (P - 1)
// with s^2 the pooled variance of SeedNoise and mbar the mean of the P
// points' means. A key without effect gets about this ST (Jansen), since
// the noise of its two outputs is all that differs. Undefined as SeedNoise
// is, or when the means do not vary. REQUIRES: every point has n >= 1.
Estimate95 MeanNoise(const std::vector<PointRuns>& points);

// The quantile q of values by linear interpolation between order
// statistics (h = (n - 1) q). REQUIRES: values not empty; 0 <= q <= 1.
double Quantile(std::vector<double> values, double q);
