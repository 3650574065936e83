/*
 * Checks the sensitivity estimators against functions and samples whose answers are known in
 * closed form or by hand. The Sobol', Morris and rank correlation tests build a design, evaluate a
 * function at its points in design order and pass the outputs on, since the estimators match
 * outputs to rows, steps or points by position. The noise and quantile tests need no design: they
 * pass small literals and compare with the worked result.
 */
#include "sweep/results/sensitivity.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

Sample Unit(SampleMethod method, std::int64_t points, std::size_t keys) {
  Sample sample;
  sample.method = method;
  sample.points = points;
  sample.seed = 1;
  for (std::size_t k = 0; k < keys; ++k) sample.ranges.push_back({std::string(1, static_cast<char>('A' + k)), false, false, 0, 1});
  return sample;
}

double Ishigami(const std::vector<double>& u) {
  // Stretches u from 0 ... 1 to -pi ... pi, so u = 0.5 gives x = 0.
  auto x = [&](std::size_t i) { return -std::numbers::pi + 2 * std::numbers::pi * u[i]; };
  // Key 2 acts only through its product with sin(x(0)): alone it explains no variance, yet its
  // total index is not zero.
  return std::sin(x(0)) + 7 * std::pow(std::sin(x(1)), 2) + 0.1 * std::pow(x(2), 4) * std::sin(x(0));
}

// The analytic indices of the Ishigami function with a = 7, b = 0.1.
struct Analytic {
  double s1[3], st[3];
};
Analytic IshigamiIndices() {
  const double pi = std::numbers::pi, a = 7, b = 0.1;
  // pi^4 / 5 is the mean of x^4 over -pi ... pi, and 0.5 the mean of sin^2. With these constants
  // v1 is about 4.35, v2 6.125, v13 3.37 and v 13.84.
  const double v1 = 0.5 * std::pow(1 + b * std::pow(pi, 4) / 5, 2);
  const double v2 = a * a / 8;
  const double v13 = std::pow(b, 2) * std::pow(pi, 8) * (1.0 / 18 - 1.0 / 50);
  const double v = v1 + v2 + v13;
  // The interaction v13 counts in the totals of both keys 0 and 2, so S1 is about 0.31, 0.44, 0
  // and ST about 0.56, 0.44, 0.24; the totals add up to more than 1.
  return {{v1 / v, v2 / v, 0}, {(v1 + v13) / v, v2 / v, v13 / v}};
}

TEST(SensitivityTest, SobolIndicesOfIshigamiMatchTheAnalyticOnes) {
  const Design design = MakeDesign(Unit(SampleMethod::kSobol, 1024, 3));
  std::vector<double> fA, fB;
  std::vector<std::vector<double>> fAB(3);
  // SobolIndices combines entry j of fA, fB and each fAB[i] as one base row, so the outputs must
  // be appended in design order.
  for (const DesignPoint& point : design.points) {
    const double y = Ishigami(point.u);
    if (point.step == "A") fA.push_back(y);
    if (point.step == "B") fB.push_back(y);
    if (point.step == "AB") fAB[static_cast<std::size_t>(point.key)].push_back(y);
  }
  const std::vector<SobolIndex> indices = SobolIndices(fA, fB, fAB, 1);
  const Analytic truth = IshigamiIndices();
  for (std::size_t i = 0; i < 3; ++i) {
    for (const auto& [estimate, value] : {std::pair{indices[i].first, truth.s1[i]}, std::pair{indices[i].total, truth.st[i]}}) {
      ASSERT_TRUE(estimate.defined && estimate.hasInterval);
      EXPECT_NEAR(estimate.value, value, 0.05) << "key " << i;
      EXPECT_LE(estimate.low, value) << "key " << i;
      EXPECT_GE(estimate.high, value) << "key " << i;
      // Bounds the width too, or a uselessly wide interval would pass the two checks above.
      EXPECT_LT(estimate.high - estimate.low, 0.3) << "key " << i;
    }
  }
  // The same seed resamples the same rows.
  EXPECT_EQ(SobolIndices(fA, fB, fAB, 1)[0].first.low, indices[0].first.low);
  // A constant output has no indices.
  const std::vector<double> flat(1024, 2.0);
  // All outputs equal make V zero, and both indices divide by V.
  const SobolIndex none = SobolIndices(flat, flat, {flat}, 1)[0];
  EXPECT_FALSE(none.first.defined);
  EXPECT_NE(none.first.why.find("does not vary"), std::string::npos);
}

