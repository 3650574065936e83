/*
 * Runs xch as a child process for one run of a study and turns the way it ended into a record in a
 * log. StartRun builds the whole command line, then vforks; the child redirects its output into
 * files of the work directory and execs xch. The caller waits for the pid and hands the wait
 * status to FinishRun, which classifies it, reads those files back and appends the record before
 * the directory may be renamed. RunDataFiles ties the steps together: it decides what xch is asked
 * to write, what is recorded and what ClearWorkDir removes, so the same setup must be used
 * throughout.
 */
#include "sweep/run/runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sweep/io/files.h"
#include "sweep/run/runlog.h"

namespace fs = std::filesystem;

namespace {

// The regular-file check comes first because a directory also passes access with X_OK when it can
// be searched.
bool IsExecutable(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// Without a newline, find gives npos and substr takes the whole text; an empty text gives an empty
// line.
std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// A signal that means xch itself broke, not that someone stopped it.
bool IsCrash(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL ||
         signal == SIGABRT || signal == SIGSYS || signal == SIGTRAP;
}

std::string SignalText(int signal) {
  const char* name = ::strsignal(signal);
  return std::to_string(signal) + (name != nullptr ? std::string(" (") + name + ")" : "");
}

// A signal that means the machine's limits stopped xch: no use going on.
bool IsLimit(int signal) { return signal == SIGXFSZ || signal == SIGXCPU; }

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void Exec(const char* dir, const char* xch, char* const* argv, pid_t parent) {
  // A worker killed outright (SIGKILL) takes its runs with it: an xch left
  // running would write into a run directory that the next worker reuses.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The death signal covers a parent that dies from here on. One that died before prctl sends
  // nothing, but the child then has another parent, and this comparison catches that.
  if (::getppid() != parent) ::_exit(127);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // An ignored signal stays ignored across exec, as does the signal mask, so both are reset here
  // or xch would inherit the worker's choices.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ, SIGCHLD}) ::signal(s, SIG_DFL);
  if (::chdir(dir) == 0) {
    // Opened after chdir, so the relative names land in the work directory, where FinishRun reads
    // them.
    const int out = ::open("report.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0 && err >= 0 && ::dup2(out, 1) >= 0 && ::dup2(err, 2) >= 0) {
      // With a standard descriptor closed in the worker, open may itself return 0, 1 or 2; closing
      // that number would undo a redirection just made.
      if (out > 2) ::close(out);
      if (err > 2) ::close(err);
      const int in = ::open("/dev/null", O_RDONLY);
      if (in >= 0 && ::dup2(in, 0) >= 0 && in > 2) ::close(in);
      ::execv(xch, argv);
      // Reached when execv returns, that is, when it failed. Descriptor 2 is stderr.txt by now,
      // and FinishRun recognizes the "xch-sweep: " prefix to tell this from a message of xch's
      // own. The size less one leaves out the terminating NUL.
      static const char failed[] = "xch-sweep: cannot start xch\n";
      if (::write(2, failed, sizeof failed - 1) < 0) ::_exit(127);
    }
  }
  ::_exit(127);
}

// Keeps the work directory's files as keepAs, replacing what a worker that
// died may have left there.
std::string Keep(const fs::path& workDir, const fs::path& keepAs) {
  std::error_code ec;
  fs::create_directories(keepAs.parent_path(), ec);
  // rename does not replace a directory that has files in it, so an older one has to go first.
  // Errors of this step and the one above are not looked at, since the rename then fails and
  // reports the reason.
  fs::remove_all(keepAs, ec);
  if (::rename(workDir.c_str(), keepAs.c_str()) == 0) return "";
  return "cannot keep the files of the run as " + keepAs.string() + ": " + std::strerror(errno);
}

}  // namespace

std::string FindXch(const std::string& given, fs::path* xch) {
  // A path given explicitly is final: when it is not executable the search ends with an error and
  // does not fall back on another xch.
  if (!given.empty()) {
    *xch = fs::absolute(given);
    if (IsExecutable(*xch)) return "";
    return "--xch " + given + ": no executable file there";
  }
  std::error_code ec;
  // The link names the running program's own file, so this works whatever the current directory or
  // argv[0] is.
  const fs::path beside = fs::read_symlink("/proc/self/exe", ec).parent_path() / "xch";
  if (!ec && IsExecutable(beside)) {
    *xch = beside;
    return "";
  }
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  // The bound is inclusive so that an empty last entry is tried too. An empty entry means the
  // current directory: "/a::/b" tries /a/xch, ./xch and /b/xch.
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    // Made absolute because the child of StartRun changes directory before execv, which would
    // resolve a relative path from the work directory.
    const fs::path candidate =
        fs::absolute(fs::path(end > start ? dirs.substr(start, end - start) : ".") / "xch");
    if (IsExecutable(candidate)) {
      *xch = candidate;
      return "";
    }
    start = end + 1;
  }
  return "cannot find xch: it is neither beside xch-sweep (" + beside.string() +
         ") nor on PATH; give it with --xch PATH";
}

