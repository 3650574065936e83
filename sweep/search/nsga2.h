// NSGA-II calibration (pagmo2's nsga2) of the keys of [search.ranges] to the
// objectives of [[search.objectives]], a generation of the population one
// round of runs.
//
// The search works on the keys' design values u in [0, 1]^k (the value of a
// key is SampledValue, so a log-scaled range is searched on its log scale).
// Round 1 is the population drawn uniformly (FirstSearchPoints); each later
// round is one generation of pagmo's nsga2 (crossover 0.95, eta_c 10,
// mutation 1/k, eta_m 50, seeded from the search's seed and the round),
// whose offspring are evaluated as one batch: pagmo's batch evaluator hands
// the offspring over, the round's runs evaluate them, and the generation is
// then taken again with the same seed and the measured objectives, which
// gives the same offspring and selects the next population from parents and
// offspring. A point's objectives are the means over its runs of the
// measures (runs without a value left out; a point without one is worse
// than any point with one), minimised as given: the mean, minus the mean for
// goal = "maximize", |mean - target| for a target.
//
// Noise: each round besides re-evaluates round(reevaluate * population)
// members with the next replications seeds of [seeds]: those of the lowest
// non-domination rank first, among them those with the fewest runs, then
// the lowest point. Their means take the new runs in once the round is
// taken, after that round's selection.
//
// The budget counts the evaluations: population per round of offspring,
// one per re-evaluation. The search ends when another round's offspring
// would exceed it.
//
// Tables (long, one row per point and objective):
//   DIR/search.csv  every evaluated point
//   DIR/pareto.csv  the final population's non-dominated points
// with the columns
//   point,round,<keys>,replications,rank,objective,measure,kind,generation,
//   goal,mean,ci_low,ci_high
// round the one the point first ran in, replications its runs, rank its
// non-domination rank (1: the front) among all points of the table by their
// means (in pareto.csv, among the final population), objective its number
// in the study file, goal minimize, maximize or the target, mean the
// measured mean (not its minimised form) with its 95 % interval (Student's
// t; empty below 2 runs with a value).
#pragma once

#include <memory>

#include "sweep/search/method.h"

// REQUIRES: study.searched with method nsga2.
std::unique_ptr<RoundMethod> MakeNsga2(const Study& study);
