/*
 * Checks a study's plan from its text to the disk and back: the text is parsed, MakePlan lays out
 * the runs, and the result is compared as plan.csv text, as an xch.ini that RunConfig reads, or as
 * a directory that WritePlan fills and LoadPlan reads. Tests that touch the disk work in a scratch
 * directory of their own, the others in memory. Within a directory test the order of steps
 * matters, since later calls meet the files that earlier ones left. Expected errors are matched by
 * a fragment or by their end, because the full line carries the scratch path.
 */
#include "sweep/study/plan.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "application/config.h"
#include "sweep/study/design.h"
#include "sweep/io/files.h"
#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;

namespace {

// A parse error fails the test without stopping it, as EXPECT_EQ is not fatal: the caller goes on
// with whatever ParseStudy left in study.
Study Parse(const std::string& text) {
  Study study;
  EXPECT_EQ(ParseStudy(text, "s.toml", &study), "");
  return study;
}

// Two values by three make six points, and two seeds for each make twelve runs. The seeds do not
// ascend, so a plan that sorted them would fail. The text must open with the [base] header and its
// GMax line exactly as they are: other tests step over that prefix by its length to put another
// [base] in front of the rest.
const char* const kStudy =
    "[base]\nGMax = 2\n"
    "[grid]\nRefusalPayoff = [-1.6, 0]\nBuyerQuota = [1, 2, 3]\n"
    "[seeds]\nRandomSeed = [7, 5]\n";

std::string Read(const fs::path& file) {
  std::string text;
  EXPECT_EQ(ReadWholeFile(file, &text), "");
  return text;
}

// A fresh directory for one test.
class PlanDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _root = sweep_test::MakeScratchDir("plan_test");
  }
  // Runs after a failed ASSERT too, so a test that stops early still leaves no directory behind.
  void TearDown() override { fs::remove_all(_root); }
  fs::path _root;
};

TEST(PlanTest, LastKeyFastestRunsPointByPointSeedsInOrder) {
  const StudyPlan plan = MakePlan(Parse(kStudy));
  EXPECT_EQ(plan.gridKeys, (std::vector<std::string>{"RefusalPayoff", "BuyerQuota"}));
  EXPECT_EQ(plan.points, 6);
  ASSERT_EQ(plan.runs.size(), 12u);
  // Run 7 is the first with RefusalPayoff 0: BuyerQuota goes through 1, 2 and 3, with two seeds
  // each, before RefusalPayoff moves on, which takes six runs.
  EXPECT_EQ(PlanCsv(plan),
            "run,point,RefusalPayoff,BuyerQuota,RandomSeed\n"
            "1,1,-1.6,1,7\n2,1,-1.6,1,5\n3,2,-1.6,2,7\n4,2,-1.6,2,5\n5,3,-1.6,3,7\n6,3,-1.6,3,5\n"
            "7,4,0,1,7\n8,4,0,1,5\n9,5,0,2,7\n10,5,0,2,5\n11,6,0,3,7\n12,6,0,3,5\n");
}

TEST(PlanTest, RunIniHoldsEveryKeyInTheOrderOfTheKeyTable) {
  const Study study = Parse(kStudy);
  const StudyPlan plan = MakePlan(study);
  // runs[3] is run 4, which is point 2 (-1.6 and 2) with the second seed, 5. The study file gives
  // RandomSeed last, yet it comes first here, since RunSettings walks ConfigKeys and not the file.
  EXPECT_EQ(RunIni(study, plan, plan.runs[3]),
            "RandomSeed=5\nGMax=2\nBuyerQuota=2\nRefusalPayoff=-1.6\n");
}

