// A method of a study in rounds (sweep/search/rounds.h): what it plans,
// what it takes from a round's results, and its state in between.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sweep/study/plan.h"
#include "sweep/study/study.h"

// The values of one round's runs: values[i][m] of the round's run i and the
// method's measure m; NaN where the run gives none.
using RoundValues = std::vector<std::vector<double>>;

inline bool HasValue(double value) { return !std::isnan(value); }

// The seed of a round's draws from the study's: SplitMix64's finalizer of
// the seed and of the round, so that neighbouring seeds and rounds draw
// unrelated streams.
inline std::uint64_t RoundSeed(std::uint64_t seed, int round) {
  const auto mix = [](std::uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  return mix(seed ^ mix(static_cast<std::uint64_t>(round)));
}

// A method of a study in rounds. Its state is what it knows after a round.
class RoundMethod {
 public:
  virtual ~RoundMethod() = default;

  // The measures each run is read for, in order.
  virtual std::vector<MeasureOf> Measures() const = 0;

  // The next round's runs, numbered on from the state's numbering: empty
  // when the study ends. Calling it again gives the same runs; Take needs it
  // called first.
  virtual std::vector<PlannedRun> Propose() = 0;

  // The results of the round Propose planned: the state after it.
  virtual void Take(const RoundValues& values) = 0;

  // The state as text, and back. Restore returns "" or what is wrong.
  virtual std::string Save() const = 0;
  virtual std::string Restore(const std::string& text) = 0;

  // The rounds taken so far (0 before the first's results).
  virtual int Round() const = 0;

  // Writes the method's tables into dir, from the state and every round's
  // values (rounds[r - 1] of round r, whose runs are plan's). "" or an
  // error line.
  virtual std::string WriteTables(const std::filesystem::path& dir, const StudyPlan& plan,
                                  const std::vector<RoundValues>& rounds) const = 0;

  // Lines for `xch-sweep status`: the evaluations used, the best so far.
  virtual std::vector<std::string> Status() const = 0;
};

