#include "sweep/results/collect.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sweep/results/census.h"
#include "sweep/io/csvtable.h"
#include "sweep/results/families.h"
#include "sweep/results/lineages.h"
#include "sweep/io/files.h"
#include "sweep/results/measures.h"
#include "sweep/results/outcomes.h"
#include "sweep/study/plan.h"
#include "sweep/results/runfiles.h"
#include "sweep/results/stats.h"
#include "sweep/run/pool.h"
#include "sweep/run/status.h"

namespace fs = std::filesystem;

namespace {

const char* const kNeeded[] = {"generation", "kind", "avg_score", "moves", "cooperations"};

// The samples of one generation and kind of one point.
struct Cell {
  std::string generation;
  std::string kind;
  std::vector<double> scores;
  std::vector<double> coopRates;
};

// The cells of a point, in the order its metrics files list them.
struct PointCells {
  std::vector<Cell> cells;
  std::map<std::pair<std::string, std::string>, std::size_t> index;
  long long last = 0;  // the last generation of its runs, known when generations are left out

  Cell& At(const std::string& generation, const std::string& kind) {
    const auto [it, fresh] = index.emplace(std::make_pair(generation, kind), cells.size());
    if (fresh) cells.push_back({generation, kind, {}, {}});
    return cells[it->second];
  }
};

std::string Header(const StudyPlan& plan, const std::vector<std::string>& tail) {
  std::vector<std::string> header = {"run", "point"};
  header.insert(header.end(), plan.gridKeys.begin(), plan.gridKeys.end());
  header.push_back("RandomSeed");
  header.insert(header.end(), tail.begin(), tail.end());
  return CsvLine(header);
}

std::string Prefix(const std::vector<std::string>& fields) {
  std::string line = CsvLine(fields);
  line.back() = ',';
  return line;
}

// The tables of collect, in the order of kTableNames: results.csv, then
// the tables of rows per point.
enum Table {
  kResults, kSummary, kStrategies, kMeasures, kFamilies, kHistory, kOrigins, kOutcomes, kDistributions, kTables
};
const char* const kTableNames[kTables] = {"results.csv",        "summary.csv", "strategies.csv",
                                          "measures.csv",       "families.csv", "family-history.csv",
                                          "origins.csv",        "outcomes.csv", "distributions.csv"};
// The collected files beyond the metrics, in the order of kCollectedFiles.
constexpr std::size_t kFiles = 4;

// A run of consecutive points, whose runs one thread collects into tables
// of its own.
struct Span {
  std::size_t begin = 0, end = 0;  // into plan.runs
  int firstPoint = 0, points = 0;
};

// A span's rows of every table, written in plan order as blocks end, so
// that nothing is kept of a point once its block is written.
struct Block : Span {
  explicit Block(const Span& span) : Span(span) {}

  // What it holds, as the window of blocks waiting to be written counts it.
  std::size_t Bytes() const {
    std::size_t bytes = sizeof(Block) + error.size();
    for (const std::string& text : rows) bytes += text.size();
    for (const std::vector<int>& runs : without) bytes += runs.size() * sizeof(int);
    return bytes + withoutLineage.size() * sizeof(int);
  }

  std::string rows[kTables];
  std::size_t bytes = 0;        // its Bytes when it ended
  std::string error;            // the first, in plan order
  std::vector<int> without[kFiles];  // per collected file, its runs without it
  std::vector<int> withoutLineage;   // runs without lineage.csv, in a study that records it
};

// A block ends at the first point boundary after this many runs: enough to
// make handing it out cheap, few enough that a block holds little text.
constexpr std::size_t kBlockRuns = 64;

// How far the threads may run ahead of the oldest block not yet written,
// by default: the bytes of the blocks done and waiting for it. Enough that
// a thread held up (by the machine's other work) holds up the others only
// after some seconds of their work on small blocks (a run's last
// generation: 1 KB a run), yet little memory beside a million runs' plan.
constexpr std::size_t kWindowBytes = std::size_t{64} << 20;

// The points' summaries of one block while its thread collects it; point
// numbers within the block, from 1.
struct BlockSums {
  explicit BlockSums(int points)
      : cells(static_cast<std::size_t>(points)), census(points), measures(points), families(points),
        history(points), outcomes(points) {}

