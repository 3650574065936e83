// `xch-sweep run`: the runs of a study (or of one shard of it) not yet done,
// a fixed number at a time, each xch a child process of this worker.
//
// Any number of workers, here or on other machines sharing the study
// directory, may run the same study at once: each claims a run before it
// starts it (sweep/run/claim.h) and takes over the claims of workers that died,
// and records every run it ends in a log of its own (sweep/run/runlog.h).
// A worker returns when every run of its shard is done, waiting for runs
// other live workers hold.
//
// SIGINT, SIGTERM and SIGHUP stop the children; their runs stay pending and
// the worker then ends by the same signal.
#pragma once

#include <filesystem>
#include <string>

#include "sweep/run/records.h"
#include "sweep/study/plan.h"

struct PoolOptions {
  int jobs = 0;        // runs at a time; 0: the CPUs this process may use
  int shardIndex = 1;  // take the runs whose number is shardIndex modulo shardCount
  int shardCount = 1;
  bool fullReport = false;
  bool keepRuns = false;  // keep every run's directory (failed runs' are kept anyway)
  std::string xch;  // --xch, or "" to search for it
};

// The CPUs this process may run on.
int AvailableCpus();

// Whether run belongs to shard index of count (1 <= index <= count).
bool InShard(int run, int index, int count);

// The planner of a study whose runs come in rounds (sweep/search/rounds.h):
// once a round's runs are all recorded, it plans the next from them. Every
// worker calls it, and each plans the same round, so whoever plans first
// writes it and the others read it.
class RoundPlanner {
 public:
  virtual ~RoundPlanner() = default;
  // Plans every round the records allow: adds their runs to plan. Sets
  // *ended when the study will have no more rounds. REQUIRES: records
  // loaded, of at least plan's runs. Returns "" or one error line.
  virtual std::string Advance(const StudyRecords& records, StudyPlan* plan, bool* ended) = 0;
};

// Returns the exit status: 0 when every run of the shard is done without
// failure, 1 when some failed or could not be run, 2 when the study or xch
// cannot be used (also a study of run directories, which is only read).
// With a planner, a worker goes on round by round until the study ends:
// first the runs of its shard, then any of the round still pending (a
// round ends only when all its runs are recorded), waiting for those that
// live workers hold.
int RunStudy(const std::filesystem::path& dir, const PoolOptions& options,
             RoundPlanner* planner = nullptr);
