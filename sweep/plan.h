// The plan of a study: its runs, each a grid point with a seed, and the study
// directory that holds them:
//
//   DIR/study.toml          the study file as planned
//   DIR/plan.csv            run,point,<grid keys in file order>,RandomSeed
//   DIR/design.csv          a sampled study's design (sweep/design.h)
//   DIR/runs/<run>/xch.ini  the run's configuration
//
// Points are the grid's combinations with the last key varying fastest, or
// the sampled design's points in its order (the ranged keys standing for the
// grid keys), numbered from 1; runs are numbered from 1, point by point, with the seeds
// in the order the study gives them. plan.csv is written last: a directory
// is a study exactly when it holds one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "sweep/study.h"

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

// The xch.ini of a run: every key the study sets, one "Key=Value" line each,
// in the order of the key table.
std::string RunIni(const Study& study, const StudyPlan& plan, const PlannedRun& run);

// The text of plan.csv.
std::string PlanCsv(const StudyPlan& plan);

// `xch-sweep plan`: writes the study directory dir for study, whose file
// held studyText. All of it appears at once (it is prepared beside dir and
// renamed into place); an existing dir must be empty or hold this very plan,
// in which case nothing is written and *unchanged is set. Returns "" or one
// error line.
std::string WritePlan(const Study& study, const std::string& studyText,
                      const std::filesystem::path& dir, bool* unchanged);

// Reads dir/plan.csv back, and the recording from dir/study.toml (the
// default one, when a directory made by hand has no study.toml). Returns ""
// or one error line (a directory that is not a study says so and how to make
// one).
std::string LoadPlan(const std::filesystem::path& dir, StudyPlan* plan);

// dir/runs/<run>.
std::filesystem::path RunDir(const std::filesystem::path& dir, int run);
