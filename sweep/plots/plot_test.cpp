#include "sweep/plots/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sweep/search/replicate.h"
#include "sweep/study/plan.h"
#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using sweep_test::MakeScratchDir;
using sweep_test::ReadText;
using sweep_test::WriteText;

namespace {

bool IsPng(const fs::path& path) { return ReadText(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

// The first element after the prologue (declaration, doctype, comments) is
// <svg>, and the document closes it.
bool IsSvg(const fs::path& path) {
  const std::string text = ReadText(path);
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos &&
         (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0)) {
    ++at;
  }
  return at != std::string::npos && text.compare(at, 5, "<svg ") == 0 &&
         text.find("</svg>") != std::string::npos;
}

// How often part occurs in text.
std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++n;
  return n;
}

int Shell(const fs::path& dir, const std::string& command) {
  return std::system(("cd '" + dir.string() + "' && " + command + " >/dev/null 2>&1").c_str());
}

// The program's path on PATH, or empty.
fs::path Which(const std::string& program) {
  std::istringstream dirs(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && ::access((fs::path(dir) / program).c_str(), X_OK) == 0) {
      return fs::path(dir) / program;
    }
  }
  return {};
}

// Sets PATH for the lifetime of the object.
class PathOverride {
 public:
  explicit PathOverride(const std::string& path) : saved_(std::getenv("PATH")) {
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

const char kSummaryHeader[] =
    "avg_score_mean,avg_score_sd,avg_score_ci_low,avg_score_ci_high,"
    "coop_rate_mean,coop_rate_sd,coop_rate_ci_low,coop_rate_ci_high\n";

// A network of five traders: PureBuyer 1 traded with both sellers,
// BuyerSeller 1 with PureSeller 2, PureBuyer 2 with nobody.
const char kNetwork[] =
    "trader,partner,sum_payoff,payoffs,refusals,expected_payoff,trades,cooperations,history\n"
    "PureBuyer 1,PureSeller 1,9,3,0,3,3,3,ccc\n"
    "PureBuyer 1,PureSeller 2,2,2,0,1,2,0,dd\n"
    "PureBuyer 2,PureSeller 1,0,0,1,1.5,0,0,\n"
    "PureSeller 1,PureBuyer 1,9,3,0,3,3,2,ccd\n"
    "PureSeller 1,PureBuyer 2,0,0,0,1.5,0,0,\n"
    "PureSeller 2,PureBuyer 1,5,2,0,2.5,2,1,cd\n"
    "PureSeller 2,BuyerSeller 1,4,1,0,4,1,1,c\n"
    "BuyerSeller 1,PureSeller 2,4,1,0,4,1,1,c\n";

// The census of the study below: point 4 has none, BuyerSellers have none;
// point 2 lists AllC, which goes first in every stack, after the other
// points' named behaviours.
const char kCensus[] =
    "point,RefusalPayoff,BuyerQuota,kind,behaviour,traders,share\n"
    "1,-1.6,1,PureBuyer,AllD,1,0.25\n"
    "1,-1.6,1,PureBuyer,TitForTat,2,0.5\n"
    "1,-1.6,1,PureBuyer,c0/1 d2/0 d1/1,1,0.25\n"
    "1,-1.6,1,PureSeller,AllC,4,1\n"
    "2,-1.6,2,PureBuyer,AllC,1,0.25\n"
    "2,-1.6,2,PureBuyer,Grim,1,0.25\n"
    "2,-1.6,2,PureBuyer,d1/0 d0/1,2,0.5\n"
    "3,0,1,PureBuyer,AllD,2,0.5\n"
    "3,0,1,PureBuyer,c0/1 d2/0 d1/1,1,0.25\n"
    "3,0,1,PureBuyer,other,1,0.25\n"
    "3,0,1,PureSeller,AllC,2,0.5\n"
    "3,0,1,PureSeller,AllD,2,0.5\n";

// The families of the study below: point 2's TitForTat family and point
// 1's AllD one lead; point 3 lists twelve families, the last two of which
// fall beyond the ten named.
std::string Families() {
  std::string text = "point,RefusalPayoff,BuyerQuota,kind,family,traders,share\n"
                     "1,-1.6,1,PureBuyer,d--00,3,0.75\n1,-1.6,1,PureBuyer,c1000,1,0.25\n"
                     "2,-1.6,2,PureBuyer,c1010,4,1\n1,-1.6,1,PureSeller,c11--,4,1\n";
  const char* families[] = {"c0000", "c0001", "c0010", "c0011", "c0100", "c0101",
                            "c0110", "c0111", "d0000", "d0001", "d0010", "d0011"};
  for (const char* family : families) {
    text += std::string("3,0,1,PureBuyer,") + family + ",1,0.08333333333333333\n";
  }
  return text;
}

// Measures of the study below: for points 1 to 4 over three generations
// the trading buyers and all traders, the pairs of the whole market and the
// buyers' four responses; point 2 ran once (no intervals).
std::string Measures() {
  std::ostringstream text;
  text << "point,RefusalPayoff,BuyerQuota,generation,kind,measure,runs,mean,sd,ci_low,ci_high\n";
  const char* values[] = {"-1.6,1", "-1.6,2", "0,1", "0,2"};
  for (int point = 1; point <= 4; ++point) {
    for (int generation = 1; generation <= 3; ++generation) {
      auto row = [&](const char* kind, const char* measure, double mean) {
        text << point << ',' << values[point - 1] << ',' << generation << ',' << kind << ','
             << measure << ',';
        if (point == 2) {
          text << "1," << mean << ",,,\n";
        } else {
          text << "2," << mean << ",0.1," << mean - 0.1 << ',' << mean + 0.1 << '\n';
        }
      };
      row("PureBuyer", "trading", 2 + point);
      row("PureBuyer", "partners_mean", 0.5 * generation);
      row("PureBuyer", "p_cc", 0.1 * point);
      row("PureBuyer", "p_cd", 0.2);
      row("PureBuyer", "p_dc", 0.3);
      row("PureBuyer", "p_dd", 0.05 * generation);
      row("all", "trading", 4 + point);
      row("all", "partners_mean", generation);
      row("all", "pairs", 3 * generation);
    }
  }
  return text.str();
}

const char kTraitsHeader[] =
    "generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,p_cd,p_dc,p_dd\n";

// A run's traits: in its last generation (2) a TitForTat buyer at (1, 0)
// and an AllD buyer at (0, 0) of the plane, a WinStayLoseShift seller at
// (0.5, 0.5); generation 1's AllC buyer does not count.
const std::string kTraits = std::string(kTraitsHeader) +
                            "1,PureBuyer 1,PureBuyer,1,AllC,c11--,c,1,1,1,,\n"
                            "2,PureBuyer 1,PureBuyer,2,TitForTat,c1010,c,0.5,1,0,1,0\n"
                            "2,PureBuyer 2,PureBuyer,1,AllD,d--00,d,0,,,0,0\n"
                            "2,PureSeller 1,PureSeller,2,WinStayLoseShift,c1001,c,0.5,1,0,0,1\n";

// A run's payoff ledger over three generations: PureBuyer 1 trades with
// PureSeller 1 in all three (cooperating), PureBuyer 2 is refused in the
// first, trades with PureSeller 2 twice in the second (defecting once) and
// is a wallflower in the third.
const char kTrades[] =
    "generation,cycle,trader,role,partner,event,move,partner_move,payoff\n"
    "1,1,PureBuyer 2,buyer,PureSeller 2,refused,,,-1\n"
    "1,1,PureSeller 1,seller,PureBuyer 1,trade,c,c,3\n"
    "1,1,PureBuyer 1,buyer,PureSeller 1,trade,c,c,3\n"
    "2,1,PureSeller 1,seller,PureBuyer 1,trade,c,c,3\n"
    "2,1,PureBuyer 1,buyer,PureSeller 1,trade,c,c,3\n"
    "2,1,PureSeller 2,seller,PureBuyer 2,trade,c,d,0\n"
    "2,1,PureBuyer 2,buyer,PureSeller 2,trade,d,c,5\n"
    "2,2,PureSeller 2,seller,PureBuyer 2,trade,c,c,3\n"
    "2,2,PureBuyer 2,buyer,PureSeller 2,trade,c,c,3\n"
    "3,1,PureBuyer 2,,,wallflower,,,0\n"
    "3,1,PureSeller 1,seller,PureBuyer 1,trade,c,c,3\n"
    "3,1,PureBuyer 1,buyer,PureSeller 1,trade,c,c,3\n";

// A collected study of two grid keys, 2 x 2 points with two seeds each, over
// three generations. Point 1's first run failed, point 2 ran once (no
// intervals), point 4 has no completed run; BuyerSellers never moved.
class PlotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("plot_test");
    WriteText(dir_ / "plan.csv",
          "run,point,RefusalPayoff,BuyerQuota,RandomSeed\n"
          "1,1,-1.6,1,1\n2,1,-1.6,1,2\n3,2,-1.6,2,1\n4,2,-1.6,2,2\n"
          "5,3,0,1,1\n6,3,0,1,2\n7,4,0,2,1\n8,4,0,2,2\n");
    std::string summary =
        std::string("point,RefusalPayoff,BuyerQuota,generation,kind,runs,") + kSummaryHeader;
    const char* values[] = {"-1.6,1", "-1.6,2", "0,1", "0,2"};
    for (int point = 1; point <= 4; ++point) {
      for (int generation = 1; generation <= 3; ++generation) {
        for (const char* kind : {"PureBuyer", "PureSeller", "BuyerSeller", "all"}) {
          const double score = point + 0.5 * generation;
          const double rate = 0.2 * point + 0.05 * generation;
          std::ostringstream row;
          row << point << ',' << values[point - 1] << ',' << generation << ',' << kind << ',';
          if (std::string(kind) == "BuyerSeller") {
            row << "2," << score << ",0.1," << score - 0.3 << ',' << score + 0.3 << ",,,,\n";
          } else if (point == 2) {
            row << "1," << score << ",,,," << rate << ",,,\n";
          } else {
            row << "2," << score << ",0.1," << score - 0.3 << ',' << score + 0.3 << ',' << rate
                << ",0.02," << rate - 0.05 << ',' << rate + 0.05 << '\n';
          }
          summary += row.str();
        }
      }
    }
    WriteText(dir_ / "summary.csv", summary);
    WriteText(dir_ / "strategies.csv", kCensus);
    WriteText(dir_ / "measures.csv", Measures());
    WriteText(dir_ / "families.csv", Families());
    WriteText(dir_ / "runs/1/done", "failed\nAssertion failed: 0, file POP, line 1\n");
    for (int run : {2, 3, 5, 6}) {
      WriteText(dir_ / "runs" / std::to_string(run) / "done", "ok\n");
      WriteText(dir_ / "runs" / std::to_string(run) / "network.csv", kNetwork);
      WriteText(dir_ / "runs" / std::to_string(run) / "traits.csv", kTraits);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // PlotStudy's status, with its standard error in *errors.
  int Plot(std::string* errors = nullptr) {
    ::testing::internal::CaptureStderr();
    const int status = PlotStudy(dir_);
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (errors) *errors = text;
    return status;
  }

  // Nothing but the study's own entries (no staging directory left over).
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

const std::vector<std::string> kCharts = {
    "avg_score_PureBuyer",   "avg_score_PureSeller", "avg_score_BuyerSeller",
    "avg_score_all",         "coop_rate_PureBuyer",  "coop_rate_PureSeller",
    "coop_rate_BuyerSeller", "coop_rate_all",        "strategies_PureBuyer",
    "strategies_PureSeller", "coop_rate_heatmap"};

TEST_F(PlotTest, DrawsEveryChartAndNetworkAsPngAndSvgWithTheirScripts) {
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  EXPECT_EQ(errors, "xch-sweep: point 4 has no completed run; its network is left out\n");
  const fs::path plots = dir_ / "plots";
  for (const std::string& chart : kCharts) {
    SCOPED_TRACE(chart);
    EXPECT_TRUE(IsPng(plots / (chart + ".png")));
    EXPECT_TRUE(IsSvg(plots / (chart + ".svg")));
    EXPECT_TRUE(fs::exists(plots / (chart + ".gp")));
    EXPECT_TRUE(fs::exists(plots / (chart + ".dat")));
  }
  for (const char* network : {"network_point1", "network_point2", "network_point3"}) {
    SCOPED_TRACE(network);
    EXPECT_TRUE(IsPng(plots / (std::string(network) + ".png")));
    EXPECT_TRUE(IsSvg(plots / (std::string(network) + ".svg")));
    EXPECT_TRUE(fs::exists(plots / (std::string(network) + ".dot")));
  }
  EXPECT_FALSE(fs::exists(plots / "network_point4.dot"));
  EXPECT_FALSE(fs::exists(plots / "strategies_BuyerSeller.gp"));
  EXPECT_FALSE(fs::exists(plots / "strategies_all.gp"));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"families.csv", "measures.csv", "plan.csv",
                                                 "plots", "runs", "strategies.csv", "summary.csv"}));
}

