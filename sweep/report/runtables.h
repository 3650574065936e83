// What the report shows of single runs, made from the run's own data files:
// its trade network in every generation (from the payoff ledger, trades.csv)
// and its behaviour families over the generations (from traits.csv), each as
// rows of a CSV table that the page's charts filter by run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sweep/io/csvtable.h"

namespace report {

// A trader of a run's network, in its one place on the circle for every
// generation: kinds in the order PureBuyer, PureSeller, BuyerSeller, each by
// number, clockwise from the top, as the PNG network pictures place them.
struct NetworkTrader {
  std::string name;  // "PureBuyer 3"
  std::string kind;
  std::string number;
  double x = 0, y = 0;  // on the unit circle
};

// One generation's games of one pair of traders (indices into traders,
// a < b).
struct NetworkEdge {
  long long generation = 0;
  int a = 0, b = 0;
  long long games = 0;         // one per game (the seller's row of it)
  long long moves = 0;         // both rows' moves
  long long cooperations = 0;  // of those moves
};

struct RunNetwork {
  std::vector<NetworkTrader> traders;
  std::vector<NetworkEdge> edges;  // by generation, then pair
  long long generations = 0;       // the last generation the ledger books
};

// The network of a run's trades.csv (called where in errors). Every trader
// the ledger names is a node. Returns "" or one line naming the file and
// line: a missing column, a trader that is no name such as "PureBuyer 1", an
// event other than trade, refused and wallflower, a move other than c or d,
// a generation that is no whole number.
std::string ReadNetwork(std::string_view ledger, const std::string& where, RunNetwork* network);

// The rows of data/traders.js and data/edges.js for one run.
void AppendTraders(int run, const RunNetwork& network, std::string* csv);
void AppendEdges(int run, const RunNetwork& network, std::string* csv);
inline constexpr std::string_view kTradersHeader = "run,id,name,kind,number,x,y\n";
inline constexpr std::string_view kEdgesHeader =
    "run,generation,a,b,games,cooperative\n";

// The rows of data/runfamilies.js for one run: run,generation,kind,family,
// traders,order; families that hold less than minShare of their kind in
// every generation are counted together as "other"; order is the rank of
// the generation in which a family first appears (then its text), other
// last. Returns "" or one line naming the file and line (a missing column,
// a generation that is no whole number).
std::string AppendRunFamilies(int run, const CsvTable& traits, const std::string& where,
                              double minShare, std::string* csv);
inline constexpr std::string_view kRunFamiliesHeader = "run,generation,kind,family,traders,order\n";

}  // namespace report
