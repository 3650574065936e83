// A study as a Slurm job array: one array task per shard, task t (0-based)
// running `xch-sweep run DIR --shard t+1/K` with as many workers as Slurm
// gave it CPUs. Every path in the script is absolute, so the tasks may start
// in any directory of any node that shares DIR.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The text of DIR/study.sbatch. sbatchOptions are passed through as #SBATCH
// directives (an option and the words after it that do not start with '-'
// share a line; sbatch reads all directives as one argument list, so the
// grouping is for the reader only). Each task's standard output and error
// go to DIR/slurm/<job>_<task>.out.
// REQUIRES: dir and sweep absolute; tasks >= 1; neither an option nor dir
// holds a line break; dir holds no backslash (sbatch would take it as the
// file-name escape and drop the job and task numbers from the log names).
std::string SlurmJobScript(const std::filesystem::path& dir, int tasks,
                           const std::vector<std::string>& sbatchOptions,
                           const std::filesystem::path& sweep);

// `xch-sweep slurm DIR [--tasks K] [-- SBATCH-OPTIONS...]`: writes
// DIR/study.sbatch atomically (a temporary file renamed over it), creates
// DIR/slurm/ for the task logs, and prints the sbatch command that submits
// the job. sweep is the xch-sweep binary the tasks run. Returns the exit
// status: 0 when written; 2 when DIR is not a study or the task count or an
// option is unusable (one line on stderr, nothing written); 1 when DIR's
// plan cannot be read or the script cannot be written (nothing left
// half-written).
int WriteSlurmJob(const std::filesystem::path& dir, int tasks,
                  const std::vector<std::string>& sbatchOptions,
                  const std::filesystem::path& sweep);
