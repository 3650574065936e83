/*
 * Tests how a run's ending is classified and recorded, how xch is found and how its command line
 * is built, without starting xch. The fixture plays its part: Finish writes the files a run would
 * leave, passes FinishRun a wait status made with W_EXITCODE, and clears the work directory.
 * Recorded then loads the log from disk, so the checks see what a later reader of the study would.
 * The tests of XchArguments need no directory and compare whole argument lists, order included.
 */
#include "sweep/run/runner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "sweep/run/claim.h"
#include "sweep/io/files.h"
#include "sweep/study/plan.h"
#include "sweep/run/records.h"
#include "sweep/run/runlog.h"
#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;

namespace {

// Run 7 of a study in a scratch directory, in the logs layout, run in the
// work directory _work.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = sweep_test::MakeScratchDir("runner_test");
    // The work directory lies in the same scratch directory as the run directories, so FinishRun
    // can move it there with a plain rename.
    _work = WorkDir(_dir) / "host-1-1";
    _log = RunLog(LogsDir(_dir));
    fs::create_directories(_work);
    // Nothing has to exist at this path: FinishRun uses the version, the recording and keepRuns of
    // the setup, not the program.
    _setup.xch = "/opt/xch";
    _setup.version = "xch 1.0.0 (git 0809b04)";
  }
  void TearDown() override { fs::remove_all(_dir); }

  // The run as xch might leave it in the work directory: with the data
  // files of the default recording, or none; recorded under recording.
  RunResult Finish(int waitStatus, const std::string& stderrText, bool dataFiles = true,
                   const Recording& recording = {}) {
    // Needed again on each call, since FinishRun renames the directory away when it keeps a run's
    // files.
    fs::create_directories(_work);
    std::ofstream(_work / "stderr.txt") << stderrText;
    std::ofstream(_work / "report.txt") << "Generation #1\n";
    if (dataFiles) {
      // Writes the default recording's files whatever recording is passed, so a test can ask for
      // more files than the run left.
      for (const RunDataFile& file : RunDataFiles({})) std::ofstream(_work / file.name) << "header\n";
    }
    _setup.recording = recording;
    const RunResult result = FinishRun(_setup, _work, 7, waitStatus, _log, RunDir(_dir, 7));
    // Does what a worker does between runs, so that a later Finish with dataFiles false does not
    // find the files of an earlier one.
    ClearWorkDir(_setup, _work);
    return result;
  }

  // The run's recorded file, or "-" when the run is not recorded.
  std::string Recorded(const char* name) {
    // Loaded afresh on each call, so it sees every record appended so far and nothing held in
    // memory by _log.
    StudyRecords records(_dir, 7);
    EXPECT_EQ(records.Load(), "");
    std::string text = "-";
    if (records.IsDone(7)) records.ReadFile(7, name, &text);
    return text;
  }

  fs::path _dir, _work;
  XchSetup _setup;
  // Has no use until SetUp replaces it with a log in the scratch directory, which does not exist
  // yet when the members are constructed.
  RunLog _log{""};
};

TEST_F(RunnerTest, ACompleteRunIsRecordedWithItsFilesAndKeptOnlyOnRequest) {
  // W_EXITCODE takes the exit status and then the signal: (0, 0) is a clean exit, (3, 0) an exit
  // with status 3, (0, SIGTERM) a death by that signal.
  const RunResult result = Finish(W_EXITCODE(0, 0), "");
  EXPECT_EQ(result.outcome, Outcome::kDone);
  EXPECT_EQ(Recorded("done"), "ok\n");
  EXPECT_EQ(Recorded("version.txt"), _setup.version + "\n");
  EXPECT_EQ(Recorded("report.txt"), "Generation #1\n");
  EXPECT_EQ(Recorded("metrics.csv"), "header\n");
  EXPECT_EQ(Recorded("strategies.csv"), "header\n");
  EXPECT_FALSE(fs::exists(RunDir(_dir, 7)));

  // The same run is finished once more, now with its directory kept; the file is read from runs/7
  // and not from the log.
  _setup.keepRuns = true;
  Finish(W_EXITCODE(0, 0), "");
  EXPECT_EQ(sweep_test::ReadText(RunDir(_dir, 7) / "metrics.csv"), "header\n");
}