TEST_F(PlotTest, LinesAreLabelledByGridValuesWithBandsWhereThereAreIntervals) {
  ASSERT_EQ(Plot(), 0);
  const std::string gp = ReadText(dir_ / "plots/avg_score_all.gp");
  EXPECT_THAT(gp, HasSubstr("title \"RefusalPayoff=-1.6 BuyerQuota=1\""));
  EXPECT_THAT(gp, HasSubstr("title \"RefusalPayoff=0 BuyerQuota=2\""));
  // Points 1, 3 and 4 have bands (blocks 0, 2, 3); point 2 ran once.
  EXPECT_THAT(gp, HasSubstr("index 0 using 1:3:4 with filledcurves"));
  EXPECT_THAT(gp, Not(HasSubstr("index 1 using 1:3:4")));
  EXPECT_THAT(gp, HasSubstr("index 3 using 1:3:4 with filledcurves"));
  const std::string data = ReadText(dir_ / "plots/avg_score_all.dat");
  EXPECT_THAT(data, HasSubstr("# index 1: point 2, RefusalPayoff=-1.6 BuyerQuota=2\n"
                              "1 2.5 ? ?\n2 3 ? ?\n3 3.5 ? ?\n"));
  // No BuyerSeller ever moved: axes over a fixed range, no line.
  EXPECT_THAT(ReadText(dir_ / "plots/coop_rate_BuyerSeller.gp"), HasSubstr("plot NaN notitle"));
  // The heat map shows generation 3 of all traders.
  const std::string heat = ReadText(dir_ / "plots/coop_rate_heatmap.dat");
  EXPECT_THAT(heat, HasSubstr("0 0 0.35 \"0.35\"  # point 1, RefusalPayoff=-1.6 BuyerQuota=1"));
  EXPECT_THAT(heat, HasSubstr("1 1 0.95 \"0.95\"  # point 4"));
  EXPECT_THAT(ReadText(dir_ / "plots/coop_rate_heatmap.gp"),
              HasSubstr("set xtics (\"-1.6\" 0, \"0\" 1)"));
}

TEST_F(PlotTest, StrategyBarsStackEachPointsSharesInTheOrderOfTheCensus) {
  ASSERT_EQ(Plot(), 0);
  // One bar per point with a census, labelled by its grid values a line
  // each; a behaviour a point does not list is 0 there.
  const std::string data = ReadText(dir_ / "plots/strategies_PureBuyer.dat");
  EXPECT_THAT(data, HasSubstr("#   column 3: AllC\n#   column 4: AllD\n#   column 5: TitForTat\n"
                              "#   column 6: Grim\n#   column 7: c0/1 d2/0 d1/1\n"
                              "#   column 8: d1/0 d0/1\n#   column 9: other\n"));
  EXPECT_THAT(data, HasSubstr("\n1 \"RefusalPayoff=-1.6\\nBuyerQuota=1\" 0 0.25 0.5 0 0.25 0 0\n"
                              "2 \"RefusalPayoff=-1.6\\nBuyerQuota=2\" 0.25 0 0 0.25 0 0.5 0\n"
                              "3 \"RefusalPayoff=0\\nBuyerQuota=1\" 0 0.5 0 0 0.25 0 0.25\n"));
  EXPECT_THAT(data, Not(HasSubstr("\n4 ")));
  const std::string gp = ReadText(dir_ / "plots/strategies_PureBuyer.gp");
  EXPECT_THAT(gp, HasSubstr("set style histogram rowstacked"));
  EXPECT_THAT(gp, HasSubstr("\"strategies_PureBuyer.dat\" using 3:xtic(2) title \"AllC\" lc rgb "
                            "\"#2ca02c\""));
  EXPECT_THAT(gp, HasSubstr("\"\" using 8 title \"d1/0 d0/1\" lc rgb"));
  EXPECT_THAT(gp, HasSubstr("\"\" using 9 title \"other\" lc rgb \"#d9d9d9\""));
  // Named behaviours keep their colour from chart to chart.
  EXPECT_THAT(ReadText(dir_ / "plots/strategies_PureSeller.gp"),
              HasSubstr("using 3:xtic(2) title \"AllC\" lc rgb \"#2ca02c\""));
}

