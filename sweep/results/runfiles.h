// What the completed runs of a study left: the data files each of them
// wrote (metrics.csv, network.csv, strategies.csv, ...). Every reader of
// those files (collect, plot) goes through here, so that where a study
// directory keeps a run's files is known in one place: its records
// (sweep/run/records.h), in either layout.
#pragma once

#include <string>
#include <string_view>

#include "sweep/io/csvtable.h"
#include "sweep/run/records.h"

// Each RunFiles keeps the record it read last: readers on several threads
// (collect's) use one each.
class RunFiles {
 public:
  // REQUIRES: records loaded, not loaded again while this reads, and
  // outlives this.
  explicit RunFiles(const StudyRecords& records) : _records(records) {}

  // The file as messages name it (StudyRecords::Where); a message about one
  // of its lines adds ":<line>", counting the header as line 1.
  std::string Where(int run, std::string_view name) const;

  // Whether the run left the file. A run done by an older xch-sweep may lack
  // files that later ones write. REQUIRES: the run is done.
  bool Has(int run, std::string_view name) const;

  // The file's text. Returns "" or one line ("cannot read <where>: <reason>").
  std::string Read(int run, std::string_view name, std::string* text) const;

  // Read, then ParseCsv. Returns "" or one line naming the file (and line).
  std::string ReadTable(int run, std::string_view name, CsvTable* table) const;

 private:
  const StudyRecords& _records;
  mutable RecordCache _cache;
};
