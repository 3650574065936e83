/*
 * Draws one stacked bar chart per kind of trader in the census table, showing how its behaviour
 * families share each point of the study. The table is read once; for each kind, Leading ranks the
 * families by traders and DrawFamilyChart gives the top ones a segment of their own and pools the
 * rest. The order of Leading's result is the order of the segments and of each bar's shares, so
 * the three must stay in step.
 */
#include "sweep/plots/familychart.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "sweep/plots/stackedbars.h"
#include "sweep/plots/strategychart.h"

namespace plots {

namespace {

// The families of the named behaviours, as the traits file writes them.
const std::map<std::string, std::string>& NamedFamilies() {
  // A key must match a row's label character for character; a family not listed here is drawn
  // under its bare label in a pale hue.
  static const std::map<std::string, std::string> kFamilies = {
      {"c11--", "AllC"},     {"d--00", "AllD"},           {"c1010", "TitForTat"},
      {"d1010", "SuspiciousTitForTat"}, {"c1000", "Grim"}, {"c1001", "WinStayLoseShift"},
      {"c1110", "TitForTwoTats"}};
  return kFamilies;
}

// The kind's most frequent families over all points, by traders, ties by
// their text.
std::vector<std::string> Leading(const std::vector<CensusRow>& rows, const std::string& kind) {
  std::map<std::string, long long> traders;
  for (const CensusRow& row : rows) {
    if (row.kind == kind) traders[row.label] += row.traders;
  }
  std::vector<std::pair<std::string, long long>> order(traders.begin(), traders.end());
  // The map hands the labels over in text order and the stable sort keeps it among equals: with 40
  // traders each, "c1000" comes before "d--00".
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> leading;
  for (std::size_t i = 0; i < order.size() && i < kNamedFamilies; ++i) {
    leading.push_back(order[i].first);
  }
  return leading;
}

void DrawFamilyChart(Drawing* drawing, const Plan& plan, const std::vector<CensusRow>& rows,
                     const std::string& kind) {
  const std::vector<std::string> leading = Leading(rows, kind);
  StackedBars chart;
  chart.name = "families_" + kind;
  chart.title = "Behaviour families of " + KindTitle(kind) + " in the last generation";
  chart.subtitle = "family: first move, then p_cc p_cd p_dc p_dd as 1 (at least 0.5), 0 or - "
                   "(never reached); share of the traders over each point's runs";
  chart.what = chart.title +
               ", one stacked bar per point of the study:\n# each family's share of the kind's "
               "traders over the point's runs.";
  std::size_t pale = 0;
  for (const std::string& family : leading) {
    const auto named = NamedFamilies().find(family);
    if (named != NamedFamilies().end()) {
      chart.segments.push_back({family + " (" + named->second + ")", NamedColour(named->second)});
    } else {
      // The counter moves on only for families without a name, so their hue indices run 0, 1, 2
      // without gaps.
      chart.segments.push_back({family, PaleHue(pale++, leading.size())});
    }
  }
  // Must stay last: a label missing from leading is looked up to the index leading.size(), which
  // is this segment. With three leading families, such a label gets index 3.
  chart.segments.push_back({"other families", "#d9d9d9"});
  std::vector<Bar> bars;
  for (const Point& point : plan.points) {
    std::vector<double> shares(chart.segments.size(), 0.0);
    bool listed = false;
    for (const CensusRow& row : rows) {
      if (row.point != point.number || row.kind != kind) continue;
      listed = true;
      const auto at = std::find(leading.begin(), leading.end(), row.label) - leading.begin();
      // Added rather than assigned, since several families can fall into the last segment.
      shares[static_cast<std::size_t>(at)] += std::stod(row.share);
    }
    // A point without rows of this kind gets no bar at all, not one of zeros.
    if (!listed) continue;
    Bar bar{&point, {}};
    for (double share : shares) bar.shares.push_back(CsvNumber(share));
    bars.push_back(std::move(bar));
  }
  DrawStackedBars(drawing, plan, chart, bars);
}

}  // namespace

void DrawFamilyCharts(Drawing* drawing, const Plan& plan, const std::filesystem::path& families) {
  const std::vector<CensusRow> rows = ReadCensusTable(families, plan, "family");
  for (const std::string& kind : KindsOf(rows)) DrawFamilyChart(drawing, plan, rows, kind);
}

}  // namespace plots
