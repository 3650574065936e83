/*
 * Reads one run's traits table, with its lineage table if there is one, into counts per
 * generation, kind and family, and combines the runs of a point into CSV rows. ReadRunHistory
 * first joins the two tables row by row, then walks the generations upwards to follow parents, and
 * finally derives peaks, fixation and coalescence. FamilyHistory::Add writes the origins of a run
 * with lineage at once and stores its counts, from which HistoryRows averages over the runs added
 * so far.
 */
#include "sweep/results/lineages.h"

#include <algorithm>
#include <set>
#include <utility>

#include "sweep/results/stats.h"

namespace {

// The position is the kind's index in Trader, in RunHistory and in the printed rows, so all of
// them depend on this order.
constexpr std::array<const char*, 3> kKinds = {"PureBuyer", "PureSeller", "BuyerSeller"};

// One trader of one generation, as the two files give it.
struct Trader {
  int kind = 0;
  std::string family;
  // A parent of 0 stands for none, since ids in the files start at 1.
  long long id = 0, parent1 = 0, parent2 = 0;
  bool elite = false, bred = false;
  std::size_t row = 0;  // in the files, for errors
};

std::string Where(const std::string& file, std::size_t row) {
  return file + ":" + std::to_string(row + 2) + ": ";
}

std::string Columns(const CsvTable& table, const std::string& file,
                    const std::vector<const char*>& names, std::vector<std::size_t>* columns) {
  // Positions are appended in the order of names, and ReadTraders relies on that order: t[3] is
  // the family, l[2] the id.
  for (const char* name : names) {
    columns->push_back(table.Column(name));
    if (columns->back() == std::string::npos) return file + ":1: no column " + name;
  }
  return "";
}

// A whole number from 1; an empty field is 0 where empty is allowed.
bool Id(const std::string& text, bool emptyAllowed, long long* id) {
  *id = 0;
  if (text.empty()) return emptyAllowed;
  return ParseNumber(text, id) && *id >= 1;
}

// Reads the rows into generations of traders.
std::string ReadTraders(const CsvTable& traits, const std::string& traitsFile, const CsvTable* lineage,
                        const std::string& lineageFile,
                        std::map<long long, std::vector<Trader>>* generations) {
  std::vector<std::size_t> t, l;
  if (std::string e = Columns(traits, traitsFile, {"generation", "trader", "kind", "family"}, &t);
      !e.empty()) {
    return e;
  }
  if (lineage != nullptr) {
    if (std::string e = Columns(*lineage, lineageFile,
                                {"generation", "trader", "id", "parent1", "parent2", "elite"}, &l);
        !e.empty()) {
      return e;
    }
    // The files are joined by position, so they need equally many rows before lineage->rows[r] may
    // be read below.
    if (lineage->rows.size() != traits.rows.size()) {
      return lineageFile + ": has " + std::to_string(lineage->rows.size()) + " rows, " + traitsFile +
             " " + std::to_string(traits.rows.size());
    }
  }
  for (std::size_t r = 0; r < traits.rows.size(); ++r) {
    const std::vector<std::string>& row = traits.rows[r];
    long long generation = 0;
    if (!ParseNumber(row[t[0]], &generation) || generation < 1) {
      return Where(traitsFile, r) + "generation \"" + row[t[0]] + "\" is not a whole number from 1";
    }
    Trader trader;
    trader.row = r;
    const auto k = std::find(kKinds.begin(), kKinds.end(), row[t[2]]);
    if (k == kKinds.end()) {
      return Where(traitsFile, r) + "kind \"" + row[t[2]] +
             "\" is not PureBuyer, PureSeller or BuyerSeller";
    }
    trader.kind = static_cast<int>(k - kKinds.begin());
    trader.family = row[t[3]];
    if (trader.family.empty()) return Where(traitsFile, r) + "no family";
    if (lineage != nullptr) {
      const std::vector<std::string>& line = lineage->rows[r];
      // Compared as text, so 1 and 01 differ. Equality also means the lineage's generation needs
      // no parsing of its own.
      if (line[l[0]] != row[t[0]] || line[l[1]] != row[t[1]]) {
        return Where(lineageFile, r) + "generation " + line[l[0]] + " and trader \"" + line[l[1]] +
               "\" differ from " + traitsFile + "'s on that line";
      }
      if (!Id(line[l[2]], false, &trader.id) || !Id(line[l[3]], true, &trader.parent1) ||
          !Id(line[l[4]], true, &trader.parent2)) {
        return Where(lineageFile, r) + "an id or parent is no whole number from 1";
      }
      trader.elite = line[l[5]] == "1";
      trader.bred = trader.parent1 != 0;
      // Both parents or neither, so that bred vouches for both ids in the code that follows.
      if (trader.bred != (trader.parent2 != 0)) return Where(lineageFile, r) + "one parent without the other";
    }
    (*generations)[generation].push_back(std::move(trader));
  }
  return "";
}

// The latest generation in which the first-parent lines of the last
// generation's traders of the kind meet in one trader.
std::optional<long long> Coalescence(const std::map<long long, std::vector<Trader>>& generations,
                                     int kind) {
  if (generations.empty()) return std::nullopt;
  auto at = generations.rbegin();
  std::set<long long> lines;
  for (const Trader& t : at->second) {
    if (t.kind == kind) lines.insert(t.id);
  }
  if (lines.empty()) return std::nullopt;
  // Steps back one generation at a time, replacing each line by its ancestor, until one id is
  // left. If the last generation 3 holds ids 7 and 8, both with first parent 5, the set shrinks
  // from {7, 8} to {5} and the result is 2. A kind with a single trader in the last generation
  // gives that generation itself; lines still apart in the earliest one give no value.
  for (;;) {
    if (lines.size() == 1) return at->first;
    const auto& traders = at->second;
    // Moving the iterator leaves the map's elements in place, so traders still refers to the
    // generation just left, whose parents are looked for in the one now reached.
    if (++at == generations.rend()) return std::nullopt;
    std::set<long long> back;
    for (const Trader& t : traders) {
      // A trader without parents keeps its own id as its line. ReadRunHistory has already checked
      // that parents are of the trader's kind, so filtering by kind loses no bred line.
      if (t.kind == kind && lines.count(t.id) > 0) back.insert(t.bred ? t.parent1 : t.id);
    }
    lines = std::move(back);
  }
}

}  // namespace

