// Summary statistics of a sample of runs: mean, sample standard deviation
// and the 95 % confidence interval of the mean by Student's t.
#pragma once

#include <cstddef>
#include <vector>

struct SampleSummary {
  std::size_t n = 0;
  double mean = 0;
  // Meaningful only when n >= 2 (HasSpread): one value has no spread and no
  // interval.
  double sd = 0;
  double ciLow = 0;
  double ciHigh = 0;
  bool HasSpread() const { return n >= 2; }
};

// REQUIRES: values is not empty.
SampleSummary Summarize(const std::vector<double>& values);