  std::vector<PointCells> cells;
  StrategyCensus census;
  MeasureTable measures;
  FamilyCensus families;
  FamilyHistory history;
  OutcomeTable outcomes;
};

// The table without the rows of generations the filter leaves out (rows
// whose generation is no number are kept, to fail where they are read).
void KeepGenerations(const GenerationFilter& generations, CsvTable* table) {
  const std::size_t column = table->Column("generation");
  if (generations.KeepsAll() || column == std::string::npos) return;
  long long last = 0, generation = 0;
  for (const std::vector<std::string>& row : table->rows) {
    if (column < row.size() && ParseNumber(row[column], &generation)) last = std::max(last, generation);
  }
  std::size_t kept = 0;
  for (std::size_t r = 0; r < table->rows.size(); ++r) {
    const std::vector<std::string>& row = table->rows[r];
    if (column < row.size() && ParseNumber(row[column], &generation) && !generations.Keeps(generation, last)) {
      continue;
    }
    if (kept != r) {
      table->rows[kept] = std::move(table->rows[r]);
      if (r < table->lines.size()) table->lines[kept] = std::move(table->lines[r]);
    }
    ++kept;
  }
  table->rows.resize(kept);
  if (table->lines.size() > kept) table->lines.resize(kept);
}

class Collector {
 public:
  // The collected files beyond the metrics, each with the tables it feeds.
  struct CollectedFile {
    const char* key;     // in [record]
    const char* name;
    const char* what;    // "runs done before xch-sweep recorded <what>"
    const char* tables;  // what a run without the file is left out of
    const char* unrecorded;  // what is left out when the study does not record it
    std::string (Collector::*add)(BlockSums*, const CsvTable&, const std::string&, const PlannedRun&,
                                  int) const;
  };
  static const CollectedFile kCollectedFiles[kFiles];

  Collector(const fs::path& dir, const StudyRecords& records, const StudyPlan& plan,
            const std::vector<RunState>& states, const CollectOptions& options)
      : _dir(dir), _records(records), _plan(plan), _states(states), _generations(options.generations),
        _extra(options.extra), _window(options.window > 0 ? options.window : kWindowBytes) {
    const Recording& recorded = plan.recording;
    const bool traits = recorded.Has("traits");
    const bool written[kTables] = {
        true, true, recorded.Has("strategies"),
        recorded.Has("network_metrics") || traits || recorded.Has("market"),
        traits, traits, traits && recorded.Has("lineage"), recorded.Has("market"), true};
    for (int t = 0; t < kTables; ++t) {
      if (written[t]) _tables[t] = std::make_unique<AtomicFile>(dir / kTableNames[t]);
    }
  }

  // Collects every done run with jobs threads, each block of points by one
  // of them, the blocks' rows written in plan order as they end, each
  // table's by a thread of its own. The tables are the same whatever jobs
  // is: a point's runs are added in plan order by one thread, and its rows
  // written in order. An error is the first in plan order, as on one
  // thread. Returns "" or it.
  std::string AddAll(int jobs) {
    if (std::string error = WriteHeaders(); !error.empty()) return error;
    const std::vector<Span> spans = Spans();
    Order order;
    order.done.resize(spans.size());
    // results.csv by this thread, the tables of points by another: a
    // million runs' results.csv of every generation is 11 GB, the others 5.
    std::vector<int> points;
    for (int t = 0; t < kTables; ++t) {
      if (t != kResults && _tables[t] != nullptr) points.push_back(t);
    }
    order.cursor[1] = points.empty() ? spans.size() : 0;
    std::vector<std::thread> threads;
    for (int j = 0; j < jobs; ++j) threads.emplace_back([&] { Work(spans, &order); });
    if (!points.empty()) threads.emplace_back([&] { WriteInOrder(points, 1, &order); });
    WriteInOrder({kResults}, 0, &order);
    for (std::thread& thread : threads) thread.join();
    return order.error;
  }