TEST_F(PlanDirTest, XchReadsBackExactlyTheValuesOfTheStudy) {
  // Each text goes into the study as it stands, and value is the float that must come back.
  // 16777217 is 2^24 + 1, which a float cannot hold, so the nearest even neighbour 16777216 is
  // right; 1e-45 is below the normal floats and must not become zero.
  struct Case {
    const char* toml;
    float value;
  } cases[] = {
      {"0.1", 0.1f},          {"-1.6", -1.6f},          {"1e-7", 1e-7f},
      {"0.005", 0.005f},      {"3.4028234e38", 3.4028234e38f}, {"1.17549435e-38", 1.17549435e-38f},
      {"1e-45", 1e-45f},      {"16777217", 16777216.0f}, {"-0.0", -0.0f},
      {"0.3333333333333333", 1.0f / 3}, {"-7", -7.0f},
  };
  for (const Case& c : cases) {
    const Study study = Parse(std::string("[base]\nMutationRate = ") + c.toml +
                              "\nGMax = -32768\n[seeds]\nRandomSeed = [32767]\n");
    const StudyPlan plan = MakePlan(study);
    const fs::path file = _root / "xch.ini";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // RunConfig opens the file.
    std::ofstream(file) << RunIni(study, plan, plan.runs[0]);
    const RunConfig config(file.string());
    EXPECT_EQ(config.Real("MutationRate"), c.value) << c.toml;
    // -0.0 equals 0.0, so the comparison of values alone would let a lost minus sign pass.
    EXPECT_EQ(std::signbit(config.Real("MutationRate")), std::signbit(c.value)) << c.toml;
    EXPECT_EQ(config.Int("GMax"), -32768);
    EXPECT_EQ(config.Int("RandomSeed"), 32767);
  }
}

TEST_F(PlanDirTest, WritesTheStudyDirectory) {
  const Study study = Parse(kStudy);
  // Starts as true, so that the check below shows WritePlan clearing it and not merely leaving it
  // alone.
  bool unchanged = true;
  ASSERT_EQ(WritePlan(study, kStudy, _root / "study", &unchanged), "");
  EXPECT_FALSE(unchanged);
  EXPECT_EQ(Read(_root / "study" / "study.toml"), kStudy);
  EXPECT_EQ(Read(_root / "study" / "plan.csv"), PlanCsv(MakePlan(study)));
  // Two files and three empty directories, whatever the study's size.
  for (const char* sub : {"logs", "claims", "work"}) EXPECT_TRUE(fs::is_empty(_root / "study" / sub)) << sub;
  // The five are study.toml, plan.csv, logs, claims and work. Fill makes rounds only for a study
  // in rounds and design.csv only for a sampled one.
  EXPECT_EQ(std::distance(fs::directory_iterator(_root / "study"), fs::directory_iterator()), 5);
  // Nothing else is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(_root), fs::directory_iterator()), 1);

  StudyPlan loaded;
  ASSERT_EQ(LoadPlan(_root / "study", &loaded), "");
  const StudyPlan made = MakePlan(study);
  EXPECT_EQ(loaded.gridKeys, made.gridKeys);
  EXPECT_EQ(loaded.points, made.points);
  // The CSV text stands in for comparing the runs, as it holds every field of a PlannedRun.
  EXPECT_EQ(PlanCsv(loaded), PlanCsv(made));
}

