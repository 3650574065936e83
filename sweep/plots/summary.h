// DIR/summary.csv as the charts of scores and cooperation read it.
#pragma once

#include <string>
#include <vector>

#include "sweep/plots/input.h"
#include "sweep/plots/linechart.h"

namespace plots {

struct SummaryRow {
  int point;
  int generation;
  std::string kind;
  Estimate avgScore, coopRate;
};

// The rows by generation (stable: within a generation in file order).
// Throws naming the file and line: a missing column, a point not in the
// plan, an unknown kind, a field that is no number; and when it holds no
// rows.
std::vector<SummaryRow> ReadSummary(const std::filesystem::path& path, const Plan& plan);

}  // namespace plots
