// The market of each generation (--market): the behaviour its traders
// expressed in their games and the welfare the market gave them. One row per
// generation and kind (the kinds that have traders, by population as in the
// metrics file, then "all"):
//
//   games              the games the kind's traders played, once per trader
//                      and game (a buyer-seller's games in both roles count;
//                      the "all" row counts every game twice, once per side)
//   cc, cd, dc, dd     those trader-games by (own move, partner's move)
//   trade_payoff, refusal_payoff, wallflower_payoff
//                      the payoffs of each event the kind's traders booked,
//                      added in booking order in double precision
//   wallflower_cycles  trader-cycles in which a trader of the kind was a
//                      wallflower
//   isolated           its traders that were wallflowers in every cycle
//   score_mean, score_sd
//                      mean and population standard deviation of its scores
//   seller_gain        ("all" only) the mean payoff a game gave its seller
//                      minus the mean payoff it gave its buyer
//   efficiency         ("all" only) the trade payoffs over the most they
//                      could have been: cycles x MostGamesPerCycle x the
//                      largest sum of a game's two payoffs
//
// A mean or share over nothing is an empty field, and so is efficiency
// where its bound is not positive.
//
// The tally takes the payoffs as the run books them and keeps, besides the
// sums of each kind, one wallflower count per trader; following a market
// costs a few additions per payoff booked.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/observer.h"
#include "application/traderkind.h"
#include "application/xchsim.h"

// One row of the market file.
struct MarketMeasures {
  const char* kind = "";  // "PureBuyer", "PureSeller", "BuyerSeller" or "all"
  std::int32_t traders = 0;
  std::int64_t games = 0;
  std::int64_t cc = 0;  // own move, partner's move
  std::int64_t cd = 0;
  std::int64_t dc = 0;
  std::int64_t dd = 0;
  double tradePayoff = 0.0;
  double refusalPayoff = 0.0;
  double wallflowerPayoff = 0.0;
  std::int64_t wallflowerCycles = 0;
  std::int32_t isolated = 0;
  std::optional<double> scoreMean;
  std::optional<double> scoreSd;
  std::optional<double> sellerGain;  // "all" only, and only with games
  std::optional<double> efficiency;  // "all" only, and only with a positive bound
};

// The most games one trade cycle can hold: a maximum matching under quotas
// between the buyers (the pure buyers and the buyer-sellers, each in at most
// buyerQuota games) and the sellers (the pure sellers and the buyer-sellers,
// each in at most sellerQuota games), at most one game per (buyer, seller)
// pair and never a trader with itself. Buyer-sellers stand on both sides, so
// two of them may play twice, once in each role. A quota of 0 or less leaves
// its side empty.
//
// Computed as a maximum flow, source -> buyer (capacity buyerQuota) ->
// seller (capacity 1, every pair but a trader with itself) -> sink
// (capacity sellerQuota): a greedy assignment first, each buyer taking free
// sellers round from a place of its own, then augmenting paths found by
// breadth-first search until there is none, when the flow is maximal (max-
// flow min-cut). The greedy start leaves few paths to find; each search
// costs (buyers x sellers) steps, and the pair flags take buyers x sellers
// bytes, a fiftieth of the partner records the same traders hold.
std::int64_t MostGamesPerCycle(std::int32_t pureBuyers, std::int32_t pureSellers,
                               std::int32_t buyerSellers, std::int32_t buyerQuota,
                               std::int32_t sellerQuota);

// The largest sum of the two payoffs of one game among the four outcomes:
// twice bothCoop, sucker + temptation, twice bothDefect.
double BestGamePayoff(float bothCoop, float sucker, float temptation, float bothDefect);

// The market of one generation after another, from the payoffs booked.
// Traders are numbered by their place in the generation's trader list,
// which holds the pure buyers, then the pure sellers, then the buyer-sellers.
class MarketTally {
 public:
  MarketTally(std::int32_t pureBuyers, std::int32_t pureSellers, std::int32_t buyerSellers);

  // One side's booking of a game: trader (sold: as its seller) played move
  // against partnerMove and booked payoff. A move above 0 is cooperation.
  // REQUIRES (all three): 0 <= trader < the traders.
  void Trade(std::int32_t trader, bool sold, std::int16_t move, std::int16_t partnerMove, float payoff);
  // A refusal booked on the refused buyer.
  void Refused(std::int32_t trader, float payoff);
  void Wallflower(std::int32_t trader, float payoff);

  // The rows of the generation whose trade cycles were cycles, with every
  // trader's score (scores[i] is trader i's) and the most its trade payoffs
  // could have been (efficiency is empty unless it is above 0); then forgets
  // the generation. REQUIRES: scores holds one score per trader.
  std::vector<MarketMeasures> Measure(const std::vector<float>& scores, std::int32_t cycles,
                                      double tradeBound);

 private:
  struct Sums {
    std::int64_t games = 0;
    std::array<std::int64_t, 4> outcomes{};  // cc, cd, dc, dd
    double trade = 0.0;
    double refusal = 0.0;
    double wallflower = 0.0;
    std::int64_t wallflowerCycles = 0;
  };

  TraderKind _KindOf(std::int32_t trader) const;
  // The row of the traders of kinds in [first, last).
  MarketMeasures _Row(const char* kind, const Sums& sums, std::int32_t first, std::int32_t last,
                      const std::vector<float>& scores, std::int32_t cycles) const;

  std::int32_t _pureBuyers;
  std::int32_t _pureSellers;
  std::int32_t _buyerSellers;
  std::array<Sums, 3> _kinds{};
  Sums _all;
  double _sellerPayoff = 0.0;  // the sellers' side of every game
  double _buyerPayoff = 0.0;
  std::vector<std::int32_t> _wallflowers;  // cycles, per trader
};

// The market file's header line.
std::string MarketHeader();
// The rows of generation (1-based).
std::string MarketRows(std::int32_t generation, const std::vector<MarketMeasures>& rows);

// The market file (--market): every generation's rows, written and flushed
// at its end like the metrics file.
class MarketObserver : public RunObserver, public BookingSink {
 public:
  bool OnStart(xchSimulation& simulation, std::string* error) override;
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) override;
  BookingSink* Bookings() override { return this; }
  void Book(const Booking& booking) override;

 private:
  // Makes the tally and the bound of the run from the lists of the
  // generation under way (their sizes only: a booking comes in the middle of
  // a pass over one of them).
  void _Start();

  xchSimulation* _simulation = nullptr;
  std::optional<MarketTally> _tally;  // made at the first booking
  double _tradeBound = 0.0;  // per generation
};
