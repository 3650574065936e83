// Fuzz target for the run logs' readers (libFuzzer). The input is one log:
// the bytes of its .index file, a NUL, then the bytes of its .runs file
// (without a NUL, all of it is the index). It goes through the two decoders
// and through the records of a study directory holding that log, the way
// status and collect read them: every run is either not recorded, or
// recorded with a record that checks out, or recorded with its damage said in
// one line; nothing crashes, leaks or traps. What decodes encodes again to
// the same entry or record, and a log read in two goes (a worker reloading
// what others appended meanwhile) records the same runs as one read whole.
// A record's files may be zstd frames, of a file's text or of a table's
// column form: a record whose frame and checksum hold but whose frames do
// not decompress to their sizes, or to a column form, is refused in one
// line, by the decoder of whole records and by the stored record's Text.
// The index bytes also go through the column form both ways, which must
// give back what it was given.
//
// Checksums stop random bytes early, so every input is also tried with each
// index line's own checksum, and a record's end line, set right: then the
// fields behind them, the compressed bytes among them, are fuzzed as well.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/run/columnar.h"
#include "sweep/run/records.h"
#include "sweep/run/runlog.h"
#include "sweep/study/studydir.h"

namespace fs = std::filesystem;

namespace {

// Runs 1 to kRuns are the study's; index lines may name any other number.
constexpr int kRuns = 12;

fs::path scratch;  // removed when the process ends

void RemoveScratch() {
  std::error_code ec;
  fs::remove_all(scratch, ec);
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

bool SameRecord(const RunRecord& a, const RunRecord& b) {
  return a.run == b.run && a.failed == b.failed && a.files == b.files;
}

bool SameEntry(const IndexEntry& a, const IndexEntry& b) {
  return a.run == b.run && a.failed == b.failed && a.offset == b.offset && a.length == b.length &&
         a.crc == b.crc;
}

// The line with its last word replaced by the checksum of what precedes it.
std::string WithLineChecksum(std::string_view line) {
  const std::size_t last = line.rfind(' ');
  const std::string_view body = line.substr(0, last == std::string_view::npos ? line.size() : last);
  return std::string(body) + " " + Hex(Crc32(body));
}

// The index with every complete line's checksum set right.
std::string RepairIndex(std::string_view index) {
  std::string repaired;
  std::size_t at = 0;
  for (std::size_t end; (end = index.find('\n', at)) != std::string_view::npos; at = end + 1) {
    repaired += WithLineChecksum(index.substr(at, end - at)) + "\n";
  }
  return repaired + std::string(index.substr(at));
}

// The record with the checksum of its last line, when that reads "end RUN
// CRC", set to the checksum of what precedes that line.
std::string RepairRecord(std::string_view bytes) {
  if (!bytes.ends_with('\n')) return std::string(bytes);
  const std::size_t start = bytes.rfind('\n', bytes.size() - 2);
  const std::size_t line = start == std::string_view::npos ? 0 : start + 1;
  if (!bytes.substr(line).starts_with("end ")) return std::string(bytes);
  const std::string_view head = bytes.substr(0, line);
  const std::string_view trailer = bytes.substr(line, bytes.size() - 1 - line);
  return std::string(head) + std::string(trailer.substr(0, trailer.rfind(' '))) + " " +
         Hex(Crc32(head)) + "\n";
}

void CheckIndexLine(std::string_view line) {
  IndexEntry entry, again;
  if (!DecodeIndexLine(line, &entry)) return;
  const std::string encoded = EncodeIndexLine(entry);
  Check(encoded.ends_with('\n'));
  Check(DecodeIndexLine(std::string_view(encoded).substr(0, encoded.size() - 1), &again));
  Check(SameEntry(entry, again));
}

void CheckRecord(std::string_view bytes) {
  RunRecord record, again;
  StoredRecord stored;
  std::uint32_t crc = 0, storedCrc = 0, encodedCrc = 0, againCrc = 0;
  const std::string storedProblem = DecodeRecord(bytes, &stored, &storedCrc);
  Check(storedProblem.find('\n') == std::string::npos);
  const std::string problem = DecodeRecord(bytes, &record, &crc);
  // A whole record fails where its frame does, and may fail besides on a
  // file that does not decompress.
  Check(storedProblem.empty() || problem == storedProblem);
  if (!problem.empty()) {
    Check(problem.find('\n') == std::string::npos);
    return;
  }
  Check(storedProblem.empty() && storedCrc == crc);
  for (const auto& [name, content] : record.files) {
    std::string text;
    Check(stored.Text(name, &text).empty() && text == *record.File(name));
  }
  for (const auto& [name, content] : record.files) Check(name.find('\n') == std::string::npos);
  const std::string encoded = EncodeRecord(record, &encodedCrc);
  Check(DecodeRecord(encoded, &again, &againCrc).empty());
  Check(SameRecord(record, again) && againCrc == encodedCrc);
}

// The column form both ways: what reads as a table or a column form comes
// back as it was, and a form is exactly as long as its table.
void CheckColumns(std::string_view text) {
  std::string columns, table, again;
  if (TableToColumns(text, &columns)) {
    Check(columns.size() == text.size() && ColumnsToTable(columns, &table) && table == text);
  }
  if (ColumnsToTable(text, &table)) {
    Check(table.size() == text.size() && TableToColumns(table, &again) && again == text);
  }
}

// Both decoders on every line of the index and on the records it points at.
void CheckDecoders(std::string_view index, std::string_view runs) {
  CheckRecord(runs);
  CheckRecord(RepairRecord(runs));
  std::size_t at = 0;
  for (std::size_t end; at < index.size(); at = end + 1) {
    end = index.find('\n', at);
    if (end == std::string_view::npos) end = index.size();
    const std::string_view line = index.substr(at, end - at);
    CheckIndexLine(line);
    IndexEntry entry;
    if (DecodeIndexLine(line, &entry) && entry.offset <= runs.size()) {
      const std::string_view bytes = runs.substr(entry.offset, entry.length);
      CheckRecord(bytes);
      CheckRecord(RepairRecord(bytes));
    }
  }
}

void Write(const fs::path& path, std::string_view bytes, bool append = false) {
  std::ofstream out(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) std::abort();
}

// What a reader of the study learns of each run, checking what it is told.
struct Seen {
  bool done = false, failed = false;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Inspect(const StudyRecords& records) {
  std::vector<Seen> seen(kRuns + 1);
  for (int run = 1; run <= kRuns; ++run) {
    Seen& s = seen[static_cast<std::size_t>(run)];
    s.done = records.IsDone(run, &s.failed);
    Check(records.Where(run, "metrics.csv").ends_with("metrics.csv"));
    if (!s.done) continue;
    for (const char* name : {"done", "report.txt", "metrics.csv"}) {
      std::string text;
      const std::string error = records.ReadFile(run, name, &text);
      Check(error.find('\n') == std::string::npos);
      Check(error.empty() == records.HasFile(run, name));
    }
    Check(records.Failure(run).find('\n') == std::string::npos);
  }
  return seen;
}

// The log in a study directory of its own, read whole, and read in two goes
// with the rest of both files appended between them.
void CheckStudyRecords(const fs::path& dir, std::string_view index, std::string_view runs) {
  const fs::path logs = LogsDir(dir);
  fs::create_directories(logs);
  std::size_t cut = index.find('\n', index.size() / 2);
  cut = cut == std::string_view::npos ? index.size() : cut + 1;
  Write(logs / "fuzz.index", index.substr(0, cut));
  Write(logs / "fuzz.runs", runs.substr(0, runs.size() / 2));
  StudyRecords twice(dir, kRuns);
  Check(twice.GetLayout() == Layout::kLogs);
  Check(twice.Load().empty());
  Inspect(twice);
  Write(logs / "fuzz.index", index.substr(cut), true);
  Write(logs / "fuzz.runs", runs.substr(runs.size() / 2), true);
  Check(twice.Load().empty());
  StudyRecords whole(dir, kRuns);
  Check(whole.Load().empty());
  Check(Inspect(twice) == Inspect(whole));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/runlog_fuzz.XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) {
    std::perror("runlog_fuzz: mkdtemp");
    std::exit(1);
  }
  scratch = dir;
  std::atexit(RemoveScratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view index = input.substr(0, nul);
  const std::string_view runs = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  const std::string repaired = RepairIndex(index);
  CheckColumns(index);
  CheckDecoders(index, runs);
  CheckDecoders(repaired, runs);
  CheckStudyRecords(scratch / "raw", index, runs);
  CheckStudyRecords(scratch / "repaired", repaired, runs);
  return 0;
}