TEST_F(RunnerTest, AFailedCheckOrACrashIsRecordedAsFailedAndItsDirectoryKept) {
  // The last line ends in a carriage return and a newline: the record must keep both as they are,
  // while FailureOf drops them.
  const std::string diagnostic =
      "Assertion failed: _imax > 0, file XCHSIM, line 80\nAbnormal program termination\r\n";
  EXPECT_EQ(Finish(W_EXITCODE(3, 0), diagnostic).outcome, Outcome::kFailed);
  EXPECT_EQ(Recorded("done"), "failed\n" + diagnostic);
  EXPECT_EQ(Recorded("stderr.txt"), diagnostic);
  EXPECT_EQ(FailureOf(Recorded("done")),
            "Assertion failed: _imax > 0, file XCHSIM, line 80; Abnormal program termination");
  EXPECT_EQ(sweep_test::ReadText(RunDir(_dir, 7) / "stderr.txt"), diagnostic);

  // The first half has already recorded run 7, so the crash gets a new log and the checks below
  // cannot be answered by the older record.
  fs::remove_all(LogsDir(_dir));
  _log = RunLog(LogsDir(_dir));
  // No data files are written here: a crash is recorded all the same, whereas an exit with status
  // 0 would be refused for them.
  EXPECT_EQ(Finish(W_EXITCODE(0, SIGSEGV), "", false).outcome, Outcome::kFailed);
  EXPECT_EQ(FailureOf(Recorded("done")), "xch ended by signal 11 (Segmentation fault)");
  EXPECT_EQ(FailureOf("ok\n"), "");
}

TEST_F(RunnerTest, RunsStoppedFromOutsideOrUnableToRunStayPending) {
  struct Case {
    int status;
    std::string stderrText;
    // Serves two purposes: whether the default data files are written, and whether the recording
    // asks for trades. When true, trades.csv is thus the one file missing.
    bool dataFiles;
    Outcome outcome;
    // The start of the expected message, not all of it: the SIGKILL case, for one, leaves out the
    // signal's description and "; left pending".
    std::string message;
  } cases[] = {
      {W_EXITCODE(0, SIGTERM), "", false, Outcome::kInterrupted,
       "run 7: xch was stopped by signal 15 (Terminated); left pending"},
      {W_EXITCODE(0, SIGKILL), "", false, Outcome::kInterrupted, "run 7: xch was stopped by signal 9"},
      {W_EXITCODE(0, SIGXFSZ), "", false, Outcome::kError,
       "run 7: xch was stopped by signal 25 (File size limit exceeded)"},
      {W_EXITCODE(1, 0), "xch: cannot write metrics.csv: No space left on device\n", false,
       Outcome::kError, "run 7: xch exited with status 1: xch: cannot write metrics.csv: No space left on device"},
      {W_EXITCODE(127, 0), "xch-sweep: cannot start xch\n", false, Outcome::kError,
       "run 7: cannot start xch"},
      {W_EXITCODE(0, 0), "", false, Outcome::kError,
       "run 7: xch ended without writing metrics.csv, network.csv, strategies.csv, "
       "network-metrics.csv, traits.csv, market.csv"},
      // A study that records trades, run by an xch that did not write them.
      {W_EXITCODE(0, 0), "", true, Outcome::kError, "run 7: xch ended without writing trades.csv"},
  };
  for (const Case& c : cases) {
    Recording recording;
    recording.Set("trades", c.dataFiles);
    const RunResult result = Finish(c.status, c.stderrText, c.dataFiles, recording);
    EXPECT_EQ(result.outcome, c.outcome) << c.message;
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the expected text. The list of missing files may therefore go on after market.csv, as
    // it does with the default recording's lineage.csv.
    EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    // All cases share one log, so a single run recorded by mistake would also show in the cases
    // after it.
    EXPECT_EQ(Recorded("done"), "-") << c.message;
    EXPECT_FALSE(fs::exists(RunDir(_dir, 7))) << c.message;
  }
}

TEST_F(RunnerTest, ARunThatCannotBeRecordedStaysPending) {
  // The logs directory is a file: no log can be made.
  fs::remove_all(LogsDir(_dir));
  std::ofstream(LogsDir(_dir)) << "";
  const RunResult result = Finish(W_EXITCODE(0, 0), "");
  EXPECT_EQ(result.outcome, Outcome::kError);
  // Compares up to the slash after the logs directory, leaving open the name of the log file
  // within it.
  EXPECT_EQ(result.message.rfind("run 7: cannot write " + LogsDir(_dir).string() + "/", 0), 0u)
      << result.message;
}

