/*
 * Works out each run's state from what its directory holds, first the done file and then the
 * claim, and tallies the states over a whole plan. ShowStatus loads the plan, surveys it and
 * prints the totals before the failed runs. Nothing is cached: a survey reads the disk afresh for
 * every run.
 */
#include "sweep/status.h"

#include <cstdio>

#include "sweep/claim.h"
#include "sweep/files.h"
#include "sweep/runner.h"

namespace fs = std::filesystem;

RunState StateOfRun(const fs::path& runDir, std::string* failure) {
  std::string done;
  // An empty result means the read succeeded. The done file is asked before the claim, so a
  // finished run is not shown as running even if its claim remains.
  if (ReadWholeFile(runDir / "done", &done).empty()) {
    *failure = FailureOf(done);
    return failure->empty() ? RunState::kDone : RunState::kFailed;
  }
  failure->clear();
  return InspectClaim(runDir) == ClaimState::kLive ? RunState::kRunning : RunState::kPending;
}

// failed is set only when the result is true; after false it keeps its old value.
bool IsDone(const fs::path& runDir, bool* failed) {
  std::string done;
  if (!ReadWholeFile(runDir / "done", &done).empty()) return false;
  *failed = !FailureOf(done).empty();
  return true;
}

StudyStatus SurveyStudy(const fs::path& dir, const StudyPlan& plan) {
  StudyStatus status;
  for (const PlannedRun& run : plan.runs) {
    std::string failure;
    const RunState state = StateOfRun(RunDir(dir, run.run), &failure);
    status.states.push_back(state);
    switch (state) {
      case RunState::kPending: ++status.pending; break;
      case RunState::kRunning: ++status.running; break;
      case RunState::kDone: ++status.done; break;
      case RunState::kFailed:
        ++status.failed;
        status.failures.emplace_back(run.run, failure);
        break;
    }
  }
  return status;
}

int ShowStatus(const fs::path& dir) {
  StudyPlan plan;
  if (std::string error = LoadPlan(dir, &plan); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 2;
  }
  const StudyStatus status = SurveyStudy(dir, plan);
  std::printf("%zu runs: %d pending, %d running, %d done, %d failed\n", plan.runs.size(),
              status.pending, status.running, status.done, status.failed);
  for (const auto& [run, failure] : status.failures) {
    // Run numbers start at 1, so run 3 is plan.runs[2]; this relies on the plan listing its runs
    // in order without gaps.
    const PlannedRun& planned = plan.runs[static_cast<std::size_t>(run - 1)];
    std::printf("failed: run %d (point %d, RandomSeed %s): %s\n", run, planned.point,
                planned.seed.c_str(), failure.c_str());
  }
  return 0;
}