  // Per entry of kCollectedFiles, the runs added without that file.
  const std::vector<int>& Without(std::size_t file) const { return _without[file]; }

  // Puts the tables into place: all of them complete and synced before the
  // first is renamed, so that a full disk leaves every table as it was.
  std::string Finish() {
    for (auto& table : _tables) {
      if (table == nullptr) continue;
      if (std::string error = table->Close(); !error.empty()) return error;
    }
    for (int t : {kSummary, kStrategies, kMeasures, kFamilies, kHistory, kOrigins, kOutcomes, kDistributions,
                  kResults}) {
      if (_tables[t] == nullptr) continue;
      if (std::string error = _tables[t]->Commit(); !error.empty()) return error;
    }
    return "";
  }

  // The runs added without lineage.csv, in a study that records it.
  const std::vector<int>& WithoutLineage() const { return _withoutLineage; }

  // The names of the tables written, "DIR/results.csv, ... and DIR/distributions.csv".
  std::string Written() const {
    std::vector<std::string> names;
    for (int t = 0; t < kTables; ++t) {
      if (_tables[t] != nullptr) names.push_back((_dir / kTableNames[t]).string());
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
      list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    }
    return list;
  }

 private:
  bool IsDone(const PlannedRun& run) const {
    return _states[static_cast<std::size_t>(run.run - 1)] == RunState::kDone;
  }

  // The headers of the tables. results.csv's columns after the plan's are
  // those of the first done run's metrics, which every other run's must
  // equal.
  std::string WriteHeaders() {
    for (const PlannedRun& run : _plan.runs) {
      if (!IsDone(run)) continue;
      const RunFiles files(_records);
      CsvTable metrics;
      if (std::string error = files.ReadTable(run.run, "metrics.csv", &metrics); !error.empty()) {
        return error;
      }
      for (const char* name : kNeeded) {
        if (metrics.Column(name) == std::string::npos) {
          return files.Where(run.run, "metrics.csv") + ":1: no column " + name;
        }
      }
      _header = metrics.header;
      break;
    }
    const char* const columns[kTables] = {"",           kSummaryColumns,       kCensusColumns,
                                          kMeasureColumns, kFamilyColumns,       kFamilyHistoryColumns,
                                          kOriginColumns,  kOutcomeColumns,      kDistributionColumns};
    _tables[kResults]->Write(Header(_plan, _header));
    for (int t = kSummary; t < kTables; ++t) {
      if (_tables[t] == nullptr) continue;
      std::string header = HeaderLine(columns[t]);
      if (t == kSummary && _extra != nullptr) header.insert(header.size() - 1, _extra->header);
      if (t == kOrigins) header = "run," + header;
      _tables[t]->Write(header);
    }
    return "";
  }

  // Spans of consecutive points in plan order. In a study in rounds a
  // later round may run an earlier point again: a span ends only where
  // every run after it is of a later point than every run in it, so that
  // each point's runs are one span's, added in plan order.
  std::vector<Span> Spans() const {
    const std::size_t runs = _plan.runs.size();
    std::vector<int> laterMin(runs + 1, std::numeric_limits<int>::max());
    for (std::size_t i = runs; i-- > 0;) laterMin[i] = std::min(laterMin[i + 1], _plan.runs[i].point);
    std::vector<Span> spans;
    int last = 0;  // the highest point of the spans so far
    for (std::size_t i = 0; i < runs; ++i) {
      const bool boundary = i > 0 && last < laterMin[i];
      if (spans.empty() || (boundary && spans.back().end - spans.back().begin >= kBlockRuns)) {
        Span& span = spans.emplace_back();
        span.begin = i;
        span.firstPoint = last + 1;
      }
      last = std::max(last, _plan.runs[i].point);
      spans.back().end = i + 1;
      spans.back().points = last - spans.back().firstPoint + 1;
    }
    // Points without runs after the last span's have no rows.
    return spans;
  }

