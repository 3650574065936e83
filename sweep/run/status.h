// The state of all of a study's runs at once, `xch-sweep status`, and
// `xch-sweep show`, which prints what the study keeps of one run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sweep/study/plan.h"
#include "sweep/run/records.h"

struct StudyStatus {
  std::vector<RunState> states;  // states[i] is run i + 1's
  int pending = 0, running = 0, done = 0, failed = 0;
  std::vector<std::pair<int, std::string>> failures;  // run, diagnostic
};

// The states of the plan's runs as records shows them. Only the claims that
// exist are looked at, not one per run.
// REQUIRES: records loaded, of the plan's runs.
StudyStatus SurveyStudy(const StudyRecords& records, const StudyPlan& plan);

// A study as the commands that read it as it is find it: its plan, its
// records loaded, and their state.
struct OpenedStudy {
  StudyPlan plan;
  std::unique_ptr<StudyRecords> records;
  StudyStatus status;
};

// Opens the study in dir into *study. Returns 0, or the exit status after
// printing its one error line on standard error: 2 where dir holds no plan,
// 1 where its records cannot be read.
int OpenStudy(const std::filesystem::path& dir, OpenedStudy* study);

// `xch-sweep status DIR`: the counts, then each failed run with its point,
// seed and diagnostic, on standard output. Returns the exit status.
int ShowStatus(const std::filesystem::path& dir);

// `xch-sweep show DIR RUN [FILE]`: without file, the run's keys and values
// as an xch.ini would hold them (what xch gets as --set options); with
// file, that file of the done run (done, version.txt, report.txt,
// stderr.txt or a data file), on standard output. Returns the exit status:
// 2 when DIR is not a study or RUN is not one of its runs, 1 when the run is
// not done or has no such file.
int ShowRun(const std::filesystem::path& dir, int run, const std::string& file);
