// The trade network of one generation and its measures: the traders are the
// nodes, and two traders that played at least one game with each other in
// the generation (in either role) are joined by an edge. Refusals and
// wallflower payments are no games.
//
// TradeNetwork takes the games one by one, in booking order, and keeps per
// trader only what the measures need: its games, the partner of its latest
// game, how many of its games repeated the previous partner, and a run-length
// list of its partners. The list stays short where partners are loyal, and
// the components are found from it once, at the end of the generation, so
// following a generation costs little beside playing it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/observer.h"
#include "application/traderkind.h"
#include "application/xchsim.h"

// One row of the network metrics file. An empty optional is an empty field:
// a mean or share over no traders, no trading traders or no games; the
// whole-network fields are empty in a kind's row.
struct NetworkMeasures {
  const char* kind = "";  // "PureBuyer", "PureSeller", "BuyerSeller" or "all"
  std::int32_t traders = 0;
  std::int32_t trading = 0;  // traders that played at least one game
  std::optional<double> partnersMean;  // distinct partners, over all traders
  std::optional<std::int32_t> partnersMax;
  std::optional<double> loyaltyMean;  // games with the most frequent partner / games
  std::optional<double> repeatRate;   // later games with the previous game's partner
  std::optional<std::int64_t> pairs;  // edges
  std::optional<double> density;      // pairs / pairs that could trade
  std::optional<std::int32_t> components;
  std::optional<double> largestComponent;  // share of all traders
};

class TradeNetwork {
 public:
  // Forgets every game: the next generation begins.
  void Clear();
  // One game between two distinct traders, numbered by their place in the
  // generation's trader list. REQUIRES: 0 <= seller, buyer < 32768.
  void AddGame(std::int32_t seller, std::int32_t buyer);

  // The rows of the generation whose traders have these kinds (kinds[i]
  // is trader i's): one per kind that has traders, in population order,
  // then "all". Call once per generation, before Clear: it joins the
  // components of the edges. REQUIRES: every trader of a game is below
  // kinds.size().
  std::vector<NetworkMeasures> Measure(const std::vector<TraderKind>& kinds);

 private:
  struct Trader {
    std::int32_t games = 0;
    std::int32_t repeats = 0;  // games with the same partner as the one before
    std::int32_t lastPartner = -1;
    std::int32_t lastRun = -1;  // its latest entry of _runs
  };
  // Consecutive games of one trader with one partner.
  struct Run {
    std::uint32_t key;  // trader << 16 | partner
    std::int32_t games;
  };

  void _Play(std::int32_t trader, std::int32_t partner);
  // The root of trader's component.
  std::int32_t _Root(std::int32_t trader) const;
  // Joins the components of a and b.
  void _Join(std::int32_t a, std::int32_t b);
  void _Grow(std::int32_t traders);

  std::vector<Trader> _traders;
  std::vector<Run> _runs;
  std::vector<std::int32_t> _parent;  // union-find of the components
  std::vector<std::int32_t> _size;    // of a root's component
};

// The kinds of a generation's traders in list order, by population, from
// its score summary: the list holds the populations one after another, as
// the summary counts them. A quota of 0 or less names a trader by its
// quotas instead, so its name may give another kind.
std::vector<TraderKind> PopulationKinds(const std::vector<KindSummary>& summary);

// The network metrics file's header line.
std::string NetworkMetricsHeader();
// The rows of generation (1-based).
std::string NetworkMetricsRows(std::int32_t generation, const std::vector<NetworkMeasures>& rows);

// The network metrics file (--network-metrics): the measures of every
// generation, written and flushed at its end like the metrics file.
class NetworkMetricsObserver : public RunObserver, public BookingSink {
 public:
  bool OnStart(xchSimulation& simulation, std::string* error) override;
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) override;
  BookingSink* Bookings() override { return this; }
  // Takes a game once, from its seller's booking.
  void Book(const Booking& booking) override;

 private:
  TradeNetwork _network;
};