  // What the threads of AddAll share, under its mutex.
  struct Order {
    std::mutex mutex;
    // The threads wait for room, the tables' writers for the block due.
    std::condition_variable room, finished;
    std::vector<std::unique_ptr<Block>> done;  // set as each ends, until written to every table
    std::size_t next = 0;     // the span taken next
    std::size_t cursor[2] = {0, 0};  // per writer, the block it writes next (done.size(): none)
    std::size_t freed = 0;    // the blocks before it are written to every table
    std::size_t waiting = 0;  // the bytes of the blocks done and not freed
    int idle = 0;             // threads waiting for room
    bool stop = false;
    std::string error;        // the first, in plan order
  };

  // A thread of AddAll: collects the blocks it takes in turn while there is
  // room for them. The block written next always finds room: while it is
  // not taken, no later one is, and none waits.
  void Work(const std::vector<Span>& spans, Order* order) {
    RunFiles files(_records);
    std::unique_lock lock(order->mutex);
    for (;;) {
      ++order->idle;
      order->room.wait(lock, [&] { return order->stop || order->next == spans.size() || order->waiting < _window; });
      --order->idle;
      if (order->stop || order->next == spans.size()) return;
      const std::size_t taken = order->next++;
      lock.unlock();
      auto block = std::make_unique<Block>(spans[taken]);
      Collect(block.get(), files);
      block->bytes = block->Bytes();
      lock.lock();
      order->waiting += block->bytes;
      order->done[taken] = std::move(block);
      if (std::find(std::begin(order->cursor), std::end(order->cursor), taken) != std::end(order->cursor)) {
        order->finished.notify_all();
      }
    }
  }

  // A writer of AddAll: the tables' rows of every block done in order from
  // its cursor, written at once, the threads going on meanwhile; and, with
  // results.csv, the runs without their files. Stops at the first block
  // with an error, which stops every thread. A block is freed once every
  // writer has it.
  void WriteInOrder(const std::vector<int>& tables, int writer, Order* order) {
    const std::size_t blocks = order->done.size();
    std::size_t& cursor = order->cursor[writer];
    std::unique_lock lock(order->mutex);
    while (cursor < blocks && !order->stop) {
      order->finished.wait(lock, [&] { return order->stop || order->done[cursor] != nullptr; });
      if (order->stop) break;
      std::size_t end = cursor;
      while (end < blocks && order->done[end] != nullptr) ++end;
      lock.unlock();
      // These blocks stay: none is freed before this cursor passes it.
      std::size_t to = cursor;
      std::string error;
      for (; to < end && error.empty(); ++to) {
        Block& block = *order->done[to];
        error = block.error;
        if (!error.empty()) break;
        for (const int table : tables) {
          _tables[table]->Write(block.rows[table]);
          // Swapped out, not assigned: assigning an empty string keeps the
          // capacity.
          std::string().swap(block.rows[table]);
          if (table == kResults) TakeWithout(block);
        }
      }
      lock.lock();
      cursor = to;
      if (!error.empty()) {
        if (order->error.empty()) order->error = error;
        order->stop = true;
        order->finished.notify_all();
      }
      const std::size_t written = *std::min_element(std::begin(order->cursor), std::end(order->cursor));
      for (; order->freed < written; ++order->freed) {
        order->waiting -= order->done[order->freed]->bytes;
        order->done[order->freed].reset();
      }
      if (order->idle > 0) order->room.notify_all();
    }
  }

