// The state of a study's runs, as the files of the study directory show it,
// and `xch-sweep status`.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sweep/plan.h"

enum class RunState {
  kPending,  // no done file and no live claim (a stale claim is pending)
  kRunning,  // a live claim
  kDone,     // done says ok
  kFailed,   // done says failed
};

// The state of the run in runDir; *failure gets the diagnostic of a failed
// run (FailureOf).
RunState StateOfRun(const std::filesystem::path& runDir, std::string* failure);

// Whether the run is done (kDone or kFailed), without looking at its claim.
bool IsDone(const std::filesystem::path& runDir, bool* failed);

struct StudyStatus {
  std::vector<RunState> states;  // states[i] is run i + 1's
  int pending = 0, running = 0, done = 0, failed = 0;
  std::vector<std::pair<int, std::string>> failures;  // run, diagnostic
};

StudyStatus SurveyStudy(const std::filesystem::path& dir, const StudyPlan& plan);

// `xch-sweep status DIR`: the counts, then each failed run with its point,
// seed and diagnostic, on standard output. Returns the exit status.
int ShowStatus(const std::filesystem::path& dir);