TEST_F(PlanDirTest, PlanningAgainChangesNothingAndADifferentStudyIsRefused) {
  const Study study = Parse(kStudy);
  bool unchanged = false;
  ASSERT_EQ(WritePlan(study, kStudy, _root / "study", &unchanged), "");
  std::ofstream(_root / "study" / "logs" / "a.runs") << "records of runs\n";
  // The same plan, though the file's text differs by a comment and its
  // [base] is in another order.
  const std::string again = "# again\n[base]\nMutationRate = 0.25\nGMax = 2\n" +
                            std::string(kStudy + std::strlen("[base]\nGMax = 2\n"));
  const std::string first = "[base]\nGMax = 2\nMutationRate = 0.25\n" +
                            std::string(kStudy + std::strlen("[base]\nGMax = 2\n"));
  fs::remove_all(_root / "study");
  ASSERT_EQ(WritePlan(Parse(first), first, _root / "study", &unchanged), "");
  std::ofstream(_root / "study" / "logs" / "a.runs") << "records of runs\n";
  // The trailing slash is dropped by Plain, so this names the same directory as before.
  ASSERT_EQ(WritePlan(Parse(again), again, _root / "study/", &unchanged), "");
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(Read(_root / "study" / "study.toml"), first);
  EXPECT_EQ(Read(_root / "study" / "logs" / "a.runs"), "records of runs\n");

  const std::string other = "[grid]\nBuyerQuota = [1, 2, 3]\n[seeds]\nRandomSeed = [7, 5]\n";
  std::string error = WritePlan(Parse(other), other, _root / "study", &unchanged);
  // This study lacks the [base] values too, but SamePlan compares plan.csv first and names only
  // the first file that differs.
  EXPECT_NE(error.find("holds a different study (" + (_root / "study" / "plan.csv").string() + " differs)"),
            std::string::npos) << error;
  EXPECT_EQ(Read(_root / "study" / "study.toml"), first);
  // The same grid with another base value differs only in its study file.
  const std::string base = std::string("[base]\nGMax = 3\n") + (kStudy + std::strlen("[base]\nGMax = 2\n"));
  // [base] values are not in plan.csv, so both CSV comparisons pass and only the parsed study.toml
  // can tell the two studies apart.
  error = WritePlan(Parse(base), base, _root / "study", &unchanged);
  EXPECT_NE(error.find("study.toml differs"), std::string::npos) << error;
  // So does one that records other files: its runs would not write them.
  const std::string trades = first + "[record]\ntrades = true\n";
  error = WritePlan(Parse(trades), trades, _root / "study", &unchanged);
  EXPECT_NE(error.find("study.toml differs"), std::string::npos) << error;
  EXPECT_EQ(Read(_root / "study" / "study.toml"), first);
  // A study of run directories, as earlier versions wrote them, is named.
  fs::remove_all(_root / "study" / "logs");
  sweep_test::WriteText(_root / "study" / "runs" / "1" / "xch.ini", "GMax=2\n");
  // The [base] here differs from the planned one as well, so the message depends on WritePlan
  // asking for the layout before it calls SamePlan.
  error = WritePlan(study, kStudy, _root / "study", &unchanged);
  EXPECT_NE(error.find(" is a study of an earlier xch-sweep"), std::string::npos) << error;
}

TEST_F(PlanDirTest, ASampledStudyTakesTheDesignsPointsAndKeepsItsDesign) {
  const std::string text =
      "[sample]\nmethod = \"lhs\"\npoints = 5\nseed = 9\n"
      "[sample.ranges]\nRefusalPayoff = { min = -2, max = 0 }\nBuyerQuota = { min = 1, max = 3 }\n"
      "[seeds]\nRandomSeed = [1, 2]\n";
  const Study study = Parse(text);
  const StudyPlan plan = MakePlan(study);
  EXPECT_EQ(plan.gridKeys, (std::vector<std::string>{"RefusalPayoff", "BuyerQuota"}));
  ASSERT_EQ(plan.runs.size(), 10u);
  const Design design = MakeDesign(study.sample);
  // Points count from 1 and the design's from 0. The design was made by a second call of
  // MakeDesign, so this also needs the same sample to give the same points each time.
  for (const PlannedRun& run : plan.runs) {
    const DesignPoint& point = design.points[static_cast<std::size_t>(run.point - 1)];
    EXPECT_EQ(run.values, (std::vector<std::string>{SampledValue(study.sample.ranges[0], point.u[0]),
                                                    SampledValue(study.sample.ranges[1], point.u[1])}));
  }
  bool unchanged = true;
  ASSERT_EQ(WritePlan(study, text, _root / "study", &unchanged), "");
  EXPECT_EQ(Read(_root / "study" / "design.csv"), DesignCsv(design));
  // Planning again draws the design afresh and compares it with design.csv as text, so any drift
  // between two draws would be refused as a different study.
  ASSERT_EQ(WritePlan(study, text, _root / "study", &unchanged), "");
  EXPECT_TRUE(unchanged);
  // Another seed draws another design.
  const std::string other = std::string(text).replace(text.find("seed = 9"), 8, "seed = 8");
  const std::string error = WritePlan(Parse(other), other, _root / "study", &unchanged);
  EXPECT_NE(error.find("holds a different study"), std::string::npos) << error;
  // A sobol design draws nothing, but its seed draws the analysis's
  // resamples.
  const std::string sobol = "[sample]\nmethod = \"sobol\"\npoints = 4\nseed = 9\n"
                            "[sample.ranges]\nRefusalPayoff = { min = -2, max = 0 }\n"
                            "[seeds]\nRandomSeed = [1]\n";
  ASSERT_EQ(WritePlan(Parse(sobol), sobol, _root / "sobol", &unchanged), "");
  const std::string reseeded = std::string(sobol).replace(sobol.find("seed = 9"), 8, "seed = 8");
  // The points do not depend on the seed, so plan.csv and design.csv agree and the seed read back
  // from study.toml decides.
  EXPECT_NE(WritePlan(Parse(reseeded), reseeded, _root / "sobol", &unchanged).find("study.toml differs"),
            std::string::npos);
  // A grid study has no design file.
  ASSERT_EQ(WritePlan(Parse(kStudy), kStudy, _root / "grid", &unchanged), "");
  EXPECT_FALSE(fs::exists(_root / "grid" / "design.csv"));
}