  void TakeWithout(const Block& block) {
    for (std::size_t f = 0; f < kFiles; ++f) {
      _without[f].insert(_without[f].end(), block.without[f].begin(), block.without[f].end());
    }
    _withoutLineage.insert(_withoutLineage.end(), block.withoutLineage.begin(), block.withoutLineage.end());
  }

  // Adds the block's done runs, in plan order, up to the first error, then
  // writes its points' rows.
  void Collect(Block* block, const RunFiles& files) {
    BlockSums sums(block->points);
    for (std::size_t i = block->begin; i < block->end && block->error.empty(); ++i) {
      const PlannedRun& run = _plan.runs[i];
      if (IsDone(run)) block->error = Add(run, run.point - block->firstPoint + 1, files, &sums, block);
    }
    if (!block->error.empty()) return;
    for (int p = 1; p <= block->points; ++p) {
      const std::size_t point = static_cast<std::size_t>(block->firstPoint + p - 2);
      const std::string key = PointKey(block->firstPoint + p - 1);
      const std::string extra = _extra != nullptr && point < _extra->fields.size() ? _extra->fields[point] : "";
      for (const Cell& cell : sums.cells[static_cast<std::size_t>(p - 1)].cells) {
        block->rows[kSummary] += key + Prefix({cell.generation, cell.kind, std::to_string(cell.scores.size())}) +
                                 SummaryFields(cell.scores) + "," + SummaryFields(cell.coopRates) + extra + "\n";
      }
      if (_tables[kStrategies] != nullptr) block->rows[kStrategies] += sums.census.Rows(p, key);
      if (_tables[kMeasures] != nullptr) block->rows[kMeasures] += sums.measures.Rows(p, key);
      if (_tables[kFamilies] != nullptr) block->rows[kFamilies] += sums.families.Rows(p, key);
      if (_tables[kHistory] != nullptr) block->rows[kHistory] += sums.history.HistoryRows(p, key, _generations);
      if (_tables[kOutcomes] != nullptr) block->rows[kOutcomes] += sums.outcomes.Rows(p, key);
      block->rows[kDistributions] += DistributionText(sums, p, key);
    }
    if (_tables[kOrigins] != nullptr) block->rows[kOrigins] = sums.history.OriginRows();
  }

  // Adds one run's metrics to the block's rows of results.csv and to its
  // point's cells, and its other recorded data files to the census, the
  // measures and the families; a run without one of those files is only
  // noted. point is the run's within the block.
  std::string Add(const PlannedRun& run, int point, const RunFiles& files, BlockSums* sums, Block* block) {
    if (std::string error = AddMetrics(run, files, &sums->cells[static_cast<std::size_t>(point - 1)],
                                       &block->rows[kResults]);
        !error.empty()) {
      return error;
    }
    for (const CollectedFile& collected : kCollectedFiles) {
      if (!_plan.recording.Has(collected.key)) continue;
      if (!files.Has(run.run, collected.name)) {
        block->without[&collected - kCollectedFiles].push_back(run.run);
        continue;
      }
      CsvTable table;
      if (std::string error = files.ReadTable(run.run, collected.name, &table); !error.empty()) {
        return error;
      }
      const std::string file = files.Where(run.run, collected.name);
      if (std::string error = (this->*collected.add)(sums, table, file, run, point); !error.empty()) {
        return error;
      }
    }
    if (!_plan.recording.Has("traits")) return "";
    return AddHistory(run, point, files, sums, block);
  }