TEST_F(PlotTest, NetworkOfFirstCompletedRunWithOneEdgePerPairThatTraded) {
  ASSERT_EQ(Plot(), 0);
  const std::string dot = ReadText(dir_ / "plots/network_point1.dot");
  EXPECT_THAT(dot, HasSubstr("last generation of run 2 (RandomSeed 2)"));
  EXPECT_THAT(ReadText(dir_ / "plots/network_point3.dot"), HasSubstr("of run 5 (RandomSeed 1)"));
  // Every trader is a node, coloured by kind, the idle one too.
  EXPECT_THAT(dot, HasSubstr("\"PureBuyer 2\" [label=\"2\", fillcolor=\"#fdb863\""));
  EXPECT_THAT(dot, HasSubstr("\"BuyerSeller 1\" [label=\"1\", fillcolor=\"#a6dba0\""));
  // Three pairs traded; the widest (3 trades) has the full width; 5 of the 6
  // moves between PureBuyer 1 and PureSeller 1 cooperated.
  EXPECT_THAT(dot, HasSubstr("\"PureBuyer 1\" -- \"PureSeller 1\" [penwidth=6.00"));
  EXPECT_THAT(dot, HasSubstr("3 trades, 83 % cooperative moves"));
  EXPECT_THAT(dot, HasSubstr("\"PureBuyer 1\" -- \"PureSeller 2\" [penwidth=4.17"));
  EXPECT_THAT(dot, HasSubstr("\"PureSeller 2\" -- \"BuyerSeller 1\" [penwidth=2.33"));
  EXPECT_EQ(Occurrences(dot, " -- "), 3u);
}

TEST_F(PlotTest, ScriptsRedrawTheirPlotsInThePlotsDirectory) {
  ASSERT_EQ(Plot(), 0);
  const fs::path plots = dir_ / "plots";
  for (const std::string& chart :
       {std::string("coop_rate_PureBuyer"), std::string("strategies_PureBuyer"), kCharts.back()}) {
    fs::remove(plots / (chart + ".png"));
    fs::remove(plots / (chart + ".svg"));
    EXPECT_EQ(Shell(plots, "gnuplot " + chart + ".gp"), 0);
    EXPECT_TRUE(IsPng(plots / (chart + ".png"))) << chart;
    EXPECT_TRUE(IsSvg(plots / (chart + ".svg"))) << chart;
  }
  // The command the network script names for redrawing it.
  const std::string dot = ReadText(plots / "network_point2.dot");
  const std::size_t at = dot.find("//   dot ");
  ASSERT_NE(at, std::string::npos);
  const std::string command = dot.substr(at + 5, dot.find('\n', at) - at - 5);
  fs::remove(plots / "network_point2.png");
  fs::remove(plots / "network_point2.svg");
  EXPECT_EQ(Shell(plots, command), 0) << command;
  EXPECT_TRUE(IsPng(plots / "network_point2.png"));
  EXPECT_TRUE(IsSvg(plots / "network_point2.svg"));
}

TEST_F(PlotTest, NetworkMeasuresAndResponsesOverTheGenerationsAPanelPerKindOrResponse) {
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  const fs::path plots = dir_ / "plots";
  for (const char* chart : {"network_trading", "network_partners_mean", "network_pairs",
                            "traits_PureBuyer", "families_PureBuyer", "families_PureSeller",
                            "trait_map_PureBuyer", "trait_map_PureSeller"}) {
    SCOPED_TRACE(chart);
    EXPECT_TRUE(IsPng(plots / (std::string(chart) + ".png")));
    EXPECT_TRUE(IsSvg(plots / (std::string(chart) + ".svg")));
  }
  // Measures and kinds the table lacks get no chart; no ledger, no growth.
  for (const char* chart : {"network_density", "traits_all", "traits_PureSeller",
                            "families_all", "trait_map_all", "network_growth_point1"}) {
    EXPECT_FALSE(fs::exists(plots / (std::string(chart) + ".png"))) << chart;
  }
  // A panel for each kind with the measure; one chart for all traders only.
  const std::string trading = ReadText(plots / "network_trading.gp");
  EXPECT_THAT(trading, HasSubstr("set multiplot layout 1,2"));
  EXPECT_THAT(trading, HasSubstr("set title \"PureBuyer traders\""));
  EXPECT_THAT(trading, HasSubstr("set title \"all traders\""));
  EXPECT_THAT(ReadText(plots / "network_pairs.gp"), Not(HasSubstr("multiplot")));
  const std::string pairs = ReadText(plots / "network_pairs.dat");
  EXPECT_THAT(pairs, HasSubstr("# index 0: point 1, RefusalPayoff=-1.6 BuyerQuota=1\n"
                               "1 3 2.9 3.1\n2 6 5.9 6.1\n3 9 8.9 9.1\n"));
  EXPECT_THAT(pairs, HasSubstr("# index 1: point 2, RefusalPayoff=-1.6 BuyerQuota=2\n"
                               "1 3 ? ?\n"));
  // The buyers' four responses, a panel each over [0, 1], the panels' lines
  // numbered on through the data file.
  const std::string traits = ReadText(plots / "traits_PureBuyer.gp");
  EXPECT_THAT(traits, HasSubstr("set multiplot layout 2,2"));
  EXPECT_THAT(traits, HasSubstr("set title \"p_cd: cooperates after being exploited\""));
  EXPECT_THAT(traits, HasSubstr("\"traits_PureBuyer.dat\" index 15 using 1:2"));
  EXPECT_THAT(ReadText(plots / "traits_PureBuyer.dat"),
              HasSubstr("# panel p_dd: cooperates after both defected\n\n\n"
                        "# index 12: point 1, RefusalPayoff=-1.6 BuyerQuota=1\n"
                        "1 0.05 -0.05 0.15\n"));
  // The PNG and the SVG both draw every panel.
  EXPECT_EQ(Occurrences(traits, "set multiplot layout"), 2u);
}

TEST_F(PlotTest, FamilyBarsNameTheLeadingFamiliesAndStackTheRestTogether) {
  ASSERT_EQ(Plot(), 0);
  const std::string data = ReadText(dir_ / "plots/families_PureBuyer.dat");
  // The leading ten by traders over the study, ties by their text (so
  // Grim's c1000, one trader like c0000 ... c0111, falls beyond them); the
  // families of named behaviours by name.
  EXPECT_THAT(data, HasSubstr("#   column 3: c1010 (TitForTat)\n#   column 4: d--00 (AllD)\n"
                              "#   column 5: c0000\n#   column 6: c0001\n"));
  EXPECT_THAT(data, HasSubstr("#   column 12: c0111\n#   column 13: other families\n"));
  EXPECT_THAT(data, HasSubstr("\n1 \"RefusalPayoff=-1.6\\nBuyerQuota=1\" 0 0.75 0 0 0 0 0 0 0 0 "
                              "0.25\n2 \"RefusalPayoff=-1.6\\nBuyerQuota=2\" 1 0 0 0 0 0 0 0 0 0 "
                              "0\n"));
  // Point 3: eight of its families named (c0000 ... c0111), four together.
  EXPECT_THAT(data, HasSubstr("\n3 \"RefusalPayoff=0\\nBuyerQuota=1\" 0 0 0.08333333333333333"));
  EXPECT_THAT(data, HasSubstr(" 0.08333333333333333 0.3333333333333333\n"));
  const std::string gp = ReadText(dir_ / "plots/families_PureBuyer.gp");
  EXPECT_THAT(gp, HasSubstr("using 3:xtic(2) title \"c1010 (TitForTat)\" lc rgb \"#1f77b4\""));
  EXPECT_THAT(gp, HasSubstr("title \"other families\" lc rgb \"#d9d9d9\""));
}

