#include "sweep/results/stats.h"

#include <gtest/gtest.h>

namespace {

TEST(StatsTest, MeanSampleDeviationAndStudentInterval) {
  // t(0.975, 4) = 2.7764451051977987; sd = sqrt(2.5).
  const SampleSummary five = Summarize({1, 2, 3, 4, 5});
  EXPECT_EQ(five.n, 5u);
  EXPECT_DOUBLE_EQ(five.mean, 3);
  EXPECT_DOUBLE_EQ(five.sd, 1.5811388300841898);
  EXPECT_NEAR(five.ciLow, 3 - 1.9632432, 1e-7);
  EXPECT_NEAR(five.ciHigh, 3 + 1.9632432, 1e-7);
  // Two values: t(0.975, 1) = 12.706204736174698, half width t * sd / sqrt(2).
  const SampleSummary two = Summarize({0, 1});
  EXPECT_NEAR(two.ciHigh - two.mean, 12.706204736174698 * 0.5, 1e-9);
  // Equal values have no spread and a point interval.
  const SampleSummary same = Summarize({-0.25, -0.25, -0.25});
  EXPECT_EQ(same.sd, 0);
  EXPECT_EQ(same.ciLow, -0.25);
  EXPECT_EQ(same.ciHigh, -0.25);
}

TEST(StatsTest, OneValueHasNoSpread) {
  const SampleSummary one = Summarize({0.7});
  EXPECT_FALSE(one.HasSpread());
  EXPECT_EQ(one.mean, 0.7);
  EXPECT_TRUE(Summarize({1, 2}).HasSpread());
}

TEST(StatsTest, ASmallSpreadFarFromZeroKeepsItsPrecision) {
  EXPECT_DOUBLE_EQ(Summarize({1e9 + 1, 1e9 + 2, 1e9 + 3}).sd, 1);
}

}  // namespace
