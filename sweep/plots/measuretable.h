// DIR/measures.csv as the charts of network measures and traits read it:
// per kind and measure, one series per point over the generations.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sweep/plots/input.h"
#include "sweep/plots/linechart.h"

namespace plots {

class MeasureSeries {
 public:
  // Reads the file; throws naming the file and line: a missing column, a
  // point not in the plan, an unknown kind, a field that is no number.
  // REQUIRES: plan outlives this object (it is kept by reference).
  MeasureSeries(const std::filesystem::path& path, const Plan& plan);

  // Whether the table has rows of the kind and measure.
  bool Has(const std::string& kind, const std::string& measure) const;

  // One series per point of the plan (empty for points without rows), by
  // generation.
  std::vector<Series> Of(const std::string& kind, const std::string& measure) const;

 private:
  const Plan& _plan;
  // (kind, measure) -> point -> generation -> estimate
  std::map<std::pair<std::string, std::string>, std::map<int, std::map<int, Estimate>>> _rows;
};

}  // namespace plots
