// Builds the points of a sampled study, writes them as CSV text and reads them back. MakeDesign
// hands the sample to one generator per method, which appends points in a fixed order; LoadDesign
// parses the rows and then has Structure confirm that order, since it is what gives a point its
// place in the design. The random draws all go through DrawBelow and DrawUnit, so the sequence of
// calls is part of the result: adding, dropping or reordering a draw changes what a given seed
// produces.
#define EVO_MODULE "DESIGN"
#include "sweep/study/design.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <boost/random/sobol.hpp>

#include "foundation/evocore.h"
#include "sweep/io/csvtable.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> KeyNames(const Sample& sample) {
  std::vector<std::string> keys;
  for (const RangeKey& key : sample.ranges) keys.push_back(key.name);
  return keys;
}

void Saltelli(const Sample& sample, Design* design) {
  const std::size_t k = sample.ranges.size();
  // The engine returns one coordinate per call and 2k calls make one point. Each row must
  // therefore take exactly 2k values, a before b, or every later coordinate would come from the
  // wrong dimension.
  boost::random::sobol sequence(2 * k);
  for (std::int64_t j = 1; j <= sample.points; ++j) {
    std::vector<double> a(k), b(k);
    // The engine's integers span 64 bits; scaled by 2^-64 they are the
    // sequence's coordinates in [0, 1).
    for (double& x : a) x = std::ldexp(static_cast<double>(sequence()), -64);
    for (double& x : b) x = std::ldexp(static_cast<double>(sequence()), -64);
    const int row = static_cast<int>(j);
    design->points.push_back({row, "A", -1, a});
    // With k = 2 a row becomes (a0, a1), (b0, a1), (a0, b1), (b0, b1): k + 2 points, each AB point
    // differing from A in one key.
    for (std::size_t i = 0; i < k; ++i) {
      std::vector<double> ab = a;
      ab[i] = b[i];
      design->points.push_back({row, "AB", static_cast<int>(i), ab});
    }
    design->points.push_back({row, "B", -1, b});
  }
}

void Morris(const Sample& sample, std::mt19937_64& random, Design* design) {
  const std::size_t k = sample.ranges.size();
  const int top = sample.levels - 1;    // the highest level
  const int jump = sample.levels / 2;   // D in levels: p / 2 of the p - 1 steps
  for (std::int64_t t = 1; t <= sample.points; ++t) {
    std::vector<int> level(k), direction(k);
    for (std::size_t i = 0; i < k; ++i) {
      // With 4 levels top is 3 and jump is 2, so start is 0 or 1. An upward key goes 0 to 2 or 1
      // to 3 and a downward one the reverse, which keeps both ends within 0 ... top. Fewer than 2
      // levels would make jump 0, which DrawBelow does not accept.
      const int start = static_cast<int>(DrawBelow(random, static_cast<std::uint64_t>(jump)));
      direction[i] = DrawBelow(random, 2) == 0 ? 1 : -1;
      level[i] = direction[i] > 0 ? start : start + jump;
    }
    std::vector<int> order(k);
    std::iota(order.begin(), order.end(), 0);
    // A Fisher-Yates shuffle: position i - 1 swaps with any position up to and including itself.
    // std::shuffle would not do, since how it uses the engine is left to the library.
    for (std::size_t i = k; i > 1; --i) std::swap(order[i - 1], order[DrawBelow(random, i)]);
    auto unit = [&] {
      std::vector<double> u(k);
      // Levels stay whole numbers until this division, so no rounding error builds up along a
      // trajectory.
      for (std::size_t i = 0; i < k; ++i) u[i] = static_cast<double>(level[i]) / top;
      return u;
    };
    const int trajectory = static_cast<int>(t);
    design->points.push_back({trajectory, "0", -1, unit()});
    for (std::size_t s = 0; s < k; ++s) {
      const int i = order[s];
      // order is a permutation, so each key makes its single jump exactly once and ends at the
      // other end of its move.
      level[i] += direction[i] * jump;
      design->points.push_back({trajectory, std::to_string(s + 1), i, unit()});
    }
  }
}

