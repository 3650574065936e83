// Approximate Bayesian computation by adaptive population Monte Carlo: the
// keys of [search.ranges] given the observed values of [[search.targets]].
//
// The priors are the ranges, uniform or log-uniform: uniform on the keys'
// design values u in [0, 1]^k, where the search works. A particle's
// distance is the Euclidean norm over the targets of (its mean over its
// runs - value) / scale (infinite when a target's measure has no value).
// Round 1 draws population particles from the priors (FirstSearchPoints) and
// keeps the accept share of them with the smallest distances (ties by
// point), of equal weight; the largest kept distance is the tolerance. Each
// later round draws population - kept new particles: a kept one picked by
// weight, moved by a Gaussian kernel whose variance per key is twice the
// kept particles' weighted variance (drawn again until it stays within the
// priors); a new particle weighs prior / sum_j w_j K(u - u_j). Of the kept
// and new particles the accept share with the smallest distances is kept,
// the weights normalised; the round's acceptance rate is the share of new
// particles closer than the last tolerance. The search ends when that rate
// falls below stop, or when another round would exceed the budget of
// evaluations (one per particle). The draws come from std::mt19937_64
// seeded from the search's seed and the round, through DrawUnit
// (Box-Muller for the Gaussian ones).
//
// Tables:
//   DIR/posterior.csv   particle,round,<keys>,weight,distance: the kept
//                       particles, closest first, round the one they were
//                       drawn in, weight normalised to a sum of 1
//   DIR/tolerances.csv  round,evaluations,tolerance,acceptance: per round,
//                       the evaluations used by its end, its tolerance and
//                       acceptance rate (empty in round 1)
#pragma once

#include <memory>
#include <vector>

#include "sweep/search/method.h"
#include "sweep/study/study.h"

// REQUIRES: study.searched with method abc.
std::unique_ptr<RoundMethod> MakeAbc(const Study& study);

inline constexpr int kPriorBins = 20;

// The bins in which the posterior of a key is read against its prior: kPriorBins
// of equal width over its range on its scale, or one a value of an integer
// key of at most 2 kPriorBins values.
struct PosteriorBins {
  std::vector<double> edges;  // bins + 1, in the key's units
  std::vector<double> prior;  // the prior's share of each bin
};
PosteriorBins MakePosteriorBins(const RangeKey& key);

// The bin of a value of the key. It is found on the key's scale, not among
// the edges computed through exp; a value on an edge (up to rounding far
// below a 32-bit float's digits) opens the bin above it.
std::size_t PosteriorBin(const RangeKey& key, const PosteriorBins& bins, double value);
