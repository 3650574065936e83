/*
 * Draws one Graphviz graph per point from the network table of its first successfully completed
 * run. Rows are merged into undirected pairs, traders become nodes coloured by kind, and pairs
 * become edges whose width shows trades and whose colour shows the cooperative share. All networks
 * are read before the first is written, because edge widths are scaled by the largest trade count
 * among them. The trader parsing, colour and label helpers serve these steps.
 */
#include "sweep/plots/network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace plots {

namespace {

// What two traders did with each other in the last generation, from both
// records; either may be missing.
struct Pair {
  long long trades = 0;        // games they played
  long long moves = 0;         // moves in the records read (one per game and record)
  long long cooperations = 0;  // cooperative ones among them
};

// Pair keys are positions in traders, the smaller first. The point is borrowed from the plan,
// which must outlive this.
struct Network {
  const Point* point;
  int run;
  std::vector<Trader> traders;
  std::map<std::pair<std::size_t, std::size_t>, Pair> pairs;  // only pairs that traded
};

Network ReadNetwork(const RunFiles& files, const Point& point, int run) {
  const Table table = LoadRunTable(files, run, "network.csv");
  const std::size_t traderColumn = table.Column("trader"), partnerColumn = table.Column("partner"),
                    tradesColumn = table.Column("trades"),
                    cooperationsColumn = table.Column("cooperations");
  Network network{&point, run, {}, {}};
  std::map<std::string, std::size_t> index;
  // Returns the trader's position, adding it on first sight. The emplace uses the size before the
  // push, which is exactly where the new trader will land; a known name keeps its old position.
  auto node = [&](std::size_t row, std::size_t column) {
    Trader trader = ParseTrader(table, row, column);
    auto [it, added] = index.emplace(trader.name, network.traders.size());
    if (added) network.traders.push_back(std::move(trader));
    return it->second;
  };
  for (std::size_t row = 0; row < table.csv.rows.size(); ++row) {
    // Both traders are registered before the zero-trade row is skipped, so someone who never
    // traded still appears as a lone node.
    const std::size_t a = node(row, traderColumn), b = node(row, partnerColumn);
    const long long trades = WholeNumber(table, row, tradesColumn);
    const long long cooperations = WholeNumber(table, row, cooperationsColumn);
    if (trades == 0) continue;
    // Ordering the two positions makes the rows A to B and B to A share one entry.
    Pair& pair = network.pairs[std::minmax(a, b)];
    // Both records count the same games, so trades takes the larger while moves and cooperations
    // add up. Rows of 10 trades with 7 cooperations and 10 with 4 give 10 trades, 20 moves and 11
    // cooperations, a share of 0.55.
    pair.trades = std::max(pair.trades, trades);
    pair.moves += trades;
    pair.cooperations += cooperations;
  }
  return network;
}

// The graph's label: what it shows, and a key to the colours and widths.
std::string NetworkLegend(const Plan& plan, const Network& network, long long maxTrades) {
  std::ostringstream label;
  // The outer angle brackets make this a Graphviz HTML-like label, so study texts must pass
  // through Html or a stray < would break the markup. The seed lookup throws for an unknown run,
  // but ReadPlan stores a seed for each run it gives a point.
  label << "<<b>Trade network of " << Html(Label(plan, *network.point)) << "</b><br/>"
        << "last generation of run " << network.run << " (RandomSeed "
        << Html(plan.seeds.at(network.run)) << "), point " << network.point->number << "<br/>";
  // Only kinds present in this network get a key entry.
  for (const char* kind : {"PureBuyer", "PureSeller", "BuyerSeller"}) {
    if (std::any_of(network.traders.begin(), network.traders.end(),
                    [&](const Trader& t) { return t.kind == kind; })) {
      label << "<font color=\"" << KindColour(kind) << "\">\u25cf</font> " << kind << "   ";
    }
  }
  label << "<br/>line width: trades (widest " << maxTrades << "); " << ShareKey() << ">";
  return label.str();
}

// Needs maxTrades of at least 1, as it divides by it. Edges are drawn first so that the nodes
// cover their ends.
std::string NetworkDot(const Plan& plan, const Network& network, long long maxTrades) {
  const std::string name = "network_point" + std::to_string(network.point->number);
  std::ostringstream dot;
  dot << "// Trade network of point " << network.point->number << " ("
      << Label(plan, *network.point) << ") in the last generation of run " << network.run
      << ".\n"
      << DotRedraw(name)
      << "graph trade_network {\n"
      << "  layout=neato; overlap=false; outputorder=edgesfirst; pad=0.3\n"
      << "  fontname=\"sans\"; labelloc=t\n"
      << "  label=" << NetworkLegend(plan, network, maxTrades) << "\n"
      << "  node [shape=circle, style=filled, fixedsize=true, width=0.4, fontname=\"sans\", "
         "fontsize=10]\n";
  for (const Trader& trader : network.traders) {
    dot << "  " << Quoted(trader.name) << " [label=" << Quoted(trader.number) << ", fillcolor=\""
        << KindColour(trader.kind) << "\", tooltip=" << Quoted(trader.name) << "]\n";
  }
  for (const auto& [ends, pair] : network.pairs) {
    const double share =
        pair.moves > 0 ? static_cast<double>(pair.cooperations) / static_cast<double>(pair.moves)
                       : 0.0;
    char width[16];
    // Widths run from just above 0.5 to 6: with a maximum of 40, a pair with 20 trades gets 3.25.
    std::snprintf(width, sizeof width, "%.2f",
                  0.5 + 5.5 * static_cast<double>(pair.trades) / static_cast<double>(maxTrades));
    const std::string& a = network.traders[ends.first].name;
    const std::string& b = network.traders[ends.second].name;
    // ShareColour extrapolates past its end colours outside 0 to 1, hence the clamp.
    dot << "  " << Quoted(a) << " -- " << Quoted(b) << " [penwidth=" << width << ", color=\""
        << ShareColour(std::clamp(share, 0.0, 1.0)) << "\", tooltip="
        << Quoted(a + " - " + b + ": " + std::to_string(pair.trades) + " trades, " +
                  std::to_string(std::lround(100 * share)) + " % cooperative moves")
        << "]\n";
  }
  dot << "}\n";
  return dot.str();
}

}  // namespace

