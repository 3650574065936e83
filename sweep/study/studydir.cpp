/*
 * Builds the paths inside a study directory by joining names, without creating anything, and tells
 * its two layouts apart by which directories exist.
 */
#include "sweep/study/studydir.h"

#include <system_error>

namespace fs = std::filesystem;

Layout LayoutOf(const fs::path& dir) {
  std::error_code ec;
  // With ec, a check that fails counts as absent instead of throwing. A directory with neither
  // logs nor runs gets kLogs.
  if (!fs::exists(LogsDir(dir), ec) && fs::exists(dir / "runs", ec)) {
    return Layout::kRunDirs;
  }
  return Layout::kLogs;
}

std::string OlderLayout() {
  return " is a study of an earlier xch-sweep, with a directory per run (runs/<run>/done): status, "
         "collect and plot read it as it is, but to run it on, plan its study.toml afresh into a "
         "new directory";
}

fs::path LogsDir(const fs::path& dir) { return dir / "logs"; }

fs::path ClaimsDir(const fs::path& dir) { return dir / "claims"; }

fs::path WorkDir(const fs::path& dir) { return dir / "work"; }

fs::path RunDir(const fs::path& dir, int run) { return dir / "runs" / std::to_string(run); }
