// Estimates how strongly an output depends on a study's keys, by Sobol indices, Morris elementary
// effects or partial rank correlations, and how much of its variation is seed noise. Results are
// Estimate95 values, which carry either a number, with or without an interval, or the reason why
// there is none. Sobol and Morris intervals come from resampling whole base rows or trajectories
// kResamples times, with a generator started from the caller's seed. The correlations use Fisher's
// transform and a t test instead, on ranks cleared of the other keys' influence.
#define EVO_MODULE "SENSITIVITY"
#include "sweep/results/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include "foundation/evocore.h"

namespace {

// REQUIRES: values not empty, since the sum is divided by their number.
double Mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// Leaves defined at its default; Point is what sets it.
Estimate95 Undefined(const std::string& why) {
  Estimate95 e;
  e.why = why;
  return e;
}

Estimate95 Point(double value) {
  Estimate95 e;
  e.value = value;
  e.defined = true;
  return e;
}

// The 95 % percentile interval: the middle of the resampled values. The value itself comes from
// the full data, so it need not lie at the interval's centre. REQUIRES: resampled not empty.
Estimate95 WithPercentiles(double value, const std::vector<double>& resampled) {
  Estimate95 e = Point(value);
  e.low = Quantile(resampled, 0.025);
  e.high = Quantile(resampled, 0.975);
  e.hasInterval = true;
  return e;
}

// Indices drawn with replacement from 0 ... n - 1.
std::vector<std::size_t> Resample(std::mt19937_64& random, std::size_t n) {
  std::vector<std::size_t> rows(n);
  for (std::size_t& row : rows) row = DrawBelow(random, n);
  return rows;
}

// S1 and ST of every key over the base rows given; none when the outputs
// of those rows do not vary.
struct SobolSums {
  std::vector<double> first, total;
  double variance = 0;
};

// The same row j is read from fA, fB and every fAB, so a resampled row keeps its outputs together
// and may occur more than once. first and total stay empty when the variance is 0, so callers must
// test variance before they index them.
SobolSums SobolOver(const std::vector<std::size_t>& rows, const std::vector<double>& fA,
                    const std::vector<double>& fB, const std::vector<std::vector<double>>& fAB) {
  const double n = static_cast<double>(rows.size());
  double mean = 0;
  for (std::size_t j : rows) mean += fA[j] + fB[j];
  mean /= 2 * n;
  SobolSums sums;
  for (std::size_t j : rows) {
    sums.variance += (fA[j] - mean) * (fA[j] - mean) + (fB[j] - mean) * (fB[j] - mean);
  }
  sums.variance /= 2 * n;
  // Without variance there is nothing to share out; the caller leaves the
  // indices undefined.
  if (!(sums.variance > 0)) return sums;
  // The estimators expect ab[j] to be the output at row j of A with this key's value taken from B.
  // If the output is the key itself, with fA = 0,0,1,1 and fB = ab = 0,1,0,1, the variance is
  // 0.25, first is 1/4 / 0.25 = 1 and total is 2/8 / 0.25 = 1: the key explains everything.
  for (const std::vector<double>& ab : fAB) {
    double first = 0, total = 0;
    for (std::size_t j : rows) {
      first += fB[j] * (ab[j] - fA[j]);
      total += (fA[j] - ab[j]) * (fA[j] - ab[j]);
    }
    sums.first.push_back(first / n / sums.variance);
    sums.total.push_back(total / (2 * n) / sums.variance);
  }
  return sums;
}

// Ranks from 1, ties sharing their mean rank.
std::vector<double> Ranks(const std::vector<double>& values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> ranks(values.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && values[order[end]] == values[order[i]]) ++end;
    // The tied run takes the ranks i + 1 to end. For 5,3,5,1 the two fives have i = 2 and end = 4
    // and share (3 + 4) / 2 = 3.5.
    const double rank = (static_cast<double>(i + 1) + static_cast<double>(end)) / 2;
    for (std::size_t t = i; t < end; ++t) ranks[order[t]] = rank;
    i = end;
  }
  return ranks;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// Centring does the work of a regression's intercept, so the projections below need no constant
// column.
std::vector<double> Centred(std::vector<double> values) {
  const double mean = Mean(values);
  for (double& v : values) v -= mean;
  return values;
}

// An orthonormal basis of the centred columns (modified Gram-Schmidt); a
// column that adds no direction of its own is dropped.
std::vector<std::vector<double>> Basis(const std::vector<std::vector<double>>& columns) {
  std::vector<std::vector<double>> basis;
  for (const std::vector<double>& column : columns) {
    std::vector<double> v = column;
    const double norm = std::sqrt(Dot(v, v));
    for (const std::vector<double>& e : basis) {
      // Taken from the already reduced v, not from column, which keeps rounding errors from
      // building up.
      const double along = Dot(v, e);
      for (std::size_t p = 0; p < v.size(); ++p) v[p] -= along * e[p];
    }
    const double left = std::sqrt(Dot(v, v));
    // The limit is relative to the column's own length. Without it, the rounding left of a
    // dependent column would be scaled up to a basis vector of arbitrary direction.
    if (norm == 0 || left <= 1e-9 * norm) continue;
    for (double& x : v) x /= left;
    basis.push_back(std::move(v));
  }
  return basis;
}

// What is left of the centred values after their projection on the basis;
// *none when nothing (beyond rounding) is left.
std::vector<double> Residual(std::vector<double> v, const std::vector<std::vector<double>>& basis, bool* none) {
  // REQUIRES: basis orthonormal. The result is then the residual of a least-squares fit on the
  // columns behind the basis.
  const double norm = std::sqrt(Dot(v, v));
  for (const std::vector<double>& e : basis) {
    const double along = Dot(v, e);
    for (std::size_t p = 0; p < v.size(); ++p) v[p] -= along * e[p];
  }
  *none = norm == 0 || std::sqrt(Dot(v, v)) <= 1e-9 * norm;
  return v;
}

}  // namespace

