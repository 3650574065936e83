/*
 * Passes each request for a run's file on to the study's records, with existence checks and reads
 * sharing one cache, and parses CSV files on top of that.
 */
#include "sweep/results/runfiles.h"

std::string RunFiles::Where(int run, std::string_view name) const {
  return _records.Where(run, std::string(name));
}

bool RunFiles::Has(int run, std::string_view name) const {
  return _records.HasFile(run, std::string(name), &_cache);
}

std::string RunFiles::Read(int run, std::string_view name, std::string* text) const {
  return _records.ReadFile(run, std::string(name), text, &_cache);
}

std::string RunFiles::ReadTable(int run, std::string_view name, CsvTable* table) const {
  std::string text;
  // A failed read returns here, before its empty text could be parsed.
  if (std::string error = Read(run, name, &text); !error.empty()) return error;
  return ParseCsv(text, Where(run, name), table);
}
