#include "sweep/run/runlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include <zstd.h>

#include "sweep/io/files.h"
#include "sweep/run/dictionary.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}();

std::string Hex(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

const char* Status(bool failed) { return failed ? "failed" : "ok"; }

// How hard a file is compressed: a small one (a run's metrics, report,
// strategies) at zstd's level 15, whose optimal parsing packs such tables
// of numbers a tenth better than the levels below (some 1 ms for a run's
// metrics and report, a few per cent of its run); a large one (traits, the
// network) at the fastest level, which also packs them best.
constexpr std::size_t kLargeFile = 16 * 1024;
constexpr int kSmallLevel = 15, kLargeLevel = 1;

// The dictionary prepared for compressing at a level and for
// decompressing, once per process (a static's initialization is
// thread-safe); nullptr when zstd has no memory for it.
const ZSTD_CDict* CompressionDictionary(int level) {
  static ZSTD_CDict* const small =
      ZSTD_createCDict(RecordDictionary().data(), RecordDictionary().size(), kSmallLevel);
  static ZSTD_CDict* const large =
      ZSTD_createCDict(RecordDictionary().data(), RecordDictionary().size(), kLargeLevel);
  return level == kSmallLevel ? small : large;
}

const ZSTD_DDict* DecompressionDictionary() {
  static ZSTD_DDict* const dictionary =
      ZSTD_createDDict(RecordDictionary().data(), RecordDictionary().size());
  return dictionary;
}

// The text as one zstd frame, or as it is when that is no smaller.
std::string Compress(const std::string& text) {
  // One context per thread, kept: making one for every file would cost
  // more than compressing a small one.
  thread_local std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(ZSTD_createCCtx(),
                                                                              ZSTD_freeCCtx);
  const ZSTD_CDict* dictionary =
      CompressionDictionary(text.size() < kLargeFile ? kSmallLevel : kLargeLevel);
  if (context == nullptr || dictionary == nullptr || text.empty()) return text;
  std::string frame(ZSTD_compressBound(text.size()), '\0');
  // The frame carries a checksum of its text: the record's CRC covers what
  // is stored, this that it decompresses to what was written, with this
  // very dictionary.
  ZSTD_CCtx_reset(context.get(), ZSTD_reset_session_and_parameters);
  if (ZSTD_isError(ZSTD_CCtx_refCDict(context.get(), dictionary)) ||
      ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1))) {
    return text;
  }
  const std::size_t n =
      ZSTD_compress2(context.get(), frame.data(), frame.size(), text.data(), text.size());
  if (ZSTD_isError(n) || n >= text.size()) return text;
  frame.resize(n);
  return frame;
}

// The frame's text, which must be exactly size bytes.
bool Decompress(const std::string& frame, std::size_t size, std::string* text) {
  thread_local std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(),
                                                                              ZSTD_freeDCtx);
  const ZSTD_DDict* dictionary = DecompressionDictionary();
  if (context == nullptr || dictionary == nullptr ||
      ZSTD_getFrameContentSize(frame.data(), frame.size()) != size) {
    return false;
  }
  text->resize(size);
  const std::size_t n = ZSTD_decompress_usingDDict(context.get(), text->data(), size, frame.data(),
                                                   frame.size(), dictionary);
  return !ZSTD_isError(n) && n == size;
}

// Reads the next blank-separated word of text from *at.
std::string_view Word(std::string_view text, std::size_t* at) {
  const std::size_t start = *at;
  while (*at < text.size() && text[*at] != ' ') ++*at;
  std::string_view word = text.substr(start, *at - start);
  if (*at < text.size()) ++*at;
  return word;
}

template <typename T>
bool Number(std::string_view text, T* value, int base = 10) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

bool StatusWord(std::string_view word, bool* failed) {
  *failed = word == "failed";
  return word == "ok" || word == "failed";
}

