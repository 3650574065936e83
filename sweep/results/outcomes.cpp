/*
 * Sorts each run's generations into five outcome classes and writes, per point and generation, how
 * many runs fell into each, with the share and its interval. Add reads the rows of kind all, has
 * Classify choose the class and raises its count; Rows totals the counts and calls WilsonInterval,
 * so it follows the last Add of a point. Apart from that table, DistributionRow describes a set of
 * values by quantiles and by the number of peaks CountModes finds, which MeasureTable uses for its
 * own rows.
 */
#include "sweep/results/outcomes.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <boost/math/distributions/normal.hpp>

#include "sweep/results/stats.h"

// The first test that holds decides, so their order is part of the definition, and the number
// returned is the index into kOutcomeClasses. With 100 games, cc 30, cd 10 and dc 25, cooperation
// is 0.4; if that lies between the defecting and cooperative thresholds, the 0.35 of one-sided
// games is compared with exploitative.
int Classify(const MarketCounts& c, double cycles, const OutcomeThresholds& t) {
  // Having no games is settled first, which keeps the divisions below from dividing by zero.
  if (c.games <= 0 || c.wallflowerCycles >= t.isolated * c.traders * cycles) return 0;
  const double cooperations = (c.cc + c.cd) / c.games;
  if (cooperations >= t.cooperative) return 1;
  if (cooperations <= t.defecting) return 2;
  if ((c.cd + c.dc) / c.games >= t.exploitative) return 3;
  return 4;
}

// n must be above 0. For k = 5 of n = 10 the centre is 0.5 and the half width about 0.263, so the
// interval runs from 0.237 to 0.763.
std::pair<double, double> WilsonInterval(std::int64_t k, std::int64_t n) {
  static const double z = boost::math::quantile(boost::math::complement(boost::math::normal(), 0.025));
  const double count = static_cast<double>(n);
  const double p = static_cast<double>(k) / count;
  const double z2 = z * z;
  const double centre = (p + z2 / (2 * count)) / (1 + z2 / count);
  const double half = z / (1 + z2 / count) * std::sqrt(p * (1 - p) / count + z2 / (4 * count * count));
  // At k = 0 or k = n the interval reaches the bound exactly.
  return {k == 0 ? 0.0 : centre - half, k == n ? 1.0 : centre + half};
}

// Needs ascending, non-empty values, as size() - 1 would wrap round at 0. Interpolates between
// neighbours: for 1, 2, 4, 8 and p = 0.75, h is 2.25 and the result 4 + 0.25 x 4 = 5.
double Quantile(const std::vector<double>& sorted, double p) {
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const auto low = static_cast<std::size_t>(std::floor(h));
  // Reached for p = 1 or a single value, where there is no upper neighbour.
  if (low + 1 >= sorted.size()) return sorted.back();
  return sorted[low] + (h - static_cast<double>(low)) * (sorted[low + 1] - sorted[low]);
}

// Smooths the values with a Gaussian kernel, then walks the curve and counts each climb that turns
// into a fall.
int CountModes(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Equal values have no spread, so the bandwidth would be 0 and the kernel would divide by it.
  if (values.front() == values.back()) return 1;
  const SampleSummary summary = Summarize(values);
  const double iqr = Quantile(values, 0.75) - Quantile(values, 0.25);
  // The quartiles can coincide although the values differ, as in 0, 0, 0, 0, 1; the standard
  // deviation alone then keeps h above 0.
  const double spread = iqr > 0 ? std::min(summary.sd, iqr / 1.34) : summary.sd;
  const double h = 0.9 * spread * std::pow(static_cast<double>(values.size()), -0.2);
  constexpr int kGrid = 512;
  // The margin of three bandwidths lets the curve rise before the lowest value and fall after the
  // highest, so a peak at either end is counted.
  const double from = values.front() - 3 * h, to = values.back() + 3 * h;
  std::vector<double> density(kGrid, 0.0);
  for (int i = 0; i < kGrid; ++i) {
    const double x = from + (to - from) * i / (kGrid - 1);
    for (double v : values) {
      const double u = (x - v) / h;
      // Left unscaled, since heights are only compared with the highest.
      density[static_cast<std::size_t>(i)] += std::exp(-0.5 * u * u);
    }
  }
  const double highest = *std::max_element(density.begin(), density.end());
  // Smaller steps count as flat, so rounding noise makes no peaks.
  const double level = 1e-9 * highest;
  int modes = 0;
  bool rising = false;
  for (std::size_t i = 1; i < density.size(); ++i) {
    const double step = density[i] - density[i - 1];
    if (step > level) {
      rising = true;
    } else if (step < -level && rising) {
      // A few stray runs make no mode of their own.
      if (density[i - 1] >= kModeShare * highest) ++modes;
      // Cleared for a peak too low to count as well, so one descent is judged once.
      rising = false;
    }
  }
  return modes;
}

