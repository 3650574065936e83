/*
 * Checks the classification, interval, quantile and mode functions and the per-point table against
 * values worked out apart from them. The numeric tests call one function at a time, the quantile
 * test through the finished CSV row. The two table tests start from CSV text instead: Market puts
 * the header in front of the rows, ParseCsv turns the text into a table, and OutcomeTable::Add
 * classifies it or returns its error line. Each test builds its own data, so they share no state.
 */
#include "sweep/results/outcomes.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each rule at its threshold and on either side, in the order the rules
// are tried.
TEST(OutcomesTest, ClassesByTheFirstRuleThatHolds) {
  // The names and expected classes below hold for the default thresholds 0.5, 0.9, 0.1 and 0.5; a
  // changed default in the study's settings breaks them.
  const OutcomeThresholds defaults;
  // With 10 traders and 10 cycles the isolation limit is 0.5 x 10 x 10 = 50 wallflower cycles, so
  // 50 is isolated and 49 goes on to the next rule. Cooperation is cc + cd: 79 + 10 = 89 of 100
  // misses 0.9, and with cd + dc = 21 the run ends up mixed.
  struct Case {
    const char* name;
    MarketCounts counts;  // traders, games, cc, cd, dc, wallflower cycles
    double cycles;
    const char* expected;
  } cases[] = {
      {"no games", {10, 0, 0, 0, 0, 3}, 10, "isolated"},
      {"half the trader-cycles wallflowers, though every game cooperative", {10, 20, 20, 0, 0, 50}, 10,
       "isolated"},
      {"just below half", {10, 20, 20, 0, 0, 49}, 10, "cooperative"},
      {"cooperation at 0.9", {10, 100, 80, 10, 10, 0}, 10, "cooperative"},
      {"cooperation below 0.9", {10, 100, 79, 10, 11, 0}, 10, "mixed"},
      {"cooperation at 0.1", {10, 100, 0, 10, 10, 0}, 10, "defecting"},
      {"exploitation at 0.5", {10, 100, 25, 25, 25, 0}, 10, "exploitative"},
      {"exploitation below 0.5", {10, 100, 30, 24, 25, 0}, 10, "mixed"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(kOutcomeClasses[static_cast<std::size_t>(Classify(c.counts, c.cycles, defaults))], c.expected)
        << c.name;
  }
  OutcomeThresholds strict;
  // At 1.0 every game must count as cooperative: 99 + 1 of 100 passes, 98 + 1 does not.
  strict.cooperative = 1.0;
  // The limit becomes 0 cycles, which 0 wallflower cycles already reach, and isolation is tried
  // before cooperation.
  strict.isolated = 0.0;  // every generation isolated
  EXPECT_STREQ(kOutcomeClasses[static_cast<std::size_t>(Classify({10, 100, 100, 0, 0, 0}, 10, strict))], "isolated");
  strict.isolated = 1.0;
  EXPECT_STREQ(kOutcomeClasses[static_cast<std::size_t>(Classify({10, 100, 99, 1, 0, 0}, 10, strict))], "cooperative");
  EXPECT_STREQ(kOutcomeClasses[static_cast<std::size_t>(Classify({10, 100, 98, 1, 1, 0}, 10, strict))], "mixed");
}

// Against the closed form: centre (k + z^2/2) / (n + z^2), half-width
// z sqrt(k (n - k) / n + z^2 / 4) / (n + z^2), z = 1.959963984540054.
TEST(OutcomesTest, WilsonIntervals) {
  const double z = 1.959963984540054;
  for (auto [k, n] : std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {44, 64}, {9, 64}, {0, 64}, {64, 64}, {1, 2}}) {
    const double centre = (k + z * z / 2) / (n + z * z);
    const double half = z * std::sqrt(static_cast<double>(k) * (n - k) / n + z * z / 4) / (n + z * z);
    const auto [low, high] = WilsonInterval(k, n);
    // At k = 0 centre and half-width are both (z^2 / 2) / (n + z^2), so the lower end is exactly
    // 0; by symmetry the upper end is 1 at k = n.
    EXPECT_NEAR(low, k == 0 ? 0.0 : centre - half, 1e-14) << k << "/" << n;
    EXPECT_NEAR(high, k == n ? 1.0 : centre + half, 1e-14) << k << "/" << n;
    // No tolerance here: rounding must not push an end past the share itself, not even at 0 or 1.
    EXPECT_LE(low, static_cast<double>(k) / n);
    EXPECT_GE(high, static_cast<double>(k) / n);
  }
  // 44 of 64, worked by hand: [0.5661, 0.7877] to four places.
  const auto [low, high] = WilsonInterval(44, 64);
  EXPECT_NEAR(low, 0.5661, 5e-5);
  EXPECT_NEAR(high, 0.7877, 5e-5);
}

// R: quantile(x, c(0, .1, .25, .5, .75, .9, 1), type = 7).
TEST(OutcomesTest, QuantilesAsRType7WithTies) {
  struct Case {
    std::vector<double> values;
    std::string row;
  } cases[] = {
      {{3, 1, 2, 2, 1, 1}, "6,1,1,1,1.5,2,2.5,3,1\n"},  // ties: quantile(c(1,1,1,2,2,3))
      {{5}, "1,5,5,5,5,5,5,5,1\n"},
      {{0, 10}, "2,0,1,2.5,5,7.5,9,10,2\n"},
      {{4, 4, 4, 4}, "4,4,4,4,4,4,4,4,1\n"},
      {{}, "0,,,,,,,,0\n"},
  };
  // The values go in unsorted and the lead is empty, so the row starts with the number of runs. In
  // the first case q90 has h = 5 x 0.9 = 4.5, halfway between the sorted values 2 and 3, hence
  // 2.5.
  for (const Case& c : cases) EXPECT_EQ(DistributionRow("", c.values), c.row);
}