double Quantile(std::vector<double> values, double q) {
  EVO_ASSERT(!values.empty() && q >= 0 && q <= 1);
  // Sorts its own copy, so resampled values can come in the order they were drawn.
  std::sort(values.begin(), values.end());
  // For 10,20,30,40 and q = 0.25, h is 0.75 and the result 10 + 0.75 x 10 = 17.5.
  const double h = static_cast<double>(values.size() - 1) * q;
  const auto below = static_cast<std::size_t>(std::floor(h));
  // With q = 1 or a single value there is no next element to interpolate towards.
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (h - static_cast<double>(below)) * (values[below + 1] - values[below]);
}

std::vector<SobolIndex> SobolIndices(const std::vector<double>& fA, const std::vector<double>& fB,
                                     const std::vector<std::vector<double>>& fAB, std::uint64_t seed) {
  const std::size_t n = fA.size();
  EVO_ASSERT(n >= 2 && fB.size() == n);
  std::vector<std::size_t> all(n);
  std::iota(all.begin(), all.end(), 0);
  const SobolSums estimate = SobolOver(all, fA, fB, fAB);
  std::vector<SobolIndex> indices(fAB.size());
  // Written as a negation so that a NaN variance, from a NaN output, ends here too.
  if (!(estimate.variance > 0)) {
    for (SobolIndex& index : indices) {
      index.first = index.total = Undefined("the output does not vary over the design's points");
    }
    return indices;
  }
  std::mt19937_64 random(seed);
  std::vector<std::vector<double>> first(fAB.size()), total(fAB.size());
  for (int b = 0; b < kResamples; ++b) {
    // One draw of rows serves all keys.
    const SobolSums resampled = SobolOver(Resample(random, n), fA, fB, fAB);
    // A resample of rows that all give one output has no variance to share
    // out; it says nothing about the indices and is left out.
    if (!(resampled.variance > 0)) continue;
    for (std::size_t i = 0; i < fAB.size(); ++i) {
      first[i].push_back(resampled.first[i]);
      total[i].push_back(resampled.total[i]);
    }
  }
  for (std::size_t i = 0; i < fAB.size(); ++i) {
    indices[i].first = WithPercentiles(estimate.first[i], first[i]);
    indices[i].total = WithPercentiles(estimate.total[i], total[i]);
  }
  return indices;
}

