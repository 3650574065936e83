#include "sweep/run/pool.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <functional>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

#include "sweep/run/claim.h"
#include "sweep/io/files.h"
#include "sweep/study/plan.h"
#include "sweep/run/progress.h"
#include "sweep/run/records.h"
#include "sweep/run/runlog.h"
#include "sweep/run/runner.h"
#include "sweep/run/status.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// How often runs held by other workers are looked at again.
constexpr std::chrono::seconds kRevisit{1};

// What a pool needs of the study: where it is, what is recorded, and each
// run's settings.
struct StudyWork {
  const fs::path& dir;
  const Study& study;
  const StudyPlan& plan;
  StudyRecords& records;
  RunLog& log;
};

// The runs a worker of a study in rounds takes next: false when the study
// has ended, else *more the round's unrecorded runs (none while it waits).
using Refill = std::function<bool(std::vector<int>* more)>;

class Pool {
 public:
  Pool(const StudyWork& work, const XchSetup& setup, int jobs, std::vector<int> runs,
       Progress& progress, Refill refill = nullptr)
      : _dir(work.dir), _work(work), _setup(setup), _jobs(jobs), _todo(std::move(runs)),
        _slots(2 * static_cast<std::size_t>(jobs), kGone), _progress(progress),
        _refill(std::move(refill)) {}

  // Runs everything; returns the signal that stopped the pool, or 0.
  int Run(const sigset_t& signals) {
    Clock::time_point heartbeat = Clock::now(), revisit = Clock::now();
    for (;;) {
      if (!Stopping()) StartRuns();
      if (!Stopping() && HasRoom() && Clock::now() - revisit >= kRevisit) {
        Revisit();
        revisit = Clock::now();
      }
      if (_children.empty() && (Stopping() || (_next == _todo.size() && _elsewhere.empty()))) {
        if (Stopping() || !NextRound()) break;
        // A new round starts at once; a round still running elsewhere is
        // waited for below.
        if (!_todo.empty()) continue;
      }
      Wait(signals);
      if (Clock::now() - heartbeat >= HeartbeatEvery()) {
        for (const auto& [pid, child] : _children) RefreshClaim(_work.records.ClaimOf(child.run));
        heartbeat = Clock::now();
      }
      _progress.Tick();
    }
    // The work directories go with their worker (when it is killed, they
    // stay behind: a few per worker).
    for (std::size_t slot = 0; slot < _slots.size(); ++slot) {
      if (_slots[slot] != kGone) RemoveWorkDir(Slot(slot));
    }
    return _signal;
  }

  bool HadError() const { return _error || _interrupted; }

 private:
  struct Child {
    int run;
    std::size_t slot;
  };

  bool Stopping() const { return _signal != 0 || _error; }

  // With nothing left to run or wait for: the next runs of a study in
  // rounds, or false when there are none to come.
  bool NextRound() {
    if (!_refill) return false;
    std::vector<int> more;
    if (!_refill(&more)) return false;
    _todo = std::move(more);
    _next = 0;
    return true;
  }

  bool HasRoom() const { return _children.size() < static_cast<std::size_t>(_jobs) && !_error; }

  void StartRuns() {
    while (HasRoom() && _next < _todo.size()) TryStart(_todo[_next++], &_elsewhere);
  }

  // Runs held elsewhere when last looked at: done by now, or stale and taken
  // over.
  void Revisit() {
    std::vector<int> still;
    for (int run : _elsewhere) {
      if (HasRoom()) {
        TryStart(run, &still);
      } else {
        still.push_back(run);
      }
    }
    _elsewhere = std::move(still);
  }

  // Claims and starts run unless it is done; a run another worker holds goes
  // to held.
  void TryStart(int run, std::vector<int>* held) {
    const fs::path claim = _work.records.ClaimOf(run);
    if (CountIfDone(run)) return;
    std::string error;
    switch (TakeClaim(claim, &error)) {
      case ClaimResult::kHeld:
        held->push_back(run);
        return;
      case ClaimResult::kError:
        Fail(error);
        return;
      case ClaimResult::kTaken:
        break;
    }
    // Another worker may have recorded the run since the records were last
    // read, and given up its claim: the new records of every log are read
    // before the run is started.
    if (error = _work.records.Load(); !error.empty()) {
      ReleaseClaim(claim);
      Fail(error);
      return;
    }
    if (CountIfDone(run)) {
      ReleaseClaim(claim);
      return;
    }
    const std::size_t slot = FreeSlot();
    const fs::path work = Slot(slot);
    if (_slots[slot] == kGone) {
      // Made afresh; an earlier worker of the same name (its pid used
      // again) may have left one.
      if (::mkdir(work.c_str(), 0755) != 0) {
        if (errno != EEXIST) {
          ReleaseClaim(claim);
          Fail("cannot create " + work.string() + ": " + std::strerror(errno));
          return;
        }
        ClearWorkDir(_setup, work);
      }
    }
    const PlannedRun& planned = _work.plan.runs[static_cast<std::size_t>(run - 1)];
    const pid_t pid = StartRun(_setup, work, RunSettings(_work.study, _work.plan, planned), &error);
    if (pid < 0) {
      ReleaseClaim(claim);
      Fail(error);
      return;
    }
    _slots[slot] = kBusy;
    _children[pid] = {run, slot};
  }

