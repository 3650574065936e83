// What the completed runs of a study left: the data files each of them
// wrote (metrics.csv, network.csv, strategies.csv, ...). Every reader of
// those files (collect, plot) goes through here, so that where a study
// directory keeps a run's files is known in one place.
//
// Today a run's files stand in its own directory, DIR/runs/<run>/<name>.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sweep/csvtable.h"

class RunFiles {
 public:
  explicit RunFiles(std::filesystem::path dir) : _dir(std::move(dir)) {}

  // The file as messages name it ("DIR/runs/3/metrics.csv"); a message about
  // one of its lines adds ":<line>", counting the header as line 1.
  std::string Where(int run, std::string_view name) const;

  // Whether the run left the file. A run done by an older xch-sweep may lack
  // files that later ones write.
  bool Has(int run, std::string_view name) const;

  // The file's text. Returns "" or one line ("cannot read <where>: <reason>").
  std::string Read(int run, std::string_view name, std::string* text) const;

  // Read, then ParseCsv. Returns "" or one line naming the file (and line).
  std::string ReadTable(int run, std::string_view name, CsvTable* table) const;

 private:
  std::filesystem::path _Path(int run, std::string_view name) const;

  std::filesystem::path _dir;
};
