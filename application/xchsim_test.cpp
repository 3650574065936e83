/*
 * Tests the start-up date text and drives whole simulations through their public calls, judging
 * them mostly by what they print. The fixture gives each test a directory of its own and makes it
 * current, because the simulation finds xch.ini by relative path. A test writes its settings
 * there, runs Init alone or the full generation loop while standard output is captured, and
 * compares the text from a known marker on. Settings that must stop the run are tried in a child
 * process, so the test program survives them.
 */
#include "application/xchsim.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "application/xchbot.h"

namespace {

// The fields follow std::tm: months count from 0, so 11 is December, and years from 1900. The
// weekday is passed in, not derived from the date. The 24 characters and the terminating null fill
// the buffer exactly.
TEST(FormatDateTimeTest, PadsTheDayWithAZero) {
  std::tm t{};
  t.tm_wday = 3;
  t.tm_mon = 11;
  t.tm_mday = 2;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  t.tm_year = 2026 - 1900;
  char text[25];
  FormatDateTime(t, text);
  EXPECT_STREQ(text, "Wed Dec 02 09:05:07 2026");
  t.tm_mday = 22;
  t.tm_wday = 2;
  t.tm_hour = 23;
  FormatDateTime(t, text);
  EXPECT_STREQ(text, "Tue Dec 22 23:05:07 2026");
}

// Runs in a fresh directory of its own holding the given xch.ini.
class SimulationTest : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/xchsim_testXXXXXX";
    // mkdtemp overwrites the X's in place, so the template must be a writable array, not a string
    // literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    directory = dir;
    ASSERT_EQ(chdir(directory.c_str()), 0);
  }
  void TearDown() override {
    // The file goes first because rmdir removes only an empty directory. Both paths are absolute,
    // so they hold whatever the current directory is.
    std::remove((directory + "/xch.ini").c_str());
    rmdir(directory.c_str());
  }
  void Configure(const std::string& ini) {
    // Mode "w" truncates, so a test looping over cases replaces the previous configuration instead
    // of adding to it.
    std::FILE* f = std::fopen("xch.ini", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(ini.c_str(), f);
    std::fclose(f);
  }
  // What a configuration prints: the start-up report only, or the whole run.
  std::string Output(const std::string& ini, bool wholeRun) {
    Configure(ini);
    testing::internal::CaptureStdout();
    {
      xchSimulation sim;
      sim.Init();
      for (int g = 0; wholeRun && g < sim.GMax(); ++g) {
        // EvolveGen empties the trader lists, which InitGen requires, so it runs between
        // generations and not before the first.
        if (g > 0) sim.EvolveGen();
        sim.InitGen(static_cast<std::int16_t>(g));
        for (int i = 0; i < sim.IMax(); ++i) {
          sim.MatchTraders();
          sim.Trade(static_cast<std::int16_t>(i));
        }
        sim.AssessFitness();
        sim.Dump();
      }
    }
    return testing::internal::GetCapturedStdout();
  }
  // The start-up report, without its date line.
  std::string StartUpReport(const std::string& ini) {
    std::string out = Output(ini, false);
    // The date line varies from run to run, so the text is cut at the first parameter after it.
    return out.substr(out.find("GMax="));
  }
  // Everything a whole run prints after the start-up report's parameters.
  std::string Run(const std::string& ini) {
    std::string out = Output(ini, true);
    return out.substr(out.find("FsmMemory="));
  }

  std::string directory;
};

