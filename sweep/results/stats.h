// Summary statistics of a sample of runs: mean, sample standard deviation
// and the 95 % confidence interval of the mean by Student's t.
#pragma once

#include <cstddef>
#include <string>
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

// The fields mean,sd,ci_low,ci_high of the collected tables, each the
// shortest text of its double: all four empty without values, the last three
// empty for one value.
std::string SummaryFields(const std::vector<double>& values);
