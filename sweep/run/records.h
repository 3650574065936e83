// The state of a study's runs, from the one place that knows how a study
// directory records them, in either of its layouts (sweep/study/studydir.h).
// Both are read alike, so status, collect and plot read the older studies as
// they were; only the logs layout is run (sweep/run/pool.h refuses the other).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sweep/run/runlog.h"
#include "sweep/study/studydir.h"

// The logs a reader keeps open between its reads: a study's runs lie in
// its workers' logs by turns, and opening a log for every record would cost
// more than reading it (and contend for the file table with the other
// readers). A few at most, the ones used last: a study may have thousands
// of logs, and collect a reader on every core. A copy starts with none open.
class OpenLogs {
 public:
  OpenLogs() = default;
  OpenLogs(const OpenLogs&) {}
  OpenLogs& operator=(const OpenLogs&) { return *this; }
  ~OpenLogs();

  // The descriptor of the log (1 + its index), or -1 while it is not open.
  int Find(std::uint32_t log);
  // Keeps fd open as the log's, closing the one used longest ago if as many
  // as kept are open. REQUIRES: Find(log) is -1.
  void Keep(std::uint32_t log, int fd);
  // Closes every one (when the process runs out of descriptors).
  void CloseAll();

 private:
  static constexpr std::size_t kKept = 8;
  std::vector<std::pair<std::uint32_t, int>> _open;  // the one used last at the back
};

// The record a reader read last, kept for its next file of the same run
// (collect reads several). Readers on several threads keep one each.
struct RecordCache {
  StoredRecord record;
  int run = 0;  // 0: none
  OpenLogs logs;
  std::string bytes;  // the record as stored, kept for its capacity
};

enum class RunState {
  kPending,  // not recorded and no live claim (a stale claim is pending)
  kRunning,  // not recorded, a live claim
  kDone,     // recorded ok
  kFailed,   // recorded failed
};

class StudyRecords {
 public:
  // The records of the study in dir, of runs 1 to runs and of any later
  // ones the logs hold (a study in rounds gains runs as it goes).
  // REQUIRES: Load before anything else.
  StudyRecords(std::filesystem::path dir, int runs);

  const std::filesystem::path& Dir() const { return _dir; }
  Layout GetLayout() const { return _layout; }

  // Reads what is recorded by now. Again later, it reads only what the logs
  // gained since (a worker calls it before it starts a run that someone may
  // have finished meanwhile). The logs' indexes are decoded on up to jobs
  // threads (a million runs' take a tenth of a second on one), to the same
  // entries. Returns "" or one error line.
  std::string Load(int jobs = 1);

  // Whether the run is recorded (done or failed), and whether it failed.
  bool IsDone(int run, bool* failed = nullptr) const;

  // The state now: recorded, else by its claim.
  RunState StateOf(int run) const;

  // The recorded run's file (done, report.txt, stderr.txt, version.txt, and
  // the data files xch wrote). Returns "" or one line naming where it was
  // looked for. REQUIRES: IsDone(run).
  std::string ReadFile(int run, const std::string& name, std::string* text) const;

  // Whether the recorded run has the file. REQUIRES: IsDone(run).
  bool HasFile(int run, const std::string& name) const;

  // The same through the caller's cache: these may be called from several
  // threads at once, each with a cache of its own, while nothing loads.
  std::string ReadFile(int run, const std::string& name, std::string* text, RecordCache* cache) const;
  bool HasFile(int run, const std::string& name, RecordCache* cache) const;

  // The file as messages name it: "DIR/runs/3/metrics.csv" for run
  // directories, "DIR/logs/<tag>.runs:run 3:metrics.csv" for logs.
  std::string Where(int run, const std::string& name) const;

  // The diagnostic of a failed run (FailureOf of its done file).
  std::string Failure(int run) const;

  // The run's claim file.
  std::filesystem::path ClaimOf(int run) const;

  // The runs that may be running: those with a claim file now (with run
  // directories, every run, since each claim stands in its run's directory).
  std::vector<int> Claimed() const;

 private:
  struct Entry {
    std::uint32_t log = 0;  // 1 + index into _logs; 0: not recorded
    bool failed = false;
    std::uint64_t offset = 0, length = 0;
    std::uint32_t crc = 0;
  };
  struct Log {
    std::string name;          // of the .index file, without the extension
    std::uint64_t read = 0;    // bytes of it taken
  };

  std::string LoadLogs(int jobs);
  std::string LoadRunDirs();
  // The run's entry from an index line of the log, unless it is out of range
  // or recorded already.
  void TakeEntry(std::size_t log, const IndexEntry& entry);
  // The record of a run, read into the cache unless it holds it already.
  std::string Record(int run, RecordCache* cache) const;

  std::filesystem::path _dir;
  Layout _layout = Layout::kLogs;
  std::vector<Entry> _entries;  // per run, [0] unused
  std::vector<Log> _logs;
  mutable RecordCache _cache;
};
