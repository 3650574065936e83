#include "sweep/run/claim.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "sweep/io/files.h"

namespace fs = std::filesystem;

namespace {

std::chrono::seconds staleAfter = kStaleAfter;
std::chrono::seconds heartbeat = kHeartbeat;

// The start time of a process in clock ticks since boot (field 22 of
// /proc/<pid>/stat), or "" when it cannot be read. With the pid it names a
// process uniquely on its host.
std::string ProcessStart(long pid) {
  std::string stat;
  if (!ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", &stat).empty()) return "";
  // The command name (field 2) may hold blanks and parentheses.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return "";
}

const std::string& OwnStart() {
  static const std::string start = ProcessStart(::getpid());
  return start;
}

// Tells this machine (since its last boot) from others that share its host
// name, as containers and badly set-up nodes do.
const std::string& BootId() {
  static const std::string boot = [] {
    std::string id;
    ReadWholeFile("/proc/sys/kernel/random/boot_id", &id);
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    return id.empty() ? std::string("-") : id;
  }();
  return boot;
}

std::string ClaimText() {
  char when[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (::gmtime_r(&now, &utc) != nullptr) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return HostName() + " " + std::to_string(::getpid()) + " " + OwnStart() + " " + BootId() + " " +
         when + "\n";
}

// Whether a claim with this text, last refreshed at mtime, is stale.
bool IsStale(const std::string& text, const struct timespec& mtime) {
  std::istringstream fields(text);
  std::string host, start, boot;
  long pid = 0;
  const bool readable = static_cast<bool>(fields >> host >> pid >> start >> boot);
  if (readable && host == HostName() && boot == BootId() && pid > 0) {
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    const std::string now = ProcessStart(pid);
    return !now.empty() && now != start;
  }
  // Another host's claim, or one its worker died before writing: judged by
  // its heartbeat.
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - mtime.tv_sec > staleAfter.count();
}

struct ClaimFile {
  bool exists = false;
  std::string text;
  struct stat info {};
};

ClaimFile ReadClaim(const fs::path& file) {
  ClaimFile claim;
  if (::stat(file.c_str(), &claim.info) != 0) return claim;
  claim.exists = true;
  ReadWholeFile(file, &claim.text);
  return claim;
}

// Creates the claim exclusively and writes it whole.
ClaimResult Create(const fs::path& file, std::string* error) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return ClaimResult::kHeld;
    *error = "cannot write " + file.string() + ": " + std::strerror(errno);
    return ClaimResult::kError;
  }
  const std::string text = ClaimText();
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  const int writeError = errno;
  if (::close(fd) != 0 || !written) {
    *error = "cannot write " + file.string() + ": " + std::strerror(written ? errno : writeError);
    ::unlink(file.c_str());
    return ClaimResult::kError;
  }
  return ClaimResult::kTaken;
}

}  // namespace

std::string TimeClaimsFromEnvironment() {
  const char* text = std::getenv("XCH_SWEEP_STALE_AFTER");
  if (text == nullptr) {
    staleAfter = kStaleAfter;
    heartbeat = kHeartbeat;
    return "";
  }
  const char* end = text + std::strlen(text);
  long long seconds = 0;
  const auto [stop, error] = std::from_chars(text, end, seconds);
  if (error != std::errc() || stop != end || text == end || seconds < 2) {
    return "XCH_SWEEP_STALE_AFTER=" + std::string(text) + ": expected whole seconds, at least 2";
  }
  staleAfter = std::chrono::seconds(seconds);
  heartbeat = std::max(std::chrono::seconds(1), staleAfter / 6);
  return "";
}

std::chrono::seconds StaleAfter() { return staleAfter; }

std::chrono::seconds HeartbeatEvery() { return heartbeat; }

ClaimState InspectClaim(const fs::path& file) {
  const ClaimFile claim = ReadClaim(file);
  if (!claim.exists) return ClaimState::kNone;
  return IsStale(claim.text, claim.info.st_mtim) ? ClaimState::kStale : ClaimState::kLive;
}

ClaimResult TakeClaim(const fs::path& file, std::string* error) {
  const ClaimResult created = Create(file, error);
  if (created != ClaimResult::kHeld) return created;
  const ClaimFile claim = ReadClaim(file);
  if (claim.exists && !IsStale(claim.text, claim.info.st_mtim)) return ClaimResult::kHeld;
  // Takeover: move the stale claim aside under a name of our own, so that of
  // several workers taking it over at once exactly one succeeds. If what was
  // moved is not the stale claim inspected (another worker replaced it in
  // between), it goes back.
  fs::path aside = file;
  aside += ".stale-" + WorkerTag();
  if (claim.exists && ::rename(file.c_str(), aside.c_str()) == 0) {
    // An inode number may be reused at once, so the text is compared too.
    const ClaimFile moved = ReadClaim(aside);
    const bool same = moved.exists && moved.info.st_ino == claim.info.st_ino &&
                      moved.info.st_dev == claim.info.st_dev && moved.text == claim.text;
    if (!same) {
      // Fails only if a third worker has claimed the run meanwhile.
      ::link(aside.c_str(), file.c_str());
      ::unlink(aside.c_str());
      return ClaimResult::kHeld;
    }
    ::unlink(aside.c_str());
  }
  return Create(file, error);
}

void RefreshClaim(const fs::path& file) { ::utimensat(AT_FDCWD, file.c_str(), nullptr, 0); }

void ReleaseClaim(const fs::path& file) { ::unlink(file.c_str()); }