std::vector<MorrisEffect> MorrisEffects(const Design& design, const std::vector<double>& output,
                                        std::uint64_t seed) {
  const std::size_t k = design.keys.size();
  EVO_ASSERT(output.size() == design.points.size() && design.points.size() % (k + 1) == 0);
  const std::size_t r = design.points.size() / (k + 1);
  EVO_ASSERT(r >= 2);
  // effects[i][t]: key i's elementary effect in trajectory t.
  std::vector<std::vector<double>> effects(k, std::vector<double>(r));
  for (std::size_t t = 0; t < r; ++t) {
    for (std::size_t s = 1; s <= k; ++s) {
      // Trajectories lie one after another, k + 1 points each, and the first point of each has no
      // step before it. With k = 2, trajectory 1 is points 3 to 5 and its first step goes from 3
      // to 4.
      const std::size_t at = t * (k + 1) + s;
      const auto i = static_cast<std::size_t>(design.points[at].key);
      // The step is signed: an output falling from 5 to 4 while u falls from 0.75 to 0.25 gives -1
      // / -0.5 = 2, a rising effect. Each trajectory must move every key exactly once, or an entry
      // of effects stays 0 or is overwritten.
      const double du = design.points[at].u[i] - design.points[at - 1].u[i];
      effects[i][t] = (output[at] - output[at - 1]) / du;
    }
  }
  // Absolute values keep opposite effects from cancelling: 2 and -2 have mean 0 but absolute mean
  // 2.
  auto absMean = [](const std::vector<double>& values, const std::vector<std::size_t>& rows) {
    double sum = 0;
    for (std::size_t t : rows) sum += std::abs(values[t]);
    return sum / static_cast<double>(rows.size());
  };
  std::vector<std::size_t> all(r);
  std::iota(all.begin(), all.end(), 0);
  std::mt19937_64 random(seed);
  std::vector<std::vector<double>> resampled(k);
  for (int b = 0; b < kResamples; ++b) {
    // Whole trajectories are redrawn, since the effects within one share points and are not
    // independent.
    const std::vector<std::size_t> rows = Resample(random, r);
    for (std::size_t i = 0; i < k; ++i) resampled[i].push_back(absMean(effects[i], rows));
  }
  std::vector<MorrisEffect> result(k);
  for (std::size_t i = 0; i < k; ++i) {
    const double mu = Mean(effects[i]);
    double squares = 0;
    for (double e : effects[i]) squares += (e - mu) * (e - mu);
    result[i].mu = Point(mu);
    result[i].muStar = WithPercentiles(absMean(effects[i], all), resampled[i]);
    // The sample standard deviation divides by r - 1, hence the demand for two trajectories.
    result[i].sigma = Point(std::sqrt(squares / static_cast<double>(r - 1)));
  }
  return result;
}

std::vector<RankCorrelation> PartialRankCorrelations(const std::vector<std::vector<double>>& columns,
                                                     const std::vector<double>& output) {
  const std::size_t k = columns.size();
  const std::size_t n = output.size();
  std::vector<RankCorrelation> result(k);
  // Degrees of freedom beyond the k - 1 other keys, the intercept and r.
  if (n < k + 3) {
    for (RankCorrelation& c : result) {
      c.r = Undefined(std::to_string(n) + " points are too few for " + std::to_string(k) +
                      " keys: it takes at least " + std::to_string(k + 3));
    }
    return result;
  }
  std::vector<std::vector<double>> ranks;
  for (const std::vector<double>& column : columns) ranks.push_back(Centred(Ranks(column)));
  const std::vector<double> outputRanks = Centred(Ranks(output));
  // Each of the k - 1 other keys costs one degree of freedom. At the smallest n allowed, k + 3, df
  // is 2 and the root in se is taken of 1, so neither divides by zero.
  const double df = static_cast<double>(n - 2 - (k - 1));
  const boost::math::students_t t(df);
  const double z = boost::math::quantile(boost::math::complement(boost::math::normal(), 0.025));
  const double se = 1 / std::sqrt(static_cast<double>(n - 3 - (k - 1)));
  for (std::size_t i = 0; i < k; ++i) {
    std::vector<std::vector<double>> others;
    for (std::size_t j = 0; j < k; ++j) {
      if (j != i) others.push_back(ranks[j]);
    }
    const std::vector<std::vector<double>> basis = Basis(others);
    bool noKey = false, noOutput = false;
    // Key and output are both cleared of the other keys; the correlation of what remains is the
    // partial one.
    const std::vector<double> x = Residual(ranks[i], basis, &noKey);
    const std::vector<double> y = Residual(outputRanks, basis, &noOutput);
    if (noKey) {
      result[i].r = Undefined("the key does not vary apart from the other keys");
      continue;
    }
    if (noOutput) {
      result[i].r = Undefined("the output does not vary apart from the other keys");
      continue;
    }
    // Rounding can carry the quotient just past 1 in size, where atanh is undefined.
    const double r = std::clamp(Dot(x, y) / std::sqrt(Dot(x, x) * Dot(y, y)), -1.0, 1.0);
    result[i].r = Point(r);
    result[i].r.hasInterval = true;
    // At exactly 1 or -1 atanh is infinite and 1 - r * r is 0, so the interval shrinks to r and
    // the formulas below are skipped.
    if (std::abs(r) == 1) {
      result[i].r.low = result[i].r.high = r;
      result[i].pValue = 0;
      continue;
    }
    // Symmetric on the atanh scale, so lopsided in r but within -1 to 1. For r = 0.5, n = 13 and k
    // = 1, se is 1 / sqrt(10) and the interval about -0.07 to 0.82.
    result[i].r.low = std::tanh(std::atanh(r) - z * se);
    result[i].r.high = std::tanh(std::atanh(r) + z * se);
    const double statistic = std::abs(r) * std::sqrt(df / (1 - r * r));
    // Doubled because a correlation of either sign counts; the complement keeps precision when the
    // tail is tiny.
    result[i].pValue = 2 * boost::math::cdf(boost::math::complement(t, statistic));
  }
  return result;
}