TEST_F(PlotTest, TraitMapCountsEachRunsLastGenerationPerPointInCellsOfATenth) {
  ASSERT_EQ(Plot(), 0);
  const std::string data = ReadText(dir_ / "plots/trait_map_PureBuyer.dat");
  // Point 1 has one completed run, point 3 two; point 4 none.
  EXPECT_THAT(data, HasSubstr("# index 0: point 1, RefusalPayoff=-1.6 BuyerQuota=1, 2 traders in "
                              "1 runs\n0 0 0.5 1\n1 0 0.5 1\n"));
  EXPECT_THAT(data, HasSubstr("# index 2: point 3, RefusalPayoff=0 BuyerQuota=1, 4 traders in 2 "
                              "runs\n0 0 0.5 2\n1 0 0.5 2\n"));
  EXPECT_THAT(data, HasSubstr("# index 3: point 4, RefusalPayoff=0 BuyerQuota=2, 0 traders in 0 "
                              "runs\nNaN NaN NaN 0\n"));
  EXPECT_THAT(ReadText(dir_ / "plots/trait_map_PureSeller.dat"),
              HasSubstr("runs\n0.5 0.5 1 1\n"));
  const std::string gp = ReadText(dir_ / "plots/trait_map_PureBuyer.gp");
  // Rows by the first grid key, columns by the second; one colour scale.
  EXPECT_THAT(gp, HasSubstr("set multiplot layout 2,2"));
  EXPECT_THAT(gp, HasSubstr("set cbrange [0:0.5]"));
  EXPECT_THAT(gp, HasSubstr("1 0 \"TFT, STFT\""));
}

TEST_F(PlotTest, AStudyThatRecordsTradesShowsItsNetworksFormAtThreeGenerations) {
  WriteText(dir_ / "study.toml", "[seeds]\nRandomSeed = [1, 2]\n[record]\ntrades = true\n");
  for (int run : {2, 5, 6}) WriteText(dir_ / "runs" / std::to_string(run) / "trades.csv", kTrades);
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  // Point 2's only completed run has no ledger; point 4 has no completed run.
  EXPECT_THAT(errors, HasSubstr("xch-sweep: point 2 has no completed run with trades.csv; its "
                                "network growth is left out\n"));
  EXPECT_THAT(errors, HasSubstr("xch-sweep: point 4 has no completed run with trades.csv"));
  const fs::path plots = dir_ / "plots";
  EXPECT_TRUE(IsPng(plots / "network_growth_point1.png"));
  EXPECT_TRUE(IsSvg(plots / "network_growth_point1.svg"));
  EXPECT_FALSE(fs::exists(plots / "network_growth_point2.dot"));
  EXPECT_TRUE(fs::exists(plots / "network_growth_point3.dot"));
  const std::string dot = ReadText(plots / "network_growth_point1.dot");
  EXPECT_THAT(dot, HasSubstr("generation 1: 1 pairs, 1 games, 100 % cooperative moves"));
  EXPECT_THAT(dot, HasSubstr("generation 2: 2 pairs, 3 games, 83 % cooperative moves"));
  EXPECT_THAT(dot, HasSubstr("generation 3: 1 pairs, 1 games, 100 % cooperative moves"));
  // The widest edge: PureBuyer 2 and PureSeller 2's two games; their moves
  // three quarters cooperative.
  EXPECT_THAT(dot, HasSubstr("\"g2:PureBuyer 2\" -- \"g2:PureSeller 2\" [penwidth=5.000"));
  EXPECT_THAT(dot, HasSubstr("2 games, 75 % cooperative moves"));
  EXPECT_EQ(Occurrences(dot, " -- "), 4u);
  // Each trader in the same place in every panel, shifted by the panel.
  EXPECT_THAT(dot, HasSubstr("\"g1:PureBuyer 1\" [label=\"1\", fillcolor=\"#fdb863\", "
                             "tooltip=\"PureBuyer 1\", pos=\"0.000,1.600!\"]"));
  EXPECT_THAT(dot, HasSubstr("\"g3:PureBuyer 1\" [label=\"1\", fillcolor=\"#fdb863\", "
                             "tooltip=\"PureBuyer 1\", pos=\"9.600,1.600!\"]"));

  // A ledger at fault is named by file and line, and the plots stay.
  const struct {
    std::string row;
    std::string error;
  } cases[] = {
      {"1,1,PureBuyer 1,buyer,PureSeller 1,trad,c,c,3\n", "event \"trad\" is not trade, refused or wallflower"},
      {"1,1,PureBuyer 1,buyer,PureSeller 1,trade,x,c,3\n", "move \"x\" is not c or d"},
      {"1,1,PureBuyer 1,buyer,Seller,trade,c,c,3\n", "partner \"Seller\" is not a trader name"},
  };
  for (const auto& c : cases) {
    WriteText(dir_ / "runs/5/trades.csv", std::string(kTrades) + c.row);
    EXPECT_EQ(Plot(&errors), 1);
    EXPECT_THAT(errors, HasSubstr("runs/5/trades.csv:14: " + c.error));
    EXPECT_TRUE(IsPng(plots / "network_growth_point1.png"));
  }
}

TEST_F(PlotTest, HeatMapOnlyForAGridOfTwoKeys) {
  WriteText(dir_ / "plan.csv", "run,point,RefusalPayoff,RandomSeed\n1,1,-1.6,1\n2,2,0,1\n");
  WriteText(dir_ / "summary.csv", std::string("point,RefusalPayoff,generation,kind,runs,") +
                                  kSummaryHeader +
                                  "1,-1.6,1,all,1,2,,,,0.5,,,\n2,0,1,all,1,3,,,,0.7,,,\n");
  WriteText(dir_ / "strategies.csv", "point,RefusalPayoff,kind,behaviour,traders,share\n");
  WriteText(dir_ / "measures.csv",
            "point,RefusalPayoff,generation,kind,measure,runs,mean,sd,ci_low,ci_high\n");
  WriteText(dir_ / "families.csv", "point,RefusalPayoff,kind,family,traders,share\n");
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  EXPECT_TRUE(IsPng(dir_ / "plots/coop_rate_all.png"));
  EXPECT_FALSE(fs::exists(dir_ / "plots/coop_rate_heatmap.gp"));
  EXPECT_FALSE(fs::exists(dir_ / "plots/avg_score_PureBuyer.gp"));
  EXPECT_FALSE(fs::exists(dir_ / "plots/strategies_PureBuyer.gp"));
  // One generation: points, since a line needs two.
  EXPECT_THAT(ReadText(dir_ / "plots/avg_score_all.gp"), HasSubstr("with points"));
}

