/*
 * Tallies the last generation of each run's table into per-point, per-kind maps from family to
 * number of traders, and prints a point's tallies as CSV rows with shares. Add checks the whole
 * table before it touches the tallies, so a rejected table leaves them unchanged, and repeated
 * calls for a point add up. Rows reflects what has been added by then. Both take a point from 1 up
 * to the constructor's count.
 */
#include "sweep/results/families.h"

#include <algorithm>
#include <utility>

namespace {

// The position here is the index into a point's maps, for Add and Rows alike.
constexpr std::array<const char*, 3> kKinds = {"PureBuyer", "PureSeller", "BuyerSeller"};

}  // namespace

FamilyCensus::FamilyCensus(int points) : _points(static_cast<std::size_t>(points)) {}

std::string FamilyCensus::Add(const CsvTable& table, const std::string& file, int point) {
  std::size_t columns[3];
  const char* names[3] = {"generation", "kind", "family"};
  for (int c = 0; c < 3; ++c) {
    columns[c] = table.Column(names[c]);
    if (columns[c] == std::string::npos) return file + ":1: no column " + names[c];
  }
  // Checked first, then the last generation's rows counted.
  std::vector<std::pair<long long, std::size_t>> rows;  // generation, kind
  long long last = 0;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const std::string where = file + ":" + std::to_string(r + 2) + ": ";
    const std::string& text = table.rows[r][columns[0]];
    long long generation = 0;
    if (!ParseNumber(text, &generation) || generation < 1) {
      return where + "generation \"" + text + "\" is not a whole number from 1";
    }
    const std::string& kind = table.rows[r][columns[1]];
    const auto k = std::find(kKinds.begin(), kKinds.end(), kind);
    if (k == kKinds.end()) {
      return where + "kind \"" + kind + "\" is not PureBuyer, PureSeller or BuyerSeller";
    }
    if (table.rows[r][columns[2]].empty()) return where + "no family";
    rows.emplace_back(generation, static_cast<std::size_t>(k - kKinds.begin()));
    last = std::max(last, generation);
  }
  auto& kinds = _points[static_cast<std::size_t>(point - 1)];
  // Each row passed the checks above, so rows[r] and table.rows[r] are the same trader. With
  // generations 1, 2, 2 the last two rows are counted; an empty table counts nothing.
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].first == last) ++kinds[rows[r].second][table.rows[r][columns[2]]];
  }
  return "";
}

std::string FamilyCensus::Rows(int point, const std::string& prefix) const {
  std::string rows;
  const auto& kinds = _points[static_cast<std::size_t>(point - 1)];
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    long long all = 0;
    // A family enters the map when first counted, so all is 0 only when the loop below has nothing
    // to divide.
    for (const auto& [family, traders] : kinds[k]) all += traders;
    // The map holds the families in the order of their text, so a stable
    // sort by count breaks ties by the text.
    std::vector<std::pair<std::string, long long>> families(kinds[k].begin(), kinds[k].end());
    std::stable_sort(families.begin(), families.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [family, traders] : families) {
      rows += prefix + CsvLine({kKinds[k], family, std::to_string(traders),
                                CsvNumber(static_cast<double>(traders) / static_cast<double>(all))});
    }
  }
  return rows;
}
