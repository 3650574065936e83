// What the report shows of single runs, made from the run's own data files:
// its trade network in every generation (from the payoff ledger, trades.csv)
// and its behaviour families over the generations nested by origin (from
// traits.csv and lineage.csv, through sweep/results/lineages.h), each as
// rows of a CSV table that the page's charts filter by run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/results/lineages.h"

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

// The rows of data/runfamilies.js for one run: a Muller plot of each kind
// of trader, one row a family and generation:
//   run,generation,kind,family,from,traders,share,low1,high1,low2,high2,order
// Each family's band is its share of the kind, halved around the bands of
// the families that arose from it (history's FamilyOrigin::from), so that a
// family spreading from one arising widens inside its parent's band: the
// band is [low1, high1] and [low2, high2], the children between. A family
// that holds less than minShare of its kind in every generation is counted
// in "other" (the last band at the top), and the families that arose from it
// nest in its nearest ancestor that does not; from names the family a band
// first arose from, "generation 1" for one there from the start, "unknown"
// where the run has no lineage (then every family is a root, stacked in the
// order of first appearance). A family has rows from the generation before
// it first appears to the one after it last does, zero-wide where it is
// absent, so that its band opens and closes as a wedge. order is its rank
// by first generation, then text, other last.
void AppendRunMuller(int run, const RunHistory& history, double minShare, std::string* csv);
inline constexpr std::string_view kRunFamiliesHeader =
    "run,generation,kind,family,from,traders,share,low1,high1,low2,high2,order\n";

// The rows of data/origins.js for one run: run,kind,family,first_generation,
// arisings,peak_share,peak_generation,last_generation,fixed as origins.csv
// holds them, for the families of at least minShare in some generation (the
// named ones of AppendRunMuller); none where the run has no lineage.
void AppendRunOrigins(int run, const RunHistory& history, double minShare, std::string* csv);
inline constexpr std::string_view kRunOriginsHeader =
    "run,kind,family,first_generation,arisings,peak_share,peak_generation,last_generation,fixed\n";

}  // namespace report
