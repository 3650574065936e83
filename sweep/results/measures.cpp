#include "sweep/results/measures.h"

#include <algorithm>
#include <cmath>

#include "sweep/results/stats.h"

namespace {

// Network measures first, then traits; the all-only ones last among the
// network measures.
constexpr std::array<const char*, MeasureTable::kMeasures> kNames = {
    "traders", "trading", "partners_mean", "partners_max", "loyalty_mean", "repeat_rate",
    "pairs",   "density", "components",    "largest_component",
    "coop_random", "p_cc", "p_cd", "p_dc", "p_dd", "states", "coalescence"};
constexpr std::size_t kFirstAllOnly = 6, kFirstTrait = 10, kCoalescence = 16;

constexpr std::array<const char*, 4> kKinds = {"PureBuyer", "PureSeller", "BuyerSeller", "all"};
constexpr int kAll = 3;

int KindIndex(const std::string& kind) {
  for (std::size_t i = 0; i < kKinds.size(); ++i) {
    if (kind == kKinds[i]) return static_cast<int>(i);
  }
  return -1;
}

// Reads the fields a table gives a cell: the columns, the row's place and
// its generation and kind.
class RowReader {
 public:
  RowReader(const CsvTable& table, const std::string& file) : _table(table), _file(file) {}

  std::string Columns(std::size_t first, std::size_t end, std::vector<std::size_t>* columns) {
    for (const char* name : {"generation", "kind"}) {
      if (_table.Column(name) == std::string::npos) return _file + ":1: no column " + name;
    }
    for (std::size_t m = first; m < end; ++m) {
      columns->push_back(_table.Column(kNames[m]));
      if (columns->back() == std::string::npos) return _file + ":1: no column " + kNames[m];
    }
    return "";
  }

  std::string Where(std::size_t row) const { return _file + ":" + std::to_string(row + 2) + ": "; }

  std::string Generation(std::size_t row, long long* generation) const {
    const std::string& text = _table.rows[row][_table.Column("generation")];
    if (!ParseNumber(text, generation) || *generation < 1) {
      return Where(row) + "generation \"" + text + "\" is not a whole number from 1";
    }
    return "";
  }

  // The field as a number; *present false for an empty field.
  std::string Number(std::size_t row, std::size_t column, double* value, bool* present) const {
    const std::string& text = _table.rows[row][column];
    *present = !text.empty();
    if (text.empty()) return "";
    if (!ParseNumber(text, value) || !std::isfinite(*value)) {
      return Where(row) + _table.header[column] + " \"" + text + "\" is not a number";
    }
    return "";
  }

 private:
  const CsvTable& _table;
  const std::string& _file;
};

}  // namespace

MeasureTable::MeasureTable(int points) : _points(static_cast<std::size_t>(points)) {}

std::string MeasureTable::AddNetwork(const CsvTable& table, const std::string& file, int point) {
  RowReader reader(table, file);
  std::vector<std::size_t> columns;
  if (std::string error = reader.Columns(0, kFirstTrait, &columns); !error.empty()) return error;
  std::map<Key, Cell>& cells = _points[static_cast<std::size_t>(point - 1)];
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    long long generation = 0;
    if (std::string error = reader.Generation(r, &generation); !error.empty()) return error;
    const std::string& kind = table.rows[r][table.Column("kind")];
    const int k = KindIndex(kind);
    if (k < 0) {
      return reader.Where(r) + "kind \"" + kind +
             "\" is not PureBuyer, PureSeller, BuyerSeller or all";
    }
    Cell& cell = cells[{generation, k}];
    cell.network = true;
    for (std::size_t m = 0; m < kFirstTrait; ++m) {
      double value = 0;
      bool present = false;
      if (std::string error = reader.Number(r, columns[m], &value, &present); !error.empty()) {
        return error;
      }
      if (present && (k == kAll || m < kFirstAllOnly)) cell.values[m].push_back(value);
    }
  }
  return "";
}

std::string MeasureTable::AddTraits(const CsvTable& table, const std::string& file, int point) {
  RowReader reader(table, file);
  std::vector<std::size_t> columns;
  if (std::string error = reader.Columns(kFirstTrait, kCoalescence, &columns); !error.empty()) {
    return error;
  }
  // This run's sums and counts per generation, kind and trait measure.
  struct Sums {
    std::array<double, kCoalescence - kFirstTrait> sum{};
    std::array<long long, kCoalescence - kFirstTrait> count{};
  };
  std::map<Key, Sums> run;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    long long generation = 0;
    if (std::string error = reader.Generation(r, &generation); !error.empty()) return error;
    const std::string& kind = table.rows[r][table.Column("kind")];
    const int k = KindIndex(kind);
    if (k < 0 || k == kAll) {
      return reader.Where(r) + "kind \"" + kind + "\" is not PureBuyer, PureSeller or BuyerSeller";
    }
    Sums& sums = run[{generation, k}];
    for (std::size_t t = 0; t < columns.size(); ++t) {
      double value = 0;
      bool present = false;
      if (std::string error = reader.Number(r, columns[t], &value, &present); !error.empty()) {
        return error;
      }
      if (present) {
        sums.sum[t] += value;
        ++sums.count[t];
      }
    }
  }
  std::map<Key, Cell>& cells = _points[static_cast<std::size_t>(point - 1)];
  for (const auto& [key, sums] : run) {
    Cell& cell = cells[key];
    cell.traits = true;
    for (std::size_t t = 0; t < sums.sum.size(); ++t) {
      if (sums.count[t] > 0) {
        cell.values[kFirstTrait + t].push_back(sums.sum[t] / static_cast<double>(sums.count[t]));
      }
    }
  }
  return "";
}

void MeasureTable::AddCoalescence(int point, long long generation, int kind,
                                  std::optional<long long> value) {
  Cell& cell = _points[static_cast<std::size_t>(point - 1)][{generation, kind}];
  cell.lineage = true;
  if (value) cell.values[kCoalescence].push_back(static_cast<double>(*value));
}

std::string MeasureTable::Rows(int point, const std::string& prefix) const {
  std::string rows;
  for (const auto& [key, cell] : _points[static_cast<std::size_t>(point - 1)]) {
    const std::string lead =
        prefix + std::to_string(key.first) + "," + kKinds[static_cast<std::size_t>(key.second)] + ",";
    for (std::size_t m = 0; m < kMeasures; ++m) {
      const bool wanted = m < kFirstTrait
                              ? cell.network && (m < kFirstAllOnly || key.second == kAll)
                              : m < kCoalescence ? cell.traits : cell.lineage;
      if (!wanted) continue;
      rows += lead + kNames[m] + "," + std::to_string(cell.values[m].size()) + "," +
              SummaryFields(cell.values[m]) + "\n";
    }
  }
  return rows;
}

std::vector<std::string> MeasureTable::Names() { return {kNames.begin(), kNames.end()}; }

const std::vector<double>* MeasureTable::Values(int point, long long generation, const std::string& kind,
                                                const std::string& measure) const {
  const auto m = std::find(kNames.begin(), kNames.end(), measure);
  const int k = KindIndex(kind);
  if (m == kNames.end() || k < 0) return nullptr;
  const auto& cells = _points[static_cast<std::size_t>(point - 1)];
  const auto it = cells.find({generation, k});
  return it == cells.end() ? nullptr : &it->second.values[static_cast<std::size_t>(m - kNames.begin())];
}