// Two attractors give two modes, one cluster one, however the values lie
// within it; a far outlier is a mode of its own.
TEST(OutcomesTest, ModesOfBimodalAndUnimodalRuns) {
  std::vector<double> bimodal, unimodal, skewed;
  // 44 runs lie in 0.92 to 0.963 and 9 in 0.02 to 0.06; the 11 spread from 0.2 to 0.8 must not add
  // a mode between them.
  for (int i = 0; i < 44; ++i) bimodal.push_back(0.92 + 0.001 * i);
  for (int i = 0; i < 9; ++i) bimodal.push_back(0.02 + 0.005 * i);
  for (int i = 0; i < 11; ++i) bimodal.push_back(0.2 + 0.06 * i);
  // A normal sample by its quantiles: smooth, one peak.
  for (int i = 1; i <= 64; ++i) unimodal.push_back(std::erfc(2.0 * (1.0 - (i - 0.5) / 64.0)) - 1.0);
  for (int i = 0; i < 30; ++i) skewed.push_back(std::exp(0.05 * i));
  EXPECT_EQ(CountModes(bimodal), 2);
  EXPECT_EQ(CountModes(unimodal), 1);
  EXPECT_EQ(CountModes(skewed), 1);
  // The 50 is one value in five, enough for its peak to clear kModeShare.
  EXPECT_EQ(CountModes({1, 1.1, 0.9, 1.05, 50}), 2);
  EXPECT_EQ(CountModes({0, 0, 0, 1, 1, 1}), 2);
  // Equal values have no spread, so the bandwidth would be 0 and there is no density to evaluate.
  EXPECT_EQ(CountModes({7, 7, 7}), 1);
  EXPECT_EQ(CountModes({}), 0);
}

std::string Market(const std::string& rows) {
  return "generation,kind,traders,games,cc,cd,dc,dd,trade_payoff,refusal_payoff,wallflower_payoff,"
         "wallflower_cycles,isolated,score_mean,score_sd,seller_gain,efficiency\n" + rows;
}

// Three runs of one point: every class row of every generation, zero
// counts included, with its interval.
TEST(OutcomesTest, TableCountsRunsPerClass) {
  // Point 1 never gets a run, which shows that such a point yields no rows at all.
  OutcomeTable table(2);
  // The PureBuyer row must be skipped; counted as well, it would double the runs of generation 1.
  const std::string cooperative = "1,PureBuyer,2,10,10,0,0,0,,,,0,0,,,,\n1,all,4,20,20,0,0,0,,,,0,0,,,,\n";
  // In generation 2 the runs part: 19 of 20 games cooperative, no games at all, and cd + dc = 16
  // of 20, which is exploitative.
  for (const std::string& rows :
       {cooperative + "2,all,4,20,19,0,0,1,,,,0,0,,,,\n", cooperative + "2,all,4,0,0,0,0,0,,,,8,4,,,,\n",
        cooperative + "2,all,4,20,2,8,8,2,,,,0,0,,,,\n"}) {
    CsvTable csv;
    ASSERT_EQ(ParseCsv(Market(rows), "m.csv", &csv), "");
    ASSERT_EQ(table.Add(csv, "m.csv", 2, 2.0, OutcomeThresholds{}), "");
  }
  EXPECT_EQ(table.Rows(1, "1,a,"), "");
  const auto [low1, high1] = WilsonInterval(1, 3);
  const auto [low0, high0] = WilsonInterval(0, 3);
  const std::string one = "0.3333333333333333," + CsvNumber(low1) + "," + CsvNumber(high1) + "\n";
  const std::string none = "0,0," + CsvNumber(high0) + "\n";
  EXPECT_EQ(table.Rows(2, "2,b,"),
            "2,b,1,isolated,0," + none + "2,b,1,cooperative,3,1," + CsvNumber(WilsonInterval(3, 3).first) +
                ",1\n2,b,1,defecting,0," + none + "2,b,1,exploitative,0," + none + "2,b,1,mixed,0," + none +
                "2,b,2,isolated,1," + one + "2,b,2,cooperative,1," + one + "2,b,2,defecting,0," + none +
                "2,b,2,exploitative,1," + one + "2,b,2,mixed,0," + none);
}

TEST(OutcomesTest, BadMarketFilesNameFileAndLine) {
  // The last case names no line, since a row that is absent has none.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"generation,kind,traders,games,cc,cd,dc\n1,all,1,1,1,0,0\n", "m.csv:1: no column wallflower_cycles"},
      {Market("x,all,4,20,20,0,0,0,,,,0,0,,,,\n"), "m.csv:2: generation \"x\" is not a whole number from 1"},
      {Market("1,all,4,many,20,0,0,0,,,,0,0,,,,\n"), "m.csv:2: games \"many\" is not a number"},
      {Market("1,PureBuyer,4,20,20,0,0,0,,,,0,0,,,,\n"), "m.csv: generation 1 has no row of kind all"},
  };
  for (const Case& c : cases) {
    OutcomeTable table(1);
    CsvTable csv;
    ASSERT_EQ(ParseCsv(c.text, "m.csv", &csv), "");
    EXPECT_EQ(table.Add(csv, "m.csv", 1, 10.0, OutcomeThresholds{}), c.error);
  }
}

}  // namespace
