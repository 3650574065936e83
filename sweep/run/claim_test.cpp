/*
 * Runs the claim functions on real files, with forged claims standing in for other workers. A test
 * writes a claim text and sets its age, then asks InspectClaim or TakeClaim for the verdict.
 * Claims naming this host and boot are judged by their process, the others by their modification
 * time. The timeout is state of the whole process, so the test that changes it through the
 * environment puts it back at its end.
 */
#include "sweep/run/claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "sweep/io/files.h"
#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;

namespace {

// Keeps the claim in a scratch directory of its own, so that counting the directory's entries
// shows whether a takeover left anything behind.
class ClaimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = sweep_test::MakeScratchDir("claim_test");
    _claim = _dir / "claim";
  }
  void TearDown() override { fs::remove_all(_dir); }

  void Write(const std::string& text, int ageSeconds = 0) {
    // The temporary stream closes at the end of this statement; a later flush would undo the age
    // set below.
    std::ofstream(_claim) << text;
    if (ageSeconds > 0) {
      struct timespec times[2];
      ::clock_gettime(CLOCK_REALTIME, &times[0]);
      times[0].tv_sec -= ageSeconds;
      // The second entry is the modification time, the one IsStale reads.
      times[1] = times[0];
      ::utimensat(AT_FDCWD, _claim.c_str(), times, 0);
    }
  }

  std::string Text() {
    std::string text;
    ReadWholeFile(_claim, &text);
    return text;
  }

  // This machine as claims name it: host name, then (after pid and start)
  // boot id.
  static std::string Here(long pid, const std::string& start, std::string boot = "") {
    if (boot.empty()) {
      ReadWholeFile("/proc/sys/kernel/random/boot_id", &boot);
      // Drops the newline that ends the kernel's file, so the claim stays one line.
      boot.pop_back();
    }
    // The time may be any text: IsStale reads just the four fields before it.
    return HostName() + " " + std::to_string(pid) + " " + start + " " + boot + " 2030-01-01T00:00:00Z\n";
  }

  // A pid that just ended.
  static long DeadPid() {
    // The child leaves by _exit, without running the test program's exit handlers. The parent must
    // reap it, since kill still finds a zombie and the pid would not count as gone.
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
  }

  fs::path _dir;
  fs::path _claim;  // the claim
};

TEST_F(ClaimTest, OnlyOneClaimAtATime) {
  std::string error;
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kNone);
  ASSERT_EQ(TakeClaim(_claim, &error), ClaimResult::kTaken);
  // rfind from position 0 tests for a prefix; the blank after the pid keeps 12 from matching 123.
  EXPECT_EQ(Text().rfind(HostName() + " " + std::to_string(::getpid()) + " ", 0), 0u) << Text();
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kLive);
  // The holder itself is refused as well: its own pid and start time make the claim live, so a
  // claim cannot be taken twice.
  EXPECT_EQ(TakeClaim(_claim, &error), ClaimResult::kHeld);
  ReleaseClaim(_claim);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kNone);
  EXPECT_EQ(TakeClaim(_claim, &error), ClaimResult::kTaken);
}

TEST_F(ClaimTest, ClaimsOfDeadWorkersOnThisHostAreTakenOverAtOnce) {
  std::string error;
  // The file is fresh, so its age would make it live; the missing process alone makes it stale.
  Write(Here(DeadPid(), "1234"));
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kStale);
  ASSERT_EQ(TakeClaim(_claim, &error), ClaimResult::kTaken);
  EXPECT_EQ(Text().rfind(HostName() + " " + std::to_string(::getpid()) + " ", 0), 0u) << Text();
  // Nothing of the takeover is left beside the claim.
  EXPECT_EQ(std::distance(fs::directory_iterator(_dir), fs::directory_iterator()), 1);

  // A live pid that belongs to a process started after the claim was made:
  // the pid was reused.
  Write(Here(::getppid(), "99999999999999"));
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kStale);
  // The same host name on another machine (or after a reboot): judged by
  // the heartbeat, since its processes cannot be asked.
  Write(Here(DeadPid(), "1234", "another-boot"), 30);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kLive);
}

