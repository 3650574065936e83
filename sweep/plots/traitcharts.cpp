/*
 * Draws one figure per kind of trader, with a panel for each memory-one response, from series
 * already held in memory.
 */
#include "sweep/plots/traitcharts.h"

namespace plots {

namespace {

struct Response {
  const char* name;
  const char* title;
};

// The order here is the order of the panels; name is the key by which the measure is looked up.
const Response kResponses[] = {
    {"p_cc", "p_cc: cooperates after both cooperated"},
    {"p_cd", "p_cd: cooperates after being exploited"},
    {"p_dc", "p_dc: cooperates after exploiting"},
    {"p_dd", "p_dd: cooperates after both defected"},
};

}  // namespace

void DrawTraitCharts(Drawing* drawing, const Plan& plan, const MeasureSeries& measures) {
  for (const char* kind : kKinds) {
    // p_cc alone decides whether a kind is drawn; the other three are not tested.
    if (!measures.Has(kind, "p_cc")) continue;
    std::vector<LineChart> panels;
    std::vector<std::vector<Series>> series;
    for (const Response& response : kResponses) {
      // Panels and series grow together, so equal indexes belong to the same response.
      panels.push_back({"", response.title, "probability", "[0:1]"});
      series.push_back(measures.Of(kind, response.name));
    }
    DrawLinePanels(drawing, plan,
                   {std::string("traits_") + kind,
                    "Memory-one responses of " + KindTitle(kind) +
                        " against a random partner",
                    "", "[0:1]"},
                   panels, series);
  }
}

}  // namespace plots
