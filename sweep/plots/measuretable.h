// DIR/measures.csv as the charts of network measures and traits read it:
// per kind and measure, one series per point over the generations, and
// behind each point's mean a sample of its runs' own values.
//
// measures.csv holds only the means over a point's runs, so a run's values
// come from its own files (network-metrics.csv, traits.csv), turned into
// measures by the code collect uses (sweep/results/measures.h): a run's line
// is what collect took as that run's value.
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

  // Reads the runs drawn behind the means: per point and file, the first
  // kRunsDrawnPerPoint runs in plan order that completed without failure
  // and left the file, each giving the measures the charts draw (the
  // network measures, the four responses) at the generations of the
  // point's means. Throws naming the file (and line) of a file at fault.
  // REQUIRES: study's plan is the one given to the constructor.
  void AddRuns(const StudyData& study);

  // Whether the table has rows of the kind and measure.
  bool Has(const std::string& kind, const std::string& measure) const;

  // One series per point of the plan (empty for points without rows), by
  // generation, with the point's runs read by AddRuns.
  std::vector<Series> Of(const std::string& kind, const std::string& measure) const;

 private:
  using Key = std::pair<std::string, std::string>;  // kind, measure

  const Plan& _plan;
  // (kind, measure) -> point -> generation -> estimate
  std::map<Key, std::map<int, std::map<int, Estimate>>> _rows;
  // (kind, measure) -> point -> runs drawn, their values by generation
  std::map<Key, std::map<int, std::vector<Series::Run>>> _runs;
};

}  // namespace plots
