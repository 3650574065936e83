/*
 * Turns one run's data into CSV rows without a header, appended to the caller's string. A trade
 * ledger goes through ReadNetwork, which checks it and sums it into traders on a circle and edges
 * between them; AppendTraders and AppendEdges then write these, and since edges refer to traders
 * by position, both need the same network. A run's history, read beforehand, goes to
 * AppendRunMuller for stacked bands and to AppendRunOrigins for one row per family. These two
 * choose families by the same rule, so they agree only when given the same minShare.
 */
#include "sweep/report/runtables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace report {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The order matters twice: it is the order of the kinds around the circle, and the position k of a
// kind in RunHistory's kinds is looked up here for its name.
constexpr std::array<std::string_view, 3> kTraderKinds = {"PureBuyer", "PureSeller",
                                                           "BuyerSeller"};

std::string Line(const std::string& where, std::size_t row) {
  return where + ":" + std::to_string(row + 2);
}

// "PureBuyer 12" → kind and number; false for anything else.
bool SplitTrader(std::string_view name, std::string* kind, std::string* number) {
  const std::size_t space = name.rfind(' ');
  if (space == std::string_view::npos || space + 1 == name.size()) return false;
  const std::string_view k = name.substr(0, space), n = name.substr(space + 1);
  if (std::find(kTraderKinds.begin(), kTraderKinds.end(), k) == kTraderKinds.end()) return false;
  // The number stays text, so a long one cannot overflow; CircleBefore compares it as text too.
  if (n.find_first_not_of("0123456789") != std::string_view::npos) return false;
  *kind = k;
  *number = n;
  return true;
}

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// Kinds in order, then numbers as numbers.
bool CircleBefore(const NetworkTrader& a, const NetworkTrader& b) {
  auto rank = [](const NetworkTrader& t) {
    return std::find(kTraderKinds.begin(), kTraderKinds.end(), t.kind) - kTraderKinds.begin();
  };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  // Of two numbers without leading zeros the longer one is the larger, and equal lengths compare
  // correctly as text: 9 comes before 10, and 10 before 12.
  if (a.number.size() != b.number.size()) return a.number.size() < b.number.size();
  return a.number < b.number;
}

}  // namespace

// Returns an empty string on success, else the first error found. Traders and edges are replaced
// only once the whole ledger has passed, but generations is reset and raised while reading, so
// after an error the network must not be used.
std::string ReadNetwork(std::string_view ledger, const std::string& where, RunNetwork* network) {
  CsvTable table;
  if (std::string error = ParseCsv(ledger, where, &table); !error.empty()) return error;
  // Holds the positions in the order of names below; the structured binding after the loop relies
  // on that same order.
  std::array<std::size_t, 6> column{};
  const std::array<const char*, 6> names = {"generation", "trader", "role",
                                            "partner",    "event",  "move"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    column[i] = table.Column(names[i]);
    if (column[i] == std::string::npos) return where + ": no column " + names[i];
  }
  const auto [generation, trader, role, partner, event, move] = column;
  struct Games {
    long long games = 0, moves = 0, cooperations = 0;
  };
  std::map<std::string, NetworkTrader> traders;
  // Keyed by generation and then by the pair's two names, so the games of a pair add up within a
  // generation and start afresh in the next.
  std::map<std::pair<long long, std::pair<std::string, std::string>>, Games> pairs;
  // Registers a name at its first appearance and does nothing for a known one, so a trader has one
  // entry for the whole run. Returns an error text or an empty string; the place on the circle is
  // set later, when the number of traders is known.
  auto addTrader = [&](const std::string& name, std::size_t row, const char* field) {
    if (traders.count(name) > 0) return std::string();
    NetworkTrader t{name, "", "", 0, 0};
    if (!SplitTrader(name, &t.kind, &t.number)) {
      return Line(where, row) + ": " + field + " \"" + name +
             "\" is not a trader name such as \"PureBuyer 1\"";
    }
    traders.emplace(name, t);
    return std::string();
  };
  network->generations = 0;
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const std::vector<std::string>& row = table.rows[i];
    long long g = 0;
    if (!ParseNumber(row[generation], &g) || g < 1) {
      return Line(where, i) + ": generation \"" + row[generation] + "\" is not a whole number";
    }
    network->generations = std::max(network->generations, g);
    if (std::string error = addTrader(row[trader], i, "trader"); !error.empty()) return error;
    // The row's own trader is already registered, so one that is only refused or left out still
    // gets a place. Its partner is not looked at: a wallflower has none, and the empty name would
    // be rejected.
    if (row[event] != "trade") {
      if (row[event] != "refused" && row[event] != "wallflower") {
        return Line(where, i) + ": event \"" + row[event] + "\" is not trade, refused or wallflower";
      }
      continue;
    }
    if (std::string error = addTrader(row[partner], i, "partner"); !error.empty()) return error;
    if (row[move] != "c" && row[move] != "d") {
      return Line(where, i) + ": move \"" + row[move] + "\" is not c or d";
    }
    // Sorting the two names gives both sides' rows of a game the same key, whichever trader the
    // row belongs to.
    Games& games = pairs[{g, std::minmax(row[trader], row[partner])}];
    // A game has a row for the buyer and one for the seller; counting the seller's alone counts it
    // once, while moves and cooperations take both rows.
    games.games += row[role] == "seller";
    ++games.moves;
    games.cooperations += row[move] == "c";
  }
  network->traders.clear();
  for (const auto& entry : traders) network->traders.push_back(entry.second);
  std::sort(network->traders.begin(), network->traders.end(), CircleBefore);
  std::map<std::string, int> index;
  const double n = static_cast<double>(network->traders.size());
  for (std::size_t i = 0; i < network->traders.size(); ++i) {
    NetworkTrader& t = network->traders[i];
    // Starts at the top and goes clockwise in equal steps: with 5 traders the second stands at 90
    // - 72 = 18 degrees. Without traders n is 0, but then the loop does not run.
    const double angle = kPi / 2 - 2 * kPi * static_cast<double>(i) / n;
    t.x = std::cos(angle);
    t.y = std::sin(angle);
    index[t.name] = static_cast<int>(i);
  }
  network->edges.clear();
  for (const auto& [key, games] : pairs) {
    int a = index.at(key.second.first), b = index.at(key.second.second);
    // The key is in text order, the circle in order of kind and number: "BuyerSeller 1" sorts
    // before "PureBuyer 1" as text but stands after it on the circle. The swap keeps a as the
    // lower position.
    if (a > b) std::swap(a, b);
    network->edges.push_back({key.first, a, b, games.games, games.moves, games.cooperations});
  }
  std::sort(network->edges.begin(), network->edges.end(),
            [](const NetworkEdge& l, const NetworkEdge& r) {
              return std::tie(l.generation, l.a, l.b) < std::tie(r.generation, r.a, r.b);
            });
  return "";
}