TEST(SensitivityTest, MorrisRanksKnownEffectsAndALinearFunctionHasNoSpread) {
  const Design design = MakeDesign(Unit(SampleMethod::kMorris, 30, 4));
  std::vector<double> linear, curved;
  for (const DesignPoint& p : design.points) {
    // Key 3 enters neither function, so it is the inert key of both.
    linear.push_back(5 * p.u[0] - 2 * p.u[1] + 0.5 * p.u[2]);
    curved.push_back(p.u[0] * p.u[1] + 3 * p.u[2] * p.u[2]);
  }
  const std::vector<MorrisEffect> effects = MorrisEffects(design, linear, 1);
  // Every step of a linear function has its key's coefficient as elementary effect: mu keeps the
  // sign (-2 for key 1), mu* drops it (2), and sigma is 0.
  const double expected[] = {5, -2, 0.5, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(effects[i].mu.value, expected[i], 1e-12) << "key " << i;
    EXPECT_NEAR(effects[i].muStar.value, std::abs(expected[i]), 1e-12) << "key " << i;
    EXPECT_NEAR(effects[i].sigma.value, 0, 1e-12) << "key " << i;
    // With equal effects in all trajectories, each resample has the same mean, so the interval
    // shrinks to a point.
    EXPECT_NEAR(effects[i].muStar.low, std::abs(expected[i]), 1e-12);
  }
  // Interacting and curved keys spread their effects; the inert key has none.
  const std::vector<MorrisEffect> other = MorrisEffects(design, curved, 1);
  // A step of key 2 from u to v has the effect 3 (u + v), while key 0's effect is just u[1], at
  // most 1.
  EXPECT_GT(other[2].muStar.value, other[0].muStar.value);
  EXPECT_GT(other[0].sigma.value, 0.1);
  EXPECT_GT(other[2].sigma.value, 0.1);
  // Exactly 0, without a tolerance: moving key 3 leaves the output's inputs unchanged, so the
  // difference cancels fully.
  EXPECT_EQ(other[3].muStar.value, 0);
  EXPECT_LE(other[2].muStar.low, other[2].muStar.value);
  EXPECT_GE(other[2].muStar.high, other[2].muStar.value);
}

TEST(SensitivityTest, PartialRankCorrelationFindsTheMonotoneKeyAndNotTheInertOne) {
  const Design design = MakeDesign(Unit(SampleMethod::kLhs, 200, 3));
  std::vector<std::vector<double>> columns(3);
  std::vector<double> output;
  for (std::size_t p = 0; p < design.points.size(); ++p) {
    const std::vector<double>& u = design.points[p].u;
    // Turns the design's rows per point into the columns per key that PartialRankCorrelations
    // takes.
    for (std::size_t i = 0; i < 3; ++i) columns[i].push_back(u[i]);
    // Monotone in key 0, weakly falling in key 1 with noise, blind to key 2.
    output.push_back(std::exp(3 * u[0]) - u[1] + 0.5 * std::sin(37.0 * static_cast<double>(p)));
  }
  const std::vector<RankCorrelation> r = PartialRankCorrelations(columns, output);
  EXPECT_GT(r[0].r.value, 0.9);
  EXPECT_LT(r[0].pValue, 1e-10);
  // The whole interval lies below zero, so the weak fall is told apart from the noise; key 2's
  // interval must straddle zero instead.
  EXPECT_LT(r[1].r.high, 0);
  EXPECT_LT(r[2].r.low, 0);
  EXPECT_GT(r[2].r.high, 0);
  EXPECT_GT(r[2].pValue, 0.05);
  for (const RankCorrelation& c : r) EXPECT_TRUE(c.r.low <= c.r.value && c.r.value <= c.r.high);

  // A key that does not vary, and too few points.
  columns[2].assign(200, 0.5);
  EXPECT_NE(PartialRankCorrelations(columns, output)[2].r.why.find("key does not vary"), std::string::npos);
  // A constant key loses its own result but does not spoil those of the other keys.
  EXPECT_TRUE(PartialRankCorrelations(columns, output)[0].r.defined);
  // With n = 5 and k = 3 the interval's n - 3 - (k - 1) would be 0 under the square root's
  // division; 6 points leave 1.
  const std::vector<RankCorrelation> few = PartialRankCorrelations({{1, 2, 3, 4, 5}, {2, 1, 4, 3, 5}, {1, 1, 2, 2, 3}},
                                                                   {1, 2, 3, 4, 5});
  EXPECT_FALSE(few[0].r.defined);
  EXPECT_EQ(few[0].r.why, "5 points are too few for 3 keys: it takes at least 6");
}

