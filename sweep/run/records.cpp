#include "sweep/run/records.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "sweep/run/claim.h"
#include "sweep/io/files.h"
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
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  ::closedir(stream);
  return names;
}

// The bytes of path from offset, length of them or up to its end. A read
// cut short by a signal goes on; one cut short by the file's end stops
// there.
std::string ReadFrom(const fs::path& path, std::uint64_t offset, std::string* text,
                     std::uint64_t length = UINT64_MAX) {
  text->clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return CannotDo("read", path, errno);
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && static_cast<std::uint64_t>(info.st_size) > offset) {
    text->resize(static_cast<std::size_t>(
        std::min(length, static_cast<std::uint64_t>(info.st_size) - offset)));
    std::size_t got = 0;
    while (got < text->size()) {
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
  ::close(fd);
  return error == 0 ? "" : CannotDo("read", path, error);
}

}  // namespace

StudyRecords::StudyRecords(fs::path dir, int runs)
    : _dir(std::move(dir)), _layout(LayoutOf(_dir)), _entries(static_cast<std::size_t>(runs) + 1) {}

std::string StudyRecords::Load() {
  return _layout == Layout::kLogs ? LoadLogs() : LoadRunDirs();
}

std::string StudyRecords::LoadRunDirs() {
  for (std::size_t run = 1; run < _entries.size(); ++run) {
    std::string done;
    if (!ReadWholeFile(RunDir(_dir, static_cast<int>(run)) / "done", &done).empty()) continue;
    _entries[run].log = 1;
    _entries[run].failed = !FailureOf(done).empty();
  }
  return "";
}

std::string StudyRecords::LoadLogs() {
  std::vector<std::string> names = Entries(LogsDir(_dir));
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!name.ends_with(kIndex)) continue;
    const std::string tag = name.substr(0, name.size() - kIndex.size());
    if (std::none_of(_logs.begin(), _logs.end(), [&](const Log& log) { return log.name == tag; })) {
      _logs.push_back({tag, 0});
    }
  }
  for (std::size_t log = 0; log < _logs.size(); ++log) {
    if (std::string error = ReadLog(log); !error.empty()) return error;
  }
  return "";
}

// Takes the complete lines the index gained. A line that fails its check is
// skipped once more follows it (its writer went on, so it stays torn);
// while it is the last, it may still be being written and is read again
// next time.
std::string StudyRecords::ReadLog(std::size_t log) {
  const fs::path path = LogsDir(_dir) / (_logs[log].name + std::string(kIndex));
  std::string text;
  if (std::string error = ReadFrom(path, _logs[log].read, &text); !error.empty()) return error;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    IndexEntry entry;
    if (!DecodeIndexLine(std::string_view(text).substr(at, end - at), &entry)) {
      if (end + 1 == text.size()) break;
      continue;
    }
    if (entry.run < 1 || entry.run > kMaxRuns) continue;
    if (static_cast<std::size_t>(entry.run) >= _entries.size()) _entries.resize(static_cast<std::size_t>(entry.run) + 1);
    Entry& slot = _entries[static_cast<std::size_t>(entry.run)];
    // A run is recorded once; should two logs ever hold it, the first read
    // counts and the other is ignored.
    if (slot.log != 0) continue;
    slot = {static_cast<std::uint32_t>(log + 1), entry.failed, entry.offset, entry.length, entry.crc};
  }
  _logs[log].read += at;
  return "";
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
  if (bool failed = false; IsDone(run, &failed)) return failed ? RunState::kFailed : RunState::kDone;
  return InspectClaim(ClaimOf(run)) == ClaimState::kLive ? RunState::kRunning : RunState::kPending;
}

std::string StudyRecords::Record(int run, RecordCache* cache) const {
  if (cache->run == run) return "";
  cache->run = 0;
  const Entry& entry = _entries[static_cast<std::size_t>(run)];
  const fs::path path = LogsDir(_dir) / (_logs[entry.log - 1].name + ".runs");
  std::string bytes;
  if (std::string error = ReadFrom(path, entry.offset, &bytes, entry.length); !error.empty()) {
    return error;
  }
  std::uint32_t crc = 0;
  std::string problem = DecodeRecord(bytes, &cache->record, &crc);
  if (problem.empty() && (cache->record.Run() != run || crc != entry.crc)) {
    problem = "it is not the one indexed";
  }
  if (!problem.empty()) return path.string() + ":run " + std::to_string(run) + ": the record is damaged: " + problem;
  cache->run = run;
  return "";
}

std::string StudyRecords::ReadFile(int run, const std::string& name, std::string* text) const {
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
    return fs::exists(RunDir(_dir, run) / name, ec) && !ec;
  }
  return Record(run, cache).empty() && cache->record.Has(name);
}

std::string StudyRecords::Where(int run, const std::string& name) const {
  const Entry& entry = _entries[static_cast<std::size_t>(run)];
  if (_layout == Layout::kRunDirs || entry.log == 0) return (RunDir(_dir, run) / name).string();
  return (LogsDir(_dir) / (_logs[entry.log - 1].name + ".runs")).string() + ":run " +
         std::to_string(run) + ":" + name;
}

std::string StudyRecords::Failure(int run) const {
  std::string done;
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
    if (ec == std::errc() && end == name.data() + name.size() && run >= 1 &&
        static_cast<std::size_t>(run) < _entries.size()) {
      runs.push_back(run);
    }
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}
