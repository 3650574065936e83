/*
 * Gathers the per-generation figures of a study's runs into cells, one per point, generation and
 * kind, and writes them as summary or distribution rows. The network, trait and market Add methods
 * look up their columns, parse each row through RowReader and push values into the cell's vectors,
 * while AddCoalescence gets its value ready made. A measure is known throughout by its index in
 * kNames, which is also its index in Cell::values. A cell's flags record which sources reached it,
 * and Wanted turns them into the rows to write. Output covers just the runs added so far, so a
 * point's runs are added before its rows are asked for.
 */
#include "sweep/results/measures.h"

#include <algorithm>
#include <cmath>

#include "sweep/results/outcomes.h"
#include "sweep/results/stats.h"
#include "sweep/study/datafiles.h"

namespace {

// Network measures first, then traits; the all-only ones last among the
// network measures.
constexpr std::array<const char*, MeasureTable::kMeasures> kNames = {
    "traders", "trading", "partners_mean", "partners_max", "loyalty_mean", "repeat_rate",
    "pairs",   "density", "components",    "largest_component",
    "coop_random", "p_cc", "p_cd", "p_dc", "p_dd", "states", "coalescence",
    "cc_share", "cd_share", "dc_share", "dd_share", "trade_payoff", "refusal_payoff",
    "wallflower_payoff", "wallflower_share", "isolated_share", "score_mean", "score_sd",
    "seller_gain", "efficiency"};
// Bounds within kNames: 0-5 are network measures for each kind, 6-9 network for all only, 10-15
// traits, 16 coalescence, 17-27 market, 28-29 market for all only. A name inserted or moved above
// must shift these, as the Add methods and Wanted choose measures by them.
constexpr std::size_t kFirstAllOnly = 6, kFirstTrait = 10, kCoalescence = 16, kFirstMarket = 17,
                      kFirstMarketAllOnly = 28;

// A kind's position is its number in Key, so this order is also the order of the output rows, and
// "all" must stay at kAll.
constexpr std::array<const char*, 4> kKinds = {"PureBuyer", "PureSeller", "BuyerSeller", "all"};
constexpr int kAll = 3;

// The text must match exactly. Callers test for -1 before they use the result as an index.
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
  // Keeps references, not copies, so the table and the file name must outlive the reader.
  RowReader(const CsvTable& table, const std::string& file) : _table(table), _file(file) {}

  // Must succeed before Generation or Kind is called, because they use the positions of these two
  // columns without testing that they exist. The positions are appended in kNames order, so
  // columns[i] belongs to measure first + i.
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

  // The largest generation the table lists (rows that give none ignored:
  // they fail where they stand).
  long long LastGeneration() const {
    // Stays 0 for a table without a usable generation.
    long long last = 0, generation = 0;
    const std::size_t column = _table.Column("generation");
    for (const std::vector<std::string>& row : _table.rows) {
      // This scan runs ahead of the row checks, so it tests the row's length itself and passes
      // over text that does not parse.
      if (column < row.size() && ParseNumber(row[column], &generation)) last = std::max(last, generation);
    }
    return last;
  }

  std::string Generation(std::size_t row, long long* generation) const {
    const std::string& text = _table.rows[row][_table.Column("generation")];
    if (!ParseNumber(text, generation) || *generation < 1) {
      return Where(row) + "generation \"" + text + "\" is not a whole number from 1";
    }
    return "";
  }

  // The row's kind, as KindIndex numbers it: one of the traders' kinds, or
  // all where the table has rows of every trader.
  std::string Kind(std::size_t row, bool withAll, int* kind) const {
    const std::string& text = _table.rows[row][_table.Column("kind")];
    *kind = KindIndex(text);
    // The index is already stored when this test fails, and may be -1, so a caller must stop on
    // the error and not use it.
    if (*kind < 0 || (!withAll && *kind == kAll)) {
      return Where(row) + "kind \"" + text + "\" is not PureBuyer, PureSeller" +
             (withAll ? ", BuyerSeller or all" : " or BuyerSeller");
    }
    return "";
  }

