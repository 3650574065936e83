// What the sweep tests share: a scratch directory of their own, whole files
// read and written in one call, and runs recorded as a worker records them.
// For tests only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "sweep/run/records.h"
#include "sweep/run/runlog.h"

namespace sweep_test {

// A new, empty directory under the test temporary directory, named
// "PREFIX-XXXXXX" by mkdtemp, so that test programs run in parallel never
// share one. The caller removes it. Throws when it cannot be made; gtest
// reports that as the test's failure.
inline std::filesystem::path MakeScratchDir(const std::string& prefix) {
  std::string name = (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make " + name);
  return name;
}

// The whole file, byte for byte; "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes text as the whole file, making its directory first.
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Records run in the study dir as a worker with log would: "done" is "ok\n"
// or failedText, then the files.
inline void Record(RunLog& log, int run, const std::string& failedText,
                   std::vector<std::pair<std::string, std::string>> files) {
  RunRecord record{run, !failedText.empty(), {{"done", failedText.empty() ? "ok\n" : failedText}}};
  record.files.insert(record.files.end(), files.begin(), files.end());
  ASSERT_EQ(log.Append(record), "");
}

}  // namespace sweep_test
