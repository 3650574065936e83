// Which generations the per-generation tables of collect keep (results.csv,
// summary.csv, measures.csv, outcomes.csv, family-history.csv,
// distributions.csv), from `collect --generations LIST`: items
// separated by commas, each a generation (from 1), `last` (each run's last
// generation, the largest its file lists) or `every K` (the generations
// that are multiples of K: 10, 20, 30, ... for `every 10`). No list keeps
// every generation.
#pragma once

#include <string>
#include <vector>

class GenerationFilter {
 public:
  // Every generation.
  GenerationFilter() = default;

  // Parses LIST. Returns "" or one line naming the item at fault.
  static std::string Parse(const std::string& list, GenerationFilter* filter);

  bool KeepsAll() const { return _all; }

  // Whether the generation of a run whose last generation is last is kept.
  bool Keeps(long long generation, long long last) const;

 private:
  bool _all = true;
  bool _last = false;
  std::vector<long long> _generations;  // listed
  std::vector<long long> _every;        // the K of each `every K`
};
