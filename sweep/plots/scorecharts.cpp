/*
 * Draws two charts for each kind of trader found in the summary rows, one per entry of a small
 * measure table. The table holds a member pointer per measure, so the same code picks either
 * estimate out of a row and sorts the values into one series per point.
 */
#include "sweep/plots/scorecharts.h"

#include <algorithm>
#include <array>

#include "sweep/plots/linechart.h"

namespace plots {

namespace {

struct Measure {
  const char* name;  // file-name prefix
  const char* title;
  const char* ylabel;
  // Which estimate of a summary row to plot; a further measure needs only a new table entry.
  Estimate SummaryRow::*estimate;
};

constexpr std::array<Measure, 2> kMeasures = {{
    {"avg_score", "Average score", "Average score", &SummaryRow::avgScore},
    {"coop_rate", "Cooperation rate", "Cooperation rate (cooperations / moves)",
     &SummaryRow::coopRate},
}};

std::vector<Series> SeriesOf(const Plan& plan, const std::vector<SummaryRow>& rows,
                             const Measure& measure, const std::string& kind) {
  std::vector<Series> series;
  for (const Point& point : plan.points) {
    // Keeps the address of the plan's point, so the plan has to outlive the series.
    Series s{&point, {}};
    for (const SummaryRow& row : rows) {
      if (row.point == point.number && row.kind == kind) {
        // Values stay in the order of the summary rows; nothing is sorted by generation here.
        s.rows.emplace_back(row.generation, row.*measure.estimate);
      }
    }
    // Added even when no row matched, so series and plan.points keep the same indices.
    series.push_back(std::move(s));
  }
  return series;
}

}  // namespace

void DrawScoreCharts(Drawing* drawing, const Plan& plan, const std::vector<SummaryRow>& rows) {
  for (const char* kind : kKinds) {
    // Skips a kind without rows, which would otherwise give two charts without data.
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const SummaryRow& r) { return r.kind == kind; })) {
      continue;
    }
    for (const Measure& measure : kMeasures) {
      const LineChart chart{std::string(measure.name) + "_" + kind,
                            std::string(measure.title) + " of " + KindTitle(kind), measure.ylabel,
                            ""};
      DrawLineChart(drawing, plan, chart, SeriesOf(plan, rows, measure, kind));
    }
  }
}

}  // namespace plots