// The percentage behaves as a float: 0.9 is stored as about 0.89999998, so ten buyers give
// 8.9999998 and an elite of 8, not 9. Likewise 0.7 gives 6. With the default three traders of a
// kind, 0.5 gives 1.5, cut to 1.
TEST_F(SimulationTest, EliteCountsTruncateTheExactProductOfTheStoredPercentage) {
  struct Case {
    const char* ini;
    const char* counts;
  } cases[] = {
      {"TraderCount=16\nPureBuyerCount=10\nElitePercentPB=0.7\n", "EliteCntPB=6,"},
      {"ElitePercentPB=0.5\n", "EliteCntPB=1,"},
      {"TraderCount=16\nPureBuyerCount=10\nElitePercentPB=0.9\n", "EliteCntPB=8,"},
      {"ElitePercentPS=1.0\nElitePercentBS=0.34\n", "EliteCntPS=3,    EliteCntBS=1\n"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(StartUpReport(c.ini).find(c.counts), std::string::npos) << c.ini;
  }
}

TEST_F(SimulationTest, ReportShowsTheDefaults) {
  EXPECT_EQ(StartUpReport(""),
            "GMax=10, IMax=10\n"
            "randSeed=20\n"
            "mutation rate= 0.005\n"
            "TraderCount Total=  9:  PureBuyer= 3,    PureSeller= 3,   BuyerSeller= 3\n"
            "ElitePercents:          ElitePerPB=0.00, ElitePerPS=0.00, ElitePerBS=0.00\n"
            "EliteCounts:            EliteCntPB=0,    EliteCntPS=0,    EliteCntBS=0\n"
            "BuyerQuota=1,  SellerQuota=1\n"
            "InitExpPayoff=+1.00\n"
            "H=+2.00, C=+1.00, D=-1.00, L=-2.00, R=-1.000, W=+0.000\n"
            "FsmStates=16\n"
            "FsmMemory=1\n\n");
}

// The first argument is the caller's own move. For (-3, 2) only the other side cooperates, so the
// caller gets the temptation, 5; for (0, -1) neither does, which gives -6.
TEST_F(SimulationTest, DilemmaPayoffTreatsEveryPositiveMoveAsCooperation) {
  Configure("BothCoop=3\nSucker=-4\nTemptation=5\nBothDefect=-6\nGMax=0\n");
  testing::internal::CaptureStdout();
  xchSimulation sim;
  sim.Init();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(sim.DilemmaPayoff(1, 0), -4.0f);
  EXPECT_EQ(sim.DilemmaPayoff(0, 1), 5.0f);
  EXPECT_EQ(sim.DilemmaPayoff(5, 7), 3.0f);
  EXPECT_EQ(sim.DilemmaPayoff(0, -1), -6.0f);
  EXPECT_EQ(sim.DilemmaPayoff(-3, 2), 5.0f);
}

// Each case breaks one check. With three traders of each kind, a total of 10 does not match 9; an
// elite share of 1.5 gives 4 of 3, and -0.5 gives -1. Four memory bits and the 8 bits that number
// 256 states make 12, above the limit of 11. The messages are regular expressions, hence the
// escaped parentheses and plus signs.
TEST_F(SimulationTest, StartUpChecksStopTheRun) {
  struct Case {
    const char* ini;
    const char* message;
  } cases[] = {
      {"TraderCount=10\n", "\\(_pureBuyerCount\\+_pureSellerCount\\+_buysellCount\\)==_traderCount, file XCHSIM"},
      {"ElitePercentBS=1.5\n", "_buysellCount >= _eliteCountBS >= 0, file XCHSIM"},
      {"ElitePercentPB=-0.5\n", "_pureBuyerCount >= _eliteCountPB >= 0, file XCHSIM"},
      {"ElitePercentPS=1e30\n", "_pureSellerCount >= _eliteCountPS >= 0, file XCHSIM"},
      {"IMax=0\nGMax=1\n", "_imax > 0, file XCHSIM"},
      {"IMax=-5\n", "_imax > 0, file XCHSIM"},
      {"FsmMemory=-1\n", "!\\(m < 0\\), file XCHBOT"},
      {"FsmStates=0\n", "s > 0, file XCHBOT"},
      {"FsmMemory=4\nFsmStates=256\n", "_Memory \\+ _StateBits <= 11, file XCHBOT"},
      {"MutationRate=1.5\n", "mrate < 1.0, file POPULAT"},
      {"MutationRate=-0.1\n", "mrate >= 0.0, file POPULAT"},
  };
  for (const Case& c : cases) {
    // Written before the child process starts, which inherits the current directory and so reads
    // this file.
    Configure(c.ini);
    EXPECT_EXIT(
        {
          xchSimulation sim;
          sim.Init();
        },
        testing::ExitedWithCode(3), std::string("Assertion failed: ") + c.message)
        << c.ini;
  }
}

TEST_F(SimulationTest, ConfigurationsThatRunNothingAreAccepted) {
  // No generation needs no trade cycle; without traders nothing is
  // configured, so not even the mutation rate matters.
  EXPECT_EQ(Run("GMax=0\nIMax=0\n"), "FsmMemory=1\n\n");
  EXPECT_EQ(Run("GMax=-3\nIMax=-1\n"), "FsmMemory=1\n\n");
  // The generation still runs and prints its "all" line, whose 1000 and -1000 are the starting
  // values of an empty score range.
  EXPECT_EQ(Run("GMax=1\nTraderCount=0\nPureBuyerCount=0\nPureSellerCount=0\nBuySellCount=0\n"
                "MutationRate=7\nPrintGen=0\n"),
            "FsmMemory=1\n\n\nGeneration #  1\n"
            "    all fitness scores... min: +1000.0000 max: -1000.0000 avg: +0.0000\n");
}

// The settings count back from the end: by default the last 2 generations times the last 3 cycles
// make 6 lines, and a setting above the total prints everything. With -32768, 10 minus the setting
// is 32778, beyond 16 bits.
TEST_F(SimulationTest, TradeCycleLinesFollowThePrintSettings) {
  struct Case {
    const char* settings;
    std::size_t lines;
  } cases[] = {
      {"", 6},  // generations 9 and 10, cycles 8 to 10 of each
      {"PrintGen=10\nPrintIt=10\n", 100},
      {"PrintGen=99\nPrintIt=99\n", 100},
      {"PrintGen=0\n", 0},
      {"PrintIt=0\n", 0},
      {"PrintGen=-32768\nPrintIt=-32768\n", 0},  // never wraps into printing
      {"PrintGen=-1\nPrintIt=5\n", 0},
  };
  for (const Case& c : cases) {
    std::string out = Run(std::string("GMax=10\nIMax=10\n") + c.settings);
    std::size_t lines = 0;
    for (std::size_t at = out.find("Trade cycle #"); at != std::string::npos;
         at = out.find("Trade cycle #", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.lines) << c.settings;
  }
}

// Two buyers find nobody to offer to, so each books 0.5 in each of 4 cycles: a sum of 2.00 over 4
// payments, fitness 0.50. The single generation is also the final one, so the trader reports
// appear.
TEST_F(SimulationTest, WithoutSellersEveryTraderIsAWallflower) {
  std::string out = Run("GMax=1\nIMax=4\nTraderCount=2\nPureBuyerCount=2\nPureSellerCount=0\n"
                        "BuySellCount=0\nWallflowerPayoff=0.5\nPrintGen=1\nPrintIt=4\n");
  EXPECT_NE(out.find("   Trade cycle #   4:   Total trades =   0\n"), std::string::npos);
  EXPECT_NE(out.find("[PureBuyer 1]:sumTotPay=  +2.00; numTotPay=  4; numW=  4; fit= +0.50"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("    PureBuyer scores...   min: +0.5000 max: +0.5000 avg: +0.5000\n"),
            std::string::npos);
  EXPECT_EQ(out.find("PureSeller scores"), std::string::npos);
}

// Buyer-sellers stand in both role lists, so each holds 3 + 3 = 6 of the nine traders.
TEST_F(SimulationTest, GenerationListsHoldTheKindsInOrder) {
  Configure("GMax=1\n");
  testing::internal::CaptureStdout();
  xchSimulation sim;
  sim.Init();
  sim.InitGen(0);
  testing::internal::GetCapturedStdout();
  evoList& all = sim.TraderList();
  const char* names[] = {"[PureBuyer 1]",   "[PureBuyer 2]",   "[PureBuyer 3]",
                         "[PureSeller 1]",  "[PureSeller 2]",  "[PureSeller 3]",
                         "[BuyerSeller 1]", "[BuyerSeller 2]", "[BuyerSeller 3]"};
  all.First();
  for (const char* name : names) EXPECT_STREQ(static_cast<xchTradeBot*>(all.Next())->GetName(), name);
  EXPECT_EQ(all.Next(), nullptr);
  EXPECT_EQ(sim.BuyerList().Count(), 6);
  EXPECT_EQ(sim.SellerList().Count(), 6);
  // Last puts the cursor behind the final element, so Prev returns that element, just as Next
  // after First returns the first.
  sim.SellerList().Last();
  EXPECT_STREQ(static_cast<xchTradeBot*>(sim.SellerList().Prev())->GetName(), "[BuyerSeller 3]");
}

}  // namespace