// The second column joins run and position, as in "7:0", because positions start again at 0 in
// each run and one table can hold several runs.
void AppendTraders(int run, const RunNetwork& network, std::string* csv) {
  const std::string prefix = std::to_string(run) + ",";
  for (std::size_t i = 0; i < network.traders.size(); ++i) {
    const NetworkTrader& t = network.traders[i];
    *csv += prefix + std::to_string(run) + ":" + std::to_string(i) + "," + t.name + "," + t.kind +
            "," + t.number + "," + Fixed(t.x) + "," + Fixed(t.y) + "\n";
  }
}

void AppendEdges(int run, const RunNetwork& network, std::string* csv) {
  const std::string prefix = std::to_string(run) + ",";
  for (const NetworkEdge& e : network.edges) {
    char line[160];
    std::snprintf(line, sizeof line, "%lld,%d,%d,%lld,%lld\n", e.generation, e.a, e.b, e.games,
                  e.cooperations);
    *csv += prefix + line;
  }
}

namespace {

// A band's edge: four digits are finer than a pixel.
std::string Edge(double y) {
  char text[24];
  std::snprintf(text, sizeof text, "%.4g", y);
  return text;
}

// The families of a kind that keep their own band: at least minShare of the
// kind in some generation.
std::set<std::string> NamedFamilies(const RunHistory::Kind& kind, double minShare) {
  std::set<std::string> named;
  for (const auto& [generation, counts] : kind.counts) {
    const auto all = static_cast<double>(kind.traders.at(generation));
    for (const auto& [family, count] : counts) {
      if (static_cast<double>(count) >= minShare * all) named.insert(family);
    }
  }
  return named;
}

// The named families by first generation, then text.
std::vector<std::string> ByFirstGeneration(const RunHistory::Kind& kind,
                                           const std::set<std::string>& named) {
  std::vector<std::pair<long long, std::string>> order;
  for (const std::string& family : named) order.push_back({kind.families.at(family).first, family});
  std::sort(order.begin(), order.end());
  std::vector<std::string> families;
  for (auto& entry : order) families.push_back(std::move(entry.second));
  return families;
}

// The children are set once for a kind and hold for all its generations, while the bands are
// overwritten as each generation is laid out. Rows must therefore be written before the next
// generation is placed.
struct MullerTree {
  std::map<std::string, std::vector<std::string>> children;  // "" holds the roots
  std::map<std::string, std::array<double, 4>> bands;        // one generation's
};

// Lays out family's band from y: half its share, its children, the other
// half. Returns the band's top.
double PlaceBand(MullerTree* tree, const std::string& family, const std::map<std::string, long long>& counts,
                 double all, double y) {
  const auto own = counts.find(family);
  // A family with no traders in this generation gets no height but is still visited, so its
  // descendants keep their place in the stack after it has died out.
  const double half = own == counts.end() ? 0.0 : static_cast<double>(own->second) / all / 2;
  // The four edges run upwards: the lower half from 0 to 1, the children between 1 and 2, the
  // upper half from 2 to 3. Without children edges 1 and 2 are equal and the halves touch.
  std::array<double, 4> band{y, y + half, 0, 0};
  double top = band[1];
  const auto kids = tree->children.find(family);
  if (kids != tree->children.end()) {
    for (const std::string& child : kids->second) top = PlaceBand(tree, child, counts, all, top);
  }
  band[2] = top;
  band[3] = top + half;
  tree->bands[family] = band;
  return band[3];
}

}  // namespace

