/*
 * Runs collect over small made-up studies and compares the tables, the note and the error lines
 * with expected values, many of them worked out by hand. A fixture plans six runs and holds each
 * run's files as text in a map. A test edits that map, and the collecting helper first writes all
 * of it to disk afresh, so an edit counts only from the next collect on. Further fixtures fill the
 * map with network and trait rows, market rows or strategies. Each fixture's tests run once per
 * storage layout; the two plain tests cover thread counts with the row window, and which file each
 * measure belongs to.
 */
#include "sweep/results/collect.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "sweep/results/census.h"
#include "sweep/io/csvtable.h"
#include "sweep/results/families.h"
#include "sweep/io/files.h"
#include "sweep/results/measures.h"
#include "sweep/results/outcomes.h"
#include "sweep/study/plan.h"
#include "sweep/run/records.h"
#include "sweep/run/runlog.h"
#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHeader =
    "generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,defections,offers,"
    "refusals,wallflowers\n";
constexpr const char* kStrategiesHeader =
    "trader,kind,states,behaviour,moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine\n";
constexpr const char* kNetworkHeader =
    "generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,repeat_rate,pairs,"
    "density,components,largest_component\n";
constexpr const char* kTraitsHeader =
    "generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,p_cd,p_dc,p_dd\n";
constexpr const char* kMarketHeader =
    "generation,kind,traders,games,cc,cd,dc,dd,trade_payoff,refusal_payoff,wallflower_payoff,"
    "wallflower_cycles,isolated,score_mean,score_sd,seller_gain,efficiency\n";
// A failed run's done text. Collect in the fixture marks a record as failed whenever its done text
// is neither empty nor exactly "ok\n"; an empty text means that the run is not done at all.
constexpr const char* kFailed =
    "failed\nAssertion failed: _imax > 0, file XCHSIM, line 9\nAbnormal program termination\r\n";

// A planned study of two points (BuyerQuota 1 and 2) with three seeds each:
// runs 1 to 3 are point 1, runs 4 to 6 point 2. Its runs are written as the
// study's records (the layout of run logs) or, for the studies of earlier
// versions, as run directories, before every collect.
class CollectTest : public ::testing::TestWithParam<Layout> {
 protected:
  // The study sits one level below the scratch directory, which is why TearDown removes the parent
  // path. The ASSERTs stop SetUp at the first failure, as a study that did not parse leaves
  // nothing to plan.
  void SetUp() override {
    _dir = sweep_test::MakeScratchDir("collect_test") / "study";
    const std::string text = "[grid]\nBuyerQuota = [1, 2]\n[seeds]\nRandomSeed = [1, 2, 3]\n";
    Study study;
    ASSERT_EQ(ParseStudy(text, "s.toml", &study), "");
    bool unchanged = false;
    ASSERT_EQ(WritePlan(study, text, _dir, &unchanged), "");
  }
  void TearDown() override { fs::remove_all(_dir.parent_path()); }

  // Gives run its metrics rows (after the header), its strategies,
  // network measures and traits rows and its done file.
  void Run(int run, const std::string& rows, const std::string& done = "ok\n",
           const std::string& strategies = "", const std::string& network = "",
           const std::string& traits = "", const std::string& market = "") {
    // Assigning replaces whatever the run had, so a fixture can call Run again or overwrite a
    // single file afterwards. Files given no rows still get their header: they exist but are
    // empty, which collect accepts, while an erased file makes it refuse unless partial is set.
    _files[run]["metrics.csv"] = kHeader + rows;
    _files[run]["market.csv"] = kMarketHeader + market;
    _files[run]["strategies.csv"] = kStrategiesHeader + strategies;
    _files[run]["network-metrics.csv"] = kNetworkHeader + network;
    _files[run]["traits.csv"] = kTraitsHeader + traits;
    _files[run]["done"] = done;
  }

  // Writes the runs in the layout of the test, then collects.
  std::string Collect(bool partial) {
    // Both layouts are cleared first because a test may collect several times. Without this, a
    // file erased from the map would survive in its run directory from the collect before, and the
    // logs would gain a second record of each run.
    fs::remove_all(LogsDir(_dir));
    fs::remove_all(_dir / "runs");
    RunLog log(LogsDir(_dir));
    // Every run gets a directory with an ini file, even one that has no entry in _files. In
    // NothingDoneYetGivesHeadersOnly these are the only files under runs, and the layout must
    // still be recognised as run directories.
    for (int run = 1; run <= 6 && GetParam() == Layout::kRunDirs; ++run) {
      sweep_test::WriteText(RunDir(_dir, run) / "xch.ini", "BuyerQuota=1\n");
    }
    // The loop cannot take the files as const, since files["done"] inserts an empty text where the
    // key is absent. _files is ordered by run, so the records enter the log by ascending run
    // number.
    for (auto& [run, files] : _files) {
      if (GetParam() == Layout::kRunDirs) {
        for (const auto& [name, text] : files) {
          // An empty done text stands for a pending run. Here the run's other files are written
          // but no done file; in the log layout below, the run gets no record at all.
          if (name != "done" || !text.empty()) sweep_test::WriteText(RunDir(_dir, run) / name, text);
        }
      } else if (!files["done"].empty()) {
        RunRecord record{run, files["done"] != "ok\n", {files.begin(), files.end()}};
        EXPECT_EQ(log.Append(record), "");
      }
    }
    // Guards the test itself: were the wrong layout detected, both instantiations could exercise
    // the same reading code and still pass.
    EXPECT_EQ(LayoutOf(_dir), GetParam());
    CollectOptions options;
    options.partial = partial;
    return CollectStudy(_dir, options, &_note);
  }

  // The run's file as collect names it.
  std::string Where(int run, const char* name) {
    // Loads the records from disk, so it can name a run's file only after a collect has written
    // them. Tests that need the name before their first real check therefore call Collect once
    // beforehand and ignore its result.
    StudyRecords records(_dir, 6);
    EXPECT_EQ(records.Load(), "");
    return records.Where(run, name);
  }

  // Every run done: point 1 complete, point 2 with one run left after two
  // failed ones.
  void AllDone() {
    // Cooperation rates follow from the moves and cooperations columns: the buyers of run 1 have 4
    // / 8 = 0.5 and those of run 3 have 4 / 4 = 1, while run 2 has no moves and so no rate. Run 5
    // is failed but carries rows with a score of 9 and a rate of 9 / 9, which would shift point
    // 2's figures if failed runs were counted.
    Run(1, "1,PureBuyer,3,0,1,0.5,8,4,4,9,1,0\n1,all,6,0,2,1,10,5,5,9,1,0\n");
    Run(2, "1,PureBuyer,3,0,1,1.5,0,0,0,9,1,0\n1,all,6,0,2,2,0,0,0,9,1,0\n");
    Run(3, "1,PureBuyer,3,0,1,2.5,4,4,0,9,1,0\n1,all,6,0,2,3,20,5,15,9,1,0\n");
    Run(4, "1,all,6,-1,2,-0.25,0,0,0,3,3,3\n2,all,6,-1,2,0.75,4,1,3,3,3,3\n");
    Run(5, "1,all,6,-1,2,9,9,9,0,3,3,3\n", kFailed);
    Run(6, "", kFailed);
  }

  std::string Read(const char* name) {
    std::string text;
    EXPECT_EQ(ReadWholeFile(_dir / name, &text), "");
    return text;
  }

