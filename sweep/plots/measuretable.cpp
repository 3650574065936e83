/*
 * Reads the table of means into nested maps, adds the values of single runs beside them on
 * request, and hands both out as one series per point. The constructor fills the means, and
 * AddRuns depends on them, because it takes a run's values only at generations where the point has
 * a mean. AddRuns appends, so it is to be called once, and before Of if the runs are wanted.
 */
#include "sweep/plots/measuretable.h"

#include <algorithm>
#include <array>

#include "sweep/results/measures.h"

namespace plots {

namespace {

// The files a run's drawn measures come from, and those measures: the ones
// the network and trait charts draw (coop_random and states have no chart),
// so that a large study keeps no values it does not draw.
struct RunSource {
  const char* file;
  std::vector<std::string> measures;
  // Points to the member function that fills a MeasureTable from this file, so that one loop in
  // AddRuns serves both files.
  std::string (MeasureTable::*add)(const CsvTable&, const std::string&, int, const GenerationFilter&);
};

const std::array<RunSource, 2> kRunSources = {{
    {"network-metrics.csv",
     {"traders", "trading", "partners_mean", "partners_max", "loyalty_mean", "repeat_rate", "pairs", "density",
      "components", "largest_component"},
     &MeasureTable::AddNetwork},
    {"traits.csv", {"p_cc", "p_cd", "p_dc", "p_dd"}, &MeasureTable::AddTraits},
}};

}  // namespace

MeasureSeries::MeasureSeries(const std::filesystem::path& path, const Plan& plan) : _plan(plan) {
  const Table table = LoadTable(path);
  const std::size_t point = table.Column("point"), generation = table.Column("generation"),
                    kind = table.Column("kind"), measure = table.Column("measure"),
                    mean = table.Column("mean"), low = table.Column("ci_low"),
                    high = table.Column("ci_high");
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const int number = PointNumber(plan, table, i, point);
    const std::string& kindName = KindField(table, i, kind, true);
    // Capped at 2^30 so that the conversion to int cannot overflow. A later row with the same
    // kind, measure, point and generation replaces the earlier one, and the map keeps the
    // generations in the increasing order that Series requires.
    const int g = static_cast<int>(std::min(WholeNumber(table, i, generation), 1LL << 30));
    _rows[{kindName, table.csv.rows[i][measure]}][number][g] =
        Estimate{RealOrEmpty(table, i, mean), RealOrEmpty(table, i, low),
                 RealOrEmpty(table, i, high)};
  }
}

void MeasureSeries::AddRuns(const StudyData& study) {
  for (const RunSource& source : kRunSources) {
    for (const Point& point : _plan.points) {
      std::size_t drawn = 0;
      for (int run : point.runs) {
        if (drawn == kRunsDrawnPerPoint) break;
        if (!study.CompletedOk(run) || !study.files.Has(run, source.file)) continue;
        // Counted per file and point and before reading, so a run whose values all turn out
        // missing still uses up one of the places.
        ++drawn;
        CsvTable table;
        if (std::string error = study.files.ReadTable(run, source.file, &table); !error.empty()) {
          throw PlotError(error);
        }
        // The run alone, as the only run of point 1.
        MeasureTable values(1);
        if (std::string error = (values.*source.add)(table, study.files.Where(run, source.file), 1, GenerationFilter());
            !error.empty()) {
          throw PlotError(error);
        }
        for (const std::string& measure : source.measures) {
          for (const char* kind : kKinds) {
            const auto rows = _rows.find({kind, measure});
            if (rows == _rows.end()) continue;
            const auto means = rows->second.find(point.number);
            if (means == rows->second.end()) continue;
            Series::Run line{run, {}};
            for (const auto& [generation, estimate] : means->second) {
              const std::vector<double>* value = values.Values(1, generation, kind, measure);
              // The table holds this one run, so the front value is the run's own. No entry or an
              // empty one becomes "?", which keeps the run's line on the same generations as the
              // mean.
              line.values.emplace_back(generation, value && !value->empty() ? CsvNumber(value->front()) : "?");
            }
            _runs[{kind, measure}][point.number].push_back(std::move(line));
          }
        }
      }
    }
  }
}

bool MeasureSeries::Has(const std::string& kind, const std::string& measure) const {
  return _rows.count({kind, measure}) > 0;
}

std::vector<Series> MeasureSeries::Of(const std::string& kind, const std::string& measure) const {
  std::vector<Series> series;
  const auto rows = _rows.find({kind, measure});
  const auto runs = _runs.find({kind, measure});
  for (const Point& point : _plan.points) {
    // A point without rows still gets its place, so result i belongs to plan point i. The pointer
    // leads into the plan, which must outlive the returned series too.
    Series s{&point, {}, {}};
    if (rows != _rows.end()) {
      if (const auto it = rows->second.find(point.number); it != rows->second.end()) {
        s.rows.assign(it->second.begin(), it->second.end());
      }
    }
    if (runs != _runs.end()) {
      if (const auto it = runs->second.find(point.number); it != runs->second.end()) s.runs = it->second;
    }
    series.push_back(std::move(s));
  }
  return series;
}

}  // namespace plots
