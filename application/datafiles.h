// The data files of a run: per-generation metrics, written as the run goes,
// and the last generation's partner records and strategies, written when it
// completes.
//
// A data file is created (or emptied) before the run starts, so that a name
// that cannot be created stops the program before any work. Every write is
// checked; a file whose write failed is removed, so that a partial file never
// looks complete.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/xchsim.h"
#include "foundation/list.h"

class DataFile {
 public:
  DataFile() = default;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  // Closes the file, keeping what was written.
  ~DataFile();

  // Creates path or empties it. False, with the reason in *error, when it
  // cannot be.
  bool Open(const std::string& path, std::string* error);
  bool IsOpen() const { return _file != nullptr; }
  const std::string& Path() const { return _path; }

  // Appends text. REQUIRES: IsOpen().
  void Write(std::string_view text);
  // Hands everything written so far to the system. False, with the reason,
  // when any of it could not be written; the file is then removed.
  bool Flush(std::string* error);
  // Flushes and closes. False as Flush.
  bool Close(std::string* error);
  // Closes and removes the file: for a run that ends before it began.
  void Discard();

 private:
  bool _Fail(int errnum, std::string* error);
  void _Remove();

  std::string _path;
  std::FILE* _file = nullptr;
  int _errno = 0;  // the first write error, 0 while there is none
  bool _removable = false;  // a regular file, known by its identity
  std::pair<dev_t, ino_t> _identity{};
};

// The metrics file's header line.
std::string MetricsHeader();
// The metrics rows of generation (1-based): one per line of the summary.
std::string MetricsRows(std::int32_t generation, const std::vector<KindSummary>& summary);

// Writes the network file, header and rows: every trader's records but its
// own, traders and records in the order the report shows them. REQUIRES: the
// traders' report sorts done (the final AssessFitness). False as Close.
bool WriteNetwork(DataFile& file, evoList& traders, std::string* error);

// Writes the strategies file, header and one row per trader in list order
// (see behaviour.h). Makes no random draw and changes no trader. False as
// Close.
bool WriteStrategies(DataFile& file, evoList& traders, std::string* error);