  std::string AddMetrics(const PlannedRun& run, const RunFiles& files, PointCells* point,
                         std::string* results) const {
    const std::string file = files.Where(run.run, "metrics.csv");
    CsvTable metrics;
    if (std::string error = files.ReadTable(run.run, "metrics.csv", &metrics); !error.empty()) {
      return error;
    }
    if (metrics.header != _header) {
      return file + ":1: its columns differ from those of the other runs' metrics files";
    }
    std::vector<std::string> key = {std::to_string(run.run), std::to_string(run.point)};
    key.insert(key.end(), run.values.begin(), run.values.end());
    key.push_back(run.seed);
    const std::string prefix = Prefix(key);
    const std::size_t gen = metrics.Column("generation"), kind = metrics.Column("kind"),
                      score = metrics.Column("avg_score"), moves = metrics.Column("moves"),
                      coops = metrics.Column("cooperations");
    long long last = 0, generation = 0;
    if (!_generations.KeepsAll()) {
      for (const std::vector<std::string>& row : metrics.rows) {
        if (ParseNumber(row[gen], &generation)) last = std::max(last, generation);
      }
      point->last = std::max(point->last, last);
    }
    for (std::size_t r = 0; r < metrics.rows.size(); ++r) {
      const std::vector<std::string>& row = metrics.rows[r];
      double avg = 0, moveCount = 0, coopCount = 0;
      if (!ParseNumber(row[score], &avg) || !ParseNumber(row[moves], &moveCount) ||
          !ParseNumber(row[coops], &coopCount)) {
        return file + ":" + std::to_string(r + 2) + ": avg_score, moves or cooperations is no number";
      }
      if (!_generations.KeepsAll() &&
          (!ParseNumber(row[gen], &generation) || !_generations.Keeps(generation, last))) {
        continue;
      }
      *results += prefix;
      *results += metrics.lines[r];
      *results += '\n';
      Cell& cell = point->At(row[gen], row[kind]);
      cell.scores.push_back(avg);
      if (moveCount > 0) cell.coopRates.push_back(coopCount / moveCount);
    }
    return "";
  }

  // The point's number and grid values, from its first run in the plan:
  // its prefix of the tables' rows.
  std::string PointKey(int point) const {
    const PlannedRun& run = _plan.runs[static_cast<std::size_t>(_plan.firstRuns[static_cast<std::size_t>(point - 1)] - 1)];
    std::vector<std::string> fields = {std::to_string(point)};
    fields.insert(fields.end(), run.values.begin(), run.values.end());
    return Prefix(fields);
  }

  // "point", the grid keys, then the table's own columns.
  std::string HeaderLine(const char* columns) const {
    std::vector<std::string> header = {"point"};
    header.insert(header.end(), _plan.gridKeys.begin(), _plan.gridKeys.end());
    return Prefix(header) + columns + "\n";
  }

  // The run's families through its generations, from traits.csv and, where
  // the run has it, lineage.csv: family-history.csv, and origins.csv and the
  // coalescence of measures.csv. point is the run's within the block.
  std::string AddHistory(const PlannedRun& run, int point, const RunFiles& files, BlockSums* sums,
                         Block* block) const {
    if (!files.Has(run.run, "traits.csv")) return "";
    CsvTable traits, lineage;
    if (std::string error = files.ReadTable(run.run, "traits.csv", &traits); !error.empty()) return error;
    const bool hasLineage = _plan.recording.Has("lineage") && files.Has(run.run, "lineage.csv");
    if (hasLineage) {
      if (std::string error = files.ReadTable(run.run, "lineage.csv", &lineage); !error.empty()) {
        return error;
      }
    } else if (_plan.recording.Has("lineage")) {
      block->withoutLineage.push_back(run.run);
    }
    RunHistory history;
    if (std::string error = ReadRunHistory(traits, files.Where(run.run, "traits.csv"),
                                           hasLineage ? &lineage : nullptr,
                                           files.Where(run.run, "lineage.csv"), &history);
        !error.empty()) {
      return error;
    }
    if (hasLineage && _generations.Keeps(history.lastGeneration, history.lastGeneration)) {
      for (int k = 0; k < 3; ++k) {
        const RunHistory::Kind& kind = history.kinds[static_cast<std::size_t>(k)];
        if (kind.traders.count(history.lastGeneration) == 0) continue;
        sums->measures.AddCoalescence(point, history.lastGeneration, k, kind.coalescence);
      }
    }
    std::vector<std::string> key = {std::to_string(run.run), std::to_string(run.point)};
    key.insert(key.end(), run.values.begin(), run.values.end());
    sums->history.Add(point, Prefix(key), std::move(history));
    return "";
  }

