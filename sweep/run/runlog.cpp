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
#include "sweep/run/columnar.h"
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

// Records are written in the newest format; every format is read.
constexpr int kWrittenFormat = 2;

// How a file is stored in a record of format 2: as it is, as a zstd frame
// of its text, or as one of its column form.
constexpr char kAsItIs = '-', kCompressed = 'z', kByColumns = 'c';

// The dictionary prepared for compressing at a level and for
// decompressing, once per process (a static's initialization is
// thread-safe); nullptr when zstd has no memory for it.
const ZSTD_CDict* CompressionDictionary(int level) {
  const std::string_view text = RecordDictionary(kWrittenFormat);
  static ZSTD_CDict* const small = ZSTD_createCDict(text.data(), text.size(), kSmallLevel);
  static ZSTD_CDict* const large = ZSTD_createCDict(text.data(), text.size(), kLargeLevel);
  return level == kSmallLevel ? small : large;
}

const ZSTD_DDict* DecompressionDictionary(int format) {
  static ZSTD_DDict* const first = ZSTD_createDDict(RecordDictionary(1).data(), RecordDictionary(1).size());
  static ZSTD_DDict* const second = ZSTD_createDDict(RecordDictionary(2).data(), RecordDictionary(2).size());
  return format == 1 ? first : second;
}

// The text as one zstd frame into *frame; false when that would be no
// smaller.
bool Compress(std::string_view text, std::string* frame) {
  // One context per thread, kept: making one for every file would cost
  // more than compressing a small one.
  thread_local std::unique_ptr<ZSTD_CCtx, std::size_t (*)(ZSTD_CCtx*)> context(ZSTD_createCCtx(),
                                                                              ZSTD_freeCCtx);
  const ZSTD_CDict* dictionary =
      CompressionDictionary(text.size() < kLargeFile ? kSmallLevel : kLargeLevel);
  if (context == nullptr || dictionary == nullptr || text.empty()) return false;
  frame->resize(ZSTD_compressBound(text.size()));
  // The frame carries a checksum of its text: the record's CRC covers what
  // is stored, this that it decompresses to what was written, with this
  // very dictionary.
  ZSTD_CCtx_reset(context.get(), ZSTD_reset_session_and_parameters);
  if (ZSTD_isError(ZSTD_CCtx_refCDict(context.get(), dictionary)) ||
      ZSTD_isError(ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, 1))) {
    return false;
  }
  const std::size_t n =
      ZSTD_compress2(context.get(), frame->data(), frame->size(), text.data(), text.size());
  if (ZSTD_isError(n) || n >= text.size()) return false;
  frame->resize(n);
  return true;
}

// A file as a record of the written format stores it: a table by its
// columns, which compress better than its rows; another file, or a table
// whose columns gain nothing, as one frame or as it is.
char Store(std::string_view name, const std::string& text, std::string* stored) {
  std::string columns;
  if (name.ends_with(".csv") && TableToColumns(text, &columns)) {
    if (Compress(columns, stored)) return kByColumns;
  } else if (Compress(text, stored)) {
    return kCompressed;
  }
  *stored = text;
  return kAsItIs;
}

// The frame's text, which must be exactly size bytes, against the
// dictionary of the record's format.
bool Decompress(const std::string& frame, std::size_t size, int format, std::string* text) {
  thread_local std::unique_ptr<ZSTD_DCtx, std::size_t (*)(ZSTD_DCtx*)> context(ZSTD_createDCtx(),
                                                                              ZSTD_freeDCtx);
  const ZSTD_DDict* dictionary = DecompressionDictionary(format);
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
  std::vector<std::string> stored(record.files.size());
  std::string list;
  std::size_t size = 64;
  for (std::size_t i = 0; i < record.files.size(); ++i) {
    const auto& [name, content] = record.files[i];
    const char form = Store(name, content, &stored[i]);
    list += std::to_string(stored[i].size()) + " " + std::to_string(content.size()) + " " + form + " " +
            name + "\n";
    size += stored[i].size();
  }
  std::string bytes;
  bytes.reserve(size + list.size());
  bytes = "xch-run " + std::to_string(record.run) + " " + Status(record.failed) + " " +
          std::to_string(record.files.size()) + " zstd" + std::to_string(kWrittenFormat) + "\n" + list;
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
  if (file->form == kAsItIs) {
    *text = file->stored;
    return "";
  }
  if (file->form == kCompressed) {
    return Decompress(file->stored, file->size, _format, text) ? "" : "it does not decompress to its size";
  }
  std::string columns;
  if (!Decompress(file->stored, file->size, _format, &columns)) return "it does not decompress to its size";
  return ColumnsToTable(columns, text) && text->size() == file->size ? "" : "its columns are not those of a table";
}

namespace {

// The format of a record's header: 0 (before compression: no word), 1
// ("zstd") or 2 ("zstd2"), or -1.
int FormatOf(std::string_view word) {
  if (word.empty()) return 0;
  if (word == "zstd") return 1;
  if (word == "zstd2") return 2;
  return -1;
}

// One line of a record's list of files, as its format writes it:
//   0: <size> <name>
//   1: <stored> <size> <name>           compressed when stored < size
//   2: <stored> <size> <form> <name>    form '-', 'z' or 'c'
// false when it is not one.
bool ListEntry(std::string_view entry, int format, std::string* name, std::size_t* stored,
               std::size_t* size, char* form) {
  std::size_t at = 0;
  if (!Number(Word(entry, &at), stored)) return false;
  *size = *stored;
  *form = kAsItIs;
  if (format >= 1 && !Number(Word(entry, &at), size)) return false;
  if (format == 1 && *stored < *size) *form = kCompressed;
  if (format == 2) {
    const std::string_view word = Word(entry, &at);
    if (word.size() != 1 || (word[0] != kAsItIs && word[0] != kCompressed && word[0] != kByColumns)) return false;
    *form = word[0];
  }
  // As it is, a file is its size; compressed, a frame smaller than it.
  if (at == 0 || entry[at - 1] != ' ' || (*form == kAsItIs) != (*stored == *size) || *stored > *size) {
    return false;
  }
  *name = entry.substr(at);
  return true;
}

}  // namespace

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
  record->_format = FormatOf(header.substr(at));
  if (record->_format < 0) return "its header is malformed";
  std::vector<std::size_t> stored;
  std::size_t start = line + 1;
  for (std::size_t i = 0; i < count; ++i) {
    line = bytes.find('\n', start);
    if (line == std::string_view::npos) return "its list of files is cut short";
    StoredRecord::File& file = record->_files.emplace_back();
    stored.push_back(0);
    if (!ListEntry(bytes.substr(start, line - start), record->_format, &file.name, &stored.back(), &file.size,
                   &file.form)) {
      return "its list of files is malformed";
    }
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
