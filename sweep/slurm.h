// A study as a Slurm job array: one task per shard, each task an
// `xch-sweep run DIR --shard t+1/K`.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// `xch-sweep slurm DIR [--tasks K] [-- SBATCH-OPTIONS...]`: writes
// DIR/study.sbatch and prints the sbatch command that submits it. sweep is
// the xch-sweep binary the tasks run. Returns the exit status.
int WriteSlurmJob(const std::filesystem::path& dir, int tasks,
                  const std::vector<std::string>& sbatchOptions,
                  const std::filesystem::path& sweep);