  // The field as a number; *present false for an empty field.
  std::string Number(std::size_t row, std::size_t column, double* value, bool* present) const {
    const std::string& text = _table.rows[row][column];
    *present = !text.empty();
    // An empty field is no error: value keeps what the caller put there, and present tells it
    // apart from a real 0.
    if (text.empty()) return "";
    // The finite test keeps an infinity or NaN that parses out of the means.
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

// All the points' maps are made here, and each Add method touches the map of its own point alone,
// which is what lets different points be filled at once.
MeasureTable::MeasureTable(int points) : _points(static_cast<std::size_t>(points)) {}

std::string MeasureTable::AddNetwork(const CsvTable& table, const std::string& file, int point,
                                     const GenerationFilter& generations) {
  RowReader reader(table, file);
  std::vector<std::size_t> columns;
  if (std::string error = reader.Columns(0, kFirstTrait, &columns); !error.empty()) return error;
  // The filter may depend on the run's last generation, which has to be known before the first row
  // is judged. A filter that keeps everything saves the extra pass.
  const long long last = generations.KeepsAll() ? 0 : reader.LastGeneration();
  std::map<Key, Cell>& cells = _points[static_cast<std::size_t>(point - 1)];
  Cell unkept;  // takes the values of the generations not kept
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    long long generation = 0;
    if (std::string error = reader.Generation(r, &generation); !error.empty()) return error;
    int k = 0;
    if (std::string error = reader.Kind(r, true, &k); !error.empty()) return error;
    // A row that is not kept still goes through the same parsing, so its errors are reported, but
    // its values go to a cell dropped on return.
    Cell& cell = generations.Keeps(generation, last) ? cells[{generation, k}] : unkept;
    // Set even if all the row's fields are empty, so that Rows still lists the measures, with 0
    // runs.
    cell.network = true;
    for (std::size_t m = 0; m < kFirstTrait; ++m) {
      double value = 0;
      bool present = false;
      if (std::string error = reader.Number(r, columns[m], &value, &present); !error.empty()) {
        return error;
      }
      // A single kind's fields for the all-only measures are checked as numbers and then dropped,
      // in step with Wanted.
      if (present && (k == kAll || m < kFirstAllOnly)) cell.values[m].push_back(value);
    }
  }
  return "";
}

// Averages within the run first, so that a run weighs the same in the point's mean however many
// traders it has. For p_cc fields of 0.2, empty and 0.6 the sum is 0.8 and the count 2, and the
// run gives the one value 0.4.
std::string MeasureTable::AddTraits(const CsvTable& table, const std::string& file, int point,
                                    const GenerationFilter& generations) {
  RowReader reader(table, file);
  std::vector<std::size_t> columns;
  if (std::string error = reader.Columns(kFirstTrait, kCoalescence, &columns); !error.empty()) {
    return error;
  }
  const long long last = generations.KeepsAll() ? 0 : reader.LastGeneration();
  // This run's sums and counts per generation, kind and trait measure.
  struct Sums {
    std::array<double, kCoalescence - kFirstTrait> sum{};
    std::array<long long, kCoalescence - kFirstTrait> count{};
  };
  std::map<Key, Sums> run;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    long long generation = 0;
    if (std::string error = reader.Generation(r, &generation); !error.empty()) return error;
    int k = 0;
    if (std::string error = reader.Kind(r, false, &k); !error.empty()) return error;
    // The first row of a generation and kind creates its sums at zero, even if its trait fields
    // are empty, so the cell is marked below in either case.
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
  // The point's cells are first touched here, after the whole file has passed, so a file with an
  // error adds nothing.
  std::map<Key, Cell>& cells = _points[static_cast<std::size_t>(point - 1)];
  for (const auto& [key, sums] : run) {
    if (!generations.Keeps(key.first, last)) continue;
    Cell& cell = cells[key];
    cell.traits = true;
    for (std::size_t t = 0; t < sums.sum.size(); ++t) {
      // With no trader having the field there is no mean: the run is left out, and 0 / 0 is
      // avoided.
      if (sums.count[t] > 0) {
        cell.values[kFirstTrait + t].push_back(sums.sum[t] / static_cast<double>(sums.count[t]));
      }
    }
  }
  return "";
}

// The flag is set even without a value, so a run whose lines do not meet still brings the
// coalescence row into the output, though it is not counted in runs. The cell is created if no
// other source has made it.
void MeasureTable::AddCoalescence(int point, long long generation, int kind,
                                  std::optional<long long> value) {
  Cell& cell = _points[static_cast<std::size_t>(point - 1)][{generation, kind}];
  cell.lineage = true;
  if (value) cell.values[kCoalescence].push_back(static_cast<double>(*value));
}

std::string MeasureTable::AddMarket(const CsvTable& table, const std::string& file, int point, double cycles) {
  RowReader reader(table, file);
  // The code below picks fields by their position here: 0 traders, 1 games, 2-5 the outcome
  // counts, 6-8 the payoff sums, 9 wallflower_cycles, 10 isolated, 11-14 the figures taken over
  // unchanged. A change of order must be carried through to those indices.
  const char* const counts[] = {"traders", "games", "cc", "cd", "dc", "dd", "trade_payoff", "refusal_payoff",
                                "wallflower_payoff", "wallflower_cycles", "isolated", "score_mean", "score_sd",
                                "seller_gain", "efficiency"};
  std::vector<std::size_t> columns;
  // Columns is not used here since it looks for measure names, while this file holds raw counts
  // from which the shares are worked out.
  for (const char* name : {"generation", "kind"}) {
    if (table.Column(name) == std::string::npos) return file + ":1: no column " + name;
  }
  for (const char* name : counts) {
    columns.push_back(table.Column(name));
    if (columns.back() == std::string::npos) return file + ":1: no column " + name;
  }
  std::map<Key, Cell>& cells = _points[static_cast<std::size_t>(point - 1)];
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    long long generation = 0;
    if (std::string error = reader.Generation(r, &generation); !error.empty()) return error;
    int k = 0;
    if (std::string error = reader.Kind(r, true, &k); !error.empty()) return error;
    // An empty field leaves 0 in v, so each use below asks present first.
    std::array<double, std::size(counts)> v{};
    std::array<bool, std::size(counts)> present{};
    for (std::size_t c = 0; c < columns.size(); ++c) {
      bool has = false;
      if (std::string error = reader.Number(r, columns[c], &v[c], &has); !error.empty()) return error;
      present[c] = has;
    }
    Cell& cell = cells[{generation, k}];
    cell.market = true;
    auto put = [&](std::size_t measure, double value) { cell.values[measure].push_back(value); };
    // Slots are the trader-cycles of a generation: 40 traders over 150 cycles make 6000, and 300
    // wallflower_cycles then give a wallflower_share of 0.05.
    const double traders = v[0], games = v[1], slots = traders * cycles;
    for (std::size_t s = 0; s < 4; ++s) {
      // Each outcome over games: 150 cc in 200 games is 0.75. Without games the run gives no
      // value, not a 0 that would pull the mean down.
      if (present[1] && present[2 + s] && games > 0) put(kFirstMarket + s, v[2 + s] / games);
    }
    for (std::size_t s = 0; s < 3; ++s) {
      if (present[0] && present[6 + s] && slots > 0) put(kFirstMarket + 4 + s, v[6 + s] / slots);
    }
    if (present[0] && present[9] && slots > 0) put(kFirstMarket + 7, v[9] / slots);
    if (present[0] && present[10] && traders > 0) put(kFirstMarket + 8, v[10] / traders);
    for (std::size_t s = 0; s < 4; ++s) {
      // True for s of 2 and 3, seller_gain and efficiency (indices 28 and 29); the two score
      // figures are taken for each kind.
      const bool allOnly = kFirstMarket + 9 + s >= kFirstMarketAllOnly;
      if (present[11 + s] && (k == kAll || !allOnly)) put(kFirstMarket + 9 + s, v[11 + s]);
    }
  }
  return "";
}

