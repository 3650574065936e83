/*
 * Reads and writes whole files through POSIX descriptors and reports a failure as one line of
 * text. AtomicFile gathers text in a buffer, writes it to a temporary file, and on Commit syncs,
 * closes and renames that file. Its _error keeps the first failure, so a caller can write freely
 * and check once at the end, while _fd and _closed together tell whether a temporary file still
 * has to be removed.
 */
#include "sweep/io/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Failure(const char* what, const std::filesystem::path& path, int error) {
  return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(error);
}

// Writes all of content to the open descriptor; returns 0 or the errno.
int WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may accept fewer bytes than it was given, so the loop goes on with the rest.
    content.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// Creates path, which must not exist, and writes content. Returns 0 or the
// errno; removes a file it could not complete.
int WriteFile(const std::filesystem::path& path, std::string_view content) {
  // With O_EXCL an existing file makes open fail, and the return comes before the unlink below, so
  // a file that was already there is not removed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int error = WriteAll(fd, content);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) ::unlink(path.c_str());
  return error;
}

}  // namespace

const std::string& HostName() {
  static const std::string host = [] {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return std::string("localhost");
    return std::string(name);
  }();
  return host;
}

const std::string& WorkerTag() {
  static const std::string tag = HostName() + "-" + std::to_string(::getpid());
  return tag;
}

AtomicFile::AtomicFile(std::filesystem::path path) : _path(std::move(path)), _temporary(_path) {
  // The suffix is added to the full path, which keeps the temporary file in the target's
  // directory, since rename cannot move a file across file systems.
  _temporary += ".tmp-" + WorkerTag();
  _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (_fd < 0) _error = errno;
}

AtomicFile::~AtomicFile() {
  if (_fd >= 0) ::close(_fd);
  // After a successful Commit or a failed Close, _fd is -1 and _closed is false, so nothing is
  // unlinked.
  if (_fd >= 0 || _closed) ::unlink(_temporary.c_str());
}

void AtomicFile::Write(std::string_view text) {
  _buffer += text;
  if (_buffer.size() >= (1u << 20)) Flush();
}

void AtomicFile::Flush() {
  if (_fd >= 0 && _error == 0) _error = WriteAll(_fd, _buffer);
  // Cleared even after an error, so that later writes do not pile up in memory.
  _buffer.clear();
}

std::string AtomicFile::Close() {
  if (_fd >= 0) {
    Flush();
    if (_error == 0 && ::fsync(_fd) != 0) _error = errno;
    // A network file system may report a full disk only on close.
    if (::close(_fd) != 0 && _error == 0) _error = errno;
    // With _fd reset, a second Close, such as the one inside Commit after the caller's own, skips
    // this block and returns the same result.
    _fd = -1;
    _closed = true;
  }
  if (_error != 0 && _closed) {
    ::unlink(_temporary.c_str());
    _closed = false;
  }
  return _error == 0 ? "" : Failure("write", _path, _error);
}

std::string AtomicFile::Commit() {
  if (std::string error = Close(); !error.empty()) return error;
  if (::rename(_temporary.c_str(), _path.c_str()) != 0) {
    _error = errno;
    ::unlink(_temporary.c_str());
    return Failure("write", _path, _error);
  }
  _closed = false;
  return "";
}

std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view content) {
  AtomicFile file(path);
  file.Write(content);
  return file.Commit();
}

std::string WriteNewFile(const std::filesystem::path& path, std::string_view content) {
  if (const int error = WriteFile(path, content); error != 0) {
    return Failure("write", path, error);
  }
  return "";
}

std::string ReadWholeFile(const std::filesystem::path& path, std::string* content) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failure("read", path, errno);
  content->clear();
  // Straight into place up to the size the file has now (a plan of a
  // million runs is 60 MB), then on in steps while it grows.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) content->resize(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < content->size()) {
    const ssize_t n = ::read(fd, content->data() + got, content->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // If the file shrank after fstat, got is below the size, and this cuts off the zero bytes that
  // were never read into.
  content->resize(got);
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return Failure("read", path, error);
    }
    if (n == 0) break;
    content->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return "";
}