void Hypercube(const Sample& sample, std::mt19937_64& random, Design* design) {
  const std::size_t k = sample.ranges.size();
  const auto n = static_cast<std::size_t>(sample.points);
  design->points.resize(n);
  for (std::size_t j = 0; j < n; ++j) design->points[j] = {static_cast<int>(j + 1), "", -1, std::vector<double>(k)};
  std::vector<std::size_t> stratum(n);
  for (std::size_t i = 0; i < k; ++i) {
    std::iota(stratum.begin(), stratum.end(), 0);
    // Each key gets its own shuffle, so a point's stratum in one key says nothing about its
    // stratum in the next.
    for (std::size_t j = n; j > 1; --j) std::swap(stratum[j - 1], stratum[DrawBelow(random, j)]);
    for (std::size_t j = 0; j < n; ++j) {
      // The draw places the point inside its stratum: with n = 10, stratum 3 and a draw of 0.5
      // give 0.35. A draw is below 1, so the point does not reach the next stratum.
      design->points[j].u[i] = (static_cast<double>(stratum[j]) + DrawUnit(random)) / static_cast<double>(n);
    }
  }
}

// Why the points do not stand as the method's design has them, or "".
std::string Structure(const Design& design) {
  const std::size_t k = design.keys.size();
  if (design.method == SampleMethod::kSobol) {
    // The j-th A, B and A_B^i point are those of base row j.
    std::size_t a = 0, b = 0;
    std::vector<std::size_t> ab(k, 0);
    for (std::size_t p = 0; p < design.points.size(); ++p) {
      const DesignPoint& point = design.points[p];
      std::size_t* count = point.step == "A" && point.key < 0   ? &a
                           : point.step == "B" && point.key < 0 ? &b
                           : point.step == "AB" && point.key >= 0 ? &ab[static_cast<std::size_t>(point.key)]
                                                                : nullptr;
      // The count is raised before it is compared, so the first A must have group 1, the second
      // group 2. Each kind is counted by itself, and a repeated or skipped row shows up here.
      if (count == nullptr || static_cast<std::size_t>(point.group) != ++*count) {
        return "point " + std::to_string(p + 1) + " is not where a Saltelli design has it";
      }
    }
    // The loop cannot notice rows missing at the end; the totals can. A file that lost its last B
    // has a = 2 and b = 1.
    if (a < 2 || b != a || std::any_of(ab.begin(), ab.end(), [&](std::size_t n) { return n != a; })) {
      return "its A, B and A_B matrices do not have the same rows, at least 2";
    }
  } else if (design.method == SampleMethod::kMorris) {
    // With k = 2 a trajectory has 3 points, so 6 points pass, while 5 (a broken trajectory) and 3
    // (only one) do not.
    if (design.points.size() % (k + 1) != 0 || design.points.size() / (k + 1) < 2) {
      return "it does not hold 2 or more trajectories of " + std::to_string(k + 1) + " points";
    }
    for (std::size_t p = 0; p < design.points.size(); ++p) {
      const DesignPoint& point = design.points[p];
      const std::size_t step = p % (k + 1);
      // Step 0 is told apart first because it has no predecessor in its trajectory; for p = 0, p -
      // 1 would not even be an index.
      const bool moved = step == 0 ? point.key < 0
                                   : point.key >= 0 && point.u[static_cast<std::size_t>(point.key)] !=
                                                           design.points[p - 1].u[static_cast<std::size_t>(point.key)];
      if (static_cast<std::size_t>(point.group) != p / (k + 1) + 1 || point.step != std::to_string(step) || !moved) {
        return "point " + std::to_string(p + 1) + " is not where a Morris trajectory has it";
      }
    }
  }
  return "";
}

}  // namespace

std::uint64_t DrawBelow(std::mt19937_64& random, std::uint64_t n) {
  EVO_ASSERT(n >= 1);
  // The largest multiple of n that the engine's 2^64 values hold, minus 1.
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % n + 1) % n;
  for (;;) {
    const std::uint64_t x = random();
    // A plain remainder would favour small values. For n = 3 only the engine's highest value lies
    // above limit and is drawn again; the rest split evenly over 0, 1 and 2. When n divides 2^64,
    // limit is UINT64_MAX and nothing is rejected.
    if (x <= limit) return x % n;
  }
}

