/*
 * Checks the Slurm job generator at three levels: as text compared with expected lines, as a
 * script that bash really runs, and as a file written into a study directory. The text tests call
 * SlurmJobScript directly. SlurmScriptRun runs its output against a fake sweep binary that records
 * its arguments, and WriteSlurmJobTest compares the file on disk with what SlurmJobScript returns
 * for the same arguments. Both fixtures build a scratch tree in SetUp and remove it in TearDown,
 * so the tests share no files.
 */
#include "sweep/run/slurm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using sweep_test::MakeScratchDir;
using sweep_test::ReadText;
using sweep_test::WriteText;

namespace {

// The #SBATCH lines of a script, in order.
std::vector<std::string> Directives(const std::string& script) {
  std::vector<std::string> lines;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 can match at index 0 alone, which makes this a prefix test: comment
    // lines that mention sbatch further along are not picked up.
    if (line.rfind("#SBATCH", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Pins the whole text, so a change of wording in the generator has to be made here too. The five
// option words give three lines: --partition=long, -t and -A each open one because they start with
// '-', while 02:00:00 and proj join the line already open.
TEST(SlurmJobScript, JobArrayOfShardsWithTheOptionsPassedThrough) {
  const std::string script =
      SlurmJobScript("/data/study", 3, {"--partition=long", "-t", "02:00:00", "-A", "proj"},
                     "/opt/xch/xch-sweep");
  EXPECT_EQ(script,
            "#!/bin/bash\n"
            "# The study /data/study as a Slurm job array of 3 tasks:\n"
            "# task t (0 to 2) runs shard t+1 of 3 with one worker per CPU it is given.\n"
            "# Written by `xch-sweep slurm`; submit with `sbatch /data/study/study.sbatch`.\n"
            "# A task stopped by its time limit leaves its unfinished runs pending:\n"
            "# submitting the job again resumes the study.\n"
            "#SBATCH --job-name=xch-sweep\n"
            "#SBATCH --array=0-2\n"
            "#SBATCH --output=/data/study/slurm/%A_%a.out\n"
            "#SBATCH --partition=long\n"
            "#SBATCH -t 02:00:00\n"
            "#SBATCH -A proj\n"
            ": \"${SLURM_ARRAY_TASK_ID:?this script is a Slurm job array: submit it with sbatch}\"\n"
            "exec /opt/xch/xch-sweep run /data/study --shard \"$((SLURM_ARRAY_TASK_ID + 1))/3\" "
            "-j \"${SLURM_CPUS_PER_TASK:-${SLURM_CPUS_ON_NODE:-1}}\"\n");
}

TEST(SlurmJobScript, OneTaskIsAnArrayOfOne) {
  const std::string script = SlurmJobScript("/s", 1, {}, "/bin/xch-sweep");
  EXPECT_THAT(script, HasSubstr("#SBATCH --array=0-0\n"));
  EXPECT_THAT(script, HasSubstr("/1\" -j"));
  // With no options just the fixed directives remain: job name, array and output. The tests below
  // count on that order, with the output line at index 2 and the first option line at index 3.
  EXPECT_EQ(Directives(script).size(), 3u);
}

// sbatch splits a directive at blanks, ends it at '#' and takes quotes and
// backslashes as escapes: words holding them must reach sbatch whole.
TEST(SlurmJobScript, DirectiveWordsAreQuotedWhereSbatchWouldSplitThem) {
  struct Case {
    std::vector<std::string> options;
    std::string line;
  };
  // A single quote needs the double quotes around the word but no backslash, while '"' and '\' get
  // both. The empty word has to appear as "" or --comment would lose its value. The mail address
  // holds nothing special and stays bare.
  const std::vector<Case> cases = {
      {{"--comment=two words"}, "#SBATCH \"--comment=two words\""},
      {{"--comment=say \"hi\""}, "#SBATCH \"--comment=say \\\"hi\\\"\""},
      {{"--comment=a#b"}, "#SBATCH \"--comment=a#b\""},
      {{"--comment=it's"}, "#SBATCH \"--comment=it's\""},
      {{"--comment=back\\slash"}, "#SBATCH \"--comment=back\\\\slash\""},
      {{"--comment", ""}, "#SBATCH --comment \"\""},
      {{"--mail-user=a.b@example.org"}, "#SBATCH --mail-user=a.b@example.org"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines =
        Directives(SlurmJobScript("/s", 2, c.options, "/bin/xch-sweep"));
    // Three fixed directives and one option line. The assertion stops the test before lines[3]
    // could be read past the end.
    ASSERT_EQ(lines.size(), 4u) << c.line;
    EXPECT_EQ(lines[3], c.line);
  }
}

TEST(SlurmJobScript, LogPatternKeepsPercentAndBlanksOfTheDirectory) {
  const std::vector<std::string> lines =
      Directives(SlurmJobScript("/data/100% sure", 2, {}, "/bin/xch-sweep"));
  // The '%' of the directory is doubled so that sbatch prints it literally, while %A_%a, added
  // after that step, stays single and is expanded. The blank causes the quoting, which encloses
  // the whole word from --output= on.
  EXPECT_EQ(lines[2], "#SBATCH \"--output=/data/100%% sure/slurm/%A_%a.out\"");
}

// The script's own shell lines, run by bash as a Slurm task would run them,
// with a stand-in for xch-sweep that records its arguments.
class SlurmScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDir("slurm_test");
    // Holds a blank, both kinds of quote and a variable reference, each of which bash would split,
    // strip or expand if the script did not quote the path.
    dir_ = root_ / "a study's \"dir\" $HOME";
    fs::create_directory(dir_);
    sweep_ = root_ / "fake sweep";
    // Writes one argument per line to the file named by $ARGS, so an argument that was split or
    // altered on the way shows up in the comparison.
    WriteText(sweep_, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$ARGS\"\n");
    fs::permissions(sweep_, fs::perms::owner_all);
    WriteText(root_ / "job", SlurmJobScript(dir_, 3, {}, sweep_));
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs the job script under env (VAR=value words); returns bash's status.
  int RunTask(const std::string& env) {
    // The Slurm variables are unset first, so that values inherited from a real Slurm job running
    // these tests cannot leak in; the words of env then set just what the case needs. Standard
    // error is dropped because one test provokes bash's own message.
    const std::string command = "env -u SLURM_ARRAY_TASK_ID -u SLURM_CPUS_PER_TASK "
                                "-u SLURM_CPUS_ON_NODE ARGS='" + (root_ / "args").string() + "' " +
                                env + " bash '" + (root_ / "job").string() + "' 2>/dev/null";
    return std::system(command.c_str());
  }
  // The directory appears here unquoted, as the program must receive it after bash has removed the
  // quoting.
  std::string Args(const std::string& shard, const std::string& workers) {
    return "run\n" + dir_.string() + "\n--shard\n" + shard + "\n-j\n" + workers + "\n";
  }

  fs::path root_, dir_, sweep_;
};

// Walks the fallback for the worker count: CPUs on the node when no per-task count is set, the
// per-task count when both are (4, not 8), and 1 when neither is. Task ids count from 0 and shards
// from 1, so id 2 runs shard 3/3.
TEST_F(SlurmScriptRun, TaskRunsItsShardWithItsCpus) {
  ASSERT_EQ(RunTask("SLURM_ARRAY_TASK_ID=0 SLURM_CPUS_ON_NODE=6"), 0);
  EXPECT_EQ(ReadText(root_ / "args"), Args("1/3", "6"));
  ASSERT_EQ(RunTask("SLURM_ARRAY_TASK_ID=2 SLURM_CPUS_PER_TASK=4 SLURM_CPUS_ON_NODE=8"), 0);
  EXPECT_EQ(ReadText(root_ / "args"), Args("3/3", "4"));
  ASSERT_EQ(RunTask("SLURM_ARRAY_TASK_ID=1"), 0);
  EXPECT_EQ(ReadText(root_ / "args"), Args("2/3", "1"));
}

// The ${...:?} line makes bash exit with an error before it reaches exec, so the fake binary never
// creates its args file.
TEST_F(SlurmScriptRun, OutsideAJobArrayNothingRuns) {
  EXPECT_NE(RunTask(""), 0);
  EXPECT_FALSE(fs::exists(root_ / "args"));
}

class WriteSlurmJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeScratchDir("slurm_test");
    dir_ = root_ / "study";
    fs::create_directory(dir_);
    WriteText(dir_ / "plan.csv", "run,point,RandomSeed\n1,1,1\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_, dir_;
};

TEST_F(WriteSlurmJobTest, WritesTheScriptAndPrintsTheCommand) {
  const fs::path cwd = fs::current_path();
  fs::current_path(root_);
  testing::internal::CaptureStdout();
  const int status = WriteSlurmJob("study/", 4, {"-p", "short"}, "/bin/xch-sweep");
  const std::string out = testing::internal::GetCapturedStdout();
  // Restored before the first ASSERT, which returns from the test on failure and would leave the
  // process in a directory that TearDown removes.
  fs::current_path(cwd);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(out, "sbatch " + (dir_ / "study.sbatch").string() + "\n");
  EXPECT_EQ(ReadText(dir_ / "study.sbatch"),
            SlurmJobScript(dir_, 4, {"-p", "short"}, "/bin/xch-sweep"));
  EXPECT_TRUE(fs::is_directory(dir_ / "slurm"));
  // Writing again replaces the script whole and leaves no temporary file.
  testing::internal::CaptureStdout();
  ASSERT_EQ(WriteSlurmJob(dir_, 2, {}, "/bin/xch-sweep"), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadText(dir_ / "study.sbatch"), SlurmJobScript(dir_, 2, {}, "/bin/xch-sweep"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("plan.csv", "slurm", "study.sbatch"));
}

// Each case fails a check that WriteSlurmJob makes before it creates the log directory, which is
// why neither slurm nor study.sbatch may exist afterwards. The last two get as far as LoadPlan and
// return 2 because its message contains " is not a study".
TEST_F(WriteSlurmJobTest, RefusesUnusableArgumentsWritingNothing) {
  struct Case {
    std::string name;
    fs::path dir;
    int tasks;
    std::vector<std::string> options;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no tasks", dir_, 0, {}, "xch-sweep: --tasks must be at least 1, not 0\n"},
      {"negative tasks", dir_, -2, {}, "xch-sweep: --tasks must be at least 1, not -2\n"},
      {"a value first", dir_, 2, {"long", "-t", "5"},
       "xch-sweep: the sbatch options after -- must start with an option, not 'long'\n"},
      {"a line break", dir_, 2, {"--comment=a\nb"},
       "xch-sweep: an sbatch option holds a line break\n"},
      {"not a study", root_, 2, {},
       "xch-sweep: " + root_.string() + " is not a study: it has no plan.csv (xch-sweep plan STUDY " +
           root_.string() + " makes one)\n"},
      {"no directory", root_ / "none", 2, {},
       "xch-sweep: " + (root_ / "none").string() + " is not a study: it has no plan.csv " +
           "(xch-sweep plan STUDY " + (root_ / "none").string() + " makes one)\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = WriteSlurmJob(c.dir, c.tasks, c.options, "/bin/xch-sweep");
    // Both captures are ended in every round, since gtest allows one capture per stream at a time.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error) << c.name;
    EXPECT_EQ(status, 2) << c.name;
    EXPECT_EQ(out, "") << c.name;
    EXPECT_FALSE(fs::exists(c.dir / "study.sbatch")) << c.name;
    EXPECT_FALSE(fs::exists(c.dir / "slurm")) << c.name;
  }
}

TEST_F(WriteSlurmJobTest, ScriptThatCannotBeWrittenLeavesNothingBehind) {
  fs::create_directory(dir_ / "study.sbatch");  // the rename over it fails
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = WriteSlurmJob(dir_, 2, {}, "/bin/xch-sweep");
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "");
  EXPECT_THAT(err, HasSubstr("xch-sweep: cannot write " + (dir_ / "study.sbatch").string() + ": "));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    names.push_back(entry.path().filename().string());
  }
  // The log directory is created before the script is written, so its absence here shows that the
  // failed write removed it again.
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("plan.csv", "study.sbatch"));
  EXPECT_TRUE(fs::is_directory(dir_ / "study.sbatch"));
}

}  // namespace
