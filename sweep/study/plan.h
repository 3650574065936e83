// The plan of a study: its runs, each a grid point with a seed, and the study
// directory that holds them:
//
//   DIR/study.toml  the study file as planned
//   DIR/plan.csv    run,point,<grid keys in file order>,RandomSeed
//   DIR/design.csv  a sampled study's design (sweep/study/design.h)
//   DIR/logs/       the workers' records of the runs (sweep/run/runlog.h)
//   DIR/claims/     the claims of the runs that run (sweep/run/records.h)
//   DIR/work/       the directories the workers run xch in
//
// A run's configuration is its plan row and the study's [base]: xch gets
// them as --set options (RunSettings), so a plan costs a few files whatever
// its size. Points are the grid's combinations with the last key varying
// fastest, or the sampled design's points in its order (the ranged keys
// standing for the grid keys), numbered from 1; runs are numbered from 1,
// point by point, with the seeds in the order the study gives them.
// plan.csv is written last: a directory is a study exactly when it holds
// one.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sweep/study/study.h"

struct PlannedRun {
  int run = 0;
  int point = 0;
  std::vector<std::string> values;  // one per grid key, as in xch.ini
  std::string seed;
};

struct StudyPlan {
  std::vector<std::string> gridKeys;
  std::vector<PlannedRun> runs;  // runs[i].run == i + 1
  int points = 0;
  Recording recording;  // the [record] table of DIR/study.toml
};

// REQUIRES: study was parsed without error.
StudyPlan MakePlan(const Study& study);

// Every key the study sets for the run, with its value, in the order of the
// key table.
std::vector<std::pair<std::string, std::string>> RunSettings(const Study& study,
                                                             const StudyPlan& plan,
                                                             const PlannedRun& run);

// The same as an xch.ini: one "Key=Value" line each.
std::string RunIni(const Study& study, const StudyPlan& plan, const PlannedRun& run);

// The text of plan.csv.
std::string PlanCsv(const StudyPlan& plan);

// `xch-sweep plan`: writes the study directory dir for study, whose file
// held studyText. All of it appears at once (it is prepared beside dir and
// renamed into place); an existing dir must be empty or hold this very plan
// (the same plan.csv, design.csv, [base] values, [record] table and
// sample seed), in which case nothing is written
// and *unchanged is set. Returns "" or one error line.
std::string WritePlan(const Study& study, const std::string& studyText,
                      const std::filesystem::path& dir, bool* unchanged);

// Reads dir/plan.csv back, and the recording from dir/study.toml (the
// default one, when a directory made by hand has no study.toml). Returns ""
// or one error line (a directory that is not a study says so and how to make
// one).
std::string LoadPlan(const std::filesystem::path& dir, StudyPlan* plan);

