/*
 * Turns CSV text into a header and rows of equal width, and formats numbers and fields back into
 * CSV text. ReadCsv loads a file and hands its content to ParseCsv, which calls NextRecord once
 * per record. The offset and the line count are carried from call to call through pointers, so an
 * error can name the line on which its record starts.
 */
#include "sweep/io/csvtable.h"

#include <charconv>

#include "application/csv.h"
#include "sweep/io/files.h"

namespace {

// Splits one record starting at text[*at]; moves *at past its line end and
// counts the lines it spans (a quoted field may hold line breaks). Returns
// false on an unterminated quote.
bool NextRecord(std::string_view text, std::size_t* at, std::size_t* lines,
                std::vector<std::string>* fields) {
  fields->assign(1, "");
  std::size_t i = *at;
  bool quoted = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes, a doubled quote yields one quote character and the second is skipped; a
      // lone one ends the quoted part.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        fields->back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        if (c == '\n') ++*lines;
        fields->back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields->emplace_back();
    } else if (c == '\n') {
      // Carriage returns outside quotes are dropped, so CRLF text parses like LF text.
      break;
    } else if (c != '\r') {
      fields->back() += c;
    }
  }
  if (quoted) return false;
  ++*lines;
  *at = i + 1;
  return true;
}

}  // namespace

std::size_t CsvTable::Column(std::string_view name) const {
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (header[i] == name) return i;
  }
  return std::string_view::npos;
}

std::string ParseCsv(std::string_view text, const std::string& name, CsvTable* table) {
  *table = CsvTable();
  std::size_t at = 0;
  std::size_t lines = 0;
  std::vector<std::string> fields;
  while (at < text.size()) {
    const std::size_t start = at;
    const std::size_t line = lines + 1;
    if (!NextRecord(text, &at, &lines, &fields)) {
      return name + ":" + std::to_string(line) + ": a quoted field is not closed";
    }
    if (line == 1) {
      table->header = fields;
      continue;
    }
    if (fields.size() != table->header.size()) {
      return name + ":" + std::to_string(line) + ": " + std::to_string(fields.size()) +
             " fields where the header has " + std::to_string(table->header.size());
    }
    // Without a final line break, at ends one past text.size(), hence the min.
    std::string_view raw = text.substr(start, std::min(at, text.size()) - start);
    while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
    table->rows.push_back(fields);
    table->lines.emplace_back(raw);
  }
  if (table->header.empty()) return name + ": empty, expected a header line";
  return "";
}

std::string ReadCsv(const std::filesystem::path& path, CsvTable* table) {
  std::string text;
  if (std::string error = ReadWholeFile(path, &text); !error.empty()) return error;
  return ParseCsv(text, path.string(), table);
}

std::string CsvNumber(double value) {
  // The shortest round-trip form of a double takes at most 24 characters, so to_chars cannot run
  // out of room.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    line += CsvField(fields[i]);
  }
  line += '\n';
  return line;
}
