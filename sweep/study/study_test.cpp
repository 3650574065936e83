#include "sweep/study/study.h"

#include <string>

#include <gtest/gtest.h>

namespace {

constexpr const char* kSeeds = "[seeds]\nRandomSeed = { first = 1, count = 2 }\n";

TEST(StudyTest, ReadsTheTablesInFileOrder) {
  Study study;
  ASSERT_EQ(ParseStudy("# a comment\n"
                       "[base]\nTraderCount = 24\nGMax = 30\n"
                       "[grid]\nRefusalPayoff = [-1.6, -0.5, 0]\nBuyerQuota = [2, 1]\n"
                       "[seeds]\nRandomSeed = [17, 3, 99]\n",
                       "s.toml", &study),
            "");
  ASSERT_EQ(study.base.size(), 2u);
  EXPECT_EQ(study.base[0], std::make_pair(std::string("TraderCount"), std::string("24")));
  EXPECT_EQ(study.base[1], std::make_pair(std::string("GMax"), std::string("30")));
  ASSERT_EQ(study.grid.size(), 2u);
  EXPECT_EQ(study.grid[0].name, "RefusalPayoff");
  EXPECT_EQ(study.grid[0].values, (std::vector<std::string>{"-1.6", "-0.5", "0"}));
  EXPECT_EQ(study.grid[1].name, "BuyerQuota");
  EXPECT_EQ(study.grid[1].values, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(study.seeds, (std::vector<std::int16_t>{17, 3, 99}));
  EXPECT_EQ(study.PointCount(), 6);
  EXPECT_EQ(study.RunCount(), 18);
}

TEST(StudyTest, SeedRangesAndAStudyWithoutGrid) {
  Study study;
  ASSERT_EQ(ParseStudy("[seeds]\nRandomSeed = { count = 3, first = 32765 }\n", "s.toml", &study), "");
  EXPECT_EQ(study.seeds, (std::vector<std::int16_t>{32765, 32766, 32767}));
  EXPECT_EQ(study.PointCount(), 1);
  ASSERT_EQ(ParseStudy("[seeds]\nRandomSeed = { first = -32768, count = 1 }\n", "s.toml", &study), "");
  EXPECT_EQ(study.seeds, (std::vector<std::int16_t>{-32768}));
}

TEST(StudyTest, RealsBecomeTheShortestTextOfTheirFloat) {
  Study study;
  ASSERT_EQ(ParseStudy(std::string("[base]\nMutationRate = 0.1000000001\nSucker = -2\n"
                                   "Temptation = 3.4028235e38\n") + kSeeds,
                       "s.toml", &study),
            "");
  EXPECT_EQ(study.base[0].second, "0.1");
  EXPECT_EQ(study.base[1].second, "-2");
  EXPECT_EQ(study.base[2].second, "3.4028235e+38");
}

TEST(StudyTest, ErrorsNameTheFileTheLineAndTheKey) {
  struct Case {
    std::string text;
    std::string where;    // "s.toml:<line>:"
    std::string message;  // a part of the message, the key included
  } cases[] = {
      {"[base]\nGMax = \n", "s.toml:2:", "malformed TOML"},
      {"[base]\nRefusalPayof = 1\n", "s.toml:2:", "unknown key RefusalPayof in [base] (did you mean RefusalPayoff?)"},
      {"[base]\nZebra = 1\n", "s.toml:2:", "unknown key Zebra in [base]"},
      {"[grd]\nGMax = [1]\n", "s.toml:1:", "unknown table [grd] (did you mean [grid]?)"},
      {"GMax = 3\n", "s.toml:1:", "key GMax stands outside [base], [grid] and [seeds]"},
      {"[base]\nGMax = 1\nGMax = 2\n", "s.toml:3:", "GMax is given twice"},
      {"[base]\nGMax = 1\n[base]\n", "s.toml:3:", "base is given twice"},
      {"[base]\nGMax = 1\n[grid]\nGMax = [1, 2]\n", "s.toml:4:", "GMax stands in [grid] and, on line 2, in [base]"},
      {"[base]\nRandomSeed = 1\n", "s.toml:2:", "RandomSeed stands in [seeds], not in [base]"},
      {"[grid]\nRandomSeed = [1]\n", "s.toml:2:", "RandomSeed stands in [seeds], not in [grid]"},
      {"[base]\nGMax = \"30\"\n", "s.toml:2:", "GMax expects an integer, not a string"},
      {"[base]\nGMax = 3.0\n", "s.toml:2:", "GMax expects an integer, not a real"},
      {"[base]\nSucker = true\n", "s.toml:2:", "Sucker expects a number, not a boolean"},
      {"[base]\nGMax = 32768\n", "s.toml:2:", "GMax = 32768: expects an integer from -32768 to 32767"},
      {"[base]\nIMax = -32769\n", "s.toml:2:", "IMax = -32769: expects an integer from -32768 to 32767"},
      {"[base]\nSucker = 1e39\n", "s.toml:2:", "Sucker = 1e+39 is beyond the range of a 32-bit real"},
      {"[base]\nSucker = -inf\n", "s.toml:2:", "Sucker = -inf is beyond the range of a 32-bit real"},
      {"[base]\nSucker = nan\n", "s.toml:2:", "Sucker = nan is beyond the range of a 32-bit real"},
      {"[base]\nBothCoop = [1.0]\n", "s.toml:2:", "BothCoop expects a number, not a list"},
      {"[grid]\nGMax = 3\n", "s.toml:2:", "GMax in [grid] expects a list of values, not an integer"},
      {"[grid]\nGMax = []\n", "s.toml:2:", "GMax has an empty list"},
      {"[grid]\nGMax = [\n  1,\n  2.5,\n]\n", "s.toml:4:", "GMax expects an integer, not a real"},
      {"[grid]\nBuyerQuota = [1, 2, 1]\n", "s.toml:2:", "BuyerQuota lists the value 1 twice"},
      {"[grid]\nSucker = [0.1, 0.1000000001]\n", "s.toml:2:", "Sucker lists the value 0.1 twice"},
      {"[grid]\nSucker = [0, -0.0]\n", "s.toml:2:", "Sucker lists the value -0 twice"},
      {"[seeds]\nRandomSeed = []\n", "s.toml:2:", "RandomSeed has an empty list"},
      {"[seeds]\nRandomSeed = [1, 2, 1]\n", "s.toml:2:", "RandomSeed lists the seed 1 twice"},
      {"[seeds]\nRandomSeed = [1, 40000]\n", "s.toml:2:", "RandomSeed = 40000: expects an integer from -32768 to 32767"},
      {"[seeds]\nRandomSeed = 5\n", "s.toml:2:", "RandomSeed expects { first = F, count = N } or a list, not an integer"},
      {"[seeds]\nRandomSeed = { first = 1, cuont = 3 }\n", "s.toml:2:", "unknown key cuont in RandomSeed (did you mean count?)"},
      {"[seeds]\nRandomSeed = { first = 1 }\n", "s.toml:2:", "RandomSeed lacks count"},
      {"[seeds]\nRandomSeed = { first = 1, count = 0 }\n", "s.toml:2:", "RandomSeed count = 0: expects at least 1"},
      {"[seeds]\nRandomSeed = { first = 32000, count = 769 }\n", "s.toml:2:", "RandomSeed runs past 32767"},
      {"[seeds]\nRandomSeed = { first = 1.5, count = 2 }\n", "s.toml:2:", "RandomSeed first expects an integer, not a real"},
      {"[seeds]\nRandomSed = [1]\n", "s.toml:2:", "unknown key RandomSed in [seeds]: only RandomSeed stands there (did you mean RandomSeed?)"},
      {"[seeds]\n", "s.toml:", "[seeds] has no RandomSeed"},
      {"[base]\nGMax = 3\n", "s.toml:", "no [seeds] table"},
      {"[record]\ntrade = true\n", "s.toml:2:", "unknown key trade in [record] (did you mean trades?)"},
      {"[record]\ntrades = 1\n", "s.toml:2:", "trades in [record] expects true or false, not an integer"},
      {"[record]\ntrades = \"yes\"\n", "s.toml:2:", "trades in [record] expects true or false, not a string"},
      {"[record]\nnetwork_metric = false\n", "s.toml:2:", "unknown key network_metric in [record] (did you mean network_metrics?)"},
      {"[record]\ntraits = [true]\n", "s.toml:2:", "traits in [record] expects true or false, not a list"},
      {"[recrd]\ntrades = true\n", "s.toml:1:", "unknown table [recrd] (did you mean [record]?)"},
      {"[grid]\nGMax = [1,2,3,4,5,6,7,8,9,10]\nIMax = [1,2,3,4,5,6,7,8,9,10]\n"
       "TraderCount = [1,2,3,4,5,6,7,8,9,10]\nBuyerQuota = [1,2,3,4,5,6,7,8,9,10]\n"
       "[seeds]\nRandomSeed = { first = 1, count = 101 }\n",
       "s.toml:", "the study has 1010000 runs, more than 1000000"},
  };
  for (const Case& c : cases) {
    const bool needsSeeds = c.text.find("[seeds]") == std::string::npos &&
                            c.message.find("no [seeds]") == std::string::npos;
    Study study;
    const std::string error = ParseStudy(needsSeeds ? c.text + kSeeds : c.text, "s.toml", &study);
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\ngave: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(study.base.empty() && study.grid.empty() && study.seeds.empty()) << c.text;
  }
}

TEST(StudyTest, ReadsASampledDesignAndMapsItsValues) {
  Study study;
  ASSERT_EQ(ParseStudy(std::string("[sample]\nmethod = \"morris\"\npoints = 10\nseed = 3\nlevels = 6\n"
                                   "[sample.ranges]\nRefusalPayoff = { min = -2.0, max = 0 }\n"
                                   "BuyerQuota = { min = 1, max = 4 }\n"
                                   "MutationRate = { min = 0.0005, max = 0.05, scale = \"log\" }\n") +
                           kSeeds,
                       "s.toml", &study),
            "");
  ASSERT_TRUE(study.sampled);
  EXPECT_EQ(study.sample.method, SampleMethod::kMorris);
  EXPECT_EQ(study.sample.levels, 6);
  EXPECT_EQ(study.sample.seed, 3u);
  ASSERT_EQ(study.sample.ranges.size(), 3u);
  EXPECT_EQ(study.PointCount(), 40);
  EXPECT_EQ(study.RunCount(), 80);
  const RangeKey& payoff = study.sample.ranges[0];
  const RangeKey& quota = study.sample.ranges[1];
  const RangeKey& rate = study.sample.ranges[2];
  EXPECT_TRUE(quota.integer);
  EXPECT_TRUE(rate.log);
  struct Case {
    const RangeKey& key;
    double u;
    const char* value;
  } cases[] = {
      {payoff, 0, "-2"}, {payoff, 0.25, "-1.5"}, {payoff, 1, "0"}, {payoff, 0.1, "-1.8"},
      {quota, 0, "1"},   {quota, 0.2499, "1"},   {quota, 0.25, "2"}, {quota, 0.99, "4"},
      {quota, 1, "4"},   {rate, 0, "5e-04"},    {rate, 0.5, "0.005"}, {rate, 1, "0.05"},
  };
  for (const Case& c : cases) EXPECT_EQ(SampledValue(c.key, c.u), c.value) << c.key.name << " at " << c.u;

  ASSERT_EQ(ParseStudy(std::string("[sample]\nmethod = \"sobol\"\npoints = 16\nseed = 1\n"
                                   "[sample.ranges]\nSucker = { min = -3, max = -1 }\nGMax = { min = 1, max = 9 }\n") +
                           kSeeds,
                       "s.toml", &study),
            "");
  EXPECT_EQ(study.PointCount(), 16 * 4);
  EXPECT_EQ(study.sample.levels, 4);
}

TEST(StudyTest, SampleErrorsNameTheFileTheLineAndTheKey) {
  const std::string head = "[sample]\nmethod = \"lhs\"\npoints = 8\nseed = 1\n[sample.ranges]\n";
  struct Case {
    std::string text;
    std::string where;
    std::string message;
  } cases[] = {
      {"[sample]\nmethod = \"sobel\"\n", "s.toml:2:", "unknown method \"sobel\": sobol, morris or lhs (did you mean sobol?)"},
      {"[sample]\nmethod = 1\n", "s.toml:2:", "method expects a string, not an integer"},
      {"[sample]\nmethd = 1\n", "s.toml:2:", "unknown key methd in [sample] (did you mean method?)"},
      {"[sample]\nmethod = \"lhs\"\nseed = 1\n[sample.ranges]\nGMax = { min = 1, max = 2 }\n", "s.toml:1:", "[sample] lacks points"},
      {"[sample]\nmethod = \"lhs\"\npoints = 8\n[sample.ranges]\nGMax = { min = 1, max = 2 }\n", "s.toml:1:", "[sample] lacks seed"},
      {"[sample]\nmethod = \"lhs\"\npoints = 8\nseed = 1\n", "s.toml:1:", "[sample] has no [sample.ranges]"},
      {"[sample]\nmethod = \"lhs\"\npoints = 1\nseed = 1\n", "s.toml:3:", "points = 1: expects at least 2"},
      {"[sample]\nmethod = \"sobol\"\npoints = 24\nseed = 1\n[sample.ranges]\nGMax = { min = 1, max = 2 }\n", "s.toml:3:", "points = 24: sobol expects a power of 2"},
      {"[sample]\nmethod = \"morris\"\npoints = 8\nseed = 1\nlevels = 5\n", "s.toml:5:", "levels = 5: expects an even number from 2 to 1000"},
      {"[sample]\nmethod = \"lhs\"\npoints = 8\nseed = 1\nlevels = 4\n[sample.ranges]\nGMax = { min = 1, max = 2 }\n", "s.toml:5:", "levels is for method morris, not lhs"},
      {head + "GMax = { min = 2, max = 2 }\n", "s.toml:6:", "GMax: min 2 is not below max 2"},
      {head + "Sucker = { min = 0.5, max = -1 }\n", "s.toml:6:", "Sucker: min 0.5 is not below max -1"},
      {head + "Sucker = { min = 0.1, max = 0.1000000001 }\n", "s.toml:6:", "Sucker: min 0.1 is not below max 0.1"},
      {head + "Sucker = { min = 0, max = 1, scale = \"log\" }\n", "s.toml:6:", "Sucker: a log scale needs min above 0, not 0"},
      {head + "Sucker = { min = 1, max = 2, scale = \"ln\" }\n", "s.toml:6:", "Sucker scale expects \"linear\" or \"log\""},
      {head + "GMax = { min = 1, max = 9, scale = \"log\" }\n", "s.toml:6:", "GMax is an integer key: scale = \"log\" is for real keys"},
      {head + "GMax = { min = 1.5, max = 9 }\n", "s.toml:6:", "GMax expects an integer, not a real (its min)"},
      {head + "GMax = { min = 1, max = 40000 }\n", "s.toml:6:", "GMax = 40000: expects an integer from -32768 to 32767 (its max)"},
      {head + "GMax = { min = 1 }\n", "s.toml:6:", "GMax lacks max"},
      {head + "GMax = { min = 1, max = 3, step = 1 }\n", "s.toml:6:", "unknown key step in the range of GMax"},
      {head + "GMax = [1, 3]\n", "s.toml:6:", "GMax expects { min = A, max = B }, not a list"},
      {head + "GMax = { min = 1, max = 3 }\nGMax = { min = 1, max = 3 }\n", "s.toml:7:", "GMax is given twice"},
      {head + "RandomSeed = { min = 1, max = 3 }\n", "s.toml:6:", "RandomSeed stands in [seeds], not in [sample.ranges]"},
      {head + "Gmax = { min = 1, max = 3 }\n", "s.toml:6:", "unknown key Gmax in [sample.ranges] (did you mean GMax?)"},
      {"[base]\nGMax = 3\n" + head + "GMax = { min = 1, max = 3 }\n", "s.toml:8:", "GMax stands in [sample.ranges] and, on line 2, in [base]"},
      {"[grid]\nIMax = [3, 4]\n" + head + "GMax = { min = 1, max = 3 }\n", "s.toml:", "the study has both [grid] (line 1) and [sample]"},
      {"[sample]\nmethod = \"sobol\"\npoints = 262144\nseed = 1\n[sample.ranges]\nGMax = { min = 1, max = 3 }\n"
       "[seeds]\nRandomSeed = [1, 2]\n", "s.toml:", "the study has 1572864 runs, more than 1000000"},
  };
  for (const Case& c : cases) {
    const bool needsSeeds = c.text.find("[seeds]") == std::string::npos;
    Study study;
    const std::string error = ParseStudy(needsSeeds ? c.text + kSeeds : c.text, "s.toml", &study);
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\ngave: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(study.sampled) << c.text;
  }
}

// The recorded files, by key, as a line: "metrics network ...".
std::string RecordedKeys(const Recording& recording) {
  std::string keys;
  for (const RunDataFile& file : RunDataFiles(recording)) keys += (keys.empty() ? "" : " ") + std::string(file.key);
  return keys;
}

TEST(StudyTest, RecordsWhatTheStudysKindUsesUnlessRecordSaysOtherwise) {
  const std::string grid = "[grid]\nGMax = [2, 3]\n";
  const std::string sampled =
      "[sample]\nmethod = \"lhs\"\npoints = 4\nseed = 1\n[sample.ranges]\nGMax = { min = 1, max = 3 }\n";
  const struct {
    std::string text;
    std::string recorded;
  } cases[] = {
      {grid, "metrics network strategies network_metrics traits"},
      {"", "metrics network strategies network_metrics traits"},
      {grid + "[record]\ntrades = true\ntraits = false\nnetwork = false\n",
       "metrics strategies network_metrics trades"},
      {sampled, "metrics"},
      {"[record]\nnetwork_metrics = true\nmetrics = true\n" + sampled, "metrics network_metrics"},
  };
  for (const auto& c : cases) {
    Study study;
    ASSERT_EQ(ParseStudy(c.text + kSeeds, "s.toml", &study), "") << c.text;
    EXPECT_EQ(RecordedKeys(study.recording), c.recorded) << c.text;
  }
  // Every file but metrics may be switched off.
  Study study;
  EXPECT_EQ(ParseStudy(std::string("[record]\nmetrics = false\n") + kSeeds, "s.toml", &study),
            "s.toml:2: metrics in [record] cannot be false: every run records its metrics");
}

TEST(StudyTest, AFileThatCannotBeReadIsNamed) {
  Study study;
  std::string text;
  const std::string error = ReadStudy("/nonexistent/s.toml", &study, &text);
  EXPECT_NE(error.find("/nonexistent/s.toml"), std::string::npos) << error;
}

}  // namespace
