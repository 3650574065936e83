// Reading the CSV files of a study (plan, metrics, network, summary): a
// header line and rows of the same width, fields quoted as CsvField writes
// them (application/csv.h).
#pragma once

#include <charconv>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct CsvTable {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  // The text of each row as it stands in the file, without its line end,
  // for copying a row unchanged.
  std::vector<std::string> lines;

  // The index of the named header column, or npos.
  std::size_t Column(std::string_view name) const;
};

// Parses text (named name in errors). Returns "" or one line naming the file
// and line: an unterminated quote, a row whose width differs from the
// header's, or no header at all.
std::string ParseCsv(std::string_view text, const std::string& name, CsvTable* table);

// ReadWholeFile, then ParseCsv.
std::string ReadCsv(const std::filesystem::path& path, CsvTable* table);

// The shortest text that reads back as the same double, as the tables of a
// study write their figures.
std::string CsvNumber(double value);

// Reads the whole of a field's text as a number: false for an empty text,
// anything after the number, or one that T cannot hold. A double reads as
// from_chars reads it ("inf" and "nan" are numbers); callers that want a
// finite one check that.
template <typename T>
bool ParseNumber(std::string_view text, T* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The fields as one CSV line (each through CsvField), ending in "\n".
std::string CsvLine(const std::vector<std::string>& fields);