  fs::path _dir;
  std::string _note;
  // The source of truth for every collect: what lies on disk under the logs or run directories is
  // rebuilt from this map each time.
  std::map<int, std::map<std::string, std::string>> _files;  // per run, its files by name
};

// Looks the column up by its header name, so the checks hold if columns move. std::stod throws on
// an empty field, so this suits only figures that must be present; empty ones are compared as
// text.
double Field(const std::vector<std::string>& row, const CsvTable& table, const char* column) {
  return std::stod(row[table.Column(column)]);
}

TEST_P(CollectTest, ResultsAreEachRunsMetricsRowsBehindItsPlan) {
  AllDone();
  ASSERT_EQ(Collect(false), "");
  // The whole table is compared as text, so a metrics row must come through without its numbers
  // being reformatted. The prefix "4,2,2,1," is run 4, point 2, BuyerQuota 2 and RandomSeed 1; the
  // generation follows it.
  EXPECT_EQ(Read("results.csv"),
            std::string("run,point,BuyerQuota,RandomSeed,") + kHeader +
                "1,1,1,1,1,PureBuyer,3,0,1,0.5,8,4,4,9,1,0\n1,1,1,1,1,all,6,0,2,1,10,5,5,9,1,0\n"
                "2,1,1,2,1,PureBuyer,3,0,1,1.5,0,0,0,9,1,0\n2,1,1,2,1,all,6,0,2,2,0,0,0,9,1,0\n"
                "3,1,1,3,1,PureBuyer,3,0,1,2.5,4,4,0,9,1,0\n3,1,1,3,1,all,6,0,2,3,20,5,15,9,1,0\n"
                "4,2,2,1,1,all,6,-1,2,-0.25,0,0,0,3,3,3\n4,2,2,1,2,all,6,-1,2,0.75,4,1,3,3,3,3\n");
}

TEST_P(CollectTest, SummaryPerPointGenerationAndKind) {
  AllDone();
  ASSERT_EQ(Collect(false), "");
  CsvTable summary;
  ASSERT_EQ(ParseCsv(Read("summary.csv"), "summary.csv", &summary), "");
  EXPECT_EQ(CsvLine(summary.header), std::string("point,BuyerQuota,") + kSummaryColumns + "\n");
  ASSERT_EQ(summary.rows.size(), 4u);
  // Only the start of the line is compared, up to the mean: 21 characters reach to the end of
  // "1.5", the mean of 0.5, 1.5 and 2.5. The later fields are irrational and are checked as
  // numbers below.
  EXPECT_EQ(summary.lines[0].substr(0, 21), "1,1,1,PureBuyer,3,1.5");
  EXPECT_EQ(summary.lines[1].substr(0, 13), "1,1,1,all,3,2");

  // Point 1, all: scores 1, 2, 3 (t(0.975, 2) = 4.302652729749464);
  // cooperation 0.5 and 0.25, the run without moves left out.
  const std::vector<std::string>& all = summary.rows[1];
  // The deviations from the mean 2 are -1, 0 and 1, so the sample variance is 2 / (3 - 1) = 1.
  // Dividing by 3 instead would give an sd of about 0.816. The half width is then 4.3027 /
  // sqrt(3), about 2.484.
  EXPECT_DOUBLE_EQ(Field(all, summary, "avg_score_sd"), 1);
  EXPECT_NEAR(Field(all, summary, "avg_score_ci_low"), 2 - 4.302652729749464 / std::sqrt(3.0), 1e-12);
  EXPECT_NEAR(Field(all, summary, "avg_score_ci_high"), 2 + 4.302652729749464 / std::sqrt(3.0), 1e-12);
  EXPECT_DOUBLE_EQ(Field(all, summary, "coop_rate_mean"), 0.375);
  // Two runs leave one degree of freedom, hence the factor 12.706. The half width is about 1.588,
  // which puts the upper bound near 1.963: the interval is not clipped at 1, although no rate can
  // exceed it.
  EXPECT_NEAR(Field(all, summary, "coop_rate_ci_high") - 0.375,
              12.706204736174698 * 0.17677669529663687 / std::sqrt(2.0), 1e-12);
  // PureBuyer: cooperation 0.5 and 1 of two runs with moves.
  EXPECT_DOUBLE_EQ(Field(summary.rows[0], summary, "coop_rate_mean"), 0.75);

  // Point 2 has one run left: no spread, no interval; no moves at all in
  // generation 1: no cooperation figures.
  EXPECT_EQ(summary.lines[2], "2,2,1,all,1,-0.25,,,,,,,");
  // Here 1 of 4 moves cooperated, so the mean 0.25 appears while its spread stays empty. The runs
  // field counts the runs with a row for the generation and kind, not those with a rate: it is 1
  // in generation 1 as well, and 3 for point 1's buyers although their rate averages two runs.
  EXPECT_EQ(summary.lines[3], "2,2,2,all,1,0.75,,,,0.25,,,");
}

TEST_P(CollectTest, RefusesWhileRunsArePendingUnlessPartial) {
  AllDone();
  // Emptying the done text makes run 2 pending. The failed runs 5 and 6 do not count as
  // unfinished, so the message speaks of 1 run of 6.
  _files[2]["done"] = "";
  // A table from before, put there to show that a refusal leaves existing output alone. The
  // temporary stream closes at the end of the statement, so the text is on disk before collect
  // runs.
  std::ofstream(_dir / "results.csv") << "earlier\n";
  std::string error = Collect(false);
  EXPECT_NE(error.find("1 of 6 runs of " + _dir.string() + " are not done (1 pending, 0 running)"),
            std::string::npos) << error;
  EXPECT_NE(error.find("--partial"), std::string::npos);
  EXPECT_EQ(Read("results.csv"), "earlier\n");
  EXPECT_FALSE(fs::exists(_dir / "summary.csv"));

  ASSERT_EQ(Collect(true), "");
  EXPECT_NE(_note.find("collected 3 of 6 runs"), std::string::npos) << _note;
  EXPECT_NE(_note.find("2 failed runs left out: 5, 6; 1 unfinished runs left out: 2"),
            std::string::npos) << _note;
  CsvTable results;
  ASSERT_EQ(ParseCsv(Read("results.csv"), "results.csv", &results), "");
  std::vector<std::string> runs;
  for (const auto& row : results.rows) runs.push_back(row[0]);
  // Two rows per run, in plan order. Run 4's two are generations 1 and 2 of kind all, while those
  // of runs 1 and 3 are the two kinds of one generation.
  EXPECT_EQ(runs, (std::vector<std::string>{"1", "1", "3", "3", "4", "4"}));
}