  // A work directory of this worker's for one run at a time.
  fs::path Slot(std::size_t slot) const {
    return WorkDir(_dir) / (WorkerTag() + "-" + std::to_string(slot + 1));
  }

  // REQUIRES: HasRoom(). There is one: twice as many work directories as
  // runs at a time, and each finished run holds its own only until it is
  // recorded.
  std::size_t FreeSlot() const {
    std::size_t slot = 0;
    while (_slots[slot] == kBusy || _slots[slot] == kEnded) ++slot;
    return slot;
  }

  bool CountIfDone(int run) {
    bool failed = false;
    if (!_work.records.IsDone(run, &failed)) return false;
    _progress.RunDone(failed, false);
    return true;
  }

  void Fail(const std::string& message) {
    _progress.Message("xch-sweep: " + message);
    _error = true;
  }

  // Waits up to a second for a child to end or a signal to come.
  void Wait(const sigset_t& signals) {
    const struct timespec second = {1, 0};
    const int signal = ::sigtimedwait(&signals, nullptr, &second);
    if ((signal == SIGINT || signal == SIGTERM || signal == SIGHUP) && _signal == 0) {
      _signal = signal;
      for (const auto& [pid, child] : _children) ::kill(pid, SIGTERM);
    }
    Reap();
  }

  // The children that ended take new runs' places before they are
  // recorded: a core then waits only for its next run's start, not for the
  // record of the last.
  void Reap() {
    std::vector<std::pair<Child, int>> ended;
    int status = 0;
    pid_t pid;
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
      const auto it = _children.find(pid);
      if (it == _children.end()) continue;
      ended.emplace_back(it->second, status);
      _slots[it->second.slot] = kEnded;
      _children.erase(it);
    }
    if (ended.empty()) return;
    if (!Stopping()) StartRuns();
    for (const auto& [child, exitStatus] : ended) Record(child, exitStatus);
  }

  void Record(const Child& child, int status) {
    const fs::path work = Slot(child.slot);
    const RunResult result = FinishRun(_setup, work, child.run, status, _work.log, RunDir(_dir, child.run));
    ReleaseClaim(_work.records.ClaimOf(child.run));
    // Kept files have taken the directory with them.
    struct stat info {};
    _slots[child.slot] = ::stat(work.c_str(), &info) == 0 ? kFree : kGone;
    if (_slots[child.slot] == kFree) ClearWorkDir(_setup, work);
    switch (result.outcome) {
      case Outcome::kDone:
      case Outcome::kFailed:
        if (!result.message.empty()) _progress.Message("xch-sweep: " + result.message);
        _progress.RunDone(result.outcome == Outcome::kFailed, true);
        break;
      case Outcome::kInterrupted:
        // Stopped by us: pending, as it should be.
        if (_signal == 0) {
          _progress.Message("xch-sweep: " + result.message);
          _interrupted = true;
        }
        break;
      case Outcome::kError:
        Fail(result.message);
        break;
    }
  }

  const fs::path& _dir;
  const StudyWork& _work;
  const XchSetup& _setup;
  const int _jobs;
  std::vector<int> _todo;
  std::size_t _next = 0;
  std::vector<int> _elsewhere;  // held by other workers when last looked at
  std::map<pid_t, Child> _children;
  // A work directory: not made yet (or gone with kept files), free, in use
  // by a running child, or holding the files of one that ended and is not
  // yet recorded.
  enum SlotState : char { kGone, kFree, kBusy, kEnded };
  std::vector<SlotState> _slots;  // per work directory
  Progress& _progress;
  Refill _refill;
  int _signal = 0;
  bool _error = false;
  bool _interrupted = false;
};

// Ends this process by the signal that stopped it, as a shell expects of a
// program interrupted with Ctrl-C.
[[noreturn]] void EndBy(int signal) {
  ::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// The claims of recorded runs whose workers died before giving them up: no
// one would ever look at them again.
void ClearStaleClaims(const StudyRecords& records) {
  for (const int run : records.Claimed()) {
    const fs::path claim = records.ClaimOf(run);
    std::string error;
    if (records.IsDone(run) && InspectClaim(claim) == ClaimState::kStale &&
        TakeClaim(claim, &error) == ClaimResult::kTaken) {
      ReleaseClaim(claim);
    }
  }
}

}  // namespace

int AvailableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) {
    return CPU_COUNT(&cpus);
  }
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

bool InShard(int run, int index, int count) { return run % count == index % count; }