TEST_F(RunnerTest, XchIsFoundOnPathOrGivenAndOtherwiseSaysWhereItLooked) {
  const fs::path bin = _dir / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xch") << "#!/bin/sh\n";
  fs::permissions(bin / "xch", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  // Put back at the end, since the environment belongs to the whole test process. The checks
  // between are EXPECTs, which do not leave the function early and so cannot skip that.
  const std::string saved = path != nullptr ? path : "";

  fs::path xch;
  ::setenv("PATH", ("/nonexistent:" + bin.string()).c_str(), 1);
  // FindXch looks beside the running program before PATH, so this relies on there being no xch
  // next to the test binary. The first PATH entry does not exist and must be passed over.
  EXPECT_EQ(FindXch("", &xch), "");
  EXPECT_EQ(xch, bin / "xch");
  ::setenv("PATH", "/nonexistent", 1);
  const std::string error = FindXch("", &xch);
  // The directory named between the two parts is that of the test binary and varies, so the
  // message is checked in pieces.
  EXPECT_NE(error.find("cannot find xch: it is neither beside xch-sweep ("), std::string::npos) << error;
  EXPECT_NE(error.find(") nor on PATH; give it with --xch PATH"), std::string::npos) << error;
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(FindXch((bin / "xch").string(), &xch), "");
  EXPECT_NE(FindXch((bin / "none").string(), &xch).find("no executable file there"), std::string::npos);
  // Takes away every execute bit, so the check for X_OK fails even when the tests run as root.
  fs::permissions(bin / "xch", fs::perms::owner_read);
  EXPECT_NE(FindXch((bin / "xch").string(), &xch).find("no executable file there"), std::string::npos);
}

TEST(XchArgumentsTest, DataFilesAlwaysTheLedgerAndTheTradersReportOnRequestThenTheSettings) {
  // The options every list below shares, in the order of RunDataFiles, with market last; the test
  // relies on that place when it cuts the pair off.
  const std::vector<std::string> always = {
      "--metrics",         "metrics.csv",         "--network", "network.csv",
      "--strategies",      "strategies.csv",      "--network-metrics",
      "network-metrics.csv", "--traits",          "traits.csv",
      "--market",          "market.csv"};
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> args = always;
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  XchSetup setup;
  // Lineage is on by default and would follow market; without it the expected lists end with the
  // shared options.
  setup.recording.Set("lineage", false);
  EXPECT_EQ(XchArguments(setup), with({"--no-trader-report"}));
  EXPECT_EQ(XchArguments(setup, {{"GMax", "2"}, {"RefusalPayoff", "-1.6"}}),
            with({"--no-trader-report", "--set", "GMax=2", "--set", "RefusalPayoff=-1.6"}));
  // Stays set for the rest of the test, which is why --no-trader-report is absent from all the
  // lists that follow.
  setup.fullReport = true;
  EXPECT_EQ(XchArguments(setup), with({}));
  setup.recording.Set("trades", true);
  EXPECT_EQ(XchArguments(setup), with({"--trades", "trades.csv"}));
  EXPECT_EQ(RecordedFiles(setup),
            (std::vector<std::string>{"report.txt", "stderr.txt", "metrics.csv", "network.csv",
                                      "strategies.csv", "network-metrics.csv", "traits.csv", "market.csv",
                                      "trades.csv"}));
  // A study that records no market.
  setup.recording.Set("market", false);
  // Drops the last two elements, "--market" and its file name, from the shared list.
  std::vector<std::string> bare(always.begin(), always.end() - 2);
  bare.insert(bare.end(), {"--trades", "trades.csv"});
  EXPECT_EQ(XchArguments(setup), bare);
  // A sampled design's defaults: its metrics alone.
  setup.recording = Recording(true);
  EXPECT_EQ(XchArguments(setup), (std::vector<std::string>{"--metrics", "metrics.csv"}));
  EXPECT_EQ(RecordedFiles(setup), (std::vector<std::string>{"report.txt", "stderr.txt", "metrics.csv"}));
  // A grid study's lineage comes last.
  setup.recording = Recording();
  EXPECT_EQ(XchArguments(setup), with({"--lineage", "lineage.csv"}));
}

}  // namespace