std::string DistributionRow(const std::string& lead, std::vector<double> values) {
  std::string row = lead + std::to_string(values.size());
  // No values: a count of 0, seven empty quantiles and 0 modes.
  if (values.empty()) return row + ",,,,,,,,0\n";
  std::sort(values.begin(), values.end());
  for (double p : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) row += "," + CsvNumber(Quantile(values, p));
  return row + "," + std::to_string(CountModes(values)) + "\n";
}

OutcomeTable::OutcomeTable(int points) : _points(static_cast<std::size_t>(points)) {}

std::string OutcomeTable::Add(const CsvTable& table, const std::string& file, int point, double cycles,
                              const OutcomeThresholds& thresholds) {
  const char* const names[] = {"generation", "kind", "traders", "games", "cc", "cd", "dc", "wallflower_cycles"};
  std::vector<std::size_t> c;
  for (const char* name : names) {
    c.push_back(table.Column(name));
    if (c.back() == std::string::npos) return file + ":1: no column " + name;
  }
  std::set<long long> generations, whole;
  auto& classes = _points[static_cast<std::size_t>(point - 1)];
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    const std::string where = file + ":" + std::to_string(r + 2) + ": ";
    long long generation = 0;
    if (!ParseNumber(row[c[0]], &generation) || generation < 1) {
      return where + "generation \"" + row[c[0]] + "\" is not a whole number from 1";
    }
    generations.insert(generation);
    // Rows of other kinds serve only to register their generation; their counts are not parsed.
    if (row[c[1]] != "all") continue;
    MarketCounts counts;
    double* fields[] = {&counts.traders, &counts.games, &counts.cc, &counts.cd, &counts.dc,
                        &counts.wallflowerCycles};
    for (std::size_t f = 0; f < 6; ++f) {
      if (!ParseNumber(row[c[f + 2]], fields[f]) || !std::isfinite(*fields[f])) {
        return where + names[f + 2] + " \"" + row[c[f + 2]] + "\" is not a number";
      }
    }
    whole.insert(generation);
    ++classes[generation][static_cast<std::size_t>(Classify(counts, cycles, thresholds))];
  }
  // Checked after the loop because the all row may stand anywhere among its generation's rows.
  for (long long generation : generations) {
    if (whole.count(generation) == 0) {
      return file + ": generation " + std::to_string(generation) + " has no row of kind all";
    }
  }
  return "";
}

const OutcomeTable::Counts* OutcomeTable::CountsOf(int point, long long generation) const {
  const auto& classes = _points[static_cast<std::size_t>(point - 1)];
  const auto it = classes.find(generation);
  return it == classes.end() ? nullptr : &it->second;
}

std::string OutcomeTable::Rows(int point, const std::string& prefix) const {
  std::string rows;
  for (const auto& [generation, counts] : _points[static_cast<std::size_t>(point - 1)]) {
    // At least 1, since Add creates a generation's entry only when it counts a run there; the
    // share and interval can divide by it. Classes without runs are written too, with a share of
    // 0.
    std::int64_t runs = 0;
    for (std::int64_t n : counts) runs += n;
    for (std::size_t k = 0; k < counts.size(); ++k) {
      const auto [low, high] = WilsonInterval(counts[k], runs);
      rows += prefix + std::to_string(generation) + "," + kOutcomeClasses[k] + "," + std::to_string(counts[k]) +
              "," + CsvNumber(static_cast<double>(counts[k]) / static_cast<double>(runs)) + "," +
              CsvNumber(low) + "," + CsvNumber(high) + "\n";
    }
  }
  return rows;
}
