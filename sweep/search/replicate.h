// Replication to a precision: a grid or sampled design whose points run
// with min seeds of [seeds] first, then, round by round, step more (at most
// max in all) while the 95 % interval of the mean of the measure over the
// point's runs (Student's t, runs without a value left out) is wider than
// +-half_width. A point has reached the precision once its interval is that
// narrow (it needs 2 values at least); the study ends when every point has
// reached it or run max seeds.
#pragma once

#include <memory>
#include <vector>

#include "sweep/search/method.h"

struct PointPrecision {
  int seeds = 0;     // runs planned and taken
  int values = 0;    // of them with a value
  double mean = 0, halfWidth = 0;  // halfWidth infinite below 2 values
  bool reached = false;
};

// REQUIRES: study.replication.on; plan its first round.
std::unique_ptr<RoundMethod> MakeReplication(const Study& study, const StudyPlan& plan);

// The points of a replication method (MakeReplication), point p at [p - 1].
const std::vector<PointPrecision>& PrecisionOf(const RoundMethod& method);

// The 95 % half-width of a mean of n values of sample variance v (Student's
// t); infinite below 2 values.
double HalfWidth95(double n, double variance);
