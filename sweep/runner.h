// One run of a study: xch started as a process of its own in the run's
// directory, and the files that record how it ended.
//
//   runs/<run>/report.txt   xch's standard output
//   runs/<run>/stderr.txt   its standard error
//   runs/<run>/metrics.csv, network.csv, ...  its data files (sweep/datafiles.h)
//   runs/<run>/version.txt  the `xch --version` that ran it (written as it
//                           starts)
//   runs/<run>/done         "ok", or "failed" and the diagnostic lines
//
// done is written atomically, last (the run's claim renamed, sweep/claim.h):
// a run is done exactly when done exists, and a run killed before is simply
// run again. Nothing is synced to disk: xch does not sync its files either,
// so a run survives the death of its worker, not a crash of the machine.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sweep/datafiles.h"

struct XchSetup {
  std::filesystem::path xch;  // absolute
  std::string version;        // its --version line
  bool fullReport = false;    // keep the traders' part of the report too
  Recording recording;        // the study's [record] table
};

// Finds xch: given (when not empty), else beside the running xch-sweep,
// else on PATH. Returns "" or an error line that says where it looked.
std::string FindXch(const std::string& given, std::filesystem::path* xch);

// Asks xch for its version line. Returns "" or an error line.
std::string AskVersion(const std::filesystem::path& xch, std::string* version);

// The arguments xch gets for a run, after its own name. Every run's command
// line is built here.
std::vector<std::string> XchArguments(const XchSetup& setup);

// Starts xch in runDir. Returns its pid, or -1 with *error set. The child
// starts with no signals blocked and default signal dispositions, whatever
// the caller has set, and is killed when the caller dies.
pid_t StartRun(const XchSetup& setup, const std::filesystem::path& runDir, std::string* error);

enum class Outcome {
  kDone,         // complete: done says ok
  kFailed,       // stopped through a failed check or crashed: done says failed
  kInterrupted,  // stopped by a signal from outside: left pending
  kError,        // could not run, hit a resource limit or could not be
                 // recorded: left pending
};

struct RunResult {
  Outcome outcome = Outcome::kError;
  std::string message;  // kInterrupted and kError: one line about the run
};

// Records the end of the run in runDir from its wait status (as waitpid
// gives it), ending its claim. A run that exited 0 without leaving every
// data file of the recording is an error (left pending): an xch too old
// for the study.
RunResult FinishRun(const std::filesystem::path& runDir, int waitStatus,
                    const Recording& recording);

// The diagnostic lines of a done file that says failed, or "" when it says
// ok. Carriage returns are dropped and the lines joined by "; ".
std::string FailureOf(const std::string& doneText);
