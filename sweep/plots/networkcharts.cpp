/*
 * Goes through a fixed table of network measures and collects, for each one, a series set per kind
 * of trader that the data holds. How many kinds turn up decides the drawing: none leaves the
 * measure out, one gives a single line chart, several give one chart of panels.
 */
#include "sweep/plots/networkcharts.h"

namespace plots {

namespace {

struct NetworkMeasure {
  const char* name;
  const char* title;  // what the measure is, for the chart's title and axis
  const char* range;  // yrange, or "" to autoscale
};

const NetworkMeasure kMeasures[] = {
    {"traders", "Traders", ""},
    {"trading", "Traders that played at least one game", ""},
    {"partners_mean", "Distinct partners per trader (mean)", ""},
    {"partners_max", "Distinct partners of the busiest trader", ""},
    {"loyalty_mean", "Loyalty: share of a trader's games with its most frequent partner", "[0:1]"},
    {"repeat_rate", "Repeat rate: share of games with the partner of the trader's previous game",
     "[0:1]"},
    {"pairs", "Pairs that traded", ""},
    {"density", "Density: pairs that traded / possible pairs", "[0:1]"},
    {"components", "Connected components of the trade network", ""},
    {"largest_component", "Share of the traders in the largest component", "[0:1]"},
};

}  // namespace

void DrawNetworkCharts(Drawing* drawing, const Plan& plan, const MeasureSeries& measures) {
  for (const NetworkMeasure& measure : kMeasures) {
    std::vector<LineChart> panels;
    std::vector<std::vector<Series>> series;
    for (const char* kind : kKinds) {
      // A kind that lacks the measure gets no panel, so a measure absent for every kind leaves
      // both vectors empty.
      if (!measures.Has(kind, measure.name)) continue;
      // Panels and series grow together, so panels[i] and series[i] describe the same kind.
      panels.push_back({"", KindTitle(kind), measure.name, measure.range});
      series.push_back(measures.Of(kind, measure.name));
    }
    if (panels.empty()) continue;
    const std::string name = std::string("network_") + measure.name;
    // A lone chart has no panel heading, so the kind moves into its title, after the comma.
    if (panels.size() == 1) {
      DrawLineChart(drawing, plan,
                    {name, std::string(measure.title) + ", " + panels[0].title, measure.name,
                     measure.range},
                    series[0]);
    } else {
      DrawLinePanels(drawing, plan, {name, measure.title, measure.name, measure.range}, panels,
                     series);
    }
  }
}

}  // namespace plots
