/*
 * Tests the designs through the public functions, since the generators are local to design.cpp.
 * The Sobol' test runs a second engine alongside and compares exact values; the Morris, hypercube
 * and DrawBelow tests check properties that should hold whatever the seed. The CSV test writes one
 * scratch file again and again, first with whole designs and then with damaged ones, and removes
 * its directory at the end.
 */
#include "sweep/study/design.h"

#include <cmath>
#include <set>

#include <boost/random/sobol.hpp>
#include <gtest/gtest.h>

#include "tests/sweep/testutil.h"

namespace {

// Keys are named A, B, C and so on, and the seed is fixed so that every run sees the same designs.
// levels matters only to Morris.
Sample MakeSample(SampleMethod method, std::int64_t points, std::size_t keys, int levels = 4) {
  Sample sample;
  sample.method = method;
  sample.points = points;
  sample.seed = 7;
  sample.levels = levels;
  for (std::size_t k = 0; k < keys; ++k) sample.ranges.push_back({std::string(1, static_cast<char>('A' + k)), false, false, 0, 1});
  return sample;
}

TEST(DesignTest, SaltelliRowsAreTheEnginesPoints) {
  const Sample sample = MakeSample(SampleMethod::kSobol, 8, 3);
  const Design design = MakeDesign(sample);
  ASSERT_EQ(design.points.size(), 8u * 5);
  boost::random::sobol engine(6);
  for (int j = 0; j < 8; ++j) {
    std::vector<double> point(6);
    // Dividing by 2^64 changes only the exponent, so it matches the ldexp scaling bit for bit and
    // the vectors can be compared with EXPECT_EQ.
    for (double& x : point) x = static_cast<double>(engine()) / 18446744073709551616.0;
    const std::vector<double> a(point.begin(), point.begin() + 3), b(point.begin() + 3, point.end());
    // With 3 keys a row takes 5 points: A at 0, the AB points at 1 to 3 and B at 4.
    const DesignPoint* row = &design.points[static_cast<std::size_t>(j) * 5];
    EXPECT_EQ(row[0].step, "A");
    EXPECT_EQ(row[0].u, a);
    EXPECT_EQ(row[4].step, "B");
    EXPECT_EQ(row[4].u, b);
    for (int i = 0; i < 3; ++i) {
      std::vector<double> ab = a;
      ab[static_cast<std::size_t>(i)] = b[static_cast<std::size_t>(i)];
      EXPECT_EQ(row[1 + i].step, "AB");
      EXPECT_EQ(row[1 + i].key, i);
      EXPECT_EQ(row[1 + i].u, ab);
    }
    for (int s = 0; s < 5; ++s) EXPECT_EQ(row[s].group, j + 1);
  }
}

TEST(DesignTest, HypercubePutsOnePointInEveryStratumOfEveryKey) {
  for (std::int64_t n : {2, 7, 100, 1000}) {
    const Design design = MakeDesign(MakeSample(SampleMethod::kLhs, n, 4));
    ASSERT_EQ(design.points.size(), static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < 4; ++k) {
      std::set<long long> strata;
      for (const DesignPoint& point : design.points) {
        ASSERT_GE(point.u[k], 0);
        ASSERT_LT(point.u[k], 1);
        // Maps a coordinate back to its stratum: with n = 100, 0.355 lies in stratum 35. Two
        // points in one stratum would leave the set smaller than n, so n entries mean one point in
        // each.
        strata.insert(static_cast<long long>(std::floor(point.u[k] * static_cast<double>(n))));
      }
      EXPECT_EQ(strata.size(), static_cast<std::size_t>(n)) << "key " << k << ", " << n << " points";
    }
  }
  // The seed decides the draws.
  Sample other = MakeSample(SampleMethod::kLhs, 10, 2);
  const Design first = MakeDesign(other);
  EXPECT_EQ(MakeDesign(other).points[3].u, first.points[3].u);
  other.seed = 8;
  EXPECT_NE(MakeDesign(other).points[3].u, first.points[3].u);
}

TEST(DesignTest, MorrisTrajectoriesMoveOneKeyAtATimeByDelta) {
  for (int levels : {2, 4, 6}) {
    const std::size_t k = 3;
    const Design design = MakeDesign(MakeSample(SampleMethod::kMorris, 20, k, levels));
    ASSERT_EQ(design.points.size(), 20u * (k + 1));
    // The jump in unit coordinates: 1 for 2 levels, 2/3 for 4 and 0.6 for 6. With 2 levels every
    // move crosses the whole range.
    const double delta = levels / (2.0 * (levels - 1));
    for (std::size_t t = 0; t < 20; ++t) {
      const DesignPoint* path = &design.points[t * (k + 1)];
      EXPECT_EQ(path[0].step, "0");
      std::set<int> moved;
      for (std::size_t s = 1; s <= k; ++s) {
        const int key = path[s].key;
        ASSERT_GE(key, 0);
        moved.insert(key);
        for (std::size_t i = 0; i < k; ++i) {
          const double step = path[s].u[i] - path[s - 1].u[i];
          // Looks at every key, not just the named one, so a second key moving in the same step
          // fails too. The absolute value admits moves in both directions.
          EXPECT_NEAR(std::abs(step), static_cast<int>(i) == key ? delta : 0, 1e-12);
        }
      }
      // k steps with k different keys mean that no key moved twice or was left out.
      EXPECT_EQ(moved.size(), k);
      for (std::size_t s = 0; s <= k; ++s) {
        for (double u : path[s].u) {
          EXPECT_GE(u, 0);
          EXPECT_LE(u, 1);
          EXPECT_NEAR(u * (levels - 1), std::round(u * (levels - 1)), 1e-12);  // on a level
        }
      }
    }
  }
}

TEST(DesignTest, DesignCsvReadsBackAsWritten) {
  const std::filesystem::path dir = sweep_test::MakeScratchDir("design_test");
  for (SampleMethod method : {SampleMethod::kSobol, SampleMethod::kMorris, SampleMethod::kLhs}) {
    const Design design = MakeDesign(MakeSample(method, 4, 2));
    sweep_test::WriteText(dir / "design.csv", DesignCsv(design));
    Design back;
    ASSERT_EQ(LoadDesign(dir, method, &back), "");
    EXPECT_EQ(back.keys, design.keys);
    ASSERT_EQ(back.points.size(), design.points.size());
    for (std::size_t p = 0; p < back.points.size(); ++p) {
      // Exact equality is intended: the Morris thirds have no finite decimal form, so a text with
      // too few digits would fail here.
      EXPECT_EQ(back.points[p].u, design.points[p].u);
      EXPECT_EQ(back.points[p].group, design.points[p].group);
      EXPECT_EQ(back.points[p].step, design.points[p].step);
      EXPECT_EQ(back.points[p].key, design.points[p].key);
    }
  }
  const std::string lhs = DesignCsv(MakeDesign(MakeSample(SampleMethod::kLhs, 2, 1)));
  EXPECT_EQ(lhs.substr(0, lhs.find('\n')), "point,group,step,key,u_A");
  sweep_test::WriteText(dir / "design.csv", "point,group,step,key,u_A\n1,1,,,1.5\n");
  Design back;
  EXPECT_EQ(LoadDesign(dir, SampleMethod::kLhs, &back),
            (dir / "design.csv").string() + ":2: u_A \"1.5\" is no number from 0 to 1");
  // A design whose points were shuffled or cut short is no design.
  std::string sobol = DesignCsv(MakeDesign(MakeSample(SampleMethod::kSobol, 2, 1)));
  // Cuts off the last row. The search starts before the final newline, so it finds the one that
  // ends the row above, and + 1 keeps that newline. The lost row is the second B, leaving two A
  // points and one B.
  sweep_test::WriteText(dir / "design.csv", sobol.substr(0, sobol.rfind("\n", sobol.size() - 2) + 1));
  EXPECT_NE(LoadDesign(dir, SampleMethod::kSobol, &back).find("not a sobol design"), std::string::npos);
  std::string morris = DesignCsv(MakeDesign(MakeSample(SampleMethod::kMorris, 2, 2)));
  // Two trajectories of 3 points make 6 rows; the 5 that remain are not a multiple of 3.
  sweep_test::WriteText(dir / "design.csv", morris.substr(0, morris.rfind("\n", morris.size() - 2) + 1));
  EXPECT_NE(LoadDesign(dir, SampleMethod::kMorris, &back).find("not a morris design"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(DesignTest, DrawBelowCoversItsRangeEvenly) {
  std::mt19937_64 random(1);
  std::vector<int> counts(3);
  for (int i = 0; i < 30000; ++i) ++counts[DrawBelow(random, 3)];
  // A count's standard deviation is about 82, so 400 allows nearly five of them while still
  // catching a clear bias.
  for (int count : counts) EXPECT_NEAR(count, 10000, 400);
  // The smallest n allowed: 0 is the only possible remainder.
  EXPECT_EQ(DrawBelow(random, 1), 0u);
}

}  // namespace