void AppendRunMuller(int run, const RunHistory& history, double minShare, std::string* csv) {
  const std::string prefix = std::to_string(run) + ",";
  for (std::size_t k = 0; k < history.kinds.size(); ++k) {
    const RunHistory::Kind& kind = history.kinds[k];
    // An empty map has no first or last generation, and both are read further down.
    if (kind.counts.empty()) continue;
    const std::set<std::string> named = NamedFamilies(kind, minShare);
    const std::vector<std::string> order = ByFirstGeneration(kind, named);
    // Each generation's counts with the small families folded into other.
    std::map<long long, std::map<std::string, long long>> counts;
    // A first generation of 0 means that no family was folded; other then gets no rows.
    long long otherFirst = 0, otherLast = 0;
    for (const auto& [generation, families] : kind.counts) {
      for (const auto& [family, count] : families) {
        const bool own = named.count(family) > 0;
        counts[generation][own ? family : "other"] += count;
        if (!own && otherFirst == 0) otherFirst = generation;
        if (!own) otherLast = generation;
      }
    }
    MullerTree tree;
    for (const std::string& family : order) {
      // The nearest ancestor with a band of its own; first generations fall
      // along the chain, so it ends.
      std::string from = kind.families.at(family).from;
      while (!from.empty() && named.count(from) == 0) from = kind.families.at(from).from;
      // A family whose chain of origins holds no named one ends with an empty from and becomes a
      // root. The families are taken by first generation, so siblings stack with the oldest
      // lowest.
      tree.children[from].push_back(family);
    }
    // Added after the named roots, so other lies on top of the stack.
    tree.children[""].push_back("other");
    std::map<std::string, std::pair<std::string, std::string>> about;  // family -> from, order
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::string& from = kind.families.at(order[i]).from;
      // Gives the direct origin even when that family is folded into other and has no band: c1111
      // may state c0000 here while the tree places it as a root.
      about[order[i]] = {!history.lineage ? "unknown" : from.empty() ? "generation 1" : from,
                         std::to_string(i + 1)};
    }
    about["other"] = {"", std::to_string(order.size() + 1)};
    const long long firstGeneration = counts.begin()->first, lastGeneration = counts.rbegin()->first;
    auto span = [&](const std::string& family) -> std::pair<long long, long long> {
      if (family == "other") return {otherFirst, otherLast};
      const FamilyOrigin& origin = kind.families.at(family);
      return {origin.first, origin.last};
    };
    for (const auto& [generation, families] : counts) {
      const auto all = static_cast<double>(kind.traders.at(generation));
      double y = 0;
      // Places the roots one on another from 0; this reaches all families with a band, which the
      // lookup of bands below depends on.
      for (const std::string& root : tree.children[""]) y = PlaceBand(&tree, root, families, all, y);
      // The map yields families in text order, not in stacking order, which is why the order
      // number is written as the last column.
      for (const auto& [family, info] : about) {
        const auto [first, last] = span(family);
        // Keeps one generation before the first and one after the last, where the band has height
        // 0, so that it opens and closes as a wedge. At the run's own ends there is no such
        // generation: a family present from the start has no row before it.
        if (first == 0 || generation < std::max(firstGeneration, first - 1) ||
            generation > std::min(lastGeneration, last + 1)) {
          continue;
        }
        const auto found = families.find(family);
        const long long n = found == families.end() ? 0 : found->second;
        const std::array<double, 4>& b = tree.bands.at(family);
        *csv += prefix + std::to_string(generation) + "," + std::string(kTraderKinds[k]) + "," + family + "," + info.first +
                "," + std::to_string(n) + "," + Edge(static_cast<double>(n) / all) + "," + Edge(b[0]) +
                "," + Edge(b[1]) + "," + Edge(b[2]) + "," + Edge(b[3]) + "," + info.second + "\n";
      }
    }
  }
}

void AppendRunOrigins(int run, const RunHistory& history, double minShare, std::string* csv) {
  // Without a lineage no parents are known, so first appearances could not be told from origins.
  if (!history.lineage) return;
  for (std::size_t k = 0; k < history.kinds.size(); ++k) {
    const RunHistory::Kind& kind = history.kinds[k];
    // Families below minShare throughout get no row, and other has none either, being no family
    // with an origin.
    for (const std::string& family : ByFirstGeneration(kind, NamedFamilies(kind, minShare))) {
      const FamilyOrigin& o = kind.families.at(family);
      *csv += CsvLine({std::to_string(run), std::string(kTraderKinds[k]), family, std::to_string(o.first),
                       std::to_string(o.arisings), CsvNumber(o.peakShare),
                       std::to_string(o.peakGeneration), std::to_string(o.last), o.fixed ? "1" : "0"});
    }
  }
}

}  // namespace report
