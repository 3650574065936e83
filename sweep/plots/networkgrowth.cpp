/*
 * Writes, for a point, one Graphviz graph with up to three circles of traders that show who traded
 * with whom at the start, middle and end of a run. The ledger is reduced to a set of traders and
 * counts per pair for each generation; GrowthDot then picks the generations, fixes one order of
 * traders and emits pinned nodes and coloured edges. Places and line widths share one scale across
 * the circles, so they can be compared. A point without usable data gets a note instead.
 */
#include "sweep/plots/networkgrowth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/plots/network.h"

namespace plots {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both sides of a game have a row in the ledger. One game with moves c and d gives games 1, moves
// 2 and cooperations 1, hence a share of 0.5.
struct Games {
  long long games = 0;         // one per game: the seller's row
  long long moves = 0;         // both rows' moves
  long long cooperations = 0;
};

// One generation's trade network: its traders and the pairs that played.
struct Generation {
  std::set<std::string> names;
  std::map<std::pair<std::string, std::string>, Games> pairs;  // names in order
};

// The ledger by generation; every trader named counts as a node.
std::map<long long, Generation> ReadLedger(const Table& table) {
  const std::size_t generation = table.Column("generation"), trader = table.Column("trader"),
                    role = table.Column("role"), partner = table.Column("partner"),
                    event = table.Column("event"), move = table.Column("move");
  std::map<long long, Generation> generations;
  for (std::size_t i = 0; i < table.csv.rows.size(); ++i) {
    const std::vector<std::string>& row = table.csv.rows[i];
    const long long g = WholeNumber(table, i, generation);
    Generation& network = generations[g];
    network.names.insert(ParseTrader(table, i, trader).name);
    // A refusal or a wallflower makes its trader a node of the generation but adds no edge, and
    // the partner field is not read.
    if (row[event] != "trade") {
      if (row[event] != "refused" && row[event] != "wallflower") {
        throw PlotError(table.Where(i) + ": event \"" + row[event] +
                        "\" is not trade, refused or wallflower");
      }
      continue;
    }
    const std::string other = ParseTrader(table, i, partner).name;
    if (row[move] != "c" && row[move] != "d") {
      throw PlotError(table.Where(i) + ": move \"" + row[move] + "\" is not c or d");
    }
    network.names.insert(other);
    // minmax puts the two names in order, so the rows of both sides add to the same pair. It
    // returns references, which hold here because both strings are named objects that outlive the
    // statement.
    Games& games = network.pairs[std::minmax(row[trader], other)];
    games.games += row[role] == "seller";
    ++games.moves;
    games.cooperations += row[move] == "c";
  }
  return generations;
}

// The first, middle and last generation, without repeats.
std::vector<long long> Shown(const std::map<long long, Generation>& generations) {
  std::vector<long long> all;
  for (const auto& entry : generations) all.push_back(entry.first);
  // The map must not be empty. Of 4 generations the middle is index 1, the lower of the two; of 2
  // it equals the first, and the repeat is removed. unique compares only neighbours, which is
  // enough in an ascending list.
  std::vector<long long> shown = {all.front(), all[(all.size() - 1) / 2], all.back()};
  shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
  return shown;
}

// Traders in their place on the circle: kinds in order, then by number.
std::vector<Trader> CircleOrder(const std::set<std::string>& names) {
  std::vector<Trader> traders;
  for (const std::string& name : names) {
    const std::size_t space = name.rfind(' ');
    traders.push_back({name, name.substr(0, space), name.substr(space + 1)});
  }
  auto rank = [](const Trader& t) {
    return std::find(kKinds.begin(), kKinds.end(), t.kind) - kKinds.begin();
  };
  std::sort(traders.begin(), traders.end(), [&](const Trader& a, const Trader& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    // Shorter numbers come first and equal lengths compare as text, which puts 9 before 10 without
    // converting to integers.
    return a.number.size() != b.number.size() ? a.number.size() < b.number.size()
                                              : a.number < b.number;
  });
  return traders;
}

// The kinds present and their colours, for the graph's label.
std::string KindKey(const std::vector<Trader>& traders) {
  std::string key;
  for (const char* kind : {"PureBuyer", "PureSeller", "BuyerSeller"}) {
    if (std::any_of(traders.begin(), traders.end(), [&](const Trader& t) { return t.kind == kind; })) {
      key += std::string("<font color=\"") + KindColour(kind) + "\">\u25cf</font> " + kind + "   ";
    }
  }
  return key + "(white: no payoff booked in that generation); ";
}

std::string Inches(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

std::string GrowthDot(const Plan& plan, const Point& point, int run,
                      const std::map<long long, Generation>& generations) {
  const std::string name = "network_growth_point" + std::to_string(point.number);
  const std::vector<long long> shown = Shown(generations);
  std::set<std::string> names;
  // Starts at 1 so that the pen width has no zero divisor when no seller's row was counted.
  long long widest = 1;
  for (long long g : shown) {
    const Generation& network = generations.at(g);
    // The union gives a trader the same place on every circle, present or not. A trader seen only
    // in generations that are not shown is left out.
    names.insert(network.names.begin(), network.names.end());
    for (const auto& entry : network.pairs) widest = std::max(widest, entry.second.games);
  }
  const std::vector<Trader> traders = CircleOrder(names);
  const double n = static_cast<double>(traders.size());
  // Allows a node about 0.42 inches of the circumference, more than its width of 0.3, with 1.6 as
  // the smallest radius. For 20 traders the formula yields 1.337, so 1.6 is used; for 50 it yields
  // 3.342.
  const double radius = std::max(1.6, n * 0.42 / (2 * kPi));
  std::ostringstream dot;
  dot << "// How the trade network of point " << point.number << " (" << Label(plan, point)
      << ") forms in run " << run << ":\n// generations";
  for (long long g : shown) dot << ' ' << g;
  dot << " side by side, every trader in its place on each circle.\n"
      << DotRedraw(name)
      << "graph network_growth {\n"
      << "  layout=neato; outputorder=edgesfirst; pad=0.3; splines=false\n"
      << "  fontname=\"sans\"; labelloc=t\n"
      << "  label=<<b>How the trade network of " << Html(Label(plan, point))
      << " forms</b><br/>run " << run << " (RandomSeed " << Html(plan.seeds.at(run))
      << "), point " << point.number << "<br/>" << KindKey(traders)
      << "line width: games (widest " << widest << "); " << ShareKey() << ">\n"
      << "  node [shape=circle, style=filled, fixedsize=true, width=0.3, fontname=\"sans\", "
         "fontsize=8]\n";
  for (std::size_t k = 0; k < shown.size(); ++k) {
    const Generation& network = generations.at(shown[k]);
    // Built by appending: GCC 12 warns falsely on "g" + std::to_string(...).
    std::string prefix = "g";
    // Graphviz identifies nodes by name, so the generation in front keeps a trader's nodes on
    // different circles apart.
    prefix += std::to_string(shown[k]) + ":";
    // Leaves 1.6 inches between neighbouring circles: at radius 1.6 the centres are at 0, 4.8 and
    // 9.6.
    const double centre = static_cast<double>(k) * (2 * radius + 1.6);
    long long games = 0, moves = 0, cooperations = 0;
    for (const auto& entry : network.pairs) {
      games += entry.second.games;
      moves += entry.second.moves;
      cooperations += entry.second.cooperations;
    }
    char caption[160];
    // The percentage is a temporary string that lives until the whole call is complete, so its
    // c_str() is valid inside snprintf. With no moves the division is skipped.
    std::snprintf(caption, sizeof caption, "generation %lld: %zu pairs, %lld games, %s",
                  shown[k], network.pairs.size(), games,
                  moves > 0 ? (std::to_string(std::lround(100.0 * static_cast<double>(cooperations) /
                                                          static_cast<double>(moves))) +
                               " % cooperative moves")
                                  .c_str()
                            : "no moves");
    dot << "  " << Quoted(prefix + "caption") << " [shape=plaintext, style=\"\", fixedsize=false, "
        << "fontsize=12, label=" << Quoted(caption) << ", pos=\"" << Inches(centre) << ","
        << Inches(radius + 0.6) << "!\"]\n";
    for (std::size_t i = 0; i < traders.size(); ++i) {
      // Starts at the top and goes clockwise: of 4 traders, i = 1 has angle 0 and stands at the
      // right. The exclamation mark in pos pins the node, so neato keeps it there.
      const double angle = kPi / 2 - 2 * kPi * static_cast<double>(i) / n;
      const bool present = network.names.count(traders[i].name) > 0;
      dot << "  " << Quoted(prefix + traders[i].name) << " [label=" << Quoted(traders[i].number)
          << ", fillcolor=\"" << (present ? KindColour(traders[i].kind) : "#ffffff")
          << "\", tooltip=" << Quoted(traders[i].name) << ", pos=\""
          << Inches(centre + radius * std::cos(angle)) << "," << Inches(radius * std::sin(angle))
          << "!\"]\n";
    }
    for (const auto& [ends, pair] : network.pairs) {
      const double share = pair.moves > 0 ? static_cast<double>(pair.cooperations) /
                                                static_cast<double>(pair.moves)
                                          : 0.0;
      // Widths run from 0.5 up to 5 for the widest pair; 5 games where the widest has 10 give
      // 2.75. Both ends exist as nodes already, since ReadLedger adds both names for a trade.
      dot << "  " << Quoted(prefix + ends.first) << " -- " << Quoted(prefix + ends.second)
          << " [penwidth=" << Inches(0.5 + 4.5 * static_cast<double>(pair.games) / static_cast<double>(widest))
          << ", color=\"" << ShareColour(std::clamp(share, 0.0, 1.0)) << "\", tooltip="
          << Quoted(ends.first + " - " + ends.second + ": " + std::to_string(pair.games) +
                    " games, " + std::to_string(std::lround(100 * share)) + " % cooperative moves")
          << "]\n";
    }
  }
  dot << "}\n";
  return dot.str();
}

}  // namespace

void DrawNetworkGrowth(Drawing* drawing, const StudyData& study) {
  for (const Point& point : study.plan.points) {
    // Takes the first run in plan order that also left a ledger, so a completed run without
    // trades.csv is passed over rather than ending the search.
    const auto run = std::find_if(point.runs.begin(), point.runs.end(), [&](int r) {
      return study.CompletedOk(r) && study.files.Has(r, "trades.csv");
    });
    if (run == point.runs.end()) {
      drawing->Note("point " + std::to_string(point.number) +
                    " has no completed run with trades.csv; its network growth is left out");
      continue;
    }
    const Table table = LoadRunTable(study.files, *run, "trades.csv");
    const std::map<long long, Generation> generations = ReadLedger(table);
    // Shown reads the first and last entry, so an empty ledger has to stop here.
    if (generations.empty()) {
      drawing->Note("point " + std::to_string(point.number) + ": " + table.path.string() +
                    " books no payoff; its network growth is left out");
      continue;
    }
    drawing->AddGraph("network_growth_point" + std::to_string(point.number),
                      GrowthDot(study.plan, point, *run, generations));
  }
}

}  // namespace plots