TEST_F(PlanDirTest, AnEmptyDirectoryIsFilledAndAnyOtherIsRefused) {
  const Study study = Parse(kStudy);
  bool unchanged = false;
  fs::create_directories(_root / "empty");
  // The directory already exists, so Install moves the entries in one by one instead of renaming
  // the whole prepared directory.
  ASSERT_EQ(WritePlan(study, kStudy, _root / "empty", &unchanged), "");
  EXPECT_TRUE(fs::exists(_root / "empty" / "plan.csv"));

  fs::create_directories(_root / "full");
  std::ofstream(_root / "full" / "notes.txt") << "mine\n";
  std::string error = WritePlan(study, kStudy, _root / "full", &unchanged);
  EXPECT_NE(error.find("exists and is not a study"), std::string::npos) << error;
  // The refusal comes before anything is prepared, so the user's directory gains nothing.
  EXPECT_FALSE(fs::exists(_root / "full" / "logs"));

  std::ofstream(_root / "file") << "mine\n";
  error = WritePlan(study, kStudy, _root / "file", &unchanged);
  EXPECT_NE(error.find("exists and is not a study"), std::string::npos) << error;

  // Missing parents are made, as mkdir -p would.
  ASSERT_EQ(WritePlan(study, kStudy, _root / "new" / "study", &unchanged), "");
  // The parent comes into being with the working directory, which WritePlan creates beside the
  // target.
  EXPECT_TRUE(fs::exists(_root / "new" / "study" / "plan.csv"));
}

TEST_F(PlanDirTest, ADirectoryWithoutPlanIsNoStudy) {
  StudyPlan plan;
  const std::string error = LoadPlan(_root, &plan);
  EXPECT_NE(error.find(" is not a study: it has no plan.csv"), std::string::npos) << error;
  std::ofstream(_root / "plan.csv") << "run,point,RandomSeed\n2,1,5\n";
  EXPECT_NE(LoadPlan(_root, &plan).find("plan.csv:2: runs and points are not numbered in order"),
            std::string::npos);
  std::ofstream(_root / "plan.csv") << "run,seed\n1,5\n";
  // The same plan object serves again, since LoadPlan resets it before reading.
  EXPECT_NE(LoadPlan(_root, &plan).find("plan.csv:1: expected the header"), std::string::npos);
}

