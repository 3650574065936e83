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

// Returns the exit status: 0 when every run of the shard is done without
// failure, 1 when some failed or could not be run, 2 when the study or xch
// cannot be used (also a study of run directories, which is only read).
int RunStudy(const std::filesystem::path& dir, const PoolOptions& options);