TEST_F(PlotTest, BadInputIsOneLineNamingTheFileAndWritesNothing) {
  const std::string header =
      std::string("point,RefusalPayoff,BuyerQuota,generation,kind,runs,") + kSummaryHeader;
  const std::string row = "1,-1.6,1,1,all,2,1,0.1,0.9,1.1,0.5,0.1,0.4,0.6\n";
  struct Case {
    const char* what;
    std::string file;  // relative to DIR; removed when text is empty
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no summary", "summary.csv", "",
       "xch-sweep: " + dir_.string() + " has no summary.csv: run xch-sweep collect " +
           dir_.string() + " first\n"},
      {"no plan", "plan.csv", "",
       "xch-sweep: " + dir_.string() + " is not a study: it has no plan.csv"},
      {"bad number", "summary.csv",
       header + row + "1,-1.6,1,2,all,2,x,0.1,0.9,1.1,0.5,0.1,0.4,0.6\n",
       "summary.csv:3: avg_score_mean \"x\" is not a number\n"},
      {"unknown point", "summary.csv", header + "9,-1.6,1,1,all,2,1,0.1,0.9,1.1,0.5,0.1,0.4,0.6\n",
       "summary.csv:2: point 9 is not in plan.csv\n"},
      {"unknown kind", "summary.csv", header + "1,-1.6,1,1,Buyer,2,1,0.1,0.9,1.1,0.5,0.1,0.4,0.6\n",
       "summary.csv:2: kind \"Buyer\" is not PureBuyer, PureSeller, BuyerSeller or all\n"},
      {"short row", "summary.csv", header + row + "1,-1.6,1,2,all\n",
       "summary.csv:3: 5 fields where the header has 14\n"},
      {"missing column", "summary.csv", "point,generation,kind,avg_score_mean\n1,1,all,2\n",
       "summary.csv:1: no column avg_score_ci_low\n"},
      {"no rows", "summary.csv", header, "summary.csv holds no generations to plot\n"},
      {"not a plan", "plan.csv", "run,RefusalPayoff\n1,2\n",
       "plan.csv:1: expected the header run,point,<grid keys>,RandomSeed\n"},
      {"bad trades", "runs/3/network.csv",
       "trader,partner,trades,cooperations\nPureBuyer 1,PureSeller 1,-2,0\n",
       "network.csv:2: trades \"-2\" is not a whole number\n"},
      {"bad trader", "runs/3/network.csv",
       "trader,partner,trades,cooperations\nPureBuyer 1,Seller,1,0\n",
       "network.csv:2: partner \"Seller\" is not a trader name such as \"PureBuyer 1\"\n"},
      {"no network", "runs/3/network.csv", "",
       "cannot read " + (dir_ / "runs/3/network.csv").string()},
      {"no census", "strategies.csv", "",
       "xch-sweep: " + dir_.string() + " has no strategies.csv: run xch-sweep collect " +
           dir_.string() + " again\n"},
      {"census of all", "strategies.csv", std::string(kCensus) + "1,-1.6,1,all,AllC,8,1\n",
       "strategies.csv:14: kind \"all\" is not PureBuyer, PureSeller or BuyerSeller\n"},
      {"census share", "strategies.csv", std::string(kCensus) + "1,-1.6,1,BuyerSeller,AllC,1,x\n",
       "strategies.csv:14: share \"x\" is not a number\n"},
      {"census point", "strategies.csv", std::string(kCensus) + "5,-1.6,1,BuyerSeller,AllC,1,1\n",
       "strategies.csv:14: point 5 is not in plan.csv\n"},
      {"no measures", "measures.csv", "",
       "xch-sweep: " + dir_.string() + " has no measures.csv: run xch-sweep collect " +
           dir_.string() + " again\n"},
      {"measure kind", "measures.csv", Measures() + "1,-1.6,1,1,Buyer,trading,2,1,,,\n",
       "measures.csv:110: kind \"Buyer\" is not PureBuyer, PureSeller, BuyerSeller or all\n"},
      {"measure mean", "measures.csv", Measures() + "1,-1.6,1,1,all,pairs,2,x,,,\n",
       "measures.csv:110: mean \"x\" is not a number\n"},
      {"family share", "families.csv", Families() + "1,-1.6,1,PureBuyer,c1111,1,\n",
       "families.csv:18: no share\n"},
      {"family kind", "families.csv", Families() + "1,-1.6,1,all,c1111,1,1\n",
       "families.csv:18: kind \"all\" is not PureBuyer, PureSeller or BuyerSeller\n"},
      {"trait p", "runs/5/traits.csv", std::string(kTraitsHeader) + "1,PureBuyer 1,PureBuyer,1,AllC,c11--,c,1,1,one,,\n",
       "runs/5/traits.csv:2: p_cd \"one\" is not a number\n"},
      {"trait generation", "runs/5/traits.csv", kTraits + "x,PureBuyer 1,PureBuyer,1,AllC,c11--,c,1,1,1,,\n",
       "runs/5/traits.csv:6: generation \"x\" is not a whole number from 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string saved = ReadText(dir_ / c.file);
    if (c.text.empty()) {
      fs::remove(dir_ / c.file);
    } else {
      WriteText(dir_ / c.file, c.text);
    }
    std::string errors;
    EXPECT_EQ(Plot(&errors), 1);
    EXPECT_THAT(errors, HasSubstr(c.error));
    EXPECT_EQ(errors.rfind("xch-sweep: ", 0), errors.rfind("xch-sweep: "));  // one line
    EXPECT_FALSE(fs::exists(dir_ / "plots"));
    EXPECT_THAT(Entries(), Not(Contains(StartsWith("."))));
    WriteText(dir_ / c.file, saved);
  }
}

TEST_F(PlotTest, MissingToolIsNamedWithItsDebianPackage) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  std::string errors;
  {
    PathOverride path(bin.string());
    EXPECT_EQ(Plot(&errors), 1);
  }
  EXPECT_EQ(errors, "xch-sweep: gnuplot not found (Debian package gnuplot-nox)\n");
  fs::create_symlink(Which("gnuplot"), bin / "gnuplot");
  {
    PathOverride path(bin.string());
    EXPECT_EQ(Plot(&errors), 1);
  }
  EXPECT_EQ(errors, "xch-sweep: dot not found (Debian package graphviz)\n");
  EXPECT_FALSE(fs::exists(dir_ / "plots"));
}

TEST_F(PlotTest, AFailedPlotKeepsThePreviousPlotsAndASuccessfulOneReplacesThem) {
  ASSERT_EQ(Plot(), 0);
  WriteText(dir_ / "plots/restyled.gp", "# a user's own script\n");
  const fs::path bin = dir_ / "bin";
  WriteText(bin / "gnuplot",
        "#!/bin/sh\necho 'warming up' >&2\necho \"$1: line 9: boom\" >&2\nexit 1\n");
  fs::permissions(bin / "gnuplot", fs::perms::owner_all);
  fs::create_symlink(Which("dot"), bin / "dot");
  std::string errors;
  {
    PathOverride path(bin.string());
    EXPECT_EQ(Plot(&errors), 1);
  }
  EXPECT_THAT(errors, HasSubstr("xch-sweep: gnuplot failed on avg_score_PureBuyer.gp: "
                                "avg_score_PureBuyer.gp: line 9: boom\n"));
  EXPECT_TRUE(fs::exists(dir_ / "plots/restyled.gp"));
  EXPECT_TRUE(IsPng(dir_ / "plots/coop_rate_all.png"));
  fs::remove_all(bin);
  const std::vector<std::string> entries = {"families.csv", "measures.csv", "plan.csv", "plots",
                                            "runs", "strategies.csv", "summary.csv"};
  EXPECT_EQ(Entries(), entries);

  ASSERT_EQ(Plot(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "plots/restyled.gp"));
  EXPECT_TRUE(IsPng(dir_ / "plots/coop_rate_all.png"));
  EXPECT_EQ(Entries(), entries);
}

// A study in rounds planned from its file, its tables written by hand (or,
// for replication, its rounds taken by the method itself).
class RoundsPlotTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeScratchDir("plot_rounds_test"); }
  void TearDown() override { fs::remove_all(dir_); }

  void PlanStudy(const std::string& text) {
    ASSERT_EQ(ParseStudy(text, "study.toml", &study_), "");
    bool unchanged = false;
    ASSERT_EQ(WritePlan(study_, text, dir_, &unchanged), "");
  }

  int Plot(std::string* errors = nullptr) {
    ::testing::internal::CaptureStderr();
    const int status = PlotStudy(dir_);
    const std::string text = ::testing::internal::GetCapturedStderr();
    if (errors) *errors = text;
    return status;
  }

  void ExpectChart(const std::string& name) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsPng(dir_ / "plots" / (name + ".png")));
    EXPECT_TRUE(IsSvg(dir_ / "plots" / (name + ".svg")));
  }

  // Only the chart of the search: nothing per point.
  std::vector<std::string> Charts() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / "plots")) {
      if (entry.path().extension() == ".gp") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  Study study_;
};

const char kNsga2Study[] =
    "[search]\nmethod = \"nsga2\"\nseed = 7\nevaluations = 16\npopulation = 8\n"
    "[search.ranges]\nRefusalPayoff = { min = -2.0, max = 0.0 }\nBuyerQuota = { min = 1, max = 4 }\n"
    "[[search.objectives]]\nmeasure = \"coop_rate\"\ngeneration = 10\ntarget = 1.0\n"
    "[[search.objectives]]\nmeasure = \"avg_score\"\ngeneration = 10\ngoal = \"maximize\"\n"
    "[seeds]\nRandomSeed = [1]\n";

