// The state of all of a study's runs at once, and `xch-sweep status`.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sweep/plan.h"
#include "sweep/records.h"

struct StudyStatus {
  std::vector<RunState> states;  // states[i] is run i + 1's
  int pending = 0, running = 0, done = 0, failed = 0;
  std::vector<std::pair<int, std::string>> failures;  // run, diagnostic
};

// The states of the plan's runs as records shows them. Only the claims that
// exist are looked at, not one per run.
// REQUIRES: records loaded, of the plan's runs.
StudyStatus SurveyStudy(const StudyRecords& records, const StudyPlan& plan);

// `xch-sweep status DIR`: the counts, then each failed run with its point,
// seed and diagnostic, on standard output. Returns the exit status.
int ShowStatus(const std::filesystem::path& dir);
