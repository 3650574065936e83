/*
 * Builds a table with one entry per run and reads the runs' files back through it. With logs, a
 * load reads each index on from where the last load stopped and keeps a run's outcome, position
 * and checksum; the record itself is read and checked against them when one of its files is asked
 * for. With run directories the table holds only outcomes, and files are opened directly. A load
 * may move the table, so nothing may read during it; afterwards threads may read together, each
 * with its own RecordCache.
 */
#include "sweep/run/records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <functional>
#include <system_error>

#include "sweep/run/claim.h"
#include "sweep/io/files.h"
#include "sweep/io/lines.h"
#include "sweep/run/runner.h"
#include "sweep/study/study.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kIndex = ".index";

std::string CannotDo(const char* what, const fs::path& path, int error) {
  return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(error);
}

// The names of a directory's entries; none when it does not exist.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return names;
  while (const dirent* entry = ::readdir(stream)) {
    // Skips "." and ".." along with any hidden file. The names come in no set order, so callers
    // that need one sort them.
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  return names;
}

// The bytes of the open file from offset, length of them or up to its end.
// A read cut short by a signal goes on; one cut short by the file's end
// stops there. Returns 0 or the errno.
int ReadAt(int fd, std::uint64_t offset, std::string* text, std::uint64_t length = UINT64_MAX) {
  text->clear();
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  // An offset at or past the end is no error: the text stays empty and 0 is returned. In a file of
  // 100 bytes, offset 40 and length 90 give the 60 bytes there are.
  if (error == 0 && static_cast<std::uint64_t>(info.st_size) > offset) {
    text->resize(static_cast<std::size_t>(
        std::min(length, static_cast<std::uint64_t>(info.st_size) - offset)));
    std::size_t got = 0;
    while (got < text->size()) {
      // pread leaves the descriptor's own position alone, so a log kept open can serve records in
      // any order.
      const ssize_t n = ::pread(fd, text->data() + got, text->size() - got,
                                static_cast<off_t>(offset + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n < 0 ? errno : 0;
        break;
      }
      got += static_cast<std::size_t>(n);
    }
    text->resize(got);
  }
  return error;
}

// The same from path, opened for this read.
std::string ReadFrom(const fs::path& path, std::uint64_t offset, std::string* text,
                     std::uint64_t length = UINT64_MAX) {
  text->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CannotDo("read", path, errno);
  const int error = ReadAt(fd, offset, text, length);
  ::close(fd);
  return error == 0 ? "" : CannotDo("read", path, error);
}

}  // namespace

// The extra entry lets a run number index the table directly. _dir is initialised before _layout,
// which must look at the member because the parameter has been moved from.
StudyRecords::StudyRecords(fs::path dir, int runs)
    : _dir(std::move(dir)), _layout(LayoutOf(_dir)), _entries(static_cast<std::size_t>(runs) + 1) {}

std::string StudyRecords::Load(int jobs) {
  return _layout == Layout::kLogs ? LoadLogs(jobs) : LoadRunDirs();
}

std::string StudyRecords::LoadRunDirs() {
  for (std::size_t run = 1; run < _entries.size(); ++run) {
    std::string done;
    // A run whose done file cannot be read counts as not recorded.
    if (!ReadWholeFile(RunDir(_dir, static_cast<int>(run)) / "done", &done).empty()) continue;
    // Here 1 only marks the run as recorded. _logs stays empty in this layout, so the layout must
    // be checked before an entry's log is used as an index.
    _entries[run].log = 1;
    _entries[run].failed = !FailureOf(done).empty();
  }
  return "";
}

namespace {

// Decodes the complete lines of a piece of what an index gained, handing
// each entry that passes its check to take, in order. A line that fails its
// check is skipped once more follows it (its writer went on, so it stays
// torn); while it is the last of the text (last: the piece ends the text),
// it may still be being written, and is left to read again next time.
// Returns the bytes of the piece taken.
std::size_t DecodePiece(std::string_view piece, bool last, const std::function<void(const IndexEntry&)>& take) {
  std::size_t at = 0;
  for (std::size_t end; (end = piece.find('\n', at)) != std::string_view::npos; at = end + 1) {
    IndexEntry entry;
    if (DecodeIndexLine(piece.substr(at, end - at), &entry)) {
      take(entry);
    } else if (last && end + 1 == piece.size()) {
      // Leaves before at moves on: of three 40-byte lines with the last one bad, 80 is returned
      // and the next load starts at that line. A tail without a newline is likewise not counted.
      break;
    }
  }
  return at;
}

}  // namespace