TEST_F(PlanDirTest, APlanReadOnManyThreadsIsTheOneWrittenAndAnyOtherFileReadsAsOnOne) {
  // 30,000 runs: plan.csv in pieces for the threads.
  std::string text = "[grid]\nRefusalPayoff = [";
  // Four characters keep two decimals, from 1.00 to 1.29, so the steps of 0.01 stay distinct. 30
  // such values by 50 by 20 seeds give the 30,000 runs.
  for (int i = 0; i < 30; ++i) text += (i ? ", -" : "-") + std::to_string(1 + i / 100.0).substr(0, 4);
  text += "]\nTemptation = [";
  for (int i = 0; i < 50; ++i) text += (i ? ", " : "") + std::to_string(1.5 + i / 100.0).substr(0, 4);
  text += "]\n[seeds]\nRandomSeed = [";
  for (int i = 1; i <= 20; ++i) text += (i > 1 ? ", " : "") + std::to_string(i);
  text += "]\n";
  const Study study = Parse(text);
  bool unchanged = false;
  ASSERT_EQ(WritePlan(study, text, _root / "big", &unchanged), "");
  const StudyPlan planned = MakePlan(study);
  const std::string csv = Read(_root / "big" / "plan.csv");
  ASSERT_EQ(planned.runs.size(), 30000u);
  // TakePlainPlan asks for four pieces per job, so even one job reads in pieces and eight ask for
  // 32.
  for (const int jobs : {1, 8}) {
    StudyPlan loaded;
    ASSERT_EQ(LoadPlan(_root / "big", &loaded, jobs), "");
    EXPECT_EQ(PlanCsv(loaded), csv) << jobs;
    EXPECT_EQ(loaded.points, planned.points);
    EXPECT_EQ(loaded.firstRuns, planned.firstRuns);
  }
  // Files the plan does not write, read by the general reading however
  // many threads: the same plan or the same error.
  std::string misnumbered = csv;
  const std::size_t row = misnumbered.find("\n20000,") + 1;
  misnumbered.replace(row, 5, "20001");
  // A quote in the header is enough to skip the plain reading altogether.
  std::string quoted = "run,point,\"BuyerQuota\",RandomSeed\n1,1,\"2\",5\n2,1,2,6\n";
  // The cases leave the plain reading at different places: quotes or carriage returns at the
  // header, a wrong width or a blank line in SplitPlain, and bad numbering or changed values in
  // the checks after it. Returning to point 1 after point 2 is an error here, though a later
  // round's file may do so.
  const struct {
    std::string text;
    std::string expected;  // PlanCsv or the end of the error
  } cases[] = {
      {quoted, "run,point,BuyerQuota,RandomSeed\n1,1,2,5\n2,1,2,6\n"},
      {"run,point,BuyerQuota,RandomSeed\r\n1,1,2,5\r\n2,2,3,5", "run,point,BuyerQuota,RandomSeed\n1,1,2,5\n2,2,3,5\n"},
      {misnumbered, "plan.csv:20001: runs and points are not numbered in order"},
      {"run,point,BuyerQuota,RandomSeed\n1,1,2,5\n2,1,5\n", "plan.csv:3: 3 fields where the header has 4"},
      {"run,point,BuyerQuota,RandomSeed\n1,1,2,5\n\n2,1,2,6\n", "plan.csv:3: 1 fields where the header has 4"},
      {"run,point,BuyerQuota,RandomSeed\n1,1,2,5\n2,2,2,6\n3,1,2,7\n", "plan.csv:4: runs and points are not numbered in order"},
      {"run,point,BuyerQuota,RandomSeed\n1,1,2,5\n2,1,3,6\n", "plan.csv:3: point 1 has other values than in its first run"},
      {"run,point,BuyerQuota,RandomSeed\n", "plan.csv: holds no runs"},
  };
  for (const auto& c : cases) {
    std::ofstream(_root / "plan.csv", std::ios::trunc) << c.text;
    for (const int jobs : {1, 8}) {
      StudyPlan loaded;
      const std::string error = LoadPlan(_root, &loaded, jobs);
      // A reading that wrongly succeeds fails as well, since its CSV text cannot equal the
      // expected error.
      EXPECT_TRUE(error.empty() ? PlanCsv(loaded) == c.expected : error.ends_with(c.expected))
          << error << " on " << jobs << " reading " << c.text.substr(0, 80);
    }
  }
}

}  // namespace