// Writes all of data at offset; returns 0 or the errno.
int WriteAt(int fd, std::string_view data, std::uint64_t offset) {
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

// Appends data to the file at *size, closing it at once. On failure cuts
// the file back to *size and sets *torn when even that failed.
std::string AppendTo(const fs::path& path, std::string_view data, std::uint64_t* size, bool* torn) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return "cannot write " + path.string() + ": " + std::strerror(errno);
  int error = WriteAt(fd, data, *size);
  // A network file system may report a full disk only on close.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    *size += data.size();
    return "";
  }
  if (::truncate(path.c_str(), static_cast<off_t>(*size)) != 0) *torn = true;
  return "cannot write " + path.string() + ": " + std::strerror(error);
}

}  // namespace

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  crc = ~crc;
  for (const char c : data) crc = kCrcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

const std::string* RunRecord::File(std::string_view name) const {
  for (const auto& [file, content] : files) {
    if (file == name) return &content;
  }
  return nullptr;
}

std::string EncodeRecord(const RunRecord& record, std::uint32_t* crc) {
  std::vector<std::string> stored;
  std::size_t size = 64;
  for (const auto& [name, content] : record.files) {
    stored.push_back(Compress(content));
    size += name.size() + stored.back().size() + 44;
  }
  std::string bytes;
  bytes.reserve(size);
  bytes = "xch-run " + std::to_string(record.run) + " " + Status(record.failed) + " " +
          std::to_string(record.files.size()) + " zstd\n";
  for (std::size_t i = 0; i < record.files.size(); ++i) {
    bytes += std::to_string(stored[i].size()) + " " + std::to_string(record.files[i].second.size()) +
             " " + record.files[i].first + "\n";
  }
  for (const std::string& file : stored) bytes += file;
  *crc = Crc32(bytes);
  bytes += "end " + std::to_string(record.run) + " " + Hex(*crc) + "\n";
  return bytes;
}