  // The point's rows of distributions.csv: per generation shown and kind,
  // coop_rate and avg_score as summary.csv has them, then the measures. The
  // generations shown are those of every run's (every tenth and the last)
  // that --generations keeps. point is within the block.
  std::string DistributionText(const BlockSums& sums, int point, const std::string& prefix) const {
    const PointCells& cells = sums.cells[static_cast<std::size_t>(point - 1)];
    long long last = cells.last;
    if (_generations.KeepsAll()) {
      for (const Cell& cell : cells.cells) {
        long long generation = 0;
        if (ParseNumber(cell.generation, &generation)) last = std::max(last, generation);
      }
    }
    std::string rows;
    for (const Cell& cell : cells.cells) {
      long long generation = 0;
      if (!ParseNumber(cell.generation, &generation) || !Distributed(generation, last)) continue;
      const std::string lead = prefix + cell.generation + "," + cell.kind + ",";
      rows += DistributionRow(lead + "coop_rate,", cell.coopRates) +
              DistributionRow(lead + "avg_score,", cell.scores) +
              sums.measures.DistributionRows(point, lead, generation, cell.kind);
    }
    return rows;
  }

  std::string AddStrategies(BlockSums* sums, const CsvTable& table, const std::string& file, const PlannedRun&,
                            int point) const {
    return sums->census.Add(table, file, point);
  }
  std::string AddNetwork(BlockSums* sums, const CsvTable& table, const std::string& file, const PlannedRun&,
                         int point) const {
    return sums->measures.AddNetwork(table, file, point, _generations);
  }
  std::string AddTraits(BlockSums* sums, const CsvTable& table, const std::string& file, const PlannedRun&,
                        int point) const {
    if (std::string error = sums->measures.AddTraits(table, file, point, _generations); !error.empty()) {
      return error;
    }
    return sums->families.Add(table, file, point);
  }
  std::string AddMarket(BlockSums* sums, const CsvTable& table, const std::string& file, const PlannedRun& run,
                        int point) const {
    double cycles = 0;
    ParseNumber(PlannedValue(_plan, run, "IMax"), &cycles);
    CsvTable kept = table;
    KeepGenerations(_generations, &kept);
    if (std::string error = sums->measures.AddMarket(kept, file, point, cycles); !error.empty()) return error;
    return sums->outcomes.Add(kept, file, point, cycles, _plan.outcomes);
  }

  const fs::path& _dir;
  const StudyRecords& _records;
  const StudyPlan& _plan;
  const std::vector<RunState>& _states;
  const GenerationFilter& _generations;
  const PointColumns* _extra;
  const std::size_t _window;  // bytes
  std::unique_ptr<AtomicFile> _tables[kTables];  // null: not written
  std::vector<int> _without[kFiles];
  std::vector<int> _withoutLineage;
  std::vector<std::string> _header;
};

const Collector::CollectedFile Collector::kCollectedFiles[kFiles] = {
    {"strategies", "strategies.csv", "strategies", "strategies.csv", "strategies.csv",
     &Collector::AddStrategies},
    {"network_metrics", "network-metrics.csv", "network measures", "measures.csv",
     "the network rows of measures.csv", &Collector::AddNetwork},
    {"traits", "traits.csv", "traits", "measures.csv and families.csv",
     "the trait rows of measures.csv, families.csv, family-history.csv and origins.csv", &Collector::AddTraits},
    {"market", "market.csv", "the market", "measures.csv, outcomes.csv and distributions.csv",
     "the market rows of measures.csv and distributions.csv and outcomes.csv", &Collector::AddMarket},
};

std::string RunList(const std::vector<int>& runs) {
  std::string list;
  for (std::size_t i = 0; i < runs.size() && i < 20; ++i) list += (i ? ", " : "") + std::to_string(runs[i]);
  if (runs.size() > 20) list += ", ...";
  return list;
}

}  // namespace