TEST_P(CollectTest, MetricsThatDoNotFitAreNamed) {
  AllDone();
  _files[3]["metrics.csv"] = "generation,kind,avg_score,moves,cooperations\n";
  std::string error = Collect(false);
  // rfind with position 0 can match only at the start, so this is a prefix test: the message must
  // open with the file's name and line, whatever detail follows.
  EXPECT_EQ(error.rfind(Where(3, "metrics.csv") + ":1: its columns differ", 0), 0u) << error;
  _files[3]["metrics.csv"] = kHeader + std::string("1,all,6,0,2,x,20,5,15,9,1,0\n");
  error = Collect(false);
  EXPECT_EQ(error.rfind(Where(3, "metrics.csv") + ":2: ", 0), 0u) << error;
  _files[3].erase("metrics.csv");
  error = Collect(false);
  EXPECT_EQ(error.rfind("cannot read " + Where(3, "metrics.csv"), 0), 0u) << error;
  // Runs 1 and 2 are readable and precede run 3, yet nothing of them may appear: a collect that
  // fails leaves neither table behind, and the loop below looks for leftovers of a half-written
  // one.
  EXPECT_FALSE(fs::exists(_dir / "results.csv"));
  EXPECT_FALSE(fs::exists(_dir / "summary.csv"));
  // No temporary file is left either.
  for (const auto& entry : fs::directory_iterator(_dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_P(CollectTest, NothingDoneYetGivesHeadersOnly) {
  ASSERT_EQ(Collect(true), "");
  // With no run done there is no metrics file to take columns from, so this header ends after the
  // plan's own columns. The other tables have fixed columns and show their full header.
  EXPECT_EQ(Read("results.csv"), "run,point,BuyerQuota,RandomSeed\n");
  EXPECT_EQ(Read("summary.csv"), std::string("point,BuyerQuota,") + kSummaryColumns + "\n");
  EXPECT_EQ(Read("strategies.csv"), std::string("point,BuyerQuota,") + kCensusColumns + "\n");
  EXPECT_EQ(Read("measures.csv"), std::string("point,BuyerQuota,") + kMeasureColumns + "\n");
  EXPECT_EQ(Read("families.csv"), std::string("point,BuyerQuota,") + kFamilyColumns + "\n");
}

// The network measures and traits of the study of CollectTest: runs 1 to 3
// (point 1) and 4 (point 2) done, 5 and 6 failed.
class MeasuresTest : public CollectTest {
 protected:
  // This row tail begins with the kind and the two below it do not, so AllC and AllD can be given
  // to buyers and sellers alike. An empty probability means that the trader has no such trait,
  // which matters for the means: it must be skipped, not read as 0.
  static constexpr const char* kTitForTat = "PureBuyer,2,TitForTat,c1010,c,0.5,1,0,1,0\n";
  static constexpr const char* kAllC = "1,AllC,c11--,c,1,1,1,,\n";
  static constexpr const char* kAllD = "1,AllD,d--00,d,0,,,0,0\n";

  void SetUp() override {
    CollectTest::SetUp();
    const std::string metrics = "1,all,6,0,2,1,10,5,5,9,1,0\n";
    // Run 1 has traits in generations 1 and 2 but network rows in generation 1 only. Its last
    // generation therefore differs from the first, so the families test can tell which of them was
    // counted.
    Run(1, metrics, "ok\n", "",
        "1,PureBuyer,2,2,1,1,1,0.5,,,,\n1,all,4,3,1.5,2,0.9,0.5,2,0.5,2,0.5\n",
        std::string("1,PureBuyer 1,") + kTitForTat + "1,PureBuyer 2,PureBuyer," + kAllC +
            "2,PureBuyer 1,PureBuyer," + kAllD + "2,PureBuyer 2," + kTitForTat);
    Run(2, metrics, "ok\n", "", "1,PureBuyer,2,0,0,0,,,,,,\n1,all,4,0,0,0,,,0,,4,0.25\n",
        std::string("1,PureBuyer 1,PureBuyer,") + kAllD + "1,PureBuyer 2,PureBuyer," + kAllD +
            "1,PureSeller 1,PureSeller," + kAllC);
    // Run 3 gets no traits text, so its traits.csv holds the header alone. The file exists, so
    // collect does not refuse, but the run adds nothing to any trait mean or family count.
    Run(3, metrics, "ok\n", "", "1,PureBuyer,2,1,0.5,1,1,,,,,\n1,all,4,1,0.5,1,1,,1,0.25,3,0.5\n");
    // Point 2's seller listed first; its buyers' families tie.
    Run(4, metrics, "ok\n", "",
        "1,all,6,2,0.5,1,1,0,1,0.1,5,0.3333333333333333\n2,all,6,0,0,0,,,0,0,6,0.16666666666666666\n",
        std::string("3,PureSeller 1,PureSeller,") + kAllD + "3,PureBuyer 1," + kTitForTat +
            "3,PureBuyer 2,PureBuyer,2,Grim,c1000,c,0.25,1,0,0,0\n");
    // The nines are there to be noticed: a failed run that slipped into point 2 would change its
    // means and raise its run counts to 2.
    Run(5, metrics, kFailed, "", "1,all,9,9,9,9,9,9,9,9,9,9\n");
    Run(6, "", kFailed);
  }
};

TEST_P(MeasuresTest, EachRunsValueOrMeanTraitPerPointGenerationKindAndMeasure) {
  ASSERT_EQ(Collect(false), "");
  CsvTable table;
  ASSERT_EQ(ParseCsv(Read("measures.csv"), "measures.csv", &table), "");
  EXPECT_EQ(CsvLine(table.header), std::string("point,BuyerQuota,") + kMeasureColumns + "\n");
  std::map<std::string, std::vector<std::string>> rows;
  // The key leaves out row[1], the grid value, because the point already determines it. From
  // row[5] on come runs, mean, sd and the two interval bounds.
  for (const auto& row : table.rows) rows[row[0] + "," + row[2] + "," + row[3] + "," + row[4]] = row;
  // Factors that turn an sd into the half width of the interval: about 2.484 for three runs and
  // 8.985 for two. Each case multiplies its own sd by the one that fits its run count.
  const double t2 = 4.302652729749464 / std::sqrt(3.0), t1 = 12.706204736174698 / std::sqrt(2.0);
  const double nan = std::nan("");
  // Traits are averaged twice, first over a run's traders and then over the runs. For p_dc, run 1
  // gives 1, because its AllC has no such trait and is skipped, and run 2 gives 0, so the mean is
  // 0.5. A half width of 0 differs from NaN: three equal values have an interval of no width, a
  // single run has none at all.
  struct Case {
    const char* key;  // point,generation,kind,measure
    int runs;
    double mean, sd, half;  // NaN: the field is empty
  } cases[] = {
      {"1,1,PureBuyer,traders", 3, 2, 0, 0},
      {"1,1,PureBuyer,trading", 3, 1, 1, t2},               // 2, 0, 1
      {"1,1,PureBuyer,partners_mean", 3, 0.5, 0.5, 0.5 * t2},  // 1, 0, 0.5
      {"1,1,PureBuyer,loyalty_mean", 2, 1, 0, 0},           // run 2: none traded
      {"1,1,PureBuyer,repeat_rate", 1, 0.5, nan, nan},
      {"1,1,all,pairs", 3, 1, 1, t2},
      {"1,1,all,density", 2, 0.375, 0.17677669529663687, 0.17677669529663687 * t1},
      {"1,1,all,components", 3, 3, 1, t2},
      {"1,1,all,largest_component", 3, 0.41666666666666669, 0.14433756729740646,
       0.14433756729740646 * t2},
      // Run 1 averages TitForTat and AllC, run 2 two AllD; run 3 has no traits.
      {"1,1,PureBuyer,coop_random", 2, 0.375, 0.5303300858899106, 0.5303300858899106 * t1},
      {"1,1,PureBuyer,p_cc", 1, 1, nan, nan},               // AllD has no p_cc
      {"1,1,PureBuyer,p_cd", 1, 0.5, nan, nan},
      {"1,1,PureBuyer,p_dc", 2, 0.5, 0.7071067811865476, 0.7071067811865476 * t1},
      {"1,1,PureBuyer,states", 2, 1.25, 0.3535533905932738, 0.3535533905932738 * t1},
      {"1,2,PureBuyer,p_dd", 1, 0, nan, nan},
      {"1,1,PureSeller,p_dd", 0, nan, nan, nan},            // AllC only
      {"1,1,PureSeller,coop_random", 1, 1, nan, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(rows.count(c.key), 1u);
    const std::vector<std::string>& row = rows[c.key];
    EXPECT_EQ(row[5], std::to_string(c.runs));
    // An empty field and a 0 mean different things in this table, so NaN demands exactly empty
    // text and is never compared as a number.
    auto expect = [&](const std::string& field, double value) {
      if (std::isnan(value)) {
        EXPECT_EQ(field, "");
      } else {
        EXPECT_NEAR(std::stod(field), value, 1e-12) << field;
      }
    };
    expect(row[6], c.mean);
    expect(row[7], c.sd);
    expect(row[8], std::isnan(c.half) ? nan : c.mean - c.half);
    expect(row[9], std::isnan(c.half) ? nan : c.mean + c.half);
  }
  // The all-only measures stand only in the all rows, traits in none.
  for (const char* key : {"1,1,PureBuyer,pairs", "1,1,PureBuyer,density", "1,1,all,p_cc",
                          "1,1,all,coop_random", "1,1,PureSeller,traders"}) {
    // These rows must be absent altogether. That is not the same as PureSeller's p_dd above, whose
    // row stands with 0 runs because the kind has traits in that generation but none of its
    // traders has that one.
    EXPECT_EQ(rows.count(key), 0u) << key;
  }
  // Point 2 (one run): generations in order, the network measures, then the
  // traits of generation 3, which has no network rows; kinds in population
  // order whatever order the run lists them in.
  const std::string text = Read("measures.csv");
  // One run per point leaves the last three fields empty, so every line ends in three commas.
  // Matching a stretch of consecutive lines pins down the order of the measures as well as their
  // values.
  EXPECT_NE(text.find("\n2,2,1,all,traders,1,6,,,\n2,2,1,all,trading,1,2,,,\n"
                      "2,2,1,all,partners_mean,1,0.5,,,\n2,2,1,all,partners_max,1,1,,,\n"
                      "2,2,1,all,loyalty_mean,1,1,,,\n2,2,1,all,repeat_rate,1,0,,,\n"
                      "2,2,1,all,pairs,1,1,,,\n2,2,1,all,density,1,0.1,,,\n"
                      "2,2,1,all,components,1,5,,,\n2,2,1,all,largest_component,1,"
                      "0.3333333333333333,,,\n2,2,2,all,traders,1,6,,,\n"),
            std::string::npos) << text;
  // No trader of generation 2 traded, so loyalty has no value. The row is still written, with 0
  // runs and four empty fields, as the generation and kind exist in the run.
  EXPECT_NE(text.find("\n2,2,2,all,loyalty_mean,0,,,,\n"), std::string::npos);
  EXPECT_NE(text.find("\n2,2,2,all,largest_component,1,0.16666666666666666,,,\n"
                      "2,2,3,PureBuyer,coop_random,1,0.375,,,\n2,2,3,PureBuyer,p_cc,1,1,,,\n"
                      "2,2,3,PureBuyer,p_cd,1,0,,,\n2,2,3,PureBuyer,p_dc,1,0.5,,,\n"
                      "2,2,3,PureBuyer,p_dd,1,0,,,\n2,2,3,PureBuyer,states,1,2,,,\n"
                      "2,2,3,PureSeller,coop_random,1,0,,,\n2,2,3,PureSeller,p_cc,0,,,,\n"),
            std::string::npos) << text;
  // PureSeller must come last although run 4 lists its seller first, and nothing may follow the
  // last measure.
  EXPECT_TRUE(text.ends_with("\n2,2,3,PureSeller,states,1,1,,,\n")) << text;
}

TEST_P(MeasuresTest, FamiliesOfEachRunsLastGenerationByFrequencyTiesByText) {
  ASSERT_EQ(Collect(false), "");
  // Point 1: run 1's generation 2 (AllD, TitForTat), run 2's generation 1
  // (two AllD buyers, an AllC seller).
  EXPECT_EQ(Read("families.csv"), std::string("point,BuyerQuota,kind,family,traders,share\n") +
                                      "1,1,PureBuyer,d--00,3,0.75\n"
                                      "1,1,PureBuyer,c1010,1,0.25\n"
                                      "1,1,PureSeller,c11--,1,1\n"
                                      "2,2,PureBuyer,c1000,1,0.5\n"
                                      "2,2,PureBuyer,c1010,1,0.5\n"
                                      "2,2,PureSeller,d--00,1,1\n");
}

TEST_P(MeasuresTest, RunsWithoutTheFilesAreNamedAndLeftOutOnlyWithPartial) {
  // Two different runs each lose a different file. The refusal names only the network file, while
  // the note of the partial collect reports both.
  _files[3].erase("network-metrics.csv");
  _files[1].erase("traits.csv");
  const std::string error = Collect(false);
  EXPECT_EQ(error,
            Where(3, "network-metrics.csv") +
                " does not exist; 1 of the 4 done runs has no network-metrics.csv (3), as runs "
                "done before xch-sweep recorded network measures: collect the others' with "
                "--partial");
  EXPECT_FALSE(fs::exists(_dir / "measures.csv"));
  ASSERT_EQ(Collect(true), "");
  EXPECT_NE(_note.find("; 1 runs without network-metrics.csv left out of measures.csv: 3; 1 runs "
                       "without traits.csv left out of measures.csv and families.csv: 1"),
            std::string::npos) << _note;
  const std::string text = Read("measures.csv");
  // What is left per file: runs 1 and 2 both have 2 buyers, giving sd 0 and an interval from 2 to
  // 2, while the traits come from run 2 alone. Only run 1 had rows for generation 2, all of them
  // traits, so that generation disappears.
  EXPECT_NE(text.find("\n1,1,1,PureBuyer,traders,2,2,0,2,2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n1,1,1,PureBuyer,coop_random,1,0,,,\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("\n1,1,2,"), std::string::npos) << text;
  EXPECT_NE(Read("families.csv").find("\n1,1,PureBuyer,d--00,2,1\n"), std::string::npos);
}

TEST_P(MeasuresTest, FilesThatDoNotFitAreNamed) {
  // Writes the records so that Where can name run 4's files, and leaves tables behind that each
  // case below must remove first.
  Collect(false);
  const std::string network = Where(4, "network-metrics.csv"), traits = Where(4, "traits.csv");
  // Each case has one fault, and the whole message is compared. The kind "all" is refused in
  // traits, whose rows are single traders, but is valid in network rows. "inf" is refused as well,
  // although the standard conversion functions would accept it.
  const struct {
    std::string file;
    std::string text;
    std::string error;
  } cases[] = {
      {network, "generation,kind,traders\n1,all,3\n", network + ":1: no column trading"},
      {network, std::string(kNetworkHeader) + "1,all,4,x,0,0,,,0,,4,0.25\n",
       network + ":2: trading \"x\" is not a number"},
      {network, std::string(kNetworkHeader) + "0,all,4,0,0,0,,,0,,4,0.25\n",
       network + ":2: generation \"0\" is not a whole number from 1"},
      {network, std::string(kNetworkHeader) + "1,Buyer,4,0,0,0,,,0,,4,0.25\n",
       network + ":2: kind \"Buyer\" is not PureBuyer, PureSeller, BuyerSeller or all"},
      {traits, "generation,trader,kind,family\n1,PureBuyer 1,PureBuyer,c1010\n",
       traits + ":1: no column coop_random"},
      {traits, std::string(kTraitsHeader) + "1,PureBuyer 1,PureBuyer,2,TitForTat,c1010,c,0.5,1,0,1,inf\n",
       traits + ":2: p_dd \"inf\" is not a number"},
      {traits, std::string(kTraitsHeader) + "1,T 1,all," + kAllD,
       traits + ":2: kind \"all\" is not PureBuyer, PureSeller or BuyerSeller"},
      {traits, std::string(kTraitsHeader) + "1,T 1,PureBuyer,1,AllD,,d,0,,,0,0\n",
       traits + ":2: no family"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const std::string name = c.file == network ? "network-metrics.csv" : "traits.csv";
    const std::string saved = _files[4][name];
    // Without the removal, tables of an earlier collect would still be there and the checks below
    // could not show that this one wrote nothing.
    for (const char* table : {"measures.csv", "families.csv"}) fs::remove(_dir / table);
    _files[4][name] = c.text;
    EXPECT_EQ(Collect(false), c.error);
    EXPECT_FALSE(fs::exists(_dir / "measures.csv"));
    EXPECT_FALSE(fs::exists(_dir / "families.csv"));
    // Cases touch two different files, so the good text has to return before the next one;
    // otherwise the earlier fault could be reported in its place.
    _files[4][name] = saved;
  }
}

// The market measures, the classes of the runs and the distributions of
// their values: the study of CollectTest (IMax 10), runs 1 to 3 of point 1
// a cooperative, an isolated and an exploitative market; point 2's one run
// defecting, then mixed.
class MarketTest : public CollectTest {
 protected:
  void SetUp() override {
    CollectTest::SetUp();
    // AllDone must come first, as Run resets market.csv to its header. The rows set after it
    // decide the classes: run 1 cooperates in (2 x 18 + 1 + 1) / 40 = 0.95 of its moves, run 2 has
    // no games and all 4 traders isolated, and run 3 has one-sided defection in 18 of 20 games.
    AllDone();
    _files[1]["market.csv"] = std::string(kMarketHeader) + "1,all,4,20,18,1,1,0,30,-2,0,0,0,0.7,0.1,0,0.75\n";
    _files[2]["market.csv"] = std::string(kMarketHeader) + "1,all,4,0,0,0,0,0,0,0,-4,40,4,-0.1,0,,0\n";
    _files[3]["market.csv"] = std::string(kMarketHeader) +
                              "1,PureBuyer,3,12,1,5,5,1,0,0,0,0,0,0,0,,\n1,all,4,20,1,9,9,1,0,0,0,0,0,0,0,4,0\n";
    _files[4]["market.csv"] = std::string(kMarketHeader) + "1,all,6,20,0,1,1,18,-20,0,0,0,0,-0.3,0.1,0,-0.5\n" +
                              "2,all,6,20,10,2,3,5,10,0,0,6,0,0.2,0.4,1,0.25\n";
  }

  // measures.csv's lines by point, generation, kind and measure.
  std::map<std::string, std::string> Measures() {
    // Returns whole lines rather than split fields, so callers can match the text from a measure's
    // name onwards, empty fields included.
    CsvTable table;
    EXPECT_EQ(ParseCsv(Read("measures.csv"), "measures.csv", &table), "");
    std::map<std::string, std::string> rows;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      const auto& row = table.rows[r];
      rows[row[0] + "," + row[2] + "," + row[3] + "," + row[4]] = table.lines[r];
    }
    return rows;
  }
};

TEST_P(MarketTest, MeasuresPerTraderCycleAndShareOfGames) {
  ASSERT_EQ(Collect(false), "");
  const auto rows = Measures();
  struct Case {
    const char* key;  // point,generation,kind,measure
    // A string rather than a char pointer because the first case computes its mean. Payoffs are
    // divided by traders times the 10 cycles, so run 1's refusal payoff is -2 / 40 = -0.05 and the
    // mean over three runs is -0.01667. The seller gain averages 0 and 4 over two runs only, since
    // an empty field is no value.
    std::string fields;  // from runs on
  } cases[] = {
      // Run 2 has no games: no share of them.
      {"1,1,all,cc_share", "2," + CsvNumber((18.0 / 20 + 1.0 / 20) / 2) + ","},
      {"1,1,all,trade_payoff", "3,0.25,"},  // 30 / (4 traders x 10 cycles), 0, 0
      {"1,1,all,refusal_payoff", "3,-0.016666666666666666,"},
      {"1,1,all,wallflower_payoff", "3,-0.03333333333333333,"},
      {"1,1,all,wallflower_share", "3,0.3333333333333333,"},
      {"1,1,all,isolated_share", "3,0.3333333333333333,"},
      {"1,1,all,score_mean", "3,0.19999999999999998,"},
      {"1,1,all,seller_gain", "2,2,"},  // run 2's is empty
      {"1,1,all,efficiency", "3,0.25,"},
      {"1,1,PureBuyer,dc_share", "1,0.4166666666666667,,,"},
      {"2,2,all,dd_share", "1,0.25,,,"},
      {"2,2,all,wallflower_share", "1,0.1,,,"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(rows.count(c.key), 1u) << c.key;
    const std::string key = c.key;
    const std::string measure = key.substr(key.rfind(',') + 1);
    // The measure's name in front anchors the match to the runs field, and the comma that ends
    // each expected text keeps 0.25 from matching a longer number such as 0.251.
    EXPECT_NE(rows.at(key).find("," + measure + "," + c.fields), std::string::npos) << rows.at(key);
  }
  // The all-only measures stand in no kind's row.
  EXPECT_EQ(rows.count("1,1,PureBuyer,seller_gain") + rows.count("1,1,PureBuyer,efficiency"), 0u);
}

TEST_P(MarketTest, OutcomesEveryClassOfEveryGenerationWithWilsonIntervals) {
  ASSERT_EQ(Collect(false), "");
  // Builds one expected line for k of n runs. The table's runs field is k, the runs in the class,
  // and not n. The bounds come from WilsonInterval itself, so this test covers which counts reach
  // which row, not the interval's arithmetic.
  auto row = [](const std::string& lead, std::int64_t k, std::int64_t n) {
    const auto [low, high] = WilsonInterval(k, n);
    return lead + std::to_string(k) + "," + CsvNumber(static_cast<double>(k) / static_cast<double>(n)) + "," +
           CsvNumber(low) + "," + CsvNumber(high) + "\n";
  };
  // All five classes get a row in each generation, those with 0 runs too, so within a generation
  // the counts add up to the point's runs: 3 for point 1 and 1 for point 2.
  EXPECT_EQ(Read("outcomes.csv"),
            std::string("point,BuyerQuota,") + kOutcomeColumns + "\n" + row("1,1,1,isolated,", 1, 3) +
                row("1,1,1,cooperative,", 1, 3) + row("1,1,1,defecting,", 0, 3) +
                row("1,1,1,exploitative,", 1, 3) + row("1,1,1,mixed,", 0, 3) + row("2,2,1,isolated,", 0, 1) +
                row("2,2,1,cooperative,", 0, 1) + row("2,2,1,defecting,", 1, 1) +
                row("2,2,1,exploitative,", 0, 1) + row("2,2,1,mixed,", 0, 1) + row("2,2,2,isolated,", 0, 1) +
                row("2,2,2,cooperative,", 0, 1) + row("2,2,2,defecting,", 0, 1) +
                row("2,2,2,exploitative,", 0, 1) + row("2,2,2,mixed,", 1, 1));
  // A stricter threshold in the study's [outcomes]: run 1's 0.95 is no
  // longer cooperative, and its exploitation of 0.1 makes it mixed.
  std::string study;
  // The threshold is read when collecting, so appending a table to study.toml takes effect without
  // planning or running anything again.
  ASSERT_EQ(ReadWholeFile(_dir / "study.toml", &study), "");
  sweep_test::WriteText(_dir / "study.toml", study + "[outcomes]\ncooperative = 0.96\n");
  ASSERT_EQ(Collect(false), "");
  const std::string text = Read("outcomes.csv");
  EXPECT_NE(text.find(row("1,1,1,cooperative,", 0, 3) + row("1,1,1,defecting,", 0, 3) +
                      row("1,1,1,exploitative,", 1, 3) + row("1,1,1,mixed,", 1, 3)),
            std::string::npos)
      << text;
}

TEST_P(MarketTest, DistributionsOfTheRunsInTheLastGenerationAndEveryTenth) {
  ASSERT_EQ(Collect(false), "");
  // A quantile q of n sorted values lies at position q x (n - 1), interpolated between neighbours.
  // For the rates 0.5 and 1, q = 0.1 gives 0.5 + 0.1 x 0.5 = 0.55. For the isolated shares 0, 0
  // and 1, q = 0.75 lands at position 1.5, halfway between 0 and 1, which is 0.5. The last field
  // is the number of modes.
  const std::string text = Read("distributions.csv");
  EXPECT_TRUE(text.starts_with(std::string("point,BuyerQuota,") + kDistributionColumns + "\n")) << text;
  // Point 1's runs (type 7 quantiles, ties among them): the buyers'
  // coop_rate 0.5 and 1 (run 2 made no moves); avg_score of all 1, 2, 3;
  // isolated_share 0, 1, 0 and seller_gain 0, 4, two clusters each.
  for (const char* line : {"\n1,1,1,PureBuyer,coop_rate,2,0.5,0.55,0.625,0.75,0.875,0.95,1,2\n",
                           "\n1,1,1,all,avg_score,3,1,1.2,1.5,2,2.5,2.8,3,1\n",
                           "\n1,1,1,all,isolated_share,3,0,0,0,0,0.5,0.8,1,2\n",
                           "\n1,1,1,all,seller_gain,2,0,0.4,1,2,3,3.6,4,2\n",
                           "\n2,2,2,all,coop_rate,1,0.25,0.25,0.25,0.25,0.25,0.25,0.25,1\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  // Point 2's first generation is neither its last nor a tenth.
  EXPECT_EQ(text.find("\n2,2,1,"), std::string::npos) << text;
  // Every measure of measures.csv that the generation and kind have.
  for (const auto& [key, line] : Measures()) {
    // Keeps to point 1's generation 1, which is that point's last and so must be in the
    // distributions.
    if (key.rfind("1,1,", 0) != 0) continue;
    const std::string measure = key.substr(key.rfind(',') + 1);
    // The kind starts at index 4, right after "1,1,", and runs up to the last comma. This works
    // only because the filter above fixes the length of the prefix.
    const std::string kind = key.substr(4, key.rfind(',') - 4);
    EXPECT_NE(text.find("\n1,1,1," + kind + "," + measure + ","), std::string::npos) << key;
  }
}

TEST_P(MarketTest, RunsWithoutMarketFilesRefusedUnlessPartialOrNotRecorded) {
  _files[3].erase("market.csv");
  const std::string error = Collect(false);
  // The count is of 4 runs, not 6: failed runs are not expected to have the file.
  EXPECT_EQ(error, Where(3, "market.csv") +
                                " does not exist; 1 of the 4 done runs has no market.csv (3), as runs done "
                                "before xch-sweep recorded the market: collect the others' with --partial");
  for (const char* table : {"measures.csv", "outcomes.csv", "distributions.csv"}) {
    EXPECT_FALSE(fs::exists(_dir / table)) << table;
  }
  ASSERT_EQ(Collect(true), "");
  EXPECT_NE(_note.find("; 1 runs without market.csv left out of measures.csv, outcomes.csv and "
                       "distributions.csv: 3"),
            std::string::npos)
      << _note;
  // With run 3 left out, point 1 has two classified runs, and the isolated one makes up half of
  // them.
  EXPECT_NE(Read("outcomes.csv").find("\n1,1,1,isolated,1,0.5,"), std::string::npos);
  // A study whose runs record no market: nothing to refuse, no classes.
  for (auto& [run, files] : _files) files.erase("market.csv");
  std::string study;
  ASSERT_EQ(ReadWholeFile(_dir / "study.toml", &study), "");
  sweep_test::WriteText(_dir / "study.toml", study + "[record]\nmarket = false\n");
  // The partial collect above wrote this table. It has to go first, or its presence afterwards
  // would say nothing about the second collect.
  fs::remove(_dir / "outcomes.csv");
  ASSERT_EQ(Collect(false), "");
  EXPECT_FALSE(fs::exists(_dir / "outcomes.csv"));
  EXPECT_NE(_note.find("the market rows of measures.csv and distributions.csv and outcomes.csv (market)"),
            std::string::npos)
      << _note;
  EXPECT_EQ(Read("measures.csv").find("cc_share"), std::string::npos);
}

TEST_P(MarketTest, MarketFilesThatDoNotFitAreNamed) {
  // Needed for the records that Where reads. Later cases need no restoring, as each replaces the
  // whole of the same file.
  Collect(false);
  const std::string file = Where(4, "market.csv");
  // The last case is wrong as a whole rather than in one row: a generation with only a buyers' row
  // lacks the row of kind all, so the message names the file and generation but no line.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"generation,kind,traders\n1,all,3\n", file + ":1: no column games"},
      {std::string(kMarketHeader) + "1,all,6,x,0,1,1,18,-20,0,0,0,0,-0.3,0.1,0,-0.5\n",
       file + ":2: games \"x\" is not a number"},
      {std::string(kMarketHeader) + "1,Buyer,6,20,0,1,1,18,-20,0,0,0,0,-0.3,0.1,0,-0.5\n",
       file + ":2: kind \"Buyer\" is not PureBuyer, PureSeller, BuyerSeller or all"},
      {std::string(kMarketHeader) + "1,PureBuyer,6,20,0,1,1,18,-20,0,0,0,0,-0.3,0.1,,\n",
       file + ": generation 1 has no row of kind all"},
  };
  for (const auto& c : cases) {
    for (const char* table : {"measures.csv", "outcomes.csv"}) fs::remove(_dir / table);
    _files[4]["market.csv"] = c.text;
    EXPECT_EQ(Collect(false), c.error);
    EXPECT_FALSE(fs::exists(_dir / "outcomes.csv"));
  }
}

// The census of the last generation's strategies: the study of CollectTest,
// whose runs 1 to 3 (point 1) and 4 (point 2) are done and 5 and 6 failed.
class CensusTest : public CollectTest {
 protected:
  // One trader's row; only kind, behaviour and machine count.
  static std::string Trader(const char* kind, const char* behaviour, const char* machine) {
    return std::string("T 1,") + kind + ",1," + behaviour + ",cc,dd,cd," + machine + "\n";
  }
  static std::string Buyer(const char* behaviour, const char* machine = "c0/0") {
    return Trader("PureBuyer", behaviour, machine);
  }
  static std::string Seller(const char* behaviour) { return Trader("PureSeller", behaviour, "d0/0"); }
  static std::string OtherBuyer(const char* machine) { return Buyer("other", machine); }

  // Seven other machines among point 1's buyers: kM1 three times, kM2
  // twice, the rest once each. kM2 comes last in the order of the text, so
  // only its count puts it second; the texts of the single ones break their
  // ties, not the order the runs list them in.
  static constexpr const char* kM1 = "c0/1 c2/3 d0/1 d2/3";
  // Sorted by text, this machine comes after all the others, so a table ordered by text alone
  // would put it last among them instead of second.
  static constexpr const char* kM2 = "d1/0 d0/1";
  // These stand in the order of their text. After kM1 and kM2 take two of the five places, the
  // first three here fill the rest and the last two are pooled as other. The runs below list them
  // by index 2, 4, 1, 3, 0, so order of appearance would pick different ones.
  static constexpr const char* kOnce[] = {"c0/1 c0/2 d1/0", "c0/1 d1/2 c0/0", "c0/1 d2/0 d1/1",
                                          "c1/1 d0/0", "c1/2 d0/1 d2/2"};

  void SetUp() override {
    CollectTest::SetUp();
    // The same metrics for every run: this fixture needs them only so that the runs count as done
    // and readable.
    const std::string metrics = "1,all,6,0,2,1,10,5,5,9,1,0\n";
    Run(1, metrics, "ok\n",
        Buyer("TitForTat", "c0/1 d0/1") + OtherBuyer(kM1) + OtherBuyer(kOnce[2]) + OtherBuyer(kM2) +
            Seller("AllC"));
    Run(2, metrics, "ok\n",
        Buyer("AllD", "d0/0") + OtherBuyer(kM1) + OtherBuyer(kM2) + OtherBuyer(kOnce[4]) +
            OtherBuyer(kOnce[1]) + Seller("AllC") + Seller("AllC"));
    Run(3, metrics, "ok\n",
        Buyer("TitForTat", "c0/1 d0/1") + OtherBuyer(kM1) + OtherBuyer(kOnce[3]) +
            OtherBuyer(kOnce[0]) + Buyer("Grim", "c0/1 d1/1") + Seller("WinStayLoseShift"));
    // Run 4 has three buyers and no seller. Its single unnamed machine fits within the five
    // places, so point 2 must show neither an other row nor any seller row.
    Run(4, metrics, "ok\n",
        Buyer("SuspiciousTitForTat", "d1/0 c1/0") + OtherBuyer(kM1) +
            Buyer("TitForTwoTats", "c0/1 c0/2 d0/2"));
    // Failed runs count nowhere, whatever they left.
    Run(5, metrics, kFailed, Buyer("AllC") + Buyer("AllC"));
    Run(6, "", kFailed);
  }
};

TEST_P(CensusTest, NamedBehavioursThenTheFiveMostFrequentMachinesThenTheRest) {
  ASSERT_EQ(Collect(false), "");
  // The note must list all nine tables by their full paths, with "and" before the last.
  EXPECT_NE(_note.find("collected 4 of 6 runs into " + (_dir / "results.csv").string() + ", " +
                       (_dir / "summary.csv").string() + ", " +
                       (_dir / "strategies.csv").string() + ", " +
                       (_dir / "measures.csv").string() + ", " + (_dir / "families.csv").string() + ", " +
                       (_dir / "family-history.csv").string() + ", " +
                       (_dir / "origins.csv").string() + ", " + (_dir / "outcomes.csv").string() + " and " +
                       (_dir / "distributions.csv").string()),
            std::string::npos) << _note;
  // Point 1's 14 buyers: named ones in their fixed order, though the runs
  // list TitForTat before AllD; then kM1, kM2 and the first three single
  // machines by their text; the last two single ones as other.
  EXPECT_EQ(Read("strategies.csv"),
            std::string("point,BuyerQuota,kind,behaviour,traders,share\n") +
                "1,1,PureBuyer,AllD,1,0.07142857142857142\n"
                "1,1,PureBuyer,TitForTat,2,0.14285714285714285\n"
                "1,1,PureBuyer,Grim,1,0.07142857142857142\n"
                "1,1,PureBuyer," + kM1 + ",3,0.21428571428571427\n"
                "1,1,PureBuyer," + kM2 + ",2,0.14285714285714285\n"
                "1,1,PureBuyer," + kOnce[0] + ",1,0.07142857142857142\n"
                "1,1,PureBuyer," + kOnce[1] + ",1,0.07142857142857142\n"
                "1,1,PureBuyer," + kOnce[2] + ",1,0.07142857142857142\n"
                "1,1,PureBuyer,other,2,0.14285714285714285\n"
                "1,1,PureSeller,AllC,3,0.75\n"
                "1,1,PureSeller,WinStayLoseShift,1,0.25\n"
                "2,2,PureBuyer,SuspiciousTitForTat,1,0.3333333333333333\n"
                "2,2,PureBuyer,TitForTwoTats,1,0.3333333333333333\n"
                "2,2,PureBuyer," + kM1 + ",1,0.3333333333333333\n");
}

TEST_P(CensusTest, ARunWithoutStrategiesIsNamedAndLeftOutOnlyWithPartial) {
  // Erased in the order 3, 2, but the message has to name run 2 first and list the runs in
  // ascending order.
  for (int run : {3, 2}) _files[run].erase("strategies.csv");
  const std::string error = Collect(false);
  EXPECT_EQ(error, Where(2, "strategies.csv") +
                       " does not exist; 2 of the 4 done runs have no strategies.csv (2, 3), as "
                       "runs done before xch-sweep recorded strategies: collect the others' with "
                       "--partial");
  for (const char* table : {"results.csv", "summary.csv", "strategies.csv"}) {
    EXPECT_FALSE(fs::exists(_dir / table)) << table;
  }

  ASSERT_EQ(Collect(true), "");
  EXPECT_NE(_note.find("; 2 runs without strategies.csv left out of strategies.csv: 2, 3"),
            std::string::npos) << _note;
  // Their metrics still count; the census of point 1 is run 1's alone.
  EXPECT_NE(Read("results.csv").find("\n3,1,1,3,1,all,"), std::string::npos);
  // Run 1 alone has four buyers, so each behaviour of one trader has a share of 0.25 rather than a
  // fourteenth. Its only seller gives AllC a share of 1, and point 2's rows must follow that line
  // directly.
  const std::string census = Read("strategies.csv");
  EXPECT_NE(census.find("1,1,PureBuyer,TitForTat,1,0.25\n1,1,PureBuyer," + std::string(kM1) +
                        ",1,0.25\n"),
            std::string::npos) << census;
  EXPECT_NE(census.find("1,1,PureSeller,AllC,1,1\n2,2,"), std::string::npos) << census;
}

TEST_P(CensusTest, StrategiesThatDoNotFitAreNamed) {
  Collect(false);
  // Removing the table once is enough, since every collect below must fail and so may not write it
  // again.
  fs::remove(_dir / "strategies.csv");
  const std::string file = Where(4, "strategies.csv");
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"trader,kind,behaviour\nT 1,PureBuyer,AllC\n", file + ":1: no column machine"},
      {kStrategiesHeader + Buyer("AllC") + Buyer("Tit", "c0/1 d0/1"),
       file + ":3: behaviour \"Tit\" is neither a named behaviour nor other"},
      {kStrategiesHeader + Trader("all", "AllC", "c0/0"),
       file + ":2: kind \"all\" is not PureBuyer, PureSeller or BuyerSeller"},
      {kStrategiesHeader + OtherBuyer(""), file + ":2: an other behaviour without its machine"},
      {std::string(kStrategiesHeader) + "T 1,PureBuyer\n", file + ":2: 2 fields where the header has 8"},
  };
  for (const auto& c : cases) {
    _files[4]["strategies.csv"] = c.text;
    // Collects with partial on purpose: that option leaves out runs that have no strategies file,
    // but a file that is there and does not fit remains an error.
    EXPECT_EQ(Collect(true), c.error);
    EXPECT_FALSE(fs::exists(_dir / "strategies.csv"));
  }
}

// A sampled study of 40 points of 3 runs each, its runs by turns in two
// workers' logs: blocks enough for the threads to run ahead of the rows
// written, and with a window of a byte to wait for them at every block.
TEST(CollectBlocksTest, AnyThreadsAndWindowGiveTheSameTablesAndTheFirstError) {
  const fs::path dir = sweep_test::MakeScratchDir("collect_blocks_test") / "study";
  const std::string text =
      "[sample]\nmethod = \"lhs\"\npoints = 40\nseed = 1\n[sample.ranges]\n"
      "RefusalPayoff = { min = -2.0, max = 0.0 }\n[seeds]\nRandomSeed = { first = 1, count = 3 }\n";
  Study study;
  ASSERT_EQ(ParseStudy(text, "s.toml", &study), "");
  bool unchanged = false;
  ASSERT_EQ(WritePlan(study, text, dir, &unchanged), "");
  // Writes all 120 runs afresh, with the runs by turns in two logs of one directory. Run numbers
  // start at 1, so a bad of 0 spoils none. An ASSERT that fails in here leaves only the lambda,
  // not the test.
  auto record = [&](int bad) {
    fs::remove_all(LogsDir(dir));
    RunLog logs[2] = {RunLog(LogsDir(dir)), RunLog(LogsDir(dir))};
    for (int run = 1; run <= 120; ++run) {
      std::string metrics = kHeader;
      for (int g = 1; g <= 2; ++g) {
        for (const char* kind : {"PureBuyer", "all"}) {
          // Values vary with the run so that rows written out of order would change the tables.
          // Cooperations reach at most 2 + 6 = 8 and moves are at least 10, so each rate stays
          // below 1.
          metrics += std::to_string(g) + "," + kind + ",6,0,2," + (run == bad ? "x" : std::to_string(run % 13)) +
                     "," + std::to_string(10 + run % 5) + "," + std::to_string(g + run % 7) + ",0,9,1,0\n";
        }
      }
      ASSERT_EQ(logs[run % 2].Append({run, false, {{"done", "ok\n"}, {"metrics.csv", metrics}}}), "");
    }
  };
  auto collect = [&](int jobs, std::size_t window, std::map<std::string, std::string>* tables) {
    CollectOptions options;
    options.jobs = jobs;
    options.window = window;
    std::string note;
    const std::string error = CollectStudy(dir, options, &note);
    for (const char* name : {"results.csv", "summary.csv", "distributions.csv"}) {
      std::string table;
      // After an error the tables are not read and stay empty in the map, as there is nothing they
      // could be compared with.
      if (error.empty()) EXPECT_EQ(ReadWholeFile(dir / name, &table), "");
      (*tables)[name] = table;
    }
    return error;
  };
  record(0);
  std::map<std::string, std::string> one;
  ASSERT_EQ(collect(1, 0, &one), "");
  // One header line, then 4 rows for each of 120 runs (two generations of two kinds), 481 lines in
  // all. This makes sure that the reference itself is complete before others are compared with it.
  EXPECT_EQ(std::count(one["results.csv"].begin(), one["results.csv"].end(), '\n'), 1 + 120 * 4);
  // The single-threaded result is the reference. Three threads run with the default window, then 8
  // and 16 with a window of one byte, where finished rows can hardly wait and the threads must
  // keep stopping for the writer.
  for (const auto& [jobs, window] : {std::pair{3, std::size_t{0}}, {8, std::size_t{1}}, {16, std::size_t{1}}}) {
    std::map<std::string, std::string> tables;
    ASSERT_EQ(collect(jobs, window, &tables), "") << jobs;
    EXPECT_EQ(tables, one) << jobs << " threads, window " << window;
  }
  // Runs 61 and 100 unreadable: the error is run 61's, the first in plan
  // order, however many threads went on past it.
  record(61);
  std::map<std::string, std::string> tables;
  const std::string error = collect(1, 0, &tables);
  EXPECT_NE(error.find(":run 61:metrics.csv:2: "), std::string::npos) << error;
  for (const int jobs : {8, 16}) EXPECT_EQ(collect(jobs, 1, &tables), error) << jobs;
  fs::remove_all(dir.parent_path());
}

// A parameterised suite runs only where it is instantiated, and a derived fixture does not inherit
// this from its base. A new fixture built on CollectTest therefore needs a line of its own here.
INSTANTIATE_TEST_SUITE_P(Layouts, CollectTest, ::testing::Values(Layout::kLogs, Layout::kRunDirs));
INSTANTIATE_TEST_SUITE_P(Layouts, MeasuresTest, ::testing::Values(Layout::kLogs, Layout::kRunDirs));
INSTANTIATE_TEST_SUITE_P(Layouts, CensusTest, ::testing::Values(Layout::kLogs, Layout::kRunDirs));
INSTANTIATE_TEST_SUITE_P(Layouts, MarketTest, ::testing::Values(Layout::kLogs, Layout::kRunDirs));

}  // namespace

// Searches read a run's measure from the file FileOf names, and plan switches
// that file on from the [record] table's own list: a measure missing from
// that list, or listed under another file than collect reads, would leave a
// search without values.
TEST(MeasureFilesTest, EveryMeasureComesFromTheFileCollectReadsItFrom) {
  // The loop relies on the order of the names: indices 0 to 9 are network measures, 10 to 15
  // traits, 16 the one from lineage.csv and the rest market measures. A measure added anywhere but
  // at the end shifts these bounds, which must then be moved with it.
  const std::vector<std::string> names = MeasureTable::Names();
  for (std::size_t m = 0; m < names.size(); ++m) {
    const char* expected = m < 10 ? "network-metrics.csv" : m < 16 ? "traits.csv" : m == 16 ? "lineage.csv" : "market.csv";
    EXPECT_EQ(MeasureTable::FileOf(names[m]), expected) << names[m];
  }
  // A rate that summary.csv derives from the metrics gets the same empty answer as a name that
  // does not exist, so an empty result alone does not tell a caller that a name is unknown.
  EXPECT_EQ(MeasureTable::FileOf("coop_rate"), "");
  EXPECT_EQ(MeasureTable::FileOf("no_such_measure"), "");
}