const StoredRecord::File* StoredRecord::Find(std::string_view name) const {
  for (const File& file : _files) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

std::string StoredRecord::Text(std::string_view name, std::string* text) const {
  const File* file = Find(name);
  if (file == nullptr) return "the run did not write it";
  if (file->stored.size() == file->size) {
    *text = file->stored;
    return "";
  }
  return Decompress(file->stored, file->size, text) ? "" : "it does not decompress to its size";
}

std::string DecodeRecord(std::string_view bytes, StoredRecord* record, std::uint32_t* crc) {
  *record = StoredRecord();
  // Read forward: the header and the list of files say where the end line
  // must stand, whatever the files hold.
  std::size_t line = bytes.find('\n');
  if (line == std::string_view::npos) return "it has no header";
  const std::string_view header = bytes.substr(0, line);
  std::size_t at = 0, count = 0;
  if (Word(header, &at) != "xch-run" || !Number(Word(header, &at), &record->_run) ||
      !StatusWord(Word(header, &at), &record->_failed) || !Number(Word(header, &at), &count) ||
      count > bytes.size()) {
    return "its header is malformed";
  }
  // Records before compression end their header here.
  const bool compressed = at < header.size();
  if (compressed && (Word(header, &at) != "zstd" || at != header.size())) {
    return "its header is malformed";
  }
  std::vector<std::size_t> stored;
  std::size_t start = line + 1;
  for (std::size_t i = 0; i < count; ++i) {
    line = bytes.find('\n', start);
    if (line == std::string_view::npos) return "its list of files is cut short";
    const std::string_view entry = bytes.substr(start, line - start);
    std::size_t word = 0, size = 0;
    stored.push_back(0);
    if (!Number(Word(entry, &word), &stored.back()) ||
        (compressed && !Number(Word(entry, &word), &size)) || word == 0 || entry[word - 1] != ' ' ||
        (compressed && stored.back() > size)) {
      return "its list of files is malformed";
    }
    record->_files.push_back({std::string(entry.substr(word)), std::string(), compressed ? size : stored.back()});
    start = line + 1;
  }
  const std::size_t files = start;
  for (const std::size_t size : stored) {
    if (size > bytes.size() - start) return "its files are cut short";
    start += size;
  }
  const std::string_view trailer = bytes.substr(start);
  at = 4;
  int endRun = 0;
  if (!trailer.starts_with("end ") || !trailer.ends_with('\n') ||
      !Number(Word(trailer.substr(0, trailer.size() - 1), &at), &endRun) ||
      !Number(trailer.substr(at, trailer.size() - 1 - at), crc, 16) || endRun != record->_run) {
    return "its end line is missing or malformed";
  }
  if (Crc32(bytes.substr(0, start)) != *crc) return "its checksum does not match";
  start = files;
  for (std::size_t i = 0; i < count; ++i) {
    record->_files[i].stored.assign(bytes.substr(start, stored[i]));
    start += stored[i];
  }
  return "";
}

std::string DecodeRecord(std::string_view bytes, RunRecord* record, std::uint32_t* crc) {
  *record = RunRecord();
  StoredRecord stored;
  if (std::string error = DecodeRecord(bytes, &stored, crc); !error.empty()) return error;
  record->run = stored.Run();
  record->failed = stored.Failed();
  for (const StoredRecord::File& file : stored._files) {
    record->files.emplace_back(file.name, std::string());
    if (std::string error = stored.Text(file.name, &record->files.back().second); !error.empty()) {
      *record = RunRecord();
      return file.name + ": " + error;
    }
  }
  return "";
}

std::string EncodeIndexLine(const IndexEntry& entry) {
  const std::string line = std::to_string(entry.run) + " " + Status(entry.failed) + " " +
                           std::to_string(entry.offset) + " " + std::to_string(entry.length) + " " +
                           Hex(entry.crc);
  return line + " " + Hex(Crc32(line)) + "\n";
}

bool DecodeIndexLine(std::string_view line, IndexEntry* entry) {
  const std::size_t last = line.rfind(' ');
  std::uint32_t crc = 0;
  if (last == std::string_view::npos || !Number(line.substr(last + 1), &crc, 16) ||
      Crc32(line.substr(0, last)) != crc) {
    return false;
  }
  const std::string_view fields = line.substr(0, last);
  std::size_t at = 0;
  return Number(Word(fields, &at), &entry->run) && StatusWord(Word(fields, &at), &entry->failed) &&
         Number(Word(fields, &at), &entry->offset) && Number(Word(fields, &at), &entry->length) &&
         Number(Word(fields, &at), &entry->crc, 16) && at == fields.size();
}

std::string RunLog::Open() {
  std::error_code ec;
  fs::create_directories(_dir, ec);
  for (int n = 1;; ++n) {
    const std::string tag = WorkerTag() + "-" + std::to_string(n);
    const fs::path index = _dir / (tag + ".index"), runs = _dir / (tag + ".runs");
    // The index is created first and exclusively: whoever creates it owns
    // the tag.
    int fd = ::open(index.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return "cannot write " + index.string() + ": " + std::strerror(errno);
    ::close(fd);
    fd = ::open(runs.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      const int error = errno;
      ::unlink(index.c_str());
      return "cannot write " + runs.string() + ": " + std::strerror(error);
    }
    ::close(fd);
    _runs = runs;
    _index = index;
    _size = _indexSize = 0;
    return "";
  }
}

std::string RunLog::Append(const RunRecord& record) {
  if (_index.empty()) {
    if (std::string error = Open(); !error.empty()) return error;
  }
  std::uint32_t crc = 0;
  const std::string bytes = EncodeRecord(record, &crc);
  const IndexEntry entry{record.run, record.failed, _size, bytes.size(), crc};
  bool torn = false;
  std::string error = AppendTo(_runs, bytes, &_size, &torn);
  if (error.empty()) error = AppendTo(_index, EncodeIndexLine(entry), &_indexSize, &torn);
  if (torn) _index.clear();
  return error;
}
