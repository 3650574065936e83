/*
 * Draws one line chart for each pairing of a measure in kMeasures with a kind that has summary
 * rows. DrawScoreCharts walks the pairs; for each, SeriesOf gathers the points' estimates from the
 * summary and their runs from the results, and DrawLineChart takes the series.
 */
#include "sweep/plots/scorecharts.h"

#include <algorithm>
#include <array>

#include "sweep/plots/linechart.h"

namespace plots {

namespace {

// The two member pointers let SeriesOf serve any measure: estimate picks its field in a summary
// row, value its field in a run's row.
struct Measure {
  const char* name;  // file-name prefix
  const char* title;
  const char* ylabel;
  Estimate SummaryRow::*estimate;
  std::string RunValues::Row::*value;
};

const std::array<Measure, 2> kMeasures = {{
    {"avg_score", "Average score", "Average score", &SummaryRow::avgScore, &RunValues::Row::avgScore},
    {"coop_rate", "Cooperation rate", "Cooperation rate (cooperations / moves)",
     &SummaryRow::coopRate, &RunValues::Row::coopRate},
}};

// A point without rows still gets a series, so the list stays in step with plan.points. Rows keep
// the order they are given in.
std::vector<Series> SeriesOf(const Plan& plan, const std::vector<SummaryRow>& rows, const RunValues& runs,
                             const Measure& measure, const std::string& kind) {
  std::vector<Series> series;
  for (const Point& point : plan.points) {
    Series s{&point, {}, {}};
    for (const SummaryRow& row : rows) {
      if (row.point == point.number && row.kind == kind) {
        s.rows.emplace_back(row.generation, row.*measure.estimate);
      }
    }
    const auto it = runs.runs.find({point.number, kind});
    if (it != runs.runs.end()) {
      for (const auto& [run, values] : it->second) {
        // The map goes by run number, so the cut keeps the lowest-numbered runs.
        if (s.runs.size() == kRunsDrawnPerPoint) break;
        Series::Run line{run, {}};
        for (const RunValues::Row& row : values) line.values.emplace_back(row.generation, Missing(row.*measure.value));
        s.runs.push_back(std::move(line));
      }
    }
    series.push_back(std::move(s));
  }
  return series;
}

}  // namespace

void DrawScoreCharts(Drawing* drawing, const Plan& plan, const std::vector<SummaryRow>& rows,
                     const RunValues& runs) {
  for (const char* kind : kKinds) {
    // A kind without summary rows gets no chart, rather than an empty one.
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const SummaryRow& r) { return r.kind == kind; })) {
      continue;
    }
    for (const Measure& measure : kMeasures) {
      const LineChart chart{std::string(measure.name) + "_" + kind,
                            std::string(measure.title) + " of " + KindTitle(kind), measure.ylabel,
                            ""};
      DrawLineChart(drawing, plan, chart, SeriesOf(plan, rows, runs, measure, kind));
    }
  }
}

}  // namespace plots