// Under the default timeout of 60 seconds an age of 30 is live and 90 is stale. The pid 1 in the
// text is not looked up, as the host differs.
TEST_F(ClaimTest, OtherHostsClaimsLiveByTheirHeartbeat) {
  std::string error;
  Write("elsewhere 1 1 b00t 2030-01-01T00:00:00Z\n", 30);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kLive);
  EXPECT_EQ(TakeClaim(_claim, &error), ClaimResult::kHeld);
  Write("elsewhere 1 1 b00t 2030-01-01T00:00:00Z\n", 90);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kStale);
  ASSERT_EQ(TakeClaim(_claim, &error), ClaimResult::kTaken);

  // The heartbeat keeps a claim live.
  Write("elsewhere 1 1 b00t 2030-01-01T00:00:00Z\n", 90);
  // Sets the modification time to now and leaves the text alone.
  RefreshClaim(_claim);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kLive);
}

// Tests shorten the timeout through the environment; the heartbeat follows.
TEST_F(ClaimTest, TheTimeoutComesFromTheEnvironmentWhenSet) {
  struct Case {
    // The heartbeat is a sixth in whole seconds, at least 1: 13 / 6 gives 2, and 2 / 6 gives 0,
    // raised to 1.
    const char* value;
    long staleAfter, heartbeat;  // 0: refused
  } const cases[] = {{"6", 6, 1}, {"2", 2, 1}, {"13", 13, 2}, {"60", 60, 10}, {"600", 600, 100},
                     {"1", 0, 0}, {"0", 0, 0}, {"-6", 0, 0}, {"", 0, 0}, {"6s", 0, 0},
                     {" 6", 0, 0}, {"1e3", 0, 0}, {"99999999999999999999", 0, 0}};
  for (const Case& c : cases) {
    ::setenv("XCH_SWEEP_STALE_AFTER", "60", 1);
    // Starts each case from 60, so that a refused value can be seen to leave the timing as it was.
    ASSERT_EQ(TimeClaimsFromEnvironment(), "");
    ::setenv("XCH_SWEEP_STALE_AFTER", c.value, 1);
    const std::string error = TimeClaimsFromEnvironment();
    if (c.staleAfter == 0) {
      EXPECT_EQ(error, "XCH_SWEEP_STALE_AFTER=" + std::string(c.value) +
                           ": expected whole seconds, at least 2");
      EXPECT_EQ(StaleAfter().count(), 60) << c.value;
    } else {
      EXPECT_EQ(error, "") << c.value;
      EXPECT_EQ(StaleAfter().count(), c.staleAfter) << c.value;
      EXPECT_EQ(HeartbeatEvery().count(), c.heartbeat) << c.value;
    }
  }
  // Another host's claim three seconds old: stale under a timeout of two.
  ::setenv("XCH_SWEEP_STALE_AFTER", "2", 1);
  ASSERT_EQ(TimeClaimsFromEnvironment(), "");
  Write("elsewhere 1 1 b00t 2030-01-01T00:00:00Z\n", 3);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kStale);
  ::unsetenv("XCH_SWEEP_STALE_AFTER");
  // Unset, the variable brings the constants back, for the checks below and for tests that run
  // later in this process.
  ASSERT_EQ(TimeClaimsFromEnvironment(), "");
  EXPECT_EQ(StaleAfter(), kStaleAfter);
  EXPECT_EQ(HeartbeatEvery(), kHeartbeat);
  // The same file, some three seconds old, is live again under 60 seconds.
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kLive);
}

// An empty claim is what a worker leaves if it dies between creating and writing the file. It
// names no process, so age decides; while fresh it must count as live, since its worker may be
// about to write it.
TEST_F(ClaimTest, AClaimLeftEmptyBecomesStaleByItsAge) {
  Write("");
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kLive);
  Write("", 90);
  EXPECT_EQ(InspectClaim(_claim), ClaimState::kStale);
}

TEST_F(ClaimTest, AClaimThatCannotBeWrittenIsAnError) {
  std::string error;
  // The missing parent directory makes open fail with something other than EEXIST, which would
  // have meant a held claim.
  EXPECT_EQ(TakeClaim(_dir / "missing" / "5", &error), ClaimResult::kError);
  EXPECT_NE(error.find("cannot write " + (_dir / "missing" / "5").string()), std::string::npos) << error;
}

}  // namespace
