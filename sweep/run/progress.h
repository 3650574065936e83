// The progress of `xch-sweep run` on standard error: on a terminal one line
// updated in place, otherwise a plain line at most every 10 seconds (and one
// at the end), so that logs of batch jobs stay short.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // total: the runs of the shard; done and failed: those already done before
  // this worker started (failed ones counted in both).
  Progress(std::FILE* out, bool terminal, int total, int done, int failed);

  // More runs to do: a study in rounds planned its next round.
  void AddRuns(int runs) { _total += runs; }

  // A run ended as done (failed or not), by this worker or another.
  void RunDone(bool failed, bool here);

  // Prints the line when it is due: on a terminal at most five times a
  // second, otherwise every 10 seconds.
  void Tick();

  // A message on a line of its own, the progress line redrawn below it.
  void Message(const std::string& text);

  // The last line, ended.
  void Finish();

  // "12/120 done, 1 failed, 0:42 elapsed, about 6:18 left": the time left is
  // estimated from the runs this worker finished so far.
  std::string Line(Clock::time_point now) const;

 private:
  void Print(Clock::time_point now);

  std::FILE* _out;
  bool _terminal;
  int _total, _done, _failed;
  int _doneHere = 0;
  Clock::time_point _start;
  Clock::time_point _printed;
  bool _shown = false;
};

// "0:07", "12:34", "1:02:03".
std::string Duration(std::chrono::seconds seconds);
