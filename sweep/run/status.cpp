/*
 * Reads a study's plan and records and reports on them, with results on standard output and a
 * single error line on standard error. OpenStudy loads the plan, then the records, then has
 * SurveyStudy reduce both to one state per run, which ShowStatus prints. ShowRun works without the
 * survey and loads the records just when a file of the run is asked for.
 */
#include "sweep/run/status.h"

#include <cstdio>

#include "sweep/study/study.h"

namespace fs = std::filesystem;

StudyStatus SurveyStudy(const StudyRecords& records, const StudyPlan& plan) {
  StudyStatus status;
  status.states.assign(plan.runs.size(), RunState::kPending);
  for (const int run : records.Claimed()) {
    // A run of a round planned after plan was read.
    if (static_cast<std::size_t>(run) > plan.runs.size()) continue;
    status.states[static_cast<std::size_t>(run - 1)] = records.StateOf(run);
  }
  for (const PlannedRun& run : plan.runs) {
    RunState& state = status.states[static_cast<std::size_t>(run.run - 1)];
    // A done record overrides the state taken from the claim, and also covers finished runs that
    // have no claim. The switch comes after it, so each run is counted once, under its final
    // state.
    if (bool failed = false; records.IsDone(run.run, &failed)) {
      state = failed ? RunState::kFailed : RunState::kDone;
    }
    switch (state) {
      case RunState::kPending: ++status.pending; break;
      case RunState::kRunning: ++status.running; break;
      case RunState::kDone: ++status.done; break;
      case RunState::kFailed:
        ++status.failed;
        status.failures.emplace_back(run.run, records.Failure(run.run));
        break;
    }
  }
  return status;
}

int OpenStudy(const fs::path& dir, OpenedStudy* study) {
  if (std::string error = LoadPlan(dir, &study->plan); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 2;
  }
  // The records need the number of runs, so they can be built only once the plan is loaded.
  study->records = std::make_unique<StudyRecords>(dir, static_cast<int>(study->plan.runs.size()));
  if (std::string error = study->records->Load(); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 1;
  }
  study->status = SurveyStudy(*study->records, study->plan);
  return 0;
}

int ShowStatus(const fs::path& dir) {
  OpenedStudy study;
  // OpenStudy has already printed the error, so only its status is passed on.
  if (const int exit = OpenStudy(dir, &study); exit != 0) return exit;
  const StudyPlan& plan = study.plan;
  const StudyStatus& status = study.status;
  std::printf("%zu runs: %d pending, %d running, %d done, %d failed\n", plan.runs.size(),
              status.pending, status.running, status.done, status.failed);
  for (const auto& [run, failure] : status.failures) {
    const PlannedRun& planned = plan.runs[static_cast<std::size_t>(run - 1)];
    std::printf("failed: run %d (point %d, RandomSeed %s): %s\n", run, planned.point,
                planned.seed.c_str(), failure.c_str());
  }
  return 0;
}

int ShowRun(const fs::path& dir, int run, const std::string& file) {
  StudyPlan plan;
  std::string error = LoadPlan(dir, &plan);
  // The range is checked only when the plan was loaded, so a load error is not replaced by a range
  // error. Testing run < 1 first keeps a negative number out of the unsigned cast.
  if (error.empty() && (run < 1 || static_cast<std::size_t>(run) > plan.runs.size())) {
    error = "run " + std::to_string(run) + ": " + dir.string() + " has runs 1 to " +
            std::to_string(plan.runs.size());
  }
  if (!error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 2;
  }
  std::string text;
  if (file.empty()) {
    Study study;
    std::string studyText;
    error = ReadStudy(dir / "study.toml", &study, &studyText);
    if (error.empty()) text = RunIni(study, plan, plan.runs[static_cast<std::size_t>(run - 1)]);
  } else {
    StudyRecords records(dir, static_cast<int>(plan.runs.size()));
    error = records.Load();
    // IsDone is also true for a failed run, so its files can be shown too.
    if (error.empty() && !records.IsDone(run)) {
      error = "run " + std::to_string(run) + " of " + dir.string() + " is not done";
    }
    if (error.empty()) error = records.ReadFile(run, file, &text);
  }
  if (!error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    return 1;
  }
  // Written by length, so zero bytes and '%' pass through unchanged and no newline is added.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