const char kSearchHeader[] =
    "point,round,RefusalPayoff,BuyerQuota,replications,rank,objective,measure,kind,generation,"
    "goal,mean,ci_low,ci_high\n";

// Point p of round r, rank k, with objectives' means a and b; one run
// (no interval) where single.
std::string SearchRows(int p, int r, int k, double a, double b, bool single = false) {
  std::ostringstream rows;
  auto row = [&](int objective, const char* measure, const char* goal, double mean) {
    rows << p << ',' << r << ",-1," << p << ',' << (single ? 1 : 2) << ',' << k << ',' << objective
         << ',' << measure << ",all,10," << goal << ',' << mean << ',';
    if (single) {
      rows << ",\n";
    } else {
      rows << mean - 0.1 << ',' << mean + 0.1 << '\n';
    }
  };
  row(1, "coop_rate", "1", a);
  row(2, "avg_score", "maximize", b);
  return rows.str();
}

TEST_F(RoundsPlotTest, Nsga2PointsByRoundAndTheFrontAlongTheFirstObjective) {
  PlanStudy(kNsga2Study);
  WriteText(dir_ / "search.csv", kSearchHeader + SearchRows(1, 1, 2, 0.5, 0.1) +
                                     SearchRows(2, 1, 1, 0.9, 0.3) + SearchRows(3, 2, 1, 0.7, 0.6, true) +
                                     SearchRows(4, 3, 3, 0.2, -0.4));
  // The front as the file lists it: point 2 before 3; drawn along coop_rate.
  WriteText(dir_ / "pareto.csv", kSearchHeader + SearchRows(2, 1, 1, 0.9, 0.3) +
                                     SearchRows(3, 2, 1, 0.7, 0.6, true));
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  ExpectChart("search_front");
  EXPECT_EQ(Charts(), std::vector<std::string>{"search_front"});
  const std::string data = ReadText(dir_ / "plots/search_front.dat");
  EXPECT_THAT(data, HasSubstr("# index 0: every point\n1 1 2 0.5 0.4 0.6 0.1 0 0.2\n"));
  EXPECT_THAT(data, HasSubstr("4 3 3 0.2 0.1 0.3 -0.4 -0.5 -0.3\n\n\n"));
  EXPECT_THAT(data, HasSubstr("# index 1: the final front\n3 2 1 0.7 ? ? 0.6 ? ?\n2 1 1 0.9 0.8 1 0.3 0.2 0.4\n"));
  const std::string gp = ReadText(dir_ / "plots/search_front.gp");
  EXPECT_THAT(gp, HasSubstr("set cbrange [1:3]"));
  EXPECT_THAT(gp, HasSubstr("set xlabel \"coop_rate, all traders, generation 10 (target 1)\""));
  EXPECT_THAT(gp, HasSubstr("set ylabel \"avg_score, all traders, generation 10 (maximize)\""));
  EXPECT_THAT(gp, HasSubstr("4 points evaluated in 3 rounds; the final front of 2"));
  EXPECT_THAT(gp, HasSubstr("index 1 using 4:7:5:6:8:9 with xyerrorbars"));
  EXPECT_THAT(gp, Not(HasSubstr("multiplot")));

  // Three objectives: a panel for each pair.
  std::string three = kSearchHeader;
  for (const std::string& rows : {SearchRows(1, 1, 1, 0.5, 0.1), SearchRows(2, 1, 1, 0.9, 0.3)}) {
    three += rows;
    const std::string first = rows.substr(0, rows.find('\n') + 1);
    std::string extra = first;
    extra.replace(extra.find(",1,coop_rate,"), 13, ",3,p_cc,");
    three += extra;
  }
  WriteText(dir_ / "search.csv", three);
  WriteText(dir_ / "pareto.csv", three);
  ASSERT_EQ(Plot(&errors), 0) << errors;
  const std::string panels = ReadText(dir_ / "plots/search_front.gp");
  EXPECT_THAT(panels, HasSubstr("set multiplot layout 1,3"));
  EXPECT_EQ(Occurrences(panels, "set xlabel"), 6u);  // 3 pairs, in PNG and SVG
  EXPECT_THAT(panels, HasSubstr("using 7:10:2"));    // objectives 2 and 3
}

TEST_F(RoundsPlotTest, AbcWeightedHistogramsAgainstThePriorAndPairs) {
  PlanStudy("[search]\nmethod = \"abc\"\nseed = 1\nevaluations = 8\npopulation = 4\n"
            "[search.ranges]\nWallflowerPayoff = { min = 0.01, max = 100.0, scale = \"log\" }\n"
            "BuyerQuota = { min = 1, max = 4 }\n"
            "[[search.targets]]\nmeasure = \"density\"\ngeneration = 10\nvalue = 0.4\n"
            "[seeds]\nRandomSeed = [1]\n");
  // Weights summing to 2, not 1: the shares are of their sum.
  WriteText(dir_ / "posterior.csv",
            "particle,round,WallflowerPayoff,BuyerQuota,weight,distance\n"
            "1,2,1,2,1,0.1\n2,1,1.1,2,0.5,0.2\n3,1,50,4,0.5,0.3\n");
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  ExpectChart("posterior");
  EXPECT_EQ(Charts(), std::vector<std::string>{"posterior"});
  const std::string data = ReadText(dir_ / "plots/posterior.dat");
  // Log bins of 20 over four decades: 1 and 1.1 share the bin from 1 to
  // 10^0.2; the prior puts 1/20 in each.
  EXPECT_THAT(data, HasSubstr("\n1.259 1 1.585 0.75 0.05\n"));
  // One bin a value of the integer key: the prior's share 1/4.
  EXPECT_THAT(data, HasSubstr("BuyerQuota: bin centre, low edge, high edge, weight share, prior share\n"
                              "1 0.5 1.5 0 0.25\n2 1.5 2.5 0.75 0.25\n3 2.5 3.5 0 0.25\n4 3.5 4.5 0.25 0.25\n"));
  const std::string gp = ReadText(dir_ / "plots/posterior.gp");
  EXPECT_THAT(gp, HasSubstr("set multiplot layout 2,2"));
  EXPECT_THAT(gp, HasSubstr("BuyerQuota: mean 2.5, sd 0.866"));
  EXPECT_THAT(gp, HasSubstr("set xrange [0.01:100]\nset yrange [0:*]\nset logscale x\n"));
  // The pair: WallflowerPayoff across (log), BuyerQuota up.
  EXPECT_THAT(gp, HasSubstr("set xrange [0.01:100]\nset yrange [0.5:4.5]\nset logscale x\n"));
  EXPECT_THAT(gp, HasSubstr("index 0 using 1:2:"));
}