std::string AskVersion(const fs::path& xch, std::string* version) {
  int pipe[2];
  // Close-on-exec drops the child's original pipe descriptors, leaving xch with its standard
  // output as the write end, so the reader sees the end of the pipe once that is closed.
  if (::pipe2(pipe, O_CLOEXEC) != 0) return std::string("cannot start xch: ") + std::strerror(errno);
  const pid_t pid = ::fork();
  if (pid < 0) return std::string("cannot start xch: ") + std::strerror(errno);
  if (pid == 0) {
    ::dup2(pipe[1], 1);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 2);
    }
    ::execl(xch.c_str(), xch.c_str(), "--version", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[1]);
  std::string out;
  char buffer[512];
  // Reads until end of file, which comes only because the parent has closed its own write end
  // above. Reading goes before waitpid: a child with more output than the pipe holds would
  // otherwise block while the parent waits for it.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  *version = FirstLine(out);
  // All three must hold: a normal exit, status 0 and a line that is not empty. *version is set
  // before this check, so it changes on an error too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || version->empty()) {
    return xch.string() + " --version did not answer with its version; is it an xch with " +
           "--metrics, --network and --strategies?";
  }
  return "";
}

std::vector<std::string> RecordedFiles(const XchSetup& setup) {
  std::vector<std::string> names = {"report.txt", "stderr.txt"};
  for (const RunDataFile& file : RunDataFiles(setup.recording)) names.push_back(file.name);
  return names;
}

std::vector<std::string> XchArguments(const XchSetup& setup, const Settings& settings) {
  std::vector<std::string> args;
  // The names are relative on purpose: xch runs with the work directory as its current one, so the
  // files appear where FinishRun looks for them.
  for (const RunDataFile& file : RunDataFiles(setup.recording)) {
    args.push_back(file.option);
    args.push_back(file.name);
  }
  if (!setup.fullReport) args.push_back("--no-trader-report");
  for (const auto& [key, value] : settings) {
    args.emplace_back("--set");
    args.push_back(key + "=" + value);
  }
  return args;
}

void ClearWorkDir(const XchSetup& setup, const fs::path& dir) {
  // The result of unlink is ignored, as a file may be absent: xch may not have written it, or the
  // whole directory may have been renamed by FinishRun.
  for (const std::string& name : RecordedFiles(setup)) ::unlink((dir / name).c_str());
}

void RemoveWorkDir(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
}

pid_t StartRun(const XchSetup& setup, const fs::path& workDir, const Settings& settings,
               std::string* error) {
  // Everything the child needs is prepared before fork.
  std::vector<std::string> args = XchArguments(setup, settings);
  args.insert(args.begin(), setup.xch.string());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must be complete by now: inserting or appending
  // later could move them and leave the pointers dangling.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string dir = workDir.string();
  const std::string xch = setup.xch.string();
  // Taken before the fork so that the child can compare it with getppid.
  const pid_t parent = ::getpid();
  // vfork: the child borrows this process's memory until it execs, instead
  // of copying its page tables, which for the plan of a large study would
  // cost more than the rest of starting a run. Exec only makes system calls.
  const pid_t pid = ::vfork();
  // The parent is suspended until the child execs or exits, which keeps the strings passed here
  // alive. A failed exec is not reported here: the pid is returned as usual and the status 127
  // reaches FinishRun.
  if (pid == 0) Exec(dir.c_str(), xch.c_str(), argv.data(), parent);
  if (pid < 0) *error = std::string("cannot start xch: ") + std::strerror(errno);
  return pid;
}

