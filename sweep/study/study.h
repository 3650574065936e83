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
//   traits = false         defaults those of the study's kind and the files
//                          a search's or replication's measures read)
//   [outcomes]             optional: the thresholds of the classes of runs
//   cooperative = 0.9      (isolated, cooperative, defecting, exploitative;
//                          each from 0 to 1, see OutcomeThresholds)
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
// Instead of both, a search (sweep/search/rounds.h) whose rounds of runs are
// planned from the results of the rounds before:
//   [search]
//   method = "nsga2"       # or "abc"
//   seed = 7               # every draw of the search
//   evaluations = 2000     # budget: points evaluated, each with its replications
//   population = 40        # nsga2: population (a multiple of 4, at least 8);
//                          # abc: particles per round
//   replications = 8       # seeds a point runs with, the first of [seeds]
//   reevaluate = 0.25      # nsga2: share of the population run again per round
//   accept = 0.5           # abc: share of particles kept per round
//   stop = 0.05            # abc: acceptance rate below which it ends
//   [search.ranges]        # as [sample.ranges]
//   [[search.objectives]]  # nsga2, at least 2: measure, kind, generation,
//                          # and goal = "minimize" | "maximize" or target = X
//   [[search.targets]]     # abc, at least 1: measure, kind, generation,
//                          # value, scale
// and a grid or sampled design may replicate each point to a precision:
//   RandomSeed = { first = 1, min = 4, max = 256, step = 4, measure = "coop_rate",
//                  kind = "all", generation = 20, half_width = 0.02 }
//
// Keys are those of xch.ini (application/config.h); each stands in one of
// [base], [grid], [sample.ranges] and [search.ranges], and RandomSeed only in [seeds]. Values are checked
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

// A measure of a run as analyze names it (sweep/results/runmeasure.h) in
// one generation and for one kind of trader. The study file checks its form;
// whether the measure exists is checked where measures are known.
struct MeasureOf {
  std::string measure;
  std::string kind = "all";
  int generation = 0;
  std::uint32_t line = 0;  // of the study file, for errors
};

// An objective of nsga2: its measure's mean over a point's replications,
// minimised, maximised or brought to a target.
enum class Goal { kMinimize, kMaximize, kTarget };
struct Objective {
  MeasureOf of;
  Goal goal = Goal::kMinimize;
  double target = 0;
};

// An observed value for abc: a particle's distance is the Euclidean norm
// over the targets of (mean - value) / scale.
struct Target {
  MeasureOf of;
  double value = 0, scale = 1;
};

enum class SearchMethod { kNsga2, kAbc };

struct Search {
  SearchMethod method = SearchMethod::kNsga2;
  std::uint64_t seed = 0;
  std::int64_t evaluations = 0;
  int population = 0;
  int replications = 1;
  double reevaluate = 0.25;  // nsga2
  double accept = 0.5;       // abc
  double stop = 0.05;        // abc
  std::vector<RangeKey> ranges;  // file order
  std::vector<Objective> objectives;
  std::vector<Target> targets;

  // The particles abc keeps per round: accept * population, rounded, at
  // least 1.
  int Kept() const;
};

// "nsga2" or "abc".
const char* MethodName(SearchMethod method);

// Replication to a precision: min seeds first, then step more at a time
// until the 95 % interval of the measure's mean is at most +-halfWidth or
// max seeds ran.
struct Replication {
  bool on = false;
  int min = 0, max = 0, step = 0;
  MeasureOf of;
  double halfWidth = 0;
};

// The thresholds of the classes a generation of a run falls into, from its
// market row of all traders (sweep/results/outcomes.h): isolated when it had
// no games or wallflower cycles >= isolated x traders x IMax; else
// cooperative when (cc + cd) / games >= cooperative; defecting when it is
// <= defecting; exploitative when (cd + dc) / games >= exploitative; else
// mixed.
struct OutcomeThresholds {
  double isolated = 0.5;
  double cooperative = 0.9;
  double defecting = 0.1;
  double exploitative = 0.5;

  bool operator==(const OutcomeThresholds&) const = default;
};

struct Study {
  std::vector<std::pair<std::string, std::string>> base;  // key, value text; file order
  std::vector<GridKey> grid;                               // file order
  bool sampled = false;                                    // [sample] instead of [grid]
  Sample sample;                                           // when sampled
  bool searched = false;                                   // [search] instead of both
  Search search;                                           // when searched
  Replication replication;  // of a grid or sample; then seeds holds max of them
  std::vector<std::int16_t> seeds;                         // in the order given
  Recording recording;  // [record] over the defaults of the study's kind
  OutcomeThresholds outcomes;                              // [outcomes]

  // The number of points (a grid's combinations, 1 for an empty grid, the
  // sampled design's points, or a search's first round) and of runs of the
  // plan (the first round's, for a search or replication).
  std::int64_t PointCount() const;
  std::int64_t RunCount() const { return PointCount() * static_cast<std::int64_t>(FirstSeeds()); }
  // The most runs the study may take in all its rounds.
  std::int64_t MostRuns() const;

  // Whether the runs come in rounds, each planned from those before.
  bool InRounds() const { return searched || replication.on; }
  // The seeds a point runs with in the first round.
  std::size_t FirstSeeds() const;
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
// one that is not a boolean, metrics = false, a [record] key set false whose
// file a search's or replication's measure reads, an unknown key in
// [outcomes] or one that is not a number from 0 to 1.
std::string ParseStudy(std::string_view text, const std::string& name, Study* study);

// Reads the file at path and parses it; text receives the file's bytes.
std::string ReadStudy(const std::filesystem::path& path, Study* study, std::string* text);