TEST_F(RoundsPlotTest, ReplicationShowsEachPointsRunsAndIntervalAsTheRoundsLeftThem) {
  PlanStudy("[grid]\nRefusalPayoff = [-1.6, 0.0]\n"
            "[seeds]\nRandomSeed = { first = 1, min = 2, max = 4, step = 2, measure = \"coop_rate\", "
            "generation = 1, half_width = 0.1 }\n");
  // Round 1: point 1 runs 0.5 twice (reached), point 2 0.2 and 0.8; round
  // 2 runs point 2 twice more, once without a value, to its max of 4.
  StudyPlan plan;
  ASSERT_EQ(LoadPlan(dir_, &plan), "");
  std::unique_ptr<RoundMethod> method = MakeReplication(study_, plan);
  ASSERT_EQ(method->Propose().size(), 4u);
  const double none = std::nan("");
  method->Take({{0.5}, {0.5}, {0.2}, {0.8}});
  WriteText(dir_ / "rounds/1.values", "run,point,value_1\n1,1,0.5\n2,1,0.5\n3,2,0.2\n4,2,0.8\n");
  WriteText(RoundState(dir_, 1), method->Save());
  std::vector<PlannedRun> runs = method->Propose();
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_EQ(AddRound(dir_, runs, &plan), "");
  method->Take({{none}, {0.5}});
  WriteText(dir_ / "rounds/2.values", "run,point,value_1\n5,2,\n6,2,0.5\n");
  WriteText(RoundState(dir_, 2), method->Save());
  ASSERT_TRUE(method->Propose().empty());
  // Collected: the tables a grid's charts read.
  WriteText(dir_ / "summary.csv", std::string("point,RefusalPayoff,generation,kind,runs,") +
                                      kSummaryHeader + "1,-1.6,1,all,2,1,,,,0.5,,,\n" +
                                      "2,0,1,all,3,1,,,,0.5,,,\n");
  WriteText(dir_ / "strategies.csv", "point,RefusalPayoff,kind,behaviour,traders,share\n");
  WriteText(dir_ / "measures.csv", "point,RefusalPayoff,generation,kind,measure,runs,mean,sd,ci_low,ci_high\n");
  WriteText(dir_ / "families.csv", "point,RefusalPayoff,kind,family,traders,share\n");
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  ExpectChart("precision");
  ExpectChart("coop_rate_all");
  const std::string data = ReadText(dir_ / "plots/precision.dat");
  EXPECT_THAT(data, HasSubstr("point, value\n1 0.5\n1 0.5\n2 0.2\n2 0.8\n2 0.5\n\n\n"));
  // Point 2: 3 values of mean 0.5 and sd 0.3, t(0.975, 2) = 4.3027: +-0.7452.
  EXPECT_THAT(data, HasSubstr("\n1 0.5 0.5 0.5 2 1 0.5\n2 0.5 -0.245241 1.24524 4 0 1.24524\n"));
  const std::string gp = ReadText(dir_ / "plots/precision.gp");
  EXPECT_THAT(gp, HasSubstr("Replication to +-0.1: coop_rate (all traders, generation 1)"));
  EXPECT_THAT(gp, HasSubstr("1 of 2 points reached it; 6 runs"));
  EXPECT_THAT(gp, HasSubstr("set xtics (\"RefusalPayoff=-1.6\" 1, \"RefusalPayoff=0\" 2)"));
  // Point 2, run again in round 2, is one point with all its runs.
  EXPECT_THAT(errors, HasSubstr("point 2 has no completed run"));
  EXPECT_THAT(errors, Not(HasSubstr("point 3")));
}

