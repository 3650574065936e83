// A study file: which keys every run fixes, which it varies over a grid of
// values or samples from ranges, and which seeds every point runs with. TOML:
//
//   [base]                 keys fixed in every run
//   GMax = 30
//   [grid]                 every combination of these values is one point
//   RefusalPayoff = [-1.6, -0.5, 0.0]
//   BuyerQuota = [1, 2]
//   [seeds]                every point runs once per seed
//   RandomSeed = { first = 1, count = 20 }   # or a list: [3, 17, 99]
//   [record]               optional: which data files the runs record
//   trades = true          (sweep/study/datafiles.h: a key a file, the
//   traits = false         defaults those of the study's kind)
//
// Instead of [grid], a sampled design (sweep/study/design.h) over ranges:
//   [sample]
//   method = "sobol"       # "sobol", "morris" or "lhs"
//   points = 256           # sobol: base sample N (a power of 2); morris:
//                          # trajectories r; lhs: the points
//   seed = 1               # the draws of lhs and morris, every bootstrap
//   levels = 4             # morris only (default 4, even)
//   [sample.ranges]
//   RefusalPayoff = { min = -2.0, max = 0.0 }
//   MutationRate = { min = 0.0005, max = 0.05, scale = "log" }
//
// Keys are those of xch.ini (application/config.h); each stands in one of
// [base], [grid] and [sample.ranges], and RandomSeed only in [seeds]. Values are checked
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

#include "sweep/study/datafiles.h"

struct GridKey {
  std::string name;
  std::vector<std::string> values;  // as written into xch.ini, in file order
};

// A key of a sampled design and the range its design values u in [0, 1]
// map onto (SampledValue).
struct RangeKey {
  std::string name;
  bool integer = false;  // an integer key: whole numbers min ... max
  bool log = false;      // a real key on a log scale (min > 0)
  double min = 0, max = 0;  // a real key's bounds are 32-bit floats
};

enum class SampleMethod { kSobol, kMorris, kLhs };

struct Sample {
  SampleMethod method = SampleMethod::kLhs;
  std::int64_t points = 0;  // sobol: base sample N; morris: trajectories; lhs: points
  std::uint64_t seed = 0;
  int levels = 4;               // morris only
  std::vector<RangeKey> ranges;  // file order

  // The design's points: N (k + 2), r (k + 1) or N for k keys.
  std::int64_t PointCount() const;
};

// "sobol", "morris" or "lhs".
const char* MethodName(SampleMethod method);

// The text xch.ini gets for the key at design value u: an integer key
// floor(min + u (max - min + 1)), capped at max; a real key min + u (max -
// min), or min (max / min)^u on a log scale, as the shortest text of its
// 32-bit float. REQUIRES: 0 <= u <= 1.
std::string SampledValue(const RangeKey& key, double u);

struct Study {
  std::vector<std::pair<std::string, std::string>> base;  // key, value text; file order
  std::vector<GridKey> grid;                               // file order
  bool sampled = false;                                    // [sample] instead of [grid]
  Sample sample;                                           // when sampled
  std::vector<std::int16_t> seeds;                         // in the order given
  Recording recording;  // [record] over the defaults of the study's kind

  // The number of points (a grid's combinations, 1 for an empty grid, or
  // the sampled design's points) and of runs.
  std::int64_t PointCount() const;
  std::int64_t RunCount() const { return PointCount() * static_cast<std::int64_t>(seeds.size()); }
};

// The most runs a study may have.
inline constexpr std::int64_t kMaxRuns = 1000000;

// Parses the text of a study file called name. Returns "" and fills study,
// or returns one line "NAME:LINE: ..." naming the key at fault: a malformed
// file, an unknown table or key (with the closest known one), a key given
// twice or in two of [base], [grid] and [sample.ranges], a value of the
// wrong type or beyond its range, an empty list, a value listed twice,
// missing seeds, both [grid] and [sample], a sample without method, points
// or seed, an unknown method, too few points (below 2, for sobol not a power
// of 2), odd morris levels, a range whose min is not below max or whose log
// scale reaches 0, more than kMaxRuns runs, an unknown key in [record],
// one that is not a boolean, or metrics = false.
std::string ParseStudy(std::string_view text, const std::string& name, Study* study);

// Reads the file at path and parses it; text receives the file's bytes.
std::string ReadStudy(const std::filesystem::path& path, Study* study, std::string* text);
