// Files of a study directory. Several workers, possibly on several machines,
// share one directory, so a file another worker may read appears whole or
// not at all: it is written under a temporary name unique to this worker and
// renamed into place.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes content to path through a temporary file beside it (synced to disk
// before the rename), so that readers see the old file or the new one, never
// a part. Returns "" or one
// line naming the file and the reason ("cannot write DIR/results.csv: No
// space left on device"); on failure neither the file nor the temporary one
// is left behind.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view content);

// A file written under a temporary name and renamed into place by Commit:
// for files too large to build in memory first. Destroying it uncommitted
// removes the temporary file.
class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends text. Errors are kept and reported by Commit.
  void Write(std::string_view text);
  // Flushes and syncs the temporary file, without renaming it yet. Returns
  // "" or the error line (the first error of any Write, or of the close).
  std::string Close();
  // Close, then renames the file into place. Returns "" or the error line.
  std::string Commit();

 private:
  void Flush();

  std::filesystem::path _path;
  std::filesystem::path _temporary;
  int _fd = -1;
  int _error = 0;
  bool _closed = false;  // closed, not yet renamed: the temporary file remains
  std::string _buffer;
};

// Writes content to a file that nobody else reads yet (inside a directory
// that is being prepared). Returns "" or the error line.
std::string WriteNewFile(const std::filesystem::path& path, std::string_view content);

// Reads the whole file into content. Returns "" or the error line
// ("cannot read DIR/plan.csv: No such file or directory").
std::string ReadWholeFile(const std::filesystem::path& path, std::string* content);

// A name unique to this process among all workers sharing a directory:
// "<host>-<pid>", for temporary files.
const std::string& WorkerTag();

// The host name, as workers compare it to tell their own claims from
// others'.
const std::string& HostName();