int RunStudy(const fs::path& dir, const PoolOptions& options, RoundPlanner* planner) {
  StudyPlan plan;
  Study study;
  std::string studyText;
  XchSetup setup;
  setup.fullReport = options.fullReport;
  setup.keepRuns = options.keepRuns;
  std::string error = LoadPlan(dir, &plan);
  setup.recording = plan.recording;
  if (error.empty() && LayoutOf(dir) == Layout::kRunDirs) error = dir.string() + OlderLayout();
  if (error.empty()) error = ReadStudy(dir / "study.toml", &study, &studyText);
  if (error.empty()) error = FindXch(options.xch, &setup.xch);
  if (error.empty()) error = AskVersion(setup.xch, &setup.version);
  if (!error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 2;
  }
  // Signals are taken synchronously in the wait for children (the children
  // get them unblocked).
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, s);
  ::sigprocmask(SIG_BLOCK, &signals, nullptr);

  // A copy of the study may have lost its empty directories.
  for (const fs::path& sub : {ClaimsDir(dir), WorkDir(dir)}) {
    std::error_code ec;
    if (fs::create_directories(sub, ec); ec && error.empty()) {
      error = "cannot create " + sub.string() + ": " + ec.message();
    }
  }
  StudyRecords records(dir, static_cast<int>(plan.runs.size()));
  if (error.empty()) error = records.Load();
  if (!error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 1;
  }
  ClearStaleClaims(records);
  bool ended = false;
  if (planner != nullptr && !(error = planner->Advance(records, &plan, &ended)).empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 1;
  }
  const StudyStatus status = SurveyStudy(records, plan);
  std::vector<int> todo;
  int total = 0, done = 0, failed = 0;
  for (const PlannedRun& run : plan.runs) {
    if (!InShard(run.run, options.shardIndex, options.shardCount)) continue;
    ++total;
    const RunState state = status.states[static_cast<std::size_t>(run.run - 1)];
    if (state == RunState::kDone || state == RunState::kFailed) {
      ++done;
      failed += state == RunState::kFailed;
    } else {
      todo.push_back(run.run);
    }
  }
  const int jobs = options.jobs > 0 ? options.jobs : AvailableCpus();
  std::fprintf(stderr, "xch-sweep: %s: %zu of %d runs to do%s, %d at a time, with %s\n",
               dir.c_str(), todo.size(), total,
               options.shardCount > 1 ? (" in shard " + std::to_string(options.shardIndex) + "/" +
                                         std::to_string(options.shardCount)).c_str()
                                      : "",
               jobs, setup.version.c_str());
  Progress progress(stderr, ::isatty(2) == 1, total, done, failed);
  RunLog log(LogsDir(dir));
  const StudyWork work{dir, study, plan, records, log};
  // A study in rounds: once this worker has nothing to run, the next round
  // when the last has ended, else the last one's runs not yet recorded,
  // those of the shard first.
  std::size_t counted = plan.runs.size();
  bool planFailed = false;
  Refill refill = nullptr;
  if (planner != nullptr) {
    refill = [&](std::vector<int>* more) {
      std::string problem = records.Load();
      if (problem.empty()) problem = planner->Advance(records, &plan, &ended);
      if (!problem.empty()) {
        progress.Message("xch-sweep: " + problem);
        planFailed = true;
        return false;
      }
      std::vector<int> others;
      for (int run = plan.RoundStart(plan.Rounds()); run <= static_cast<int>(plan.runs.size()); ++run) {
        if (records.IsDone(run)) continue;
        (InShard(run, options.shardIndex, options.shardCount) ? *more : others).push_back(run);
      }
      more->insert(more->end(), others.begin(), others.end());
      if (plan.runs.size() > counted) {
        progress.AddRuns(static_cast<int>(plan.runs.size() - counted));
        counted = plan.runs.size();
      }
      return !(ended && more->empty());
    };
  }
  Pool pool(work, setup, jobs, std::move(todo), progress, refill);
  const int signal = pool.Run(signals);
  progress.Finish();

  // The failed runs of the shard, this worker's and earlier ones. Logs that
  // cannot be read now leave their runs counted as pending below; the line
  // says why.
  if (std::string error = records.Load(); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
  }
  const StudyStatus after = SurveyStudy(records, plan);
  int failures = 0, unfinished = 0;
  for (const auto& [run, failure] : after.failures) {
    if (!InShard(run, options.shardIndex, options.shardCount)) continue;
    ++failures;
    std::fprintf(stderr, "xch-sweep: run %d failed: %s\n", run, failure.c_str());
  }
  for (const PlannedRun& run : plan.runs) {
    const RunState state = after.states[static_cast<std::size_t>(run.run - 1)];
    if (InShard(run.run, options.shardIndex, options.shardCount) &&
        (state == RunState::kPending || state == RunState::kRunning)) {
      ++unfinished;
    }
  }
  if (unfinished > 0) std::fprintf(stderr, "xch-sweep: %d runs left pending\n", unfinished);
  if (signal != 0) EndBy(signal);
  return failures > 0 || unfinished > 0 || pool.HadError() || planFailed ? 1 : 0;
}