RunResult FinishRun(const XchSetup& setup, const fs::path& workDir, int runNumber, int waitStatus,
                    RunLog& log, const fs::path& keepAs) {
  // Starts out as kError, so the branches below that set only a message leave the run pending.
  RunResult result;
  const std::string run = "run " + std::to_string(runNumber);
  std::string stderrText;
  ReadWholeFile(workDir / "stderr.txt", &stderrText);
  // Stays empty for an ending that must not be recorded; any other value becomes the record's done
  // file.
  std::string done;
  if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) {
    done = "ok\n";
  } else if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 3) {
    // The first line is the verdict and the rest is what FailureOf gives back. With an empty
    // stderr.txt this is just "failed\n", which FailureOf reports as "no diagnostic".
    done = "failed\n" + stderrText;
    if (!done.ends_with('\n')) done += '\n';
  } else if (WIFSIGNALED(waitStatus) && IsCrash(WTERMSIG(waitStatus))) {
    done = "failed\nxch ended by signal " + SignalText(WTERMSIG(waitStatus)) + "\n";
  } else if (WIFSIGNALED(waitStatus) && IsLimit(WTERMSIG(waitStatus))) {
    result.message = run + ": xch was stopped by signal " + SignalText(WTERMSIG(waitStatus));
  } else if (WIFSIGNALED(waitStatus)) {
    result.outcome = Outcome::kInterrupted;
    result.message = run + ": xch was stopped by signal " + SignalText(WTERMSIG(waitStatus)) +
                     "; left pending";
  } else if (const std::string said = FirstLine(stderrText); said.starts_with("xch-sweep: ")) {
    // The child did not get as far as xch.
    result.message = run + ": " + said.substr(std::strlen("xch-sweep: "));
  } else {
    result.message = run + ": xch exited with status " + std::to_string(WEXITSTATUS(waitStatus)) +
                     (said.empty() ? "" : ": " + said);
  }
  const bool failed = done.starts_with("failed");
  if (!done.empty()) {
    RunRecord record{runNumber, failed, {{"done", done}, {"version.txt", setup.version + "\n"}}};
    std::vector<std::string> missing;
    for (const std::string& name : RecordedFiles(setup)) {
      std::string text;
      // Already read above, and kept out of the check for missing files because an empty standard
      // error is normal.
      if (name == "stderr.txt") {
        record.files.emplace_back(name, stderrText);
        continue;
      }
      ReadWholeFile(workDir / name, &text);
      // Every data file has at least its header: an empty one is one that
      // xch did not write.
      if (text.empty() && name != "report.txt") missing.push_back(name);
      record.files.emplace_back(name, std::move(text));
    }
    // Missing files matter only for a run that claims success. One that failed or crashed may have
    // stopped before writing them and is recorded with what there is.
    if (!failed && !missing.empty()) {
      std::string names;
      for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
      result.message = run + ": xch ended without writing " + names;
    } else if (std::string error = log.Append(record); !error.empty()) {
      result.message = run + ": " + error;
    } else {
      result.outcome = failed ? Outcome::kFailed : Outcome::kDone;
    }
  }
  const bool recorded = result.outcome == Outcome::kDone || result.outcome == Outcome::kFailed;
  // Keeping comes after the record is appended, because Keep moves the work directory away along
  // with the files that were read for it.
  if (recorded && (failed || setup.keepRuns)) {
    // The run is recorded: that its files cannot be kept is only said.
    if (std::string error = Keep(workDir, keepAs); !error.empty()) result.message = run + ": " + error;
  }
  return result;
}

std::string FailureOf(const std::string& doneText) {
  if (!doneText.starts_with("failed")) return "";
  std::string joined;
  std::size_t start = doneText.find('\n');
  // Starts at the newline that ends the verdict and steps from newline to newline.
  // "failed\nA\nB\r\n" has them at 6, 8 and 11 and gives "A; B"; at 11 nothing follows, so the
  // loop ends. A last line without a newline sets start to npos, which ends it as well.
  while (start != std::string::npos && start + 1 < doneText.size()) {
    std::size_t end = doneText.find('\n', start + 1);
    std::string line = doneText.substr(start + 1, (end == std::string::npos ? doneText.size() : end) - start - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
    start = end;
  }
  return joined.empty() ? "no diagnostic" : joined;
}