// Has to agree with what the Add methods store, or values would go unwritten. The tests run up the
// index ranges, each relying on the earlier ones having returned.
bool MeasureTable::Wanted(const Cell& cell, std::size_t m, int kind) {
  if (m < kFirstTrait) return cell.network && (m < kFirstAllOnly || kind == kAll);
  if (m < kCoalescence) return cell.traits;
  if (m == kCoalescence) return cell.lineage;
  return cell.market && (m < kFirstMarketAllOnly || kind == kAll);
}

// The map's key order gives rows by generation and then kind without sorting. A wanted measure
// without values still gets its row, with a count of 0.
std::string MeasureTable::Rows(int point, const std::string& prefix) const {
  std::string rows;
  for (const auto& [key, cell] : _points[static_cast<std::size_t>(point - 1)]) {
    const std::string lead =
        prefix + std::to_string(key.first) + "," + kKinds[static_cast<std::size_t>(key.second)] + ",";
    for (std::size_t m = 0; m < kMeasures; ++m) {
      if (!Wanted(cell, m, key.second)) continue;
      rows += lead + kNames[m] + "," + std::to_string(cell.values[m].size()) + "," +
              SummaryFields(cell.values[m]) + "\n";
    }
  }
  return rows;
}

std::vector<std::string> MeasureTable::Names() { return {kNames.begin(), kNames.end()}; }

// The name is checked first, so RecordKeyOfMeasure is asked about names in kNames only; a null key
// from it also gives "".
std::string MeasureTable::FileOf(const std::string& measure) {
  const bool known = std::find(kNames.begin(), kNames.end(), measure) != kNames.end();
  const char* key = known ? RecordKeyOfMeasure(measure) : nullptr;
  return key == nullptr ? "" : DataFileName(key);
}

// Null for an unknown measure or kind, or where the point has no such cell. A cell has a vector
// for each measure, so the result can also point to an empty one. The pointer leads into the table
// itself, and a later Add to that cell changes what it shows.
const std::vector<double>* MeasureTable::Values(int point, long long generation, const std::string& kind,
                                                const std::string& measure) const {
  const auto m = std::find(kNames.begin(), kNames.end(), measure);
  const int k = KindIndex(kind);
  if (m == kNames.end() || k < 0) return nullptr;
  const auto& cells = _points[static_cast<std::size_t>(point - 1)];
  const auto it = cells.find({generation, k});
  return it == cells.end() ? nullptr : &it->second.values[static_cast<std::size_t>(m - kNames.begin())];
}

std::string MeasureTable::DistributionRows(int point, const std::string& lead, long long generation,
                                           const std::string& kind) const {
  const int k = KindIndex(kind);
  const std::map<Key, Cell>& cells = _points[static_cast<std::size_t>(point - 1)];
  const auto it = cells.find({generation, k});
  // An unknown kind gives -1, which must not reach Wanted or the cell.
  if (k < 0 || it == cells.end()) return "";
  std::string rows;
  for (std::size_t m = 0; m < kMeasures; ++m) {
    // The values are passed by copy and sorted there, so the stored ones stay in the order added.
    if (Wanted(it->second, m, k)) rows += DistributionRow(lead + kNames[m] + ",", it->second.values[m]);
  }
  return rows;
}
