/*
 * Checks how ParseStudy turns the TOML text of a study into a Study, or refuses it with a one-line
 * error that starts with the file name. Texts are joined from shared fragments; an accepted one
 * has its tables, points and runs compared, a refused one the start and a part of its error. The
 * lines named in expected errors are counted through the joined fragments, so adding a line to a
 * fragment shifts them in the cases that build on it. Several tests parse repeatedly into one
 * Study, so values left over from the earlier text would show.
 */
#include "sweep/study/study.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Completes texts that are about something else, since a study without [seeds] is refused. It is
// appended, never put in front, so that the lines before it keep their numbers in expected errors.
// It gives the seeds 1 and 2, hence two runs for each point of a grid or sample.
constexpr const char* kSeeds = "[seeds]\nRandomSeed = { first = 1, count = 2 }\n";

TEST(StudyTest, ReadsTheTablesInFileOrder) {
  Study study;
  // The input is out of order on purpose: TraderCount before GMax, quota 2 before 1, seed 17
  // before 3. Sorting at any level would fail the comparisons below.
  ASSERT_EQ(ParseStudy("# a comment\n"
                       "[base]\nTraderCount = 24\nGMax = 30\n"
                       "[grid]\nRefusalPayoff = [-1.6, -0.5, 0]\nBuyerQuota = [2, 1]\n"
                       "[seeds]\nRandomSeed = [17, 3, 99]\n",
                       "s.toml", &study),
            "");
  ASSERT_EQ(study.base.size(), 2u);
  // Base values are kept as text, not as numbers, so the expected second member is a string even
  // for an integer key.
  EXPECT_EQ(study.base[0], std::make_pair(std::string("TraderCount"), std::string("24")));
  EXPECT_EQ(study.base[1], std::make_pair(std::string("GMax"), std::string("30")));
  ASSERT_EQ(study.grid.size(), 2u);
  EXPECT_EQ(study.grid[0].name, "RefusalPayoff");
  EXPECT_EQ(study.grid[0].values, (std::vector<std::string>{"-1.6", "-0.5", "0"}));
  EXPECT_EQ(study.grid[1].name, "BuyerQuota");
  EXPECT_EQ(study.grid[1].values, (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(study.seeds, (std::vector<std::int16_t>{17, 3, 99}));
  // 3 payoffs x 2 quotas make 6 points; 6 points x 3 seeds make 18 runs.
  EXPECT_EQ(study.PointCount(), 6);
  EXPECT_EQ(study.RunCount(), 18);
}

TEST(StudyTest, SeedRangesAndAStudyWithoutGrid) {
  Study study;
  // Count stands before first to show that the order inside the braces does not matter. The last
  // seed is first + count - 1 = 32765 + 3 - 1 = 32767, the top of a 16-bit integer, so this range
  // ends exactly on the limit.
  ASSERT_EQ(ParseStudy("[seeds]\nRandomSeed = { count = 3, first = 32765 }\n", "s.toml", &study), "");
  EXPECT_EQ(study.seeds, (std::vector<std::int16_t>{32765, 32766, 32767}));
  // Without a grid there is still one point, the base values alone, not zero.
  EXPECT_EQ(study.PointCount(), 1);
  // The other end of the 16-bit range. The same Study is parsed into again, and the single seed
  // expected below shows that the three earlier seeds are replaced, not added to.
  ASSERT_EQ(ParseStudy("[seeds]\nRandomSeed = { first = -32768, count = 1 }\n", "s.toml", &study), "");
  EXPECT_EQ(study.seeds, (std::vector<std::int16_t>{-32768}));
}

TEST(StudyTest, RealsBecomeTheShortestTextOfTheirFloat) {
  Study study;
  // Real keys pass through a 32-bit float before they become text. 0.1000000001 has the same
  // nearest float as 0.1, so it comes out as 0.1; -2 is accepted for a real key although it is
  // written as an integer; 3.4028235e38 is the largest finite float and must not be refused as out
  // of range.
  ASSERT_EQ(ParseStudy(std::string("[base]\nMutationRate = 0.1000000001\nSucker = -2\n"
                                   "Temptation = 3.4028235e38\n") + kSeeds,
                       "s.toml", &study),
            "");
  EXPECT_EQ(study.base[0].second, "0.1");
  EXPECT_EQ(study.base[1].second, "-2");
  EXPECT_EQ(study.base[2].second, "3.4028235e+38");
}

TEST(StudyTest, ErrorsNameTheFileTheLineAndTheKey) {
  // Some numbers sit just past a limit. Seeds from 32000 with count 769 end at 32000 + 769 - 1 =
  // 32768, one too many. Four lists of 10 values and 101 seeds make 10000 x 101 = 1010000 runs.
  // The count 9223372036854775807 is the largest signed 64-bit integer, so adding first = 2 to it
  // would overflow; the range has to be refused without forming that sum.
  struct Case {
    // A std::string and not a const char*, because one case holds a NUL byte inside its text and
    // is built with an explicit length of 25. A plain literal would end at that byte.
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
      {"[record]\nmarket = 0\n", "s.toml:2:", "market in [record] expects true or false, not an integer"},
      {"[outcomes]\ncooperative = 1.5\n", "s.toml:2:", "cooperative in [outcomes] must lie in [0, 1], not 1.5"},
      {"[outcomes]\nisolated = -0.1\n", "s.toml:2:", "isolated in [outcomes] must lie in [0, 1], not -0.1"},
      {"[outcomes]\ndefecting = nan\n", "s.toml:2:", "defecting in [outcomes] must lie in [0, 1], not nan"},
      {"[outcomes]\nexploitative = \"half\"\n", "s.toml:2:",
       "exploitative in [outcomes] expects a number from 0 to 1, not a string"},
      {"[outcomes]\ncooperation = 0.8\n", "s.toml:2:", "unknown key cooperation in [outcomes] (did you mean cooperative?)"},
      {"[outcome]\ncooperative = 0.8\n", "s.toml:1:", "unknown table [outcome] (did you mean [outcomes]?)"},
      {"[grid]\nGMax = [1,2,3,4,5,6,7,8,9,10]\nIMax = [1,2,3,4,5,6,7,8,9,10]\n"
       "TraderCount = [1,2,3,4,5,6,7,8,9,10]\nBuyerQuota = [1,2,3,4,5,6,7,8,9,10]\n"
       "[seeds]\nRandomSeed = { first = 1, count = 101 }\n",
       "s.toml:", "the study has 1010000 runs, more than 1000000"},
      {"[seeds]\nRandomSeed = { first = 2, count = 9223372036854775807 }\n", "s.toml:2:",
       "RandomSeed runs past 32767: first = 2, count = 9223372036854775807"},
      // Control characters the message quotes from the file stay on its line.
      {std::string("[record]\ntrades = tr\x01\0ue\n", 25), "s.toml:2:", "saw 'tr\\x01'"},
      {"[base]\n\"Tr\\nader\\u007f\" = 1\n", "s.toml:2:", "unknown key Tr\\x0aader\\x7f in [base]"},
  };
  for (const Case& c : cases) {
    // The shared seeds are added only where the text has no [seeds] of its own, as a second table
    // would be an error itself. The case that expects "no [seeds] table" is left alone, or the
    // error it waits for could not arise.
    const bool needsSeeds = c.text.find("[seeds]") == std::string::npos &&
                            c.message.find("no [seeds]") == std::string::npos;
    Study study;
    const std::string error = ParseStudy(needsSeeds ? c.text + kSeeds : c.text, "s.toml", &study);
    // rfind with position 0 can match only at the start, so this asks whether the error begins
    // with c.where. A where of just "s.toml:" leaves open whether a line number follows.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\ngave: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    // The error has to stay on one line even where it quotes a key or value with a newline in it;
    // the last cases expect such characters as \x01 and \x0a.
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
  // The method and levels given in the text. Levels is 6 here, not the 4 that a study without the
  // key gets, which the second parse below relies on.
  EXPECT_EQ(study.sample.method, SampleMethod::kMorris);
  EXPECT_EQ(study.sample.levels, 6);
  EXPECT_EQ(study.sample.seed, 3u);
  ASSERT_EQ(study.sample.ranges.size(), 3u);
  // Morris takes points x (ranges + 1) points: 10 x (3 + 1) = 40. With the two shared seeds that
  // makes 80 runs.
  EXPECT_EQ(study.PointCount(), 40);
  EXPECT_EQ(study.RunCount(), 80);
  // These references, and the ones the cases hold, point into study.sample.ranges. They are used
  // up before the second ParseStudy into the same study, which may replace the vector; do not use
  // them after it.
  const RangeKey& payoff = study.sample.ranges[0];
  const RangeKey& quota = study.sample.ranges[1];
  const RangeKey& rate = study.sample.ranges[2];
  EXPECT_TRUE(quota.integer);
  EXPECT_TRUE(rate.log);
  // u runs from 0 to 1 across the range. A linear real is min + u x (max - min): -2 + 0.25 x 2 =
  // -1.5. An integer range gives each value an equal share of u, so with 1 to 4 the value changes
  // at 0.25, and u = 1 yields 4 and not 5. A log range is even in the logarithm: u = 0.5 gives the
  // geometric mean, the root of 0.0005 x 0.05, which is 0.005.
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
  // -2 + 1 x (1e-10 + 2) rounds above 1e-10: the top of the range, not past it.
  const RangeKey tiny{"RefusalPayoff", false, false, -2.0, 1e-10};
  // Doubles just above 2 lie about 4e-16 apart, so 1e-10 + 2 loses digits of the 1e-10 that a
  // 32-bit real still holds. Without a limit at max, the text would differ from "1e-10".
  EXPECT_EQ(SampledValue(tiny, 1), "1e-10");

  // Parses a second method into the study that held the Morris design, so that anything kept from
  // the first would show in the checks below.
  ASSERT_EQ(ParseStudy(std::string("[sample]\nmethod = \"sobol\"\npoints = 16\nseed = 1\n"
                                   "[sample.ranges]\nSucker = { min = -3, max = -1 }\nGMax = { min = 1, max = 9 }\n") +
                           kSeeds,
                       "s.toml", &study),
            "");
  // Sobol takes points x (ranges + 2) points, written out here as 16 x (2 + 2) = 64.
  EXPECT_EQ(study.PointCount(), 16 * 4);
  // This text names no levels: 4 is the default, and the 6 of the earlier text is gone.
  EXPECT_EQ(study.sample.levels, 4);
}

TEST(StudyTest, SampleErrorsNameTheFileTheLineAndTheKey) {
  const std::string head = "[sample]\nmethod = \"lhs\"\npoints = 8\nseed = 1\n[sample.ranges]\n";
  // A key that is absent is reported at the line of the [sample] header, a wrong one at its own
  // line. Bounds are compared as 32-bit reals, so min 0.1 and max 0.1000000001 count as equal and
  // are refused. The last case counts its runs by the Sobol rule: 262144 x (1 + 2) points x 2
  // seeds = 1572864.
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
    // No case here expects a complaint about absent seeds, so looking for the table in the text is
    // enough, unlike in the loop for the other errors.
    const bool needsSeeds = c.text.find("[seeds]") == std::string::npos;
    Study study;
    const std::string error = ParseStudy(needsSeeds ? c.text + kSeeds : c.text, "s.toml", &study);
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\ngave: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Each case has a [sample] table, so sampled would be true if the parser had written to the
    // study before it found the error.
    EXPECT_FALSE(study.sampled) << c.text;
  }
}

// The recorded files, by key, as a line: "metrics network ...".
std::string RecordedKeys(const Recording& recording) {
  std::string keys;
  // The order is that of RunDataFiles, not that of the keys in [record]: a text naming
  // network_metrics before metrics still gives "metrics network_metrics". The expected strings
  // depend on this order. The space goes before every key but the first, so the line has none at
  // its ends.
  for (const RunDataFile& file : RunDataFiles(recording)) keys += (keys.empty() ? "" : " ") + std::string(file.key);
  return keys;
}

TEST(StudyTest, RecordsWhatTheStudysKindUsesUnlessRecordSaysOtherwise) {
  // Stands for the studies that record much by default: a grid, and likewise a study with neither
  // grid nor sample, records every file listed in the cases except trades.
  const std::string grid = "[grid]\nGMax = [2, 3]\n";
  // Stands for the studies that record little by default: a sampled one writes only metrics unless
  // [record] asks for more.
  const std::string sampled =
      "[sample]\nmethod = \"lhs\"\npoints = 4\nseed = 1\n[sample.ranges]\nGMax = { min = 1, max = 3 }\n";
  // Each key in [record] overrides the default of that one file, in either direction, and leaves
  // the others as they were. For a grid, trades = true adds a file and traits = false drops one;
  // for a sample, market = true adds market alone. Where [record] stands, before or after
  // [sample], makes no difference.
  const struct {
    std::string text;
    std::string recorded;
  } cases[] = {
      {grid, "metrics network strategies network_metrics traits market lineage"},
      {"", "metrics network strategies network_metrics traits market lineage"},
      {grid + "[record]\ntrades = true\ntraits = false\nnetwork = false\nlineage = false\n",
       "metrics strategies network_metrics market trades"},
      {grid + "[record]\nmarket = false\n", "metrics network strategies network_metrics traits lineage"},
      {sampled, "metrics"},
      {"[record]\nmarket = true\n" + sampled, "metrics market"},
      {"[record]\nnetwork_metrics = true\nmetrics = true\nlineage = true\n" + sampled,
       "metrics network_metrics lineage"},
  };
  for (const auto& c : cases) {
    Study study;
    ASSERT_EQ(ParseStudy(c.text + kSeeds, "s.toml", &study), "") << c.text;
    EXPECT_EQ(RecordedKeys(study.recording), c.recorded) << c.text;
  }
  // Every file but metrics may be switched off.
  Study study;
  // The whole error is compared here, not a part of it. Writing metrics = true is allowed, as a
  // case above does; only false is refused.
  EXPECT_EQ(ParseStudy(std::string("[record]\nmetrics = false\n") + kSeeds, "s.toml", &study),
            "s.toml:2: metrics in [record] cannot be false: every run records its metrics");
}

TEST(StudyTest, OutcomeThresholdsByDefaultOrAsGiven) {
  Study study;
  ASSERT_EQ(ParseStudy(kSeeds, "s.toml", &study), "");
  // The thresholds of a study without an [outcomes] table.
  EXPECT_EQ(study.outcomes, (OutcomeThresholds{0.5, 0.9, 0.1, 0.5}));
  // The limits 0 and 1 are themselves allowed, and integers are accepted for these real values.
  // The text leaves out defecting to show that a partly filled table keeps the default for the
  // rest.
  ASSERT_EQ(ParseStudy(std::string("[outcomes]\ncooperative = 1\nisolated = 0\nexploitative = 0.25\n") + kSeeds,
                       "s.toml", &study),
            "");
  // The members do not follow the order of the text: isolated comes first, then cooperative, then
  // defecting with its default 0.1, then exploitative.
  EXPECT_EQ(study.outcomes, (OutcomeThresholds{0.0, 1.0, 0.1, 0.25}));
}

TEST(StudyTest, AFileThatCannotBeReadIsNamed) {
  Study study;
  std::string text;
  // The path has to be one that does not exist on the machine running the test. Unlike the parse
  // errors, this check asks only that the path occurs somewhere in the error.
  const std::string error = ReadStudy("/nonexistent/s.toml", &study, &text);
  EXPECT_NE(error.find("/nonexistent/s.toml"), std::string::npos) << error;
}

}  // namespace

namespace {

const std::string kSearch =
    "[search]\nmethod = \"nsga2\"\nseed = 7\nevaluations = 400\npopulation = 40\nreplications = 2\n"
    "[search.ranges]\nRefusalPayoff = { min = -2.0, max = 0.0 }\nBuyerQuota = { min = 1, max = 4 }\n";
// Two objectives, the fewest nsga2 accepts. One aims at a target value and the other has a goal;
// an objective needs one of the two.
const std::string kObjectives =
    "[[search.objectives]]\nmeasure = \"coop_rate\"\ngeneration = 30\ntarget = 1.0\n"
    "[[search.objectives]]\nmeasure = \"avg_score\"\nkind = \"all\"\ngeneration = 30\ngoal = \"maximize\"\n";
const std::string kAbc =
    "[search]\nmethod = \"abc\"\nseed = 1\nevaluations = 1000\npopulation = 100\naccept = 0.5\nstop = 0.05\n"
    "[search.ranges]\nRefusalPayoff = { min = -2.0, max = 0.0 }\n";
const std::string kTarget = "[[search.targets]]\nmeasure = \"density\"\ngeneration = 3\nvalue = 0.4\nscale = 0.1\n";

TEST(StudyTest, ReadsASearchAndReplicationToAPrecision) {
  Study study;
  ASSERT_EQ(ParseStudy(kSearch + kObjectives + "[seeds]\nRandomSeed = { first = 1, count = 8 }\n", "s.toml", &study), "");
  ASSERT_TRUE(study.searched);
  EXPECT_TRUE(study.InRounds());
  EXPECT_EQ(study.search.method, SearchMethod::kNsga2);
  EXPECT_EQ(study.search.ranges.size(), 2u);
  ASSERT_EQ(study.search.objectives.size(), 2u);
  EXPECT_EQ(study.search.objectives[0].goal, Goal::kTarget);
  EXPECT_EQ(study.search.objectives[0].of.line, 11u);
  EXPECT_EQ(study.search.objectives[1].goal, Goal::kMaximize);
  // For a search these counts are those of one round: 40 points, the population, and 40 x 2
  // replications = 80 runs. The 8 seeds are only the supply that the replications draw on.
  // MostRuns covers the whole search: 400 evaluations x 2 = 800.
  EXPECT_EQ(study.PointCount(), 40);
  EXPECT_EQ(study.RunCount(), 80);
  EXPECT_EQ(study.MostRuns(), 800);

  ASSERT_EQ(ParseStudy(kAbc + kTarget + "[seeds]\nRandomSeed = [5]\n", "s.toml", &study), "");
  // The share accept = 0.5 of a population of 100 keeps 50.
  EXPECT_EQ(study.search.Kept(), 50);
  EXPECT_EQ(study.search.targets[0].scale, 0.1);

  // Here the number of seeds per point is open, between min and max. Seeds are laid out for the
  // largest case, 64 starting at 10. RunCount takes the smallest, 2 points x 4 = 8 runs, and
  // MostRuns the largest, 2 x 64 = 128.
  ASSERT_EQ(ParseStudy("[grid]\nGMax = [3, 4]\n[seeds]\nRandomSeed = { first = 10, min = 4, max = 64, step = 4, "
                       "measure = \"coop_rate\", kind = \"all\", generation = 20, half_width = 0.02 }\n",
                       "s.toml", &study),
            "");
  EXPECT_TRUE(study.replication.on);
  EXPECT_EQ(study.seeds.size(), 64u);
  EXPECT_EQ(study.seeds.front(), 10);
  EXPECT_EQ(study.RunCount(), 8);
  EXPECT_EQ(study.MostRuns(), 128);
}

// A search or replication records the file its measures are read from,
// unless [record] switched that file off, which is refused naming the key.
TEST(StudyTest, RecordsTheFilesASearchsMeasuresRead) {
  const std::string seeds = "[seeds]\nRandomSeed = { first = 1, count = 8 }\n";
  const std::string replicate =
      "[sample]\nmethod = \"lhs\"\npoints = 4\nseed = 1\n[sample.ranges]\nGMax = { min = 1, max = 3 }\n"
      "[seeds]\nRandomSeed = { first = 1, min = 4, max = 8, step = 4, measure = \"class:cooperative\", "
      "generation = 1, half_width = 0.1 }\n";
  // The added files follow from the measures: density brings network_metrics, p_cc traits, and
  // class:cooperative market, while coop_rate and avg_score need nothing beyond metrics. A
  // [record] key may add files to these, but not switch off one that a measure reads.
  const struct {
    std::string text;
    std::string recorded;  // or the error
  } cases[] = {
      {kSearch + kObjectives + seeds, "metrics"},
      {kAbc + kTarget + seeds, "metrics network_metrics"},
      {kSearch + kObjectives + "[[search.objectives]]\nmeasure = \"p_cc\"\ngeneration = 3\ngoal = \"maximize\"\n" + seeds,
       "metrics traits"},
      {kAbc + kTarget + "[record]\nlineage = true\n" + seeds, "metrics network_metrics lineage"},
      {replicate, "metrics market"},
      {kAbc + kTarget + "[record]\nnetwork_metrics = false\n" + seeds,
       "s.toml:16: network_metrics = false in [record] leaves out network-metrics.csv, which the measure density "
       "(line 11) is read from: set network_metrics = true"},
      {"[record]\nmarket = false\n" + replicate,
       "s.toml:2: market = false in [record] leaves out market.csv, which the measure class:cooperative (line 10) "
       "is read from: set market = true"},
  };
  for (const auto& c : cases) {
    Study study;
    const std::string error = ParseStudy(c.text, "s.toml", &study);
    // One string serves both outcomes: the list of files when the text parses, the whole error
    // when it does not. A case that fails unexpectedly thus shows its error in place of the list.
    EXPECT_EQ(error.empty() ? RecordedKeys(study.recording) : error, c.recorded) << c.text;
  }
}

// Every broken key of [search] and of replication, one line naming it.
TEST(StudyTest, SearchErrorsNameTheFileTheLineAndTheKey) {
  // Enough seeds for the two replications of kSearch, so that a case fails for its own reason and
  // not for a shortage of seeds.
  const std::string seeds = "[seeds]\nRandomSeed = { first = 1, count = 8 }\n";
  const std::string head = "[search]\nmethod = \"nsga2\"\nseed = 7\nevaluations = 400\n";
  const std::string ranges = "[search.ranges]\nRefusalPayoff = { min = -2.0, max = 0.0 }\n";
  // The closing brace is left off so that a case can finish the table itself, with " }" or with
  // one more key first. Two cases cut it at max or at half_width and write another ending; they
  // find the place by the text, so the spelling "max = 64" must stay as it is in both.
  const std::string rep = "[seeds]\nRandomSeed = { first = 1, min = 4, max = 64, step = 4, measure = \"coop_rate\", "
                          "generation = 20, half_width = 0.02";
  // A where of "s.toml:" alone checks just the file name. The range from 32000 with max = 1000 is
  // refused because replication reserves seeds up to its max: 32000 + 1000 - 1 = 32999, past
  // 32767, although min = 4 would fit.
  struct Case {
    std::string text;
    std::string where;
    std::string message;
  } cases[] = {
      {"[search]\nmethod = \"nsga3\"\n" + seeds, "s.toml:2:", "unknown method \"nsga3\" in [search]: nsga2 or abc (did you mean nsga2?)"},
      {"[search]\nmethod = 2\n" + seeds, "s.toml:2:", "method expects a string, not an integer"},
      {"[search]\nmethd = 2\n" + seeds, "s.toml:2:", "unknown key methd in [search] (did you mean method?)"},
      {"[search]\nseed = \"x\"\n" + seeds, "s.toml:2:", "seed expects an integer, not a string"},
      {"[search]\nevaluations = 0\n" + seeds, "s.toml:2:", "evaluations = 0: expects an integer from 1"},
      {"[search]\npopulation = 1\n" + seeds, "s.toml:2:", "population = 1: expects an integer from 2"},
      {"[search]\nreplications = 0\n" + seeds, "s.toml:2:", "replications = 0: expects an integer from 1"},
      {"[search]\nreevaluate = 1.5\n" + seeds, "s.toml:2:", "reevaluate = 1.5: expects a share from 0 to 1"},
      {"[search]\naccept = 1\n" + seeds, "s.toml:2:", "accept = 1: expects a share above 0 below 1"},
      {"[search]\nstop = 0\n" + seeds, "s.toml:2:", "stop = 0: expects a share above 0 below 1"},
      {"[search]\nmethod = \"abc\"\nseed = 1\nevaluations = 10\n" + ranges + seeds, "s.toml:1:", "[search] lacks population"},
      {head + "population = 40\n" + seeds, "s.toml:1:", "[search] has no [search.ranges]"},
      {head + "population = 42\n" + ranges + kObjectives + seeds, "s.toml:5:", "population = 42: nsga2 expects a multiple of 4, at least 8"},
      {head + "population = 40\n" + ranges + seeds, "s.toml:1:", "nsga2 needs at least 2 [[search.objectives]], not 0"},
      {head + "population = 40\naccept = 0.5\n" + ranges + kObjectives + seeds, "s.toml:6:", "accept is for method abc, not nsga2"},
      {"[search]\nmethod = \"nsga2\"\nseed = 7\nevaluations = 39\npopulation = 40\n" + ranges + kObjectives + seeds,
       "s.toml:4:", "evaluations = 39 is smaller than one round (population = 40)"},
      {kAbc + seeds, "s.toml:1:", "abc needs at least 1 [[search.targets]]"},
      {kAbc + kObjectives + seeds, "s.toml:", "objectives is for method nsga2, not abc"},
      {"[search]\nmethod = \"abc\"\nseed = 1\nevaluations = 1000\npopulation = 2\naccept = 0.9\n" + ranges + kTarget + seeds,
       "s.toml:6:", "accept = 0.9 keeps all 2 particles"},
      {kAbc + "[[search.targets]]\nmeasure = \"density\"\ngeneration = 3\n" + seeds, "s.toml:", "[[search.targets]] of density lacks value"},
      {kAbc + "[[search.targets]]\ngeneration = 3\nvalue = 1\n" + seeds, "s.toml:", "[[search.targets]] lacks measure"},
      {kAbc + "[[search.targets]]\nmeasure = \"density\"\nvalue = 1\n" + seeds, "s.toml:", "[[search.targets]] of density lacks generation"},
      {kAbc + "[[search.targets]]\nmeasure = \"density\"\ngeneration = 0\nvalue = 1\n" + seeds, "s.toml:12:", "[[search.targets]] generation = 0: expects a generation from 1"},
      {kAbc + "[[search.targets]]\nmeasure = \"density\"\nkind = \"Buyer\"\ngeneration = 1\nvalue = 1\n" + seeds, "s.toml:12:", "[[search.targets]] kind = \"Buyer\": expects all, PureBuyer, PureSeller or BuyerSeller"},
      {kAbc + "[[search.targets]]\nmeasure = \"density\"\ngeneration = 1\nvalue = 1\nscale = 0\n" + seeds, "s.toml:14:", "[[search.targets]] scale = 0: expects a number above 0"},
      {kAbc + "[[search.targets]]\nmeasure = \"density\"\ngeneration = 1\nvalue = 1\nweight = 2\n" + seeds, "s.toml:14:", "unknown key weight in [[search.targets]]"},
      {head + "population = 40\n" + ranges + "[[search.objectives]]\nmeasure = \"x\"\ngeneration = 1\n" + seeds, "s.toml:", "[[search.objectives]] of x needs one of goal and target, not neither"},
      {head + "population = 40\n" + ranges + "[[search.objectives]]\nmeasure = \"x\"\ngeneration = 1\ngoal = \"max\"\n" + seeds, "s.toml:11:", "[[search.objectives]] goal expects \"minimize\" or \"maximize\""},
      {head + "population = 40\n" + ranges + "[search.objectives]\nmeasure = \"x\"\n" + seeds, "s.toml:", "objectives in [search] expects [[search.objectives]] tables, not a table"},
      {kSearch + kObjectives + "[seeds]\nRandomSeed = [1]\n", "s.toml:", "[seeds] gives 1 seeds, fewer than the search's replications = 2"},
      {kSearch + kObjectives + rep + " }\n", "s.toml:", "a search replicates its points by replications in [search]"},
      {"[grid]\nGMax = [1]\n" + kSearch + kObjectives + seeds, "s.toml:", "the study has both [search] and [grid]"},
      {kSearch + "GMax = { min = 1, max = 3 }\n[base]\nGMax = 3\n" + kObjectives + seeds, "s.toml:", "GMax stands in [base] and, on line 10, in [search.ranges]"},
      {rep + ", step = 2 }\n", "s.toml:2:", "step is given twice"},
      {rep + ", count = 2 }\n", "s.toml:2:", "unknown key count in RandomSeed"},
      {"[seeds]\nRandomSeed = { first = 1, min = 4, max = 64, step = 4, generation = 20, half_width = 0.02 }\n", "s.toml:2:", "RandomSeed lacks measure"},
      {"[seeds]\nRandomSeed = { first = 1, min = 1, max = 64, step = 4 }\n", "s.toml:2:", "RandomSeed min = 1: expects an integer from 2"},
      {rep.substr(0, rep.find("max = 64")) + "max = 3, step = 4, measure = \"coop_rate\", generation = 20, half_width = 0.02 }\n", "s.toml:2:", "RandomSeed max = 3 is below min = 4"},
      {rep.substr(0, rep.find("half_width")) + "half_width = -1 }\n", "s.toml:2:", "RandomSeed half_width = -1: expects a number above 0"},
      {"[seeds]\nRandomSeed = { first = 32000, min = 4, max = 1000, step = 4, measure = \"coop_rate\", generation = 20, half_width = 0.02 }\n", "s.toml:2:", "RandomSeed runs past 32767"},
  };
  for (const Case& c : cases) {
    Study study;
    // Nothing is added to the text here: every case carries its own [seeds], as the replication
    // keys under test stand in that table.
    const std::string error = ParseStudy(c.text, "s.toml", &study);
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\ngave: " << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Both flags have to stay off, as a case may break a search, a replication or the two
    // together.
    EXPECT_FALSE(study.searched || study.replication.on) << c.text;
  }
}

}  // namespace