// Counts are added to what history holds, so it should come in empty, and it is complete only when
// "" is returned. Without lineage the counts, peaks and fixation are still filled, but no
// arisings, origins or coalescence.
std::string ReadRunHistory(const CsvTable& traits, const std::string& traitsFile,
                           const CsvTable* lineage, const std::string& lineageFile,
                           RunHistory* history) {
  std::map<long long, std::vector<Trader>> generations;
  if (std::string e = ReadTraders(traits, traitsFile, lineage, lineageFile, &generations); !e.empty()) {
    return e;
  }
  history->lineage = lineage != nullptr;
  history->lastGeneration = generations.empty() ? 0 : generations.rbegin()->first;
  // The kind and family of each id of the generation before.
  std::map<long long, std::pair<int, std::string>> before;
  // 0 means no generation has been handled yet, as generations start at 1.
  long long previous = 0;
  for (const auto& [generation, traders] : generations) {
    std::map<long long, std::pair<int, std::string>> now;
    for (const Trader& t : traders) {
      RunHistory::Kind& kind = history->kinds[static_cast<std::size_t>(t.kind)];
      ++kind.traders[generation];
      ++kind.counts[generation][t.family];
      if (lineage == nullptr) continue;
      now[t.id] = {t.kind, t.family};
      auto [it, fresh] = kind.families.emplace(t.family, FamilyOrigin{});
      FamilyOrigin& origin = it->second;
      if (fresh) origin.first = generation;
      if (!t.bred) {
        // Founders of the first generation count as one arising per family, however many traders
        // share it. A trader without parents in a later generation adds none.
        if (previous == 0 && fresh) origin.arisings = 1;
      } else {
        const auto p1 = before.find(t.parent1), p2 = before.find(t.parent2);
        // Parents must stand in the generation directly before. After generation 3, a bred trader
        // in 5 is refused, and so is one in the first generation, where before is empty.
        if (previous != generation - 1 || p1 == before.end() || p2 == before.end() ||
            p1->second.first != t.kind || p2->second.first != t.kind) {
          return Where(lineageFile, t.row) + "a parent that is no trader of its kind in generation " +
                 std::to_string(generation - 1);
        }
        // A family arises anew when the child matches neither parent: c1011 from two c1010 parents
        // counts, c1010 from c1010 and c1011 does not. Each such child counts, even if the family
        // already exists, but only the row that first brings the family sets from.
        if (p1->second.second != t.family && p2->second.second != t.family) {
          ++origin.arisings;
          if (fresh) origin.from = p1->second.second;
        }
      }
    }
    before = std::move(now);
    previous = generation;
  }
  for (std::size_t k = 0; k < history->kinds.size(); ++k) {
    RunHistory::Kind& kind = history->kinds[k];
    for (const auto& [generation, counts] : kind.counts) {
      for (const auto& [family, count] : counts) {
        const double share = static_cast<double>(count) / static_cast<double>(kind.traders[generation]);
        FamilyOrigin& origin = kind.families[family];
        // Without lineage the walk above made no entry, so the entry is created here and first is
        // filled in. This and last rely on the generations being visited in ascending order.
        if (origin.first == 0) origin.first = generation;
        origin.last = generation;
        // Strictly greater, so the earliest generation wins a tie: shares of 0.5 in generations 2
        // and 4 give a peak generation of 2.
        if (share > origin.peakShare) {
          origin.peakShare = share;
          origin.peakGeneration = generation;
        }
        // Once set it stays set, even if the family's share falls again later.
        origin.fixed = origin.fixed || share >= kFixedShare;
      }
    }
    if (lineage != nullptr) kind.coalescence = Coalescence(generations, static_cast<int>(k));
  }
  return "";
}

