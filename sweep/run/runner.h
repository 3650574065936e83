// One run of a study: xch started as a process of its own in a work
// directory of its worker's (which holds no xch.ini: the run's keys come as
// --set options, and is used again for the worker's next run, so that a run
// creates no file of its own), and the record of how it ended, in the
// worker's log (sweep/run/runlog.h). The record holds the run's files:
//
//   done          "ok", or "failed" and the diagnostic lines
//   version.txt   the `xch --version` that ran it
//   report.txt    xch's standard output
//   stderr.txt    its standard error
//   metrics.csv, network.csv, ...   its data files (sweep/study/datafiles.h)
//
// A run is done exactly when its record is complete; a run killed before is
// simply run again. A failed run's files are also kept as they are, in
// runs/<run>, for a look at what went wrong, and every run's with
// setup.keepRuns.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sweep/study/datafiles.h"

class RunLog;

struct XchSetup {
  std::filesystem::path xch;  // absolute
  std::string version;        // its --version line
  bool fullReport = false;    // keep the traders' part of the report too
  bool keepRuns = false;      // keep every run's directory, not only failed ones'
  Recording recording;        // the study's [record] table
};

// The files of a run directory that go into its record, in this order:
// report.txt, stderr.txt, then the data files (RunDataFiles).
std::vector<std::string> RecordedFiles(const XchSetup& setup);

// A run's keys and their values, as --set options give them.
using Settings = std::vector<std::pair<std::string, std::string>>;

// Finds xch: given (when not empty), else beside the running xch-sweep,
// else on PATH. Returns "" or an error line that says where it looked.
std::string FindXch(const std::string& given, std::filesystem::path* xch);

// Asks xch for its version line. Returns "" or an error line.
std::string AskVersion(const std::filesystem::path& xch, std::string* version);

// The arguments xch gets for a run, after its own name: the data files, the
// report's options, then "--set KEY=VALUE" for every setting. Every run's
// command line is built here.
std::vector<std::string> XchArguments(const XchSetup& setup, const Settings& settings = {});

// Starts xch in workDir for a run the caller has claimed. REQUIRES: workDir
// holds none of RecordedFiles (ClearWorkDir), so that nothing a previous run
// left is taken for this one's. Returns its pid, or -1 with *error set. The
// child starts with no signals blocked and default signal dispositions,
// whatever the caller has set, and is killed when the caller dies.
pid_t StartRun(const XchSetup& setup, const std::filesystem::path& workDir, const Settings& settings,
               std::string* error);

// Removes the files of RecordedFiles from dir. They are removed rather than
// emptied for the next run: ext4 writes a file that was emptied and written
// again out to disk when it is closed, and a removed one never.
void ClearWorkDir(const XchSetup& setup, const std::filesystem::path& dir);

// Removes dir and everything in it.
void RemoveWorkDir(const std::filesystem::path& dir);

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

// Records the end of the run that ran in workDir from its wait status (as
// waitpid gives it) into log; a failed run, and with setup.keepRuns every
// recorded run, then has its work directory renamed to keepAs. The caller
// gives up the run's claim afterwards. A run that exited 0 without leaving
// every data file of the recording is an error (left pending): an xch too
// old for the study.
RunResult FinishRun(const XchSetup& setup, const std::filesystem::path& workDir, int run,
                    int waitStatus, RunLog& log, const std::filesystem::path& keepAs);

// The diagnostic lines of a done file that says failed, or "" when it says
// ok. Carriage returns are dropped and the lines joined by "; ".
std::string FailureOf(const std::string& doneText);
