#define EVO_MODULE "STATS"
#include "sweep/results/stats.h"

#include <cmath>

#include <boost/math/distributions/students_t.hpp>

#include "foundation/evocore.h"
#include "sweep/io/csvtable.h"

namespace {

// Student's t quantile for a two-sided 95 % interval of n values, kept per
// n: a study's cells have the same few sizes, and computing it is most of
// the cost of a summary.
double TQuantile(std::size_t n) {
  thread_local std::vector<double> known;
  if (n >= known.size()) known.resize(n + 1, 0.0);
  if (known[n] == 0.0) {
    const boost::math::students_t t(static_cast<double>(n - 1));
    known[n] = boost::math::quantile(boost::math::complement(t, 0.025));
  }
  return known[n];
}

}  // namespace

SampleSummary Summarize(const std::vector<double>& values) {
  EVO_ASSERT(!values.empty());
  SampleSummary s;
  s.n = values.size();
  double sum = 0;
  for (double v : values) sum += v;
  s.mean = sum / static_cast<double>(s.n);
  if (s.n < 2) return s;
  // Two passes: the squares of the deviations, not of the values, so that
  // scores far from zero with a small spread lose no precision.
  double squares = 0;
  for (double v : values) squares += (v - s.mean) * (v - s.mean);
  s.sd = std::sqrt(squares / static_cast<double>(s.n - 1));
  const double half = TQuantile(s.n) * s.sd / std::sqrt(static_cast<double>(s.n));
  s.ciLow = s.mean - half;
  s.ciHigh = s.mean + half;
  return s;
}

std::string SummaryFields(const std::vector<double>& values) {
  if (values.empty()) return ",,,";
  const SampleSummary s = Summarize(values);
  if (!s.HasSpread()) return CsvNumber(s.mean) + ",,,";
  return CsvNumber(s.mean) + "," + CsvNumber(s.sd) + "," + CsvNumber(s.ciLow) + "," +
         CsvNumber(s.ciHigh);
}