std::string StudyRecords::LoadLogs(int jobs) {
  std::vector<std::string> names = Entries(LogsDir(_dir));
  // Sorting fixes which of the logs found by this load comes first, and with it which entry wins
  // if two hold the same run.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!name.ends_with(kIndex)) continue;
    const std::string tag = name.substr(0, name.size() - kIndex.size());
    if (std::none_of(_logs.begin(), _logs.end(), [&](const Log& log) { return log.name == tag; })) {
      // New logs go at the end, since entries hold indexes into _logs that must stay valid from
      // load to load.
      _logs.push_back({tag, 0});
    }
  }
  // What each index gained, decoded in pieces on jobs threads, then taken
  // log by log and line by line, as one thread takes it.
  struct Piece {
    std::size_t log;
    std::string_view text;
    bool last;  // of its log's text
    std::vector<IndexEntry> entries;
    std::size_t taken = 0;
  };
  // Sized once, before any piece is cut: the pieces are views into these strings, which must not
  // move or change until decoding ends.
  std::vector<std::string> texts(_logs.size());
  std::vector<Piece> pieces;
  for (std::size_t log = 0; log < _logs.size(); ++log) {
    const fs::path path = LogsDir(_dir) / (_logs[log].name + std::string(kIndex));
    // Returning here loses nothing, because a log's read count advances only along with the
    // entries taken from it.
    if (std::string error = ReadFrom(path, _logs[log].read, &texts[log]); !error.empty()) return error;
    if (jobs <= 1) {
      _logs[log].read += DecodePiece(texts[log], true, [&](const IndexEntry& entry) { TakeEntry(log, entry); });
      continue;
    }
    const std::vector<std::string_view> parts = LinePieces(texts[log], static_cast<std::size_t>(jobs));
    for (std::size_t i = 0; i < parts.size(); ++i) pieces.push_back({log, parts[i], i + 1 == parts.size(), {}});
  }
  // Each call writes to its own piece only, so the threads need no lock; the shared table is
  // filled after they finish.
  ForEachPiece(pieces.size(), jobs, [&](std::size_t i) {
    Piece& piece = pieces[i];
    piece.entries.reserve(static_cast<std::size_t>(std::count(piece.text.begin(), piece.text.end(), '\n')));
    piece.taken = DecodePiece(piece.text, piece.last, [&](const IndexEntry& entry) { piece.entries.push_back(entry); });
  });
  // Pieces stand in log order and then text order, so the first entry of a run wins just as it
  // does on one thread.
  for (Piece& piece : pieces) {
    for (const IndexEntry& entry : piece.entries) TakeEntry(piece.log, entry);
    _logs[piece.log].read += piece.taken;
    // The swap gives the memory back at once, where clear() would keep the capacity.
    std::vector<IndexEntry>().swap(piece.entries);
  }
  return "";
}

void StudyRecords::TakeEntry(std::size_t log, const IndexEntry& entry) {
  if (entry.run < 1 || entry.run > kMaxRuns) return;
  // Grows the table for runs of later rounds. This must come before the reference below is taken,
  // since resizing can move the entries.
  if (static_cast<std::size_t>(entry.run) >= _entries.size()) _entries.resize(static_cast<std::size_t>(entry.run) + 1);
  Entry& slot = _entries[static_cast<std::size_t>(entry.run)];
  // A run is recorded once; should two logs ever hold it, the first read
  // counts and the other is ignored.
  if (slot.log != 0) return;
  slot = {static_cast<std::uint32_t>(log + 1), entry.failed, entry.offset, entry.length, entry.crc};
}

bool StudyRecords::IsDone(int run, bool* failed) const {
  if (static_cast<std::size_t>(run) >= _entries.size()) {
    if (failed != nullptr) *failed = false;
    return false;
  }
  const Entry& entry = _entries[static_cast<std::size_t>(run)];
  if (failed != nullptr) *failed = entry.failed;
  return entry.log != 0;
}

RunState StudyRecords::StateOf(int run) const {
  // The record is asked first, so a claim left beside a recorded run does not make it look
  // running.
  if (bool failed = false; IsDone(run, &failed)) return failed ? RunState::kFailed : RunState::kDone;
  return InspectClaim(ClaimOf(run)) == ClaimState::kLive ? RunState::kRunning : RunState::kPending;
}

OpenLogs::~OpenLogs() { CloseAll(); }

void OpenLogs::CloseAll() {
  for (const auto& [log, fd] : _open) ::close(fd);
  _open.clear();
}

int OpenLogs::Find(std::uint32_t log) {
  for (std::size_t i = _open.size(); i-- > 0;) {
    if (_open[i].first != log) continue;
    // Moves the log found to the back and keeps the order of the rest: with 3, 5, 7, 9 open,
    // finding 5 leaves 3, 7, 9, 5. Keep relies on this to find the one used longest ago at the
    // front.
    std::rotate(_open.begin() + static_cast<std::ptrdiff_t>(i), _open.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                _open.end());
    return _open.back().second;
  }
  return -1;
}

