// Studies whose runs come in rounds, each planned from the results of the
// rounds before: the searches of [search] (nsga2, abc; sweep/search/nsga2.h,
// sweep/search/abc.h) and replication to a precision (sweep/search/replicate.h).
//
// A round is planned only from the study and the records of the rounds
// before it, so every worker that plans it (on any shard, host or Slurm
// task) plans the same one; the first to finish writes it, the others read
// it (sweep/study/plan.h, AddRound). After round r the planner writes, in
// DIR/rounds/:
//
//   <r>.values  run,point,value_1,...: each run's value of every measure the
//               method reads (empty where the run has none, or failed)
//   <r>.state   what the method knows after round r (text that reads back
//               exactly), from which round r + 1 is planned
//
// then round r + 1's runs; each file is written through a temporary one. A
// worker killed anywhere in between leaves files that are whole, and the
// next one plans on from the last state: a search killed and resumed gives
// the rounds of one left alone. When the method plans no further round, the
// search has ended; the planner writes its tables (search.csv and
// pareto.csv, or posterior.csv and tolerances.csv) into DIR.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sweep/run/pool.h"
#include "sweep/search/method.h"
#include "sweep/study/plan.h"
#include "sweep/study/study.h"

// The method of a study in rounds. REQUIRES: study.InRounds(), plan its
// plan.csv (the first round).
std::unique_ptr<RoundMethod> MakeRoundMethod(const Study& study, const StudyPlan& plan);

// Plans the rounds of the study in dir for a worker (sweep/run/pool.h).
class StudyRounds : public RoundPlanner {
 public:
  // REQUIRES: study is dir's study.toml, InRounds().
  StudyRounds(std::filesystem::path dir, const Study& study);

  std::string Advance(const StudyRecords& records, StudyPlan* plan, bool* ended) override;

 private:
  // Brings _method to the state after round, from its state file (or the
  // start for round 0). Returns "" or an error line.
  std::string StateAfter(int round, const StudyPlan& plan);

  std::filesystem::path _dir;
  const Study& _study;
  std::unique_ptr<RoundMethod> _method;
  bool _tablesWritten = false;
};

// Reads the values files of the rounds that have one. "" or an error line.
std::string ReadRoundValues(const std::filesystem::path& dir, const StudyPlan& plan,
                            std::vector<RoundValues>* rounds);

// The method in its latest saved state, for status, collect and plot; null
// with *error empty for a study not in rounds. *plan is read too, for a
// study in rounds (or to report what keeps study.toml from being read).
std::unique_ptr<RoundMethod> LatestMethod(const std::filesystem::path& dir, Study* study,
                                          StudyPlan* plan, std::string* error);

// `xch-sweep status` of a study in rounds: the round, the method's lines.
// Nothing for another study. Returns "" or an error line.
std::string PrintRoundStatus(const std::filesystem::path& dir);

// Writes the method's tables from what is recorded (collect on a search or
// a search that ended). Nothing for another study.
std::string WriteRoundTables(const std::filesystem::path& dir);