FamilyHistory::FamilyHistory(int points) : _points(static_cast<std::size_t>(points)) {}

void FamilyHistory::Add(int point, const std::string& runPrefix, RunHistory history) {
  if (history.lineage) {
    for (std::size_t k = 0; k < history.kinds.size(); ++k) {
      // Pointers into the run's families avoid copying them; they are used up before the families
      // are cleared below.
      std::vector<std::pair<const std::string*, const FamilyOrigin*>> order;
      for (const auto& [family, origin] : history.kinds[k].families) order.emplace_back(&family, &origin);
      std::stable_sort(order.begin(), order.end(),
                       [](const auto& a, const auto& b) { return a.second->first < b.second->first; });
      for (const auto& [family, o] : order) {
        _origins += runPrefix + CsvLine({kKinds[k], *family, std::to_string(o->first),
                                         std::to_string(o->arisings), CsvNumber(o->peakShare),
                                         std::to_string(o->peakGeneration), std::to_string(o->last),
                                         o->fixed ? "1" : "0"});
      }
    }
  }
  // The origins are already written and HistoryRows needs only the counts, totals and last
  // generation, so the families are dropped before the run is stored.
  for (RunHistory::Kind& kind : history.kinds) kind.families.clear();
  _points[static_cast<std::size_t>(point - 1)].push_back(std::move(history));
}

std::string FamilyHistory::HistoryRows(int point, const std::string& prefix,
                                       const GenerationFilter& kept) const {
  const std::vector<RunHistory>& runs = _points[static_cast<std::size_t>(point - 1)];
  std::string rows;
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    // The families any run of the point holds at kMinShare or more.
    std::set<std::string> named;
    std::set<long long> generations;
    for (const RunHistory& run : runs) {
      const RunHistory::Kind& kind = run.kinds[k];
      for (const auto& [generation, counts] : kind.counts) {
        generations.insert(generation);
        for (const auto& [family, count] : counts) {
          // Looks at all generations, including those the filter drops, so the choice of named
          // families does not change with kept.
          if (static_cast<double>(count) >= kMinShare * static_cast<double>(kind.traders.at(generation))) {
            named.insert(family);
          }
        }
      }
    }
    for (long long generation : generations) {
      // One run keeping the generation is enough, and then each run that has it contributes. With
      // last and runs ending at 10 and 12, generation 10 is averaged over both runs.
      if (!kept.KeepsAll() && std::none_of(runs.begin(), runs.end(), [&](const RunHistory& run) {
            return kept.Keeps(generation, run.lastGeneration);
          })) {
        continue;
      }
      std::map<std::string, std::vector<double>> shares;  // per family, one per run
      std::map<std::string, long long> present;
      std::size_t holding = 0;  // runs with the kind in this generation
      for (const RunHistory& run : runs) {
        const RunHistory::Kind& kind = run.kinds[k];
        const auto counts = kind.counts.find(generation);
        // A run without this kind in the generation is left out of the mean rather than entered as
        // a zero share.
        if (counts == kind.counts.end()) continue;
        ++holding;
        const auto all = static_cast<double>(kind.traders.at(generation));
        std::map<std::string, double> share;
        for (const auto& [family, count] : counts->second) {
          // The small families are summed within the run first, so "other" gets one value per run
          // and is counted in present once.
          share[named.count(family) > 0 ? family : "other"] += static_cast<double>(count) / all;
        }
        for (const auto& [family, value] : share) {
          // Fills in zeros for earlier runs that lacked the family. Shares of 0.5 in the first run
          // and 0.25 in the third grow from [0.5] to [0.5, 0, 0.25].
          shares[family].resize(holding - 1, 0.0);
          shares[family].push_back(value);
          ++present[family];
        }
      }
      std::vector<std::string> order(named.begin(), named.end());
      if (shares.count("other") > 0) order.push_back("other");
      for (const std::string& family : order) {
        // A named family absent from this generation gets an empty list here, which the resize
        // turns into zeros, so it still has a row, with 0 runs present. The same resize covers the
        // runs after a family's last appearance.
        std::vector<double> values = shares[family];
        values.resize(holding, 0.0);
        rows += prefix + std::to_string(generation) + "," + kKinds[k] + "," + family + "," +
                std::to_string(holding) + ",";
        const SampleSummary s = Summarize(values);
        // Without a spread both interval fields stay empty but keep their commas, so the number of
        // columns is the same.
        rows += CsvNumber(s.mean) + "," + (s.HasSpread() ? CsvNumber(s.ciLow) + "," + CsvNumber(s.ciHigh) : ",") +
                "," + std::to_string(present[family]) + "\n";
      }
    }
  }
  return rows;
}