std::string CollectStudy(const fs::path& dir, const CollectOptions& options, std::string* note) {
  const bool partial = options.partial;
  const int jobs = options.jobs > 0 ? options.jobs : AvailableCpus();
  StudyPlan plan;
  if (std::string error = LoadPlan(dir, &plan, jobs); !error.empty()) return error;
  StudyRecords records(dir, static_cast<int>(plan.runs.size()));
  if (std::string error = records.Load(jobs); !error.empty()) return error;
  const StudyStatus status = SurveyStudy(records, plan);
  const int unfinished = status.pending + status.running;
  if (unfinished > 0 && !partial) {
    return std::to_string(unfinished) + " of " + std::to_string(plan.runs.size()) + " runs of " +
           dir.string() + " are not done (" + std::to_string(status.pending) + " pending, " +
           std::to_string(status.running) +
           " running); run them first, or collect what is done with --partial";
  }
  Collector collector(dir, records, plan, status.states, options);
  std::vector<int> failed, left;
  for (const PlannedRun& run : plan.runs) {
    const RunState state = status.states[static_cast<std::size_t>(run.run - 1)];
    if (state == RunState::kFailed) failed.push_back(run.run);
    if (state == RunState::kPending || state == RunState::kRunning) left.push_back(run.run);
  }
  if (std::string error = collector.AddAll(jobs); !error.empty()) return error;
  for (const auto& file : Collector::kCollectedFiles) {
    const std::vector<int>& bare = collector.Without(&file - Collector::kCollectedFiles);
    if (bare.empty() || partial) continue;
    return RunFiles(records).Where(bare.front(), file.name) + " does not exist; " +
           std::to_string(bare.size()) + " of the " + std::to_string(status.done) +
           (bare.size() == 1 ? " done runs has" : " done runs have") + " no " + file.name + " (" +
           RunList(bare) + "), as runs done before xch-sweep recorded " + file.what +
           ": collect the others' with --partial";
  }
  if (std::string error = collector.Finish(); !error.empty()) return error;
  *note = "collected " + std::to_string(status.done) + " of " + std::to_string(plan.runs.size()) +
          " runs into " + collector.Written();
  if (!failed.empty()) {
    *note += "; " + std::to_string(failed.size()) + " failed runs left out: " + RunList(failed);
  }
  if (!left.empty()) {
    *note += "; " + std::to_string(left.size()) + " unfinished runs left out: " + RunList(left);
  }
  for (const auto& file : Collector::kCollectedFiles) {
    const std::vector<int>& bare = collector.Without(&file - Collector::kCollectedFiles);
    if (bare.empty()) continue;
    *note += "; " + std::to_string(bare.size()) + " runs without " + file.name +
             " left out of " + file.tables + ": " + RunList(bare);
  }
  if (const std::vector<int>& bare = collector.WithoutLineage(); !bare.empty()) {
    *note += "; " + std::to_string(bare.size()) +
             " runs without lineage.csv left out of origins.csv and the coalescence of measures.csv: " +
             RunList(bare);
  }
  std::string unrecorded;
  for (const auto& file : Collector::kCollectedFiles) {
    if (plan.recording.Has(file.key)) continue;
    unrecorded += std::string(unrecorded.empty() ? "" : ", ") + file.unrecorded + " (" + file.key + ")";
  }
  if (plan.recording.Has("traits") && !plan.recording.Has("lineage")) {
    unrecorded += std::string(unrecorded.empty() ? "" : ", ") +
                  "origins.csv and the coalescence of measures.csv (lineage)";
  }
  if (!unrecorded.empty()) {
    *note += "\nleft out, as the study does not record the runs' files they come from (a key of "
             "[record] each): " + unrecorded;
  }
  return "";
}