TEST(SensitivityTest, SeedNoiseIsThePooledVarianceOverTheTotal) {
  // Two points of runs {1, 3} and {5, 7}: within 2, total var of 1,3,5,7 = 20/3.
  EXPECT_DOUBLE_EQ(SeedNoise({{2, 2, 2}, {2, 6, 2}}).value, 2 / (20.0 / 3));
  // Unequal seeds per point pool by their degrees of freedom.
  EXPECT_DOUBLE_EQ(SeedNoise({{3, 2, 1}, {1, 4, 0}}).value, 1 / ((2 * 1 + 3 * 0.25 + 2.25) / 3));
  // The means differ, but no point has a second run, so the pooled variance has zero degrees of
  // freedom.
  const Estimate95 one = SeedNoise({{1, 2, 0}, {1, 4, 0}});
  EXPECT_FALSE(one.defined);
  EXPECT_NE(one.why.find("one seed per point"), std::string::npos);
  EXPECT_FALSE(SeedNoise({{2, 1, 0}, {2, 1, 0}}).defined);

  // The noise of a mean of n runs is s^2 / n: points {1, 3}, {5, 7} have
  // s^2 = 2, means 2 and 6 (variance 8), so 2 / 2 / 8.
  EXPECT_DOUBLE_EQ(MeanNoise({{2, 2, 2}, {2, 6, 2}}).value, 0.125);
  // s^2 = 1, the mean of 1/n is 2/3 and the means 2 and 4 have variance 2, which gives 1/3.
  EXPECT_DOUBLE_EQ(MeanNoise({{3, 2, 1}, {1, 4, 0}}).value, 1.0 * ((1.0 / 3 + 1) / 2) / 2);
  EXPECT_FALSE(MeanNoise({{1, 2, 0}, {1, 4, 0}}).defined);
  // The runs vary within their points, but both means are 1, so the divisor is zero.
  EXPECT_FALSE(MeanNoise({{2, 1, 1}, {2, 1, 1}}).defined);
}

TEST(SensitivityTest, QuantilesInterpolateBetweenOrderStatistics) {
  // The values are passed unsorted on purpose: Quantile has to order them itself.
  EXPECT_EQ(Quantile({3, 1, 2, 4}, 0), 1);
  EXPECT_EQ(Quantile({3, 1, 2, 4}, 1), 4);
  // h = 3 * 0.5 = 1.5, halfway between the sorted values 2 and 3.
  EXPECT_DOUBLE_EQ(Quantile({3, 1, 2, 4}, 0.5), 2.5);
  EXPECT_DOUBLE_EQ(Quantile({0, 10}, 0.025), 0.25);
  // With one value h is 0 for any q, and there is no upper neighbour to interpolate with.
  EXPECT_EQ(Quantile({7}, 0.975), 7);
}

}  // namespace