namespace {

const char kOneSeed[] = "one seed per point: the study cannot tell seed noise from the keys' effects";

// The pooled variance within points and its degrees of freedom.
std::pair<double, double> Pooled(const std::vector<PointRuns>& points) {
  // within is the sum of squares, not yet divided: callers take within / freedom. This needs
  // p.variance to be the sample variance, over n - 1. A point with a single run adds no freedom.
  double within = 0, freedom = 0;
  for (const PointRuns& p : points) {
    within += static_cast<double>(p.n - 1) * p.variance;
    freedom += static_cast<double>(p.n - 1);
  }
  return {within, freedom};
}

}  // namespace

// The share of the variance between point means that seeds alone would cause: the pooled variance
// times the mean of 1/n, over the variance of the means. Two points of 4 runs, each with variance
// 2 and with means 1 and 3, give 2 x 0.25 / 2 = 0.25. Each point weighs the same whatever its
// number of runs.
Estimate95 MeanNoise(const std::vector<PointRuns>& points) {
  const auto [within, freedom] = Pooled(points);
  // Comes before the division by the number of points, so an empty list ends here too.
  if (freedom == 0) return Undefined(kOneSeed);
  double mean = 0, inverse = 0, spread = 0;
  for (const PointRuns& p : points) {
    mean += p.mean;
    inverse += 1 / static_cast<double>(p.n);
  }
  const auto count = static_cast<double>(points.size());
  mean /= count;
  for (const PointRuns& p : points) spread += (p.mean - mean) * (p.mean - mean);
  if (points.size() < 2 || !(spread > 0)) return Undefined("the points' outputs do not vary");
  return Point(within / freedom * (inverse / count) / (spread / (count - 1)));
}

// The seed variance of a single run as a share of the variance of all runs, so more seeds per
// point do not shrink it as they do in MeanNoise. For the same two points, within is 12 and
// between 8, total is 20 / 7 and the result 2 / (20 / 7) = 0.7. Here the overall mean weighs
// points by their runs.
Estimate95 SeedNoise(const std::vector<PointRuns>& points) {
  const auto [within, freedom] = Pooled(points);
  double between = 0, runs = 0, sum = 0;
  for (const PointRuns& p : points) {
    runs += static_cast<double>(p.n);
    sum += static_cast<double>(p.n) * p.mean;
  }
  // Past this test some point has at least two runs, so runs - 1 is above 0.
  if (freedom == 0) return Undefined(kOneSeed);
  const double mean = sum / runs;
  for (const PointRuns& p : points) between += static_cast<double>(p.n) * (p.mean - mean) * (p.mean - mean);
  const double total = (within + between) / (runs - 1);
  if (!(total > 0)) return Undefined("the output does not vary over the runs");
  return Point(within / freedom / total);
}