TEST_F(RoundsPlotTest, BadSearchTablesAreOneLineAndWriteNothing) {
  PlanStudy(kNsga2Study);
  const std::string front = kSearchHeader + SearchRows(2, 1, 1, 0.9, 0.3);
  struct Case {
    const char* what;
    std::string search, pareto, error;
  };
  const std::vector<Case> cases = {
      {"not ended", "", "",
       dir_.string() + " has no search.csv: the search writes it when it ends, or run xch-sweep collect " +
           dir_.string() + " first\n"},
      {"no front", front, "", "has no pareto.csv"},
      {"front point unknown", kSearchHeader + SearchRows(1, 1, 1, 0.9, 0.3), front,
       "pareto.csv: point 2 is not in search.csv\n"},
      {"bad mean", front, kSearchHeader + std::string("2,1,-1,2,2,1,1,coop_rate,all,10,1,x,,\n"),
       "pareto.csv:2: mean \"x\" is not a number\n"},
      {"one objective", kSearchHeader + std::string("2,1,-1,2,2,1,1,coop_rate,all,10,1,0.5,,\n"), front,
       "search.csv holds fewer than 2 objectives\n"},
      {"no rows", kSearchHeader, front, "search.csv holds no points to plot\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir_ / "search.csv");
    fs::remove(dir_ / "pareto.csv");
    if (!c.search.empty()) WriteText(dir_ / "search.csv", c.search);
    if (!c.pareto.empty()) WriteText(dir_ / "pareto.csv", c.pareto);
    std::string errors;
    EXPECT_EQ(Plot(&errors), 1);
    EXPECT_THAT(errors, HasSubstr(c.error));
    EXPECT_EQ(Occurrences(errors, "\n"), 1u);
    EXPECT_FALSE(fs::exists(dir_ / "plots"));
  }
}

// A study of two points whose runs' network and traits files give each run
// its own values (its number in them): point 1 of 24 runs, of which run 1
// failed (its files left) and run 3 is done without those files, point 2 of
// 2 runs.
class RunLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchDir("plot_runlines_test");
    std::string plan = "run,point,RefusalPayoff,RandomSeed\n";
    for (int run = 1; run <= 26; ++run) {
      plan += std::to_string(run) + (run <= 24 ? ",1,-1," : ",2,0,") + std::to_string(run) + "\n";
    }
    WriteText(dir_ / "plan.csv", plan);
    std::string summary = std::string("point,RefusalPayoff,generation,kind,runs,") + kSummaryHeader;
    std::string measures = "point,RefusalPayoff,generation,kind,measure,runs,mean,sd,ci_low,ci_high\n";
    for (const char* point : {"1,-1", "2,0"}) {
      for (const char* generation : {"1", "2"}) {
        const std::string lead = std::string(point) + "," + generation + ",";
        summary += lead + "all,2,1,0.1,0.9,1.1,0.5,0.1,0.4,0.6\n";
        for (const char* cell : {"PureBuyer,trading", "all,trading", "all,pairs", "PureBuyer,p_cc", "PureBuyer,p_cd",
                                 "PureBuyer,p_dc", "PureBuyer,p_dd"}) {
          measures += lead + cell + ",2,0.5,0.1,0.4,0.6\n";
        }
      }
    }
    WriteText(dir_ / "summary.csv", summary);
    WriteText(dir_ / "measures.csv", measures);
    WriteText(dir_ / "strategies.csv", "point,RefusalPayoff,kind,behaviour,traders,share\n");
    WriteText(dir_ / "families.csv", "point,RefusalPayoff,kind,family,traders,share\n");
    WriteText(dir_ / "runs/3/done", "ok\n");
    for (int run = 1; run <= 26; ++run) {
      if (run == 3) continue;
      const fs::path files = dir_ / "runs" / std::to_string(run);
      const std::string r = std::to_string(run);
      // Run 1 failed after writing its files.
      WriteText(files / "done", run == 1 ? "failed\nAssertion failed: 0, file POP, line 1\n" : "ok\n");
      WriteText(files / "network.csv", kNetwork);
      // Trading r of the buyers (run 2 none known in generation 2), 100 + r
      // of all traders, pairs r times the generation; run 24's file is
      // broken, and beyond the sample.
      std::string network =
          "generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,repeat_rate,pairs,density,"
          "components,largest_component\n";
      for (int generation = 1; generation <= 2; ++generation) {
        const std::string g = std::to_string(generation);
        network += g + ",PureBuyer,4," + (run == 2 && generation == 2 ? "" : r) + ",1,1,0.5,0.5,999,,,\n" + g +
                   ",all,8," + std::to_string(100 + run) + ",1,1,0.5,0.5," + std::to_string(run * generation) +
                   ",0.5,1,1\n";
      }
      WriteText(files / "network-metrics.csv", run == 24 ? "generation,kind\nx,Buyer\n" : network);
      // Two buyers whose p_cc average r / 100.
      std::string traits = kTraitsHeader;
      for (const char* g : {"1", "2"}) {
        traits += std::string(g) + ",PureBuyer 1,PureBuyer,1,AllD,d--00,d,0,0,0,0,0\n" + g +
                  ",PureBuyer 2,PureBuyer,1,AllD,d--00,d,0," + (run < 5 ? "0.0" : "0.") +
                  std::to_string(2 * run) + ",0,0,0\n";
      }
      WriteText(files / "traits.csv", traits);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The runs of each point drawn in the chart's data file, in file order,
  // and each block's index by point and run.
  static std::vector<std::pair<int, int>> Drawn(const std::string& data, std::map<std::pair<int, int>, int>* index) {
    std::vector<std::pair<int, int>> drawn;
    const std::regex header("# index ([0-9]+): point ([0-9]+), run ([0-9]+)\n");
    for (std::sregex_iterator it(data.begin(), data.end(), header), end; it != end; ++it) {
      const std::pair<int, int> run{std::stoi((*it)[2]), std::stoi((*it)[3])};
      drawn.push_back(run);
      if (index) (*index)[run] = std::stoi((*it)[1]);
    }
    return drawn;
  }

  fs::path dir_;
};

// Behind the means of the network and trait charts, each point's first 20
// runs in plan order that completed and left the file, each with the value
// collect takes for it, in its point's colour.
TEST_F(RunLinesTest, NetworkAndTraitChartsDrawEachPointsFirstTwentyRunsBehindTheMeans) {
  ::testing::internal::CaptureStderr();
  const int status = PlotStudy(dir_);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(status, 0) << errors;
  const fs::path plots = dir_ / "plots";
  // Point 1: run 2, then 4 to 22 (not 1, failed; not 3, without the file;
  // not 23 and 24, beyond the sample); point 2 both of its runs.
  std::vector<std::pair<int, int>> sample = {{1, 2}};
  for (int run = 4; run <= 22; ++run) sample.emplace_back(1, run);
  sample.insert(sample.end(), {{2, 25}, {2, 26}});
  std::vector<std::pair<int, int>> twice = sample;
  twice.insert(twice.end(), sample.begin(), sample.end());
  for (const auto& [chart, panels] : std::vector<std::pair<std::string, int>>{
           {"network_trading", 2}, {"network_pairs", 1}, {"traits_PureBuyer", 4}}) {
    SCOPED_TRACE(chart);
    EXPECT_TRUE(IsPng(plots / (chart + ".png")));
    EXPECT_TRUE(IsSvg(plots / (chart + ".svg")));
    const std::string data = ReadText(plots / (chart + ".dat"));
    const std::string script = ReadText(plots / (chart + ".gp"));
    std::map<std::pair<int, int>, int> index;
    std::vector<std::pair<int, int>> expected;
    for (int p = 0; p < panels; ++p) expected.insert(expected.end(), sample.begin(), sample.end());
    EXPECT_EQ(Drawn(data, &index), expected);
    // Each run a thin line in its point's colour behind the means, which
    // keep the first indices; a multiplot's panels stand once per format.
    EXPECT_EQ(Occurrences(script, "with lines lw 0.6"), (panels > 1 ? 2 : 1) * expected.size());
    for (const auto& [run, at] : index) {
      EXPECT_THAT(script, HasSubstr("\"" + chart + ".dat\" index " + std::to_string(at) +
                                    " using 1:2 with lines lw 0.6 lc " + std::to_string(run.first) + " "));
      EXPECT_GE(at, 2 * panels);
    }
    EXPECT_THAT(script, HasSubstr("thin lines: each point's runs, at most its first 20 in plan order"));
  }
  // Each run's own values: its buyers' trading, a missing one as "?", the
  // pairs of the whole market, the mean p_cc of its buyers.
  const std::string trading = ReadText(plots / "network_trading.dat");
  EXPECT_THAT(trading, HasSubstr(": point 1, run 2\n1 2\n2 ?\n"));
  EXPECT_THAT(trading, HasSubstr(": point 1, run 7\n1 7\n2 7\n"));
  EXPECT_THAT(trading, HasSubstr(": point 2, run 26\n1 126\n2 126\n"));
  EXPECT_THAT(ReadText(plots / "network_pairs.dat"), HasSubstr(": point 2, run 25\n1 25\n2 50\n"));
  const std::string traits = ReadText(plots / "traits_PureBuyer.dat");
  EXPECT_THAT(traits, HasSubstr(": point 1, run 7\n1 0.07\n2 0.07\n"));
  EXPECT_THAT(traits, HasSubstr(": point 2, run 25\n1 0.25\n2 0.25\n"));
  // A sampled run's file at fault is one line naming it.
  WriteText(dir_ / "runs/4/network-metrics.csv", "generation,kind\n1,all\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(PlotStudy(dir_), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "xch-sweep: " + (dir_ / "runs/4/network-metrics.csv").string() + ":1: no column traders\n");
}

// The runs one by one: results.csv's runs as marks of the last generation
// with each point's median, and as thin lines behind the score charts'
// means; outcomes.csv's classes stacked per point.
TEST_F(PlotTest, RunsOneByOneAndTheClassesOfTheirMarkets) {
  std::string results = "run,point,generation,kind,avg_score,moves,cooperations\n";
  // Point 1's one completed run, point 3's two; run 6 made no moves in
  // generation 3.
  for (const auto& [run, point, rate] : std::vector<std::tuple<int, int, int>>{{2, 1, 1}, {5, 3, 3}, {6, 3, 2}}) {
    for (int generation = 1; generation <= 3; ++generation) {
      const int moves = run == 6 && generation == 3 ? 0 : 4;
      results += std::to_string(run) + "," + std::to_string(point) + "," + std::to_string(generation) + ",all," +
                 std::to_string(run + generation) + "," + std::to_string(moves) + "," +
                 std::to_string(moves > 0 ? rate : 0) + "\n";
    }
  }
  WriteText(dir_ / "results.csv", results);
  std::string outcomes = "point,RefusalPayoff,BuyerQuota,generation,class,runs,share,ci_low,ci_high\n";
  for (int generation = 1; generation <= 2; ++generation) {
    const int isolated = generation == 1 ? 2 : 1;
    for (const auto& [name, runs] : std::vector<std::pair<const char*, int>>{
             {"isolated", isolated}, {"cooperative", 2 - isolated}, {"defecting", 0}, {"exploitative", 0}, {"mixed", 0}}) {
      outcomes += "3,0,1," + std::to_string(generation) + "," + name + "," + std::to_string(runs) + "," +
                  (runs == 2 ? "1" : runs == 1 ? "0.5" : "0") + ",0,1\n";
    }
  }
  WriteText(dir_ / "outcomes.csv", outcomes);
  std::string errors;
  ASSERT_EQ(Plot(&errors), 0) << errors;
  const fs::path plots = dir_ / "plots";
  for (const char* chart : {"runs_coop_rate_all", "runs_avg_score_all", "outcomes"}) {
    EXPECT_TRUE(IsPng(plots / (std::string(chart) + ".png"))) << chart;
    EXPECT_TRUE(IsSvg(plots / (std::string(chart) + ".svg"))) << chart;
  }
  // Generation 3: point 1's run 2 at 0.25; point 3's run 5 alone (run 6
  // made no moves), its median itself.
  const std::string strip = ReadText(plots / "runs_coop_rate_all.dat");
  EXPECT_NE(strip.find("\n1 0.25 1 2\n3 0.75 3 5\n\n\n0.62 0.25\n1.38 0.25\n\n2.62 0.75\n3.38 0.75\n"),
            std::string::npos)
      << strip;
  // Scores 5 (run 2) and 8, 9 (runs 5, 6), spread across the slot, median 8.5.
  const std::string scores = ReadText(plots / "runs_avg_score_all.dat");
  EXPECT_NE(scores.find("\n1 5 1 2\n2.7 8 3 5\n3.3 9 3 6\n\n\n0.62 5\n1.38 5\n\n2.62 8.5\n3.38 8.5\n"),
            std::string::npos)
      << scores;
  // Behind the means of coop_rate_all, a block per run; run 6's missing
  // value as "?".
  const std::string lines = ReadText(plots / "coop_rate_all.dat");
  EXPECT_NE(lines.find(": point 3, run 6\n1 0.5\n2 0.5\n3 ?\n"), std::string::npos) << lines;
  EXPECT_NE(ReadText(plots / "coop_rate_all.gp").find("with lines lw 0.6 lc 3"), std::string::npos);
  EXPECT_EQ(ReadText(plots / "coop_rate_PureBuyer.dat").find(", run "), std::string::npos);
  // The classes stacked: 0, isolated, + cooperative, ... up to 1.
  EXPECT_NE(ReadText(plots / "outcomes.dat").find("\n1 0 1 1 1 1 1\n2 0 0.5 1 1 1 1\n"), std::string::npos);
  EXPECT_NE(ReadText(plots / "outcomes.gp").find("\"RefusalPayoff=0 BuyerQuota=1 (2 runs)\""), std::string::npos);
  // A class that is none is named with its file and line.
  WriteText(dir_ / "outcomes.csv", outcomes + "3,0,1,3,lonely,0,0,0,1\n");
  ASSERT_EQ(Plot(&errors), 1);
  EXPECT_EQ(errors, "xch-sweep: " + (dir_ / "outcomes.csv").string() +
                        ":12: class \"lonely\" is none of isolated, cooperative, defecting, exploitative and mixed\n");
}

}  // namespace
