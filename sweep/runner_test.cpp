/*
 * Checks how the end of a run is recorded, how xch is found and which arguments it gets, without
 * starting xch. The fixture's Finish claims a scratch run directory, fills it as xch might have
 * left it and hands FinishRun a made-up wait status. The tests then look at the outcome, the
 * message and whether done and claim exist.
 */
#include "sweep/runner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "sweep/claim.h"
#include "sweep/files.h"
#include "sweep/testutil.h"

namespace fs = std::filesystem;

namespace {

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory's name is the run number, hence "run 7" in the expected messages. Its parent
    // is the scratch directory, which TearDown removes.
    _run = sweep_test::MakeScratchDir("runner_test") / "7";
    fs::create_directory(_run);
    _setup.xch = "/opt/xch";
    _setup.version = "xch 1.0.0 (git 0809b04)";
  }
  void TearDown() override { fs::remove_all(_run.parent_path()); }

  // The run as xch might leave it, claimed by this worker: with the data
  // files of the default recording, or none.
  RunResult Finish(int waitStatus, const std::string& stderrText, bool dataFiles = true,
                   const Recording& recording = {}) {
    std::string error;
    // FinishRun ends the claim, so each call takes a new one; several tests call Finish repeatedly
    // on the same directory.
    EXPECT_EQ(TakeClaim(_run, &error), ClaimResult::kTaken);
    std::ofstream(_run / "stderr.txt") << stderrText;
    if (dataFiles) {
      // Writes the files of the default recording whatever recording asks for, so a recording with
      // trades finds trades.csv missing.
      for (const DataFile& file : RunDataFiles({})) std::ofstream(_run / file.name) << "generation\n";
    }
    return FinishRun(_run, waitStatus, recording);
  }

  std::string Read(const char* name) {
    std::string text;
    ReadWholeFile(_run / name, &text);
    return text;
  }

  fs::path _run;
  XchSetup _setup;
};

TEST_F(RunnerTest, ACompleteRunIsDoneWithItsVersion) {
  // W_EXITCODE packs an exit status and a signal the way waitpid reports them: (3, 0) is an exit
  // with status 3, (0, SIGSEGV) a death by that signal.
  const RunResult result = Finish(W_EXITCODE(0, 0), "");
  EXPECT_EQ(result.outcome, Outcome::kDone);
  EXPECT_EQ(Read("done"), "ok\n");
  EXPECT_FALSE(fs::exists(_run / "claim"));
}

TEST_F(RunnerTest, AFailedCheckOrACrashIsDoneAsFailed) {
  const std::string diagnostic =
      "Assertion failed: _imax > 0, file XCHSIM, line 80\nAbnormal program termination\r\n";
  EXPECT_EQ(Finish(W_EXITCODE(3, 0), diagnostic).outcome, Outcome::kFailed);
  // done keeps the diagnostic as xch wrote it, '\r' included; FailureOf cleans it up on reading.
  EXPECT_EQ(Read("done"), "failed\n" + diagnostic);
  EXPECT_EQ(FailureOf(Read("done")),
            "Assertion failed: _imax > 0, file XCHSIM, line 80; Abnormal program termination");
  EXPECT_FALSE(fs::exists(_run / "claim"));

  // With nothing on standard error, the diagnostic is made from the signal instead.
  EXPECT_EQ(Finish(W_EXITCODE(0, SIGSEGV), "", false).outcome, Outcome::kFailed);
  EXPECT_EQ(FailureOf(Read("done")), "xch ended by signal 11 (Segmentation fault)");
  EXPECT_EQ(FailureOf("ok\n"), "");
}

TEST_F(RunnerTest, RunsStoppedFromOutsideOrUnableToRunStayPending) {
  struct Case {
    int status;
    std::string stderrText;
    bool dataFiles;
    Outcome outcome;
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
       "network-metrics.csv, traits.csv"},
      // A study that records trades, run by an xch that did not write them.
      {W_EXITCODE(0, 0), "", true, Outcome::kError, "run 7: xch ended without writing trades.csv"},
  };
  // The order of the cases matters: data files stay in the directory from one round to the next,
  // so the case that expects all of them missing must come before the one that writes them.
  for (const Case& c : cases) {
    const RunResult result =
        Finish(c.status, c.stderrText, c.dataFiles, Recording{.trades = c.dataFiles});
    EXPECT_EQ(result.outcome, c.outcome) << c.message;
    // Compares the start only, so a case may leave out the rest of a long message.
    EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
    EXPECT_FALSE(fs::exists(_run / "done")) << c.message;
    EXPECT_FALSE(fs::exists(_run / "claim")) << c.message;
  }
}

TEST_F(RunnerTest, XchIsFoundOnPathOrGivenAndOtherwiseSaysWhereItLooked) {
  const fs::path bin = _run.parent_path() / "bin";
  fs::create_directories(bin);
  std::ofstream(bin / "xch") << "#!/bin/sh\n";
  fs::permissions(bin / "xch", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = path != nullptr ? path : "";

  fs::path xch;
  ::setenv("PATH", ("/nonexistent:" + bin.string()).c_str(), 1);
  // The search must pass over a PATH entry that does not exist. The place beside the running
  // program is tried before PATH, so this relies on no xch standing there.
  EXPECT_EQ(FindXch("", &xch), "");
  EXPECT_EQ(xch, bin / "xch");
  ::setenv("PATH", "/nonexistent", 1);
  const std::string error = FindXch("", &xch);
  EXPECT_NE(error.find("cannot find xch: it is neither beside xch-sweep ("), std::string::npos) << error;
  EXPECT_NE(error.find(") nor on PATH; give it with --xch PATH"), std::string::npos) << error;
  ::setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(FindXch((bin / "xch").string(), &xch), "");
  EXPECT_NE(FindXch((bin / "none").string(), &xch).find("no executable file there"), std::string::npos);
  // Without its execute permission the file is refused just like one that does not exist.
  fs::permissions(bin / "xch", fs::perms::owner_read);
  EXPECT_NE(FindXch((bin / "xch").string(), &xch).find("no executable file there"), std::string::npos);
}

TEST(XchArgumentsTest, DataFilesAlwaysTheLedgerAndTheTradersReportOnRequest) {
  const std::vector<std::string> always = {
      "--metrics",         "metrics.csv",         "--network", "network.csv",
      "--strategies",      "strategies.csv",      "--network-metrics",
      "network-metrics.csv", "--traits",          "traits.csv"};
  // Appends to a copy of the common arguments; the vectors are compared whole, so order counts as
  // well.
  auto with = [&](std::vector<std::string> tail) {
    std::vector<std::string> args = always;
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  XchSetup setup;
  EXPECT_EQ(XchArguments(setup), with({"--no-trader-report"}));
  setup.fullReport = true;
  EXPECT_EQ(XchArguments(setup), with({}));
  // fullReport is still true from the step above, so the trades arguments are the only addition.
  setup.recording.trades = true;
  EXPECT_EQ(XchArguments(setup), with({"--trades", "trades.csv"}));
}

}  // namespace
