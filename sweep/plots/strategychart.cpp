/*
 * Turns the census of behaviours into one stacked bar chart per kind of trader. The table is read
 * once, and each chart picks its own kind's rows out of the whole list. A chart first settles the
 * list of its segments; colours and shares are then both placed by position in that list, so its
 * order must not change in between. The rank that sorts the stack also tells machines from named
 * behaviours.
 */
#include "sweep/plots/strategychart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "application/behaviour.h"
#include "sweep/plots/stackedbars.h"

namespace plots {

namespace {

// Where a behaviour stands in the stack: the named ones in their fixed
// order, then the machines, then the rest of them.
std::size_t Rank(const std::string& behaviour) {
  const std::vector<NamedBehaviour>& named = NamedBehaviours();
  for (std::size_t i = 0; i < named.size(); ++i) {
    if (behaviour == named[i].name) return i;
  }
  // With n named behaviours, "other" ranks n + 1 and text that is neither named nor "other" ranks
  // n. IsMachine tests for exactly n, so a change to these ranks must be made there too.
  return behaviour == "other" ? named.size() + 1 : named.size();
}

bool IsMachine(const std::string& behaviour) { return Rank(behaviour) == NamedBehaviours().size(); }

// The segments of a kind's bars, bottom first: every behaviour some point
// lists, in the order of strategies.csv, machines in the order they first
// appear.
std::vector<std::string> Segments(const std::vector<CensusRow>& rows, const std::string& kind) {
  std::vector<std::string> segments;
  for (const CensusRow& row : rows) {
    if (row.kind == kind &&
        std::find(segments.begin(), segments.end(), row.label) == segments.end()) {
      segments.push_back(row.label);
    }
  }
  // Machines all share one rank, so only a stable sort keeps them in the order in which the loop
  // above met them.
  std::stable_sort(segments.begin(), segments.end(),
                   [](const std::string& a, const std::string& b) { return Rank(a) < Rank(b); });
  return segments;
}

// Builds one kind's chart. Bars keep pointers into plan.points, so the plan has to stay in place
// until DrawStackedBars returns.
void DrawStrategyChart(Drawing* drawing, const Plan& plan, const std::vector<CensusRow>& rows,
                       const std::string& kind) {
  const std::vector<std::string> names = Segments(rows, kind);
  const std::size_t machines = static_cast<std::size_t>(std::count_if(names.begin(), names.end(), IsMachine));
  StackedBars chart;
  chart.name = "strategies_" + kind;
  chart.title = "Behaviours of " + KindTitle(kind) + " in the last generation";
  chart.subtitle =
      "share of the traders over each point's runs; the key lists the behaviours bottom first, "
      "other machines by their text";
  chart.what = chart.title +
               ", one stacked bar per point of the study:\n# each behaviour's share of the kind's "
               "traders over the point's runs.";
  for (std::size_t s = 0, machine = 0; s < names.size(); ++s) {
    std::string colour = names[s] == "other" ? "#d9d9d9" : NamedColour(names[s]);
    // NamedColour has left a machine's colour empty. The counter moves on for machines alone, so
    // the hues are spread over them and not over all segments: three machines get hues 0, 1 and 2
    // of 3.
    if (IsMachine(names[s])) colour = PaleHue(machine++, std::max<std::size_t>(machines, 1));
    chart.segments.push_back({names[s], colour});
  }
  std::vector<Bar> bars;
  for (const Point& point : plan.points) {
    // Shares start at "0", so a behaviour this point lacks still fills its place and every bar has
    // one share per segment.
    Bar bar{&point, std::vector<std::string>(names.size(), "0")};
    bool listed = false;
    for (const CensusRow& row : rows) {
      // A point without rows of this kind leaves listed false and gets no bar, rather than a bar
      // of zeros.
      if (row.point != point.number || row.kind != kind) continue;
      listed = true;
      // The search cannot fail, because names was built from these same rows and this kind. If a
      // label came twice for a point, the later row's share would stand.
      bar.shares[static_cast<std::size_t>(
          std::find(names.begin(), names.end(), row.label) - names.begin())] = row.share;
    }
    if (listed) bars.push_back(std::move(bar));
  }
  DrawStackedBars(drawing, plan, chart, bars);
}

}  // namespace

std::string NamedColour(const std::string& behaviour) {
  static const std::map<std::string, const char*> kNamed = {
      {"AllC", "#2ca02c"},      {"AllD", "#d62728"},
      {"TitForTat", "#1f77b4"}, {"SuspiciousTitForTat", "#9467bd"},
      {"Grim", "#8c564b"},      {"WinStayLoseShift", "#ff7f0e"},
      {"TitForTwoTats", "#17becf"}};
  const auto it = kNamed.find(behaviour);
  return it == kNamed.end() ? "" : it->second;
}

// Converts a hue to RGB by the six sectors of the colour wheel, with low as the smallest channel
// and x as the one between. Requires i < n: the hue then stays below 6 and the sector within the
// table. For i = 1, n = 3 the hue is 2, value 0.8, and low and x 0.44, which gives "#70cc70".
std::string PaleHue(std::size_t i, std::size_t n) {
  const double hue = 6.0 * static_cast<double>(i) / static_cast<double>(n);
  const double value = i % 2 == 0 ? 0.95 : 0.8, low = value * 0.55;
  const double x = low + (value - low) * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
  const int sector = static_cast<int>(hue);
  const double rgb[6][3] = {{value, x, low}, {x, value, low}, {low, value, x},
                            {low, x, value}, {x, low, value}, {value, low, x}};
  // Room for "#", six hex digits and the closing null. No channel exceeds 0.95, so each fits two
  // digits.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x",
                static_cast<unsigned>(std::lround(255 * rgb[sector][0])),
                static_cast<unsigned>(std::lround(255 * rgb[sector][1])),
                static_cast<unsigned>(std::lround(255 * rgb[sector][2])));
  return colour;
}

void DrawStrategyCharts(Drawing* drawing, const Plan& plan, const std::filesystem::path& census) {
  const std::vector<CensusRow> rows = ReadCensusTable(census, plan, "behaviour");
  for (const std::string& kind : KindsOf(rows)) DrawStrategyChart(drawing, plan, rows, kind);
}

}  // namespace plots
