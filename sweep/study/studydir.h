// Where a study directory keeps what. Two layouts exist:
//
//   logs (this one)   DIR/logs/<tag>.index and .runs of every worker that
//                     ever recorded a run (sweep/run/runlog.h); a run is done
//                     exactly when an index line records it. While it runs,
//                     its claim is DIR/claims/<run> (sweep/run/claim.h), and
//                     xch writes its files into a directory of the worker's,
//                     DIR/work/<host>-<pid>-<slot>, reused run after run.
//                     DIR/runs/<run>/ holds the files of a failed run, and of
//                     every run with --keep-runs.
//   run directories   (xch-sweep before run logs) DIR/runs/<run>/ for every
//                     run: xch.ini, the claim, xch's files and, once done,
//                     the file done ("ok", or "failed" and the diagnostic).
#pragma once

#include <filesystem>
#include <string>

enum class Layout { kLogs, kRunDirs };

// The layout of the study in dir: run directories when it has no DIR/logs
// but DIR/runs (planning makes DIR/logs, and a worker makes DIR/runs only
// once it has recorded a run there).
Layout LayoutOf(const std::filesystem::path& dir);

// The rest of the line that refuses to plan into or to run a study of run
// directories, after its path.
std::string OlderLayout();

// DIR/logs, DIR/claims and DIR/work.
std::filesystem::path LogsDir(const std::filesystem::path& dir);
std::filesystem::path ClaimsDir(const std::filesystem::path& dir);
std::filesystem::path WorkDir(const std::filesystem::path& dir);

// dir/runs/<run>.
std::filesystem::path RunDir(const std::filesystem::path& dir, int run);
