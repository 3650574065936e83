/*
 * Reads the measures table once into nested maps and hands out line chart series from them. The
 * constructor checks the fields as it stores them, so lookups need no further checks.
 */
#include "sweep/plots/measuretable.h"

#include <algorithm>

namespace plots {

MeasureSeries::MeasureSeries(const std::filesystem::path& path, const Plan& plan) : _plan(plan) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), generation = table.Column("generation"),
                    kind = table.Column("kind"), measure = table.Column("measure"),
                    mean = table.Column("mean"), low = table.Column("ci_low"),
                    high = table.Column("ci_high");
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const int number = PointNumber(plan, table, i, point);
    const std::string& kindName = KindField(table, i, kind, true);
    // The cap of 2^30 keeps the cast within int.
    const int g = static_cast<int>(std::min(WholeNumber(table, i, generation), 1LL << 30));
    // A repeated row replaces the earlier one. The ordered inner map yields the increasing
    // generations that Series requires.
    _rows[{kindName, table.csv.rows[i][measure]}][number][g] =
        Estimate{RealOrEmpty(table, i, mean), RealOrEmpty(table, i, low),
                 RealOrEmpty(table, i, high)};
  }
}

bool MeasureSeries::Has(const std::string& kind, const std::string& measure) const {
  return _rows.count({kind, measure}) > 0;
}

// Points without rows stay in as empty series, so entry i belongs to the plan's point i. Each
// series points into the plan.
std::vector<Series> MeasureSeries::Of(const std::string& kind, const std::string& measure) const {
  std::vector<Series> series;
  const auto rows = _rows.find({kind, measure});
  for (const Point& point : _plan.points) {
    Series s{&point, {}};
    if (rows != _rows.end()) {
      if (const auto it = rows->second.find(point.number); it != rows->second.end()) {
        s.rows.assign(it->second.begin(), it->second.end());
      }
    }
    series.push_back(std::move(s));
  }
  return series;
}

}  // namespace plots
