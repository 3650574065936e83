// A study file: which keys every run fixes, which it varies over a grid of
// values, and which seeds every point of the grid runs with. TOML:
//
//   [base]                 keys fixed in every run
//   GMax = 30
//   [grid]                 every combination of these values is one point
//   RefusalPayoff = [-1.6, -0.5, 0.0]
//   BuyerQuota = [1, 2]
//   [seeds]                every point runs once per seed
//   RandomSeed = { first = 1, count = 20 }   # or a list: [3, 17, 99]
//   [record]               optional: data files beyond those of every run
//   trades = true          the payoff ledger, trades.csv (default false)
//
// Keys are those of xch.ini (application/config.h); each stands in [base]
// or [grid], not in both, and RandomSeed only in [seeds]. Values are checked
// as xch would need them: integers within 16 bits, reals within the 32-bit
// float range. A value is kept as the text written into xch.ini, which reads
// back exactly as the value the study gives (a real as the nearest 32-bit
// float).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sweep/datafiles.h"

struct GridKey {
  std::string name;
  std::vector<std::string> values;  // as written into xch.ini, in file order
};

struct Study {
  std::vector<std::pair<std::string, std::string>> base;  // key, value text; file order
  std::vector<GridKey> grid;                               // file order
  std::vector<std::int16_t> seeds;                         // in the order given
  Recording recording;                                     // [record]

  // The number of grid points (1 for an empty grid) and of runs.
  std::int64_t PointCount() const;
  std::int64_t RunCount() const { return PointCount() * static_cast<std::int64_t>(seeds.size()); }
};

// The most runs a study may have.
inline constexpr std::int64_t kMaxRuns = 1000000;

// Parses the text of a study file called name. Returns "" and fills study,
// or returns one line "NAME:LINE: ..." naming the key at fault: a malformed
// file, an unknown table or key (with the closest known one), a key given
// twice or in both [base] and [grid], a value of the wrong type or beyond its
// range, an empty list, a value listed twice, missing seeds, more than
// kMaxRuns runs, an unknown key in [record] or one that is not a boolean.
std::string ParseStudy(std::string_view text, const std::string& name, Study* study);

// Reads the file at path and parses it; text receives the file's bytes.
std::string ReadStudy(const std::filesystem::path& path, Study* study, std::string* text);
