/*
 * Builds the path of a run's file in _Path and names, tests, reads or parses the file there.
 */
#include "sweep/runfiles.h"

#include <system_error>

#include "sweep/files.h"
#include "sweep/plan.h"

namespace fs = std::filesystem;

fs::path RunFiles::_Path(int run, std::string_view name) const { return RunDir(_dir, run) / name; }

std::string RunFiles::Where(int run, std::string_view name) const { return _Path(run, name).string(); }

bool RunFiles::Has(int run, std::string_view name) const {
  std::error_code ec;
  // The error_code form reports trouble without throwing; a path that cannot be examined counts as
  // a missing file.
  return fs::exists(_Path(run, name), ec) && !ec;
}

std::string RunFiles::Read(int run, std::string_view name, std::string* text) const {
  return ReadWholeFile(_Path(run, name), text);
}

std::string RunFiles::ReadTable(int run, std::string_view name, CsvTable* table) const {
  return ReadCsv(_Path(run, name), table);
}