// The upper 32 bits convert to double exactly, and the largest result is 1 - 2^-32, so rounding
// cannot produce 1.
double DrawUnit(std::mt19937_64& random) { return std::ldexp(static_cast<double>(random() >> 32), -32); }

Design MakeDesign(const Sample& sample) {
  Design design;
  design.method = sample.method;
  design.keys = KeyNames(sample);
  // One engine serves the whole design. The Sobol' branch does not use it, so the seed has no
  // effect there.
  std::mt19937_64 random(sample.seed);
  switch (sample.method) {
    case SampleMethod::kSobol: Saltelli(sample, &design); break;
    case SampleMethod::kMorris: Morris(sample, random, &design); break;
    case SampleMethod::kLhs: Hypercube(sample, random, &design); break;
  }
  return design;
}

std::string DesignCsv(const Design& design) {
  std::vector<std::string> header = {"point", "group", "step", "key"};
  for (const std::string& key : design.keys) header.push_back("u_" + key);
  std::string text = CsvLine(header);
  for (std::size_t p = 0; p < design.points.size(); ++p) {
    const DesignPoint& point = design.points[p];
    std::vector<std::string> row = {std::to_string(p + 1), std::to_string(point.group), point.step,
                                    point.key < 0 ? "" : design.keys[static_cast<std::size_t>(point.key)]};
    for (double u : point.u) row.push_back(CsvNumber(u));
    text += CsvLine(row);
  }
  return text;
}

// design is cleared first and filled row by row, so after an error it may hold part of the file.
// Use it only when the result is "".
std::string LoadDesign(const fs::path& dir, SampleMethod method, Design* design) {
  *design = Design();
  design->method = method;
  const fs::path file = dir / "design.csv";
  CsvTable table;
  if (std::string error = ReadCsv(file, &table); !error.empty()) return error;
  const std::vector<std::string>& header = table.header;
  if (header.size() < 5 || header[0] != "point" || header[1] != "group" || header[2] != "step" ||
      header[3] != "key") {
    return file.string() + ":1: expected the header point,group,step,key,u_<key>...";
  }
  for (std::size_t c = 4; c < header.size(); ++c) {
    if (!header[c].starts_with("u_")) return file.string() + ":1: column " + header[c] + " is no u_<key>";
    design->keys.push_back(header[c].substr(2));
  }
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::vector<std::string>& row = table.rows[r];
    const std::string where = file.string() + ":" + std::to_string(r + 2) + ": ";
    DesignPoint point;
    int number = 0;
    if (!ParseNumber(row[0], &number) || number != static_cast<int>(r + 1)) {
      return where + "points are not numbered in order";
    }
    if (!ParseNumber(row[1], &point.group) || point.group < 1) return where + "group is no whole number above 0";
    point.step = row[2];
    if (!row[3].empty()) {
      for (std::size_t k = 0; k < design->keys.size(); ++k) {
        // A name that matches no column leaves key at -1, which the check after the loop reports.
        if (design->keys[k] == row[3]) point.key = static_cast<int>(k);
      }
      if (point.key < 0) return where + "key " + row[3] + " is no column of the design";
    }
    for (std::size_t c = 4; c < row.size(); ++c) {
      double u = 0;
      // Written as a negation so that NaN, which fails both comparisons, is refused too. 1 is
      // allowed because the highest Morris level is exactly 1.
      if (!ParseNumber(row[c], &u) || !(u >= 0 && u <= 1)) {
        return where + header[c] + " \"" + row[c] + "\" is no number from 0 to 1";
      }
      point.u.push_back(u);
    }
    design->points.push_back(std::move(point));
  }
  if (design->points.empty()) return file.string() + ": holds no points";
  if (std::string why = Structure(*design); !why.empty()) {
    return file.string() + ": not a " + MethodName(method) + " design: " + why;
  }
  return "";
}

std::vector<std::vector<double>> FirstSearchPoints(const Search& search) {
  std::mt19937_64 random(search.seed);
  std::vector<std::vector<double>> points(static_cast<std::size_t>(search.population));
  for (std::vector<double>& u : points) {
    // Points are drawn one after another, so a larger population with the same seed keeps the
    // earlier points and adds more.
    for (std::size_t k = 0; k < search.ranges.size(); ++k) u.push_back(DrawUnit(random));
  }
  return points;
}