Trader ParseTrader(const Table& table, std::size_t row, std::size_t column) {
  const std::string& name = table.csv.rows[row][column];
  // Splits at the last space: "PureBuyer 12" gives kind PureBuyer and number 12. Without a space
  // the kind is empty and the check below refuses it. The number need only be non-empty; it is not
  // tested for digits.
  const std::size_t space = name.rfind(' ');
  Trader trader{name, name.substr(0, space == std::string::npos ? 0 : space),
                space == std::string::npos ? "" : name.substr(space + 1)};
  if (trader.kind == "all" || !IsKind(trader.kind) || trader.number.empty()) {
    throw PlotError(table.Where(row) + ": " + table.csv.header[column] + " \"" + name +
                    "\" is not a trader name such as \"PureBuyer 1\"");
  }
  return trader;
}

// Whatever is neither of the first two gets the BuyerSeller colour, so the kind should have been
// checked before.
const char* KindColour(const std::string& kind) {
  if (kind == "PureBuyer") return "#fdb863";
  if (kind == "PureSeller") return "#b2abd2";
  return "#a6dba0";
}

// Through grey at one half, so that a mixed pair reads as neither.
std::string ShareColour(double share) {
  const double red[3] = {0xb2, 0x18, 0x2b}, grey[3] = {0xbb, 0xbb, 0xbb},
               blue[3] = {0x21, 0x66, 0xac};
  const double* from = share < 0.5 ? red : grey;
  const double* to = share < 0.5 ? grey : blue;
  // Stretches each half of the scale to 0 to 1. A share of 0.25 gives t = 0.5, midway from red to
  // grey, #b76a73; at exactly 0.5 the second half starts with t = 0, plain grey.
  const double t = share < 0.5 ? 2 * share : 2 * share - 1;
  unsigned rgb[3];
  for (int i = 0; i < 3; ++i) {
    rgb[i] = static_cast<unsigned>(std::lround(from[i] + t * (to[i] - from[i])));
  }
  // Room for the hash, six hex digits and the terminating null.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return colour;
}

std::string DotRedraw(const std::string& name) {
  return "// Written by `xch-sweep plot`; restyle it and redraw " + name + ".png and " + name +
         ".svg with\n//   dot -Tpng -o " + name + ".png -Tsvg -o " + name + ".svg " + name +
         ".dot\n";
}

// The sample colours come from ShareColour itself, so the key follows a change of the scale. The
// result contains markup and must not go through Html.
std::string ShareKey() {
  return "colour: share of cooperative moves, <font color=\"" + ShareColour(0) +
         "\">red 0</font>, <font color=\"" + ShareColour(0.5) + "\">grey 0.5</font>, <font color=\"" +
         ShareColour(1) + "\">blue 1</font>";
}

// Works character by character, so the ampersands it inserts are not escaped again. Quotes pass
// unchanged, which suits text between tags but not attribute values.
std::string Html(const std::string& text) {
  std::string html;
  for (char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      default: html += c;
    }
  }
  return html;
}

void DrawNetworks(Drawing* drawing, const StudyData& study) {
  std::vector<Network> networks;
  for (const Point& point : study.plan.points) {
    const int run = study.FirstCompletedRun(point);
    // A point without a usable run costs only its own graph; the note records the gap and the
    // others are still drawn.
    if (run == 0) {
      drawing->Note("point " + std::to_string(point.number) +
                    " has no completed run; its network is left out");
      continue;
    }
    networks.push_back(ReadNetwork(study.files, point, run));
  }
  // Starting at 1 keeps the width division valid when nobody traded. One maximum for all graphs
  // makes line widths comparable between points.
  long long maxTrades = 1;
  for (const Network& network : networks) {
    for (const auto& entry : network.pairs) maxTrades = std::max(maxTrades, entry.second.trades);
  }
  for (const Network& network : networks) {
    drawing->AddGraph("network_point" + std::to_string(network.point->number),
                      NetworkDot(study.plan, network, maxTrades));
  }
}

}  // namespace plots