void OpenLogs::Keep(std::uint32_t log, int fd) {
  if (_open.size() == kKept) {
    ::close(_open.front().second);
    _open.erase(_open.begin());
  }
  _open.emplace_back(log, fd);
}

// The run must be recorded and the layout be logs, because entry.log - 1 is used as an index.
std::string StudyRecords::Record(int run, RecordCache* cache) const {
  if (cache->run == run) return "";
  // Forgets the old run before its record is overwritten, so a failure below cannot leave the
  // cache vouching for a half-read one.
  cache->run = 0;
  const Entry& entry = _entries[static_cast<std::size_t>(run)];
  auto path = [&] { return LogsDir(_dir) / (_logs[entry.log - 1].name + ".runs"); };
  int fd = cache->logs.Find(entry.log);
  if (fd < 0) {
    fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    // Out of descriptors, the reader gives up those it keeps itself and tries once more.
    if (fd < 0 && (errno == EMFILE || errno == ENFILE)) {
      cache->logs.CloseAll();
      fd = ::open(path().c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return CannotDo("read", path(), errno);
    cache->logs.Keep(entry.log, fd);
  }
  if (const int error = ReadAt(fd, entry.offset, &cache->bytes, entry.length); error != 0) {
    return CannotDo("read", path(), error);
  }
  std::uint32_t crc = 0;
  std::string problem = DecodeRecord(cache->bytes, &cache->record, &crc);
  // A record can be intact and still be the wrong one, so its run and checksum must also match the
  // index entry.
  if (problem.empty() && (cache->record.Run() != run || crc != entry.crc)) {
    problem = "it is not the one indexed";
  }
  if (!problem.empty()) return path().string() + ":run " + std::to_string(run) + ": the record is damaged: " + problem;
  cache->run = run;
  return "";
}

std::string StudyRecords::ReadFile(int run, const std::string& name, std::string* text) const {
  // The shared cache changes even though the method is const, so this overload is for one thread
  // at a time.
  return ReadFile(run, name, text, &_cache);
}

bool StudyRecords::HasFile(int run, const std::string& name) const { return HasFile(run, name, &_cache); }

std::string StudyRecords::ReadFile(int run, const std::string& name, std::string* text,
                                   RecordCache* cache) const {
  if (_layout == Layout::kRunDirs) return ReadWholeFile(RunDir(_dir, run) / name, text);
  if (std::string error = Record(run, cache); !error.empty()) return error;
  if (std::string problem = cache->record.Text(name, text); !problem.empty()) {
    return "cannot read " + Where(run, name) + ": " + problem;
  }
  return "";
}

bool StudyRecords::HasFile(int run, const std::string& name, RecordCache* cache) const {
  if (_layout == Layout::kRunDirs) {
    std::error_code ec;
    // A failed lookup counts as no file, as does an unreadable record below.
    return fs::exists(RunDir(_dir, run) / name, ec) && !ec;
  }
  return Record(run, cache).empty() && cache->record.Has(name);
}

std::string StudyRecords::Where(int run, const std::string& name) const {
  const Entry& entry = _entries[static_cast<std::size_t>(run)];
  // A run not recorded has no log to name, so its path in a run directory is given.
  if (_layout == Layout::kRunDirs || entry.log == 0) return (RunDir(_dir, run) / name).string();
  return (LogsDir(_dir) / (_logs[entry.log - 1].name + ".runs")).string() + ":run " +
         std::to_string(run) + ":" + name;
}

std::string StudyRecords::Failure(int run) const {
  std::string done;
  // A read error is returned in place of the diagnostic, so the text is then not empty.
  if (std::string error = ReadFile(run, "done", &done); !error.empty()) return error;
  return FailureOf(done);
}

fs::path StudyRecords::ClaimOf(int run) const {
  if (_layout == Layout::kRunDirs) return RunDir(_dir, run) / "claim";
  return ClaimsDir(_dir) / std::to_string(run);
}

std::vector<int> StudyRecords::Claimed() const {
  std::vector<int> runs;
  if (_layout == Layout::kRunDirs) {
    for (std::size_t run = 1; run < _entries.size(); ++run) runs.push_back(static_cast<int>(run));
    return runs;
  }
  for (const std::string& name : Entries(ClaimsDir(_dir))) {
    int run = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), run);
    // The whole name must be a number: "12.tmp" stops at the dot and is passed over, as are
    // numbers too large for an int or beyond the table.
    if (ec == std::errc() && end == name.data() + name.size() && run >= 1 &&
        static_cast<std::size_t>(run) < _entries.size()) {
      runs.push_back(run);
    }
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}
