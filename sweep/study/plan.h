// The plan of a study: its runs, each a grid point with a seed, and the study
// directory that holds them:
//
//   DIR/study.toml  the study file as planned
//   DIR/plan.csv    run,point,<grid keys in file order>,RandomSeed
//   DIR/design.csv  a sampled study's design (sweep/study/design.h)
//   DIR/logs/       the workers' records of the runs (sweep/run/runlog.h)
//   DIR/claims/     the claims of the runs that run (sweep/run/records.h)
//   DIR/work/       the directories the workers run xch in
//   DIR/rounds/     of a study in rounds (a search, or replication to a
//                   precision): <r>.csv the runs of round r >= 2, as rows of
//                   plan.csv, and <r>.state what its planner knew after round
//                   r (sweep/search/rounds.h)
//
// A run's configuration is its plan row and the study's [base]: xch gets
// them as --set options (RunSettings), so a plan costs a few files whatever
// its size. Points are the grid's combinations with the last key varying
// fastest, or the sampled design's points in its order (the ranged keys
// standing for the grid keys), numbered from 1; runs are numbered from 1,
// point by point, with the seeds in the order the study gives them.
// plan.csv is written last: a directory is a study exactly when it holds
// one. In a study in rounds, plan.csv holds the first round; the runs of
// later rounds go on numbering, their points either new ones, numbered on,
// or earlier ones that run with further seeds.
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
  // The runs there are after each round: one round for a fixed plan.
  std::vector<int> roundEnds;
  std::vector<int> firstRuns;  // firstRuns[p - 1]: point p's first run

  int Rounds() const { return static_cast<int>(roundEnds.size()); }
  // The first run of round r (from 1), 1-based.
  int RoundStart(int r) const { return r == 1 ? 1 : roundEnds[static_cast<std::size_t>(r - 2)] + 1; }
  OutcomeThresholds outcomes;  // its [outcomes] table
  std::vector<std::pair<std::string, std::string>> base;  // its [base]
};

// The text of the key's value in the run: its grid value, its [base] value
// or xch's default (the shortest text of the default's float).
std::string PlannedValue(const StudyPlan& plan, const PlannedRun& run, const std::string& key);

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

// Round r's runs file and its planner's state, in dir/rounds.
std::filesystem::path RoundFile(const std::filesystem::path& dir, int round);
std::filesystem::path RoundState(const std::filesystem::path& dir, int round);

// Adds round plan->Rounds() + 1 of runs to the study in dir: writes its
// file (through a temporary one, so that every reader sees it whole) unless
// it exists already (another worker planned the same round first), then
// appends its runs to plan. REQUIRES: runs continue the numbering of plan,
// new points in order. Returns "" or one error line.
std::string AddRound(const std::filesystem::path& dir, std::vector<PlannedRun> runs, StudyPlan* plan);

// Reads dir/plan.csv back, then the files of the later rounds, if any, and the recording from dir/study.toml (the
// default one, when a directory made by hand has no study.toml). Returns ""
// or one error line (a directory that is not a study says so and how to make
// one). plan.csv as the plan wrote it is read on up to jobs threads (a
// million runs' takes a third of a second on one), into the same plan.
std::string LoadPlan(const std::filesystem::path& dir, StudyPlan* plan, int jobs = 1);

