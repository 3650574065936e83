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
  if (a.number.size() != b.number.size()) return a.number.size() < b.number.size();
  return a.number < b.number;
}

}  // namespace

std::string ReadNetwork(std::string_view ledger, const std::string& where, RunNetwork* network) {
  CsvTable table;
  if (std::string error = ParseCsv(ledger, where, &table); !error.empty()) return error;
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
  std::map<std::pair<long long, std::pair<std::string, std::string>>, Games> pairs;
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
    Games& games = pairs[{g, std::minmax(row[trader], row[partner])}];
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
    const double angle = kPi / 2 - 2 * kPi * static_cast<double>(i) / n;
    t.x = std::cos(angle);
    t.y = std::sin(angle);
    index[t.name] = static_cast<int>(i);
  }
  network->edges.clear();
  for (const auto& [key, games] : pairs) {
    int a = index.at(key.second.first), b = index.at(key.second.second);
    if (a > b) std::swap(a, b);
    network->edges.push_back({key.first, a, b, games.games, games.moves, games.cooperations});
  }
  std::sort(network->edges.begin(), network->edges.end(),
            [](const NetworkEdge& l, const NetworkEdge& r) {
              return std::tie(l.generation, l.a, l.b) < std::tie(r.generation, r.a, r.b);
            });
  return "";
}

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

std::string AppendRunFamilies(int run, const CsvTable& traits, const std::string& where,
                              double minShare, std::string* csv) {
  const std::size_t generation = traits.Column("generation"), kind = traits.Column("kind"),
                    family = traits.Column("family");
  for (auto [column, name] : {std::pair{generation, "generation"}, std::pair{kind, "kind"},
                              std::pair{family, "family"}}) {
    if (column == std::string::npos) return where + ": no column " + name;
  }
  // kind -> generation -> family -> traders
  std::map<std::string, std::map<long long, std::map<std::string, long long>>> counts;
  for (std::size_t i = 0; i < traits.rows.size(); ++i) {
    const std::vector<std::string>& row = traits.rows[i];
    long long g = 0;
    if (!ParseNumber(row[generation], &g) || g < 1) {
      return Line(where, i) + ": generation \"" + row[generation] + "\" is not a whole number";
    }
    ++counts[row[kind]][g][row[family]];
  }
  const std::string prefix = std::to_string(run) + ",";
  for (std::string_view k : kTraderKinds) {
    const auto found = counts.find(std::string(k));
    if (found == counts.end()) continue;
    const auto& byGeneration = found->second;
    std::set<std::string> named;
    std::map<std::string, std::pair<long long, std::string>> first;  // family -> (generation, text)
    for (const auto& [g, families] : byGeneration) {
      long long total = 0;
      for (const auto& entry : families) total += entry.second;
      for (const auto& [f, n] : families) {
        if (static_cast<double>(n) >= minShare * static_cast<double>(total)) named.insert(f);
        first.emplace(f, std::pair{g, f});
      }
    }
    std::vector<std::pair<std::pair<long long, std::string>, std::string>> ordered;
    for (const std::string& f : named) ordered.push_back({first.at(f), f});
    std::sort(ordered.begin(), ordered.end());
    std::map<std::string, std::size_t> order;
    for (std::size_t i = 0; i < ordered.size(); ++i) order[ordered[i].second] = i + 1;
    for (const auto& [g, families] : byGeneration) {
      long long other = 0;
      std::vector<std::pair<std::size_t, std::string>> rows;
      for (const auto& [f, n] : families) {
        if (named.count(f) == 0) {
          other += n;
          continue;
        }
        rows.push_back({order.at(f), prefix + std::to_string(g) + "," + std::string(k) + "," + f +
                                         "," + std::to_string(n) + "," +
                                         std::to_string(order.at(f)) + "\n"});
      }
      std::sort(rows.begin(), rows.end());
      for (const auto& row : rows) *csv += row.second;
      if (other > 0) {
        *csv += prefix + std::to_string(g) + "," + std::string(k) + ",other," +
                std::to_string(other) + "," + std::to_string(ordered.size() + 1) + "\n";
      }
    }
  }
  return "";
}

}  // namespace report
