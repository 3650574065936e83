/*
 * Turns the summary table into typed rows for the line charts. Columns are looked up once by name,
 * then each record is checked and converted in file order, and the result is sorted by generation
 * at the end.
 */
#include "sweep/plots/summary.h"

#include <algorithm>
#include <array>

namespace plots {

std::vector<SummaryRow> ReadSummary(const std::filesystem::path& path, const Plan& plan) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), generation = table.Column("generation"),
                    kind = table.Column("kind");
  // Finds a measure's three columns by suffix: "avg_score" gives avg_score_mean, avg_score_ci_low
  // and avg_score_ci_high. The order mean, low, high is the one estimate passes on to Estimate.
  auto columns = [&](const std::string& measure) {
    return std::array<std::size_t, 3>{table.Column(measure + "_mean"),
                                      table.Column(measure + "_ci_low"),
                                      table.Column(measure + "_ci_high")};
  };
  const auto avg = columns("avg_score"), coop = columns("coop_rate");
  auto estimate = [&](std::size_t row, const std::array<std::size_t, 3>& c) {
    return Estimate{RealOrEmpty(table, row, c[0]), RealOrEmpty(table, row, c[1]),
                    RealOrEmpty(table, row, c[2])};
  };
  std::vector<SummaryRow> rows;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const int number = PointNumber(plan, table, i, point);
    const std::string& kindName = KindField(table, i, kind, true);
    // The cap keeps the cast to int in range. Any generation above 1073741824 becomes that number,
    // so such rows would share one generation.
    rows.push_back({number, static_cast<int>(std::min(WholeNumber(table, i, generation), 1LL << 30)),
                    kindName, estimate(i, avg), estimate(i, coop)});
  }
  if (rows.empty()) throw PlotError(path.string() + " holds no generations to plot");
  std::stable_sort(rows.begin(), rows.end(), [](const SummaryRow& a, const SummaryRow& b) {
    return a.generation < b.generation;
  });
  return rows;
}

}  // namespace plots
