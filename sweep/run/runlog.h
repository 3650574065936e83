// Run logs: how a study keeps what its runs wrote in a few files. Every
// worker process appends the records of the runs it ends to a log of its own,
// a pair of files in DIR/logs/:
//
//   <tag>.runs   the records, one after the other
//   <tag>.index  one line per record: where it stands and that it is complete
//
// <tag> is "<host>-<pid>-<n>", unique among all workers that ever wrote to
// the directory (the files are created exclusively). A run's record is
//
//   xch-run <run> <ok|failed> <files> zstd2\n
//   <stored> <size> <form> <name>\n      one line per file
//   <the files' stored bytes, one after the other>
//   end <run> <crc>\n
//
// where <crc> is the CRC-32 (hex) of everything before "end", so that it
// covers what is stored. A file of <size> bytes is stored in the form that
// <form> names: "c", a table (a .csv file; sweep/run/columnar.h) as one zstd
// frame of its column form; "z", another file as one frame of its text;
// each frame compressed against RecordDictionary(2) (sweep/run/dictionary.h)
// and smaller than the file (<stored> < <size>); "-", a file that neither
// makes smaller, as it is (<stored> == <size>). Records of earlier
// xch-sweeps are read as well: those whose header ends "zstd" list
// "<stored> <size> <name>", a file compressed against RecordDictionary(1)
// where <stored> < <size> and as it is otherwise; those before compression
// end their header at <files> and list "<size> <name>", every file as it
// is. Its index line
//
//   <run> <ok|failed> <offset> <length> <record crc> <line crc>\n
//
// names the record's place in the .runs file and ends with the CRC-32 of the
// line before it. A run is recorded exactly when its index line is complete
// and its own checksum matches: the record is written whole first, then the
// index line, each by one append and closed at once (which hands it to a
// network file system's server before the run's claim goes). A worker killed
// in the middle of either leaves a tail that no reader takes for a record: a
// line without its end or with the wrong checksum, bytes of the .runs file
// that no index line points at. A reader of the record checks its frame and
// checksum again.
//
// A record is the compressed text of its files plus a frame of some 20
// bytes a file; it takes no block of its own. Nothing is synced to disk:
// like the data files xch writes, a record survives the death of its
// worker, not a crash of the machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// CRC-32 (IEEE, as zlib's crc32) of data, continuing from crc.
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

struct RunRecord {
  int run = 0;
  bool failed = false;
  std::vector<std::pair<std::string, std::string>> files;  // name, content

  // The content of the named file, or nullptr.
  const std::string* File(std::string_view name) const;
};

// The record's bytes, its files compressed; *crc gets its checksum.
// REQUIRES: names hold no line break.
std::string EncodeRecord(const RunRecord& record, std::uint32_t* crc);

// A record read back, its files as they are stored: a reader decompresses
// only those it asks for.
class StoredRecord {
 public:
  int Run() const { return _run; }
  bool Failed() const { return _failed; }
  bool Has(std::string_view name) const { return Find(name) != nullptr; }

  // The named file's text. Returns "" or what is wrong: no such file, or
  // one that does not decompress to its size or to a column form (which its
  // checksum rules out unless the writer erred).
  std::string Text(std::string_view name, std::string* text) const;

 private:
  friend std::string DecodeRecord(std::string_view, StoredRecord*, std::uint32_t*);
  friend std::string DecodeRecord(std::string_view, RunRecord*, std::uint32_t*);
  struct File {
    std::string name;
    std::string stored;
    std::size_t size = 0;  // of the text
    char form = '-';       // '-' as it is, 'z' a frame of the text, 'c' of its column form
  };
  const File* Find(std::string_view name) const;

  int _run = 0;
  bool _failed = false;
  int _format = 0;  // of the header: which dictionary its frames need
  std::vector<File> _files;
};

// Parses the bytes of one record (as an index line points at them), of
// either format; *crc gets its checksum. Returns "" or what is wrong with
// it ("its checksum does not match").
std::string DecodeRecord(std::string_view bytes, StoredRecord* record, std::uint32_t* crc);

// The same, every file decompressed.
std::string DecodeRecord(std::string_view bytes, RunRecord* record, std::uint32_t* crc);

// Where a run's record stands, as its index line says.
struct IndexEntry {
  int run = 0;
  bool failed = false;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint32_t crc = 0;  // of the record
};

std::string EncodeIndexLine(const IndexEntry& entry);

// Parses one index line without its line end; false when it is not one
// (torn, or its checksum does not match).
bool DecodeIndexLine(std::string_view line, IndexEntry* entry);

// The log of this worker process. Its files are created with its first
// record, so a worker that ends no run leaves none.
class RunLog {
 public:
  explicit RunLog(std::filesystem::path logsDir) : _dir(std::move(logsDir)) {}

  // Appends the record and then its index line. Returns "" or one error line
  // ("cannot write DIR/logs/...: No space left on device"); then the run is
  // not recorded, and what was appended of it is cut off again (if that
  // fails too, the next record goes to a new log, so a torn tail is always
  // a log's last bytes).
  std::string Append(const RunRecord& record);

 private:
  std::string Open();

  std::filesystem::path _dir;
  std::filesystem::path _runs, _index;  // empty until opened
  std::uint64_t _size = 0;              // of the .runs file
  std::uint64_t _indexSize = 0;
};
