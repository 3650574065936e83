// xchSimulation: the trading simulation. It reads the configuration, checks
// it and prints the start-up report (Init); then, generation by generation,
// it lists and initialises the traders (InitGen), runs the trade cycles of
// matching (MatchTraders) and play (Trade), assesses fitness (AssessFitness),
// prints the score summary (Dump) and lets the strategies evolve (EvolveGen).
//
// Ownership: the simulation owns its three populations, which own the
// traders; the three trader lists only borrow them and are emptied before
// the traders die. It never sets a world and never adds a population to the
// base's list, and drives its generations itself.
#pragma once

#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "application/config.h"
#include "application/xchpop.h"
#include "evolution/simulat.h"
#include "foundation/list.h"

class xchTradeBot;

// One line of a generation's score summary with what the kind's traders did,
// for the data files: kind is "PureBuyer", "PureSeller", "BuyerSeller" or
// "all" (the sums over the kinds, so every game counts once per player).
struct KindSummary {
  // Adds part's traders and counts, and widens the score range to part's.
  void Add(const KindSummary& part);

  const char* kind = "";
  std::int32_t traders = 0;
  // The values the score line prints; a summary of no traders prints these.
  double minScore = 1000.0;
  double maxScore = -1000.0;
  double avgScore = 0.0;
  std::int64_t moves = 0;
  std::int64_t cooperations = 0;
  std::int64_t offers = 0;
  std::int64_t refusals = 0;
  std::int64_t wallflowers = 0;
};

// One payoff a trader booked, as the run's observers see it: a game (one
// row per side, the seller's first), a refusal (on the refused buyer) or a
// wallflower payment.
struct Booking {
  enum class Event : std::uint8_t { kTrade, kRefused, kWallflower };
  Event event = Event::kTrade;
  bool sold = false;              // a game: the trader was its seller
  std::int16_t move = 0;          // a game: the trader's move
  std::int16_t partnerMove = 0;   // a game: the partner's move
  xchTradeBot* trader = nullptr;
  xchTradeBot* partner = nullptr;  // the game's partner or the refusing seller; null for a wallflower
  float payoff = 0.0f;
};

// Where a run reports every payoff booked, in booking order. A sink only
// reads: it must not change a trader nor make a random draw.
class BookingSink {
 public:
  virtual ~BookingSink() = default;
  virtual void Book(const Booking& booking) = 0;
};

// The start-up report's date text, 24 characters: "Sun Dec 02 09:05:07 2026"
// (the day of the month zero-padded). out must hold 25 characters.
void FormatDateTime(const std::tm& time, char* out);

class xchSimulation : public evoSimulation {
 public:
  xchSimulation() = default;
  // Empties the lists before the populations delete the traders.
  ~xchSimulation() override;

  // Where Init reads the configuration; "xch.ini" unless set before Init.
  void Configure(RunConfig config) { _config = std::move(config); }

  // Reads the configuration, seeds the generator, checks the configuration, prints
  // the start-up report and fills the populations. Called once, first.
  // A configuration that cannot run stops with an assertion.
  virtual void Init();
  // Lists the traders of generation g (pure buyers, pure sellers,
  // buyer-sellers) and initialises each once. REQUIRES: lists empty.
  virtual void InitGen(std::int16_t g);
  // Offer passes until no buyer offers, then the wallflower check.
  virtual void MatchTraders();
  // Every seller plays its accepted buyers; may print the cycle's trades.
  virtual void Trade(std::int16_t cycle);
  // Every trader's fitness (and report, in the final generation); then each
  // population is ranked.
  virtual void AssessFitness();
  // The generation's score summary; also kept for Summary().
  virtual void Dump();
  // Empties the lists and lets each population breed.
  virtual void EvolveGen();
  // The payoff to the side that played mine against his; any move above 0
  // counts as cooperation.
  virtual float DilemmaPayoff(std::int16_t mine, std::int16_t his);
  // One game between the pair, booked on both sides; each side's booking
  // goes to the booking sink right after it is made, the seller's first.
  virtual void MediateTrade(xchTradeBot* seller, xchTradeBot* buyer);

  virtual std::int16_t GMax() { return _gmax; }
  virtual std::int16_t IMax() { return _imax; }
  virtual evoList& TraderList() { return _traders; }
  virtual evoList& BuyerList() { return _buyers; }
  virtual evoList& SellerList() { return _sellers; }
  virtual std::int16_t BuyerQuota() { return _buyerQuota; }
  virtual std::int16_t SellerQuota() { return _sellerQuota; }
  virtual float InitExpPayoff() { return _initExpPayoff; }
  virtual float RefusalPayoff() { return _refusalPayoff; }
  virtual float WallflowerPayoff() { return _wallflowerPayoff; }

  // Trades mediated in the current trade cycle.
  std::int32_t Trades() const { return _trades; }

  // Whether the final generation prints every trader's report; without it
  // the traders still sort their records as for the report, so the run
  // makes the same draws. Set before the final AssessFitness.
  void SetTraderReport(bool print) { _traderReport = print; }
  // Where every payoff booked is reported; null (the default) reports
  // nothing and costs a pointer test per booking. Borrowed.
  void SetBookingSink(BookingSink* sink) { _bookings = sink; }
  BookingSink* Bookings() const { return _bookings; }
  // Where the populations tell every individual they breed (see
  // evoPopulation::SetBreedingSink); null, the default, tells no one.
  // Borrowed.
  void SetBreedingSink(evoBreedingSink* sink);
  // The lines of the last Dump: one per kind that has traders, then "all".
  const std::vector<KindSummary>& Summary() const { return _summary; }

 private:
  // Builds the three lists of the generation and initialises every trader.
  void _ListTraders();
  // The summary line of one kind; adds its figures to all, the overall ones.
  void _DumpKind(const char* kind, const char* format, xchPopulation& population,
                 std::int16_t count, KindSummary& all, double& total);

  RunConfig _config;
  xchPopulation _pureBuyPopulation;
  xchPopulation _pureSellPopulation;
  xchPopulation _buysellPopulation;
  std::int16_t _gmax = 0;
  std::int16_t _imax = 0;
  evoList _traders;
  evoList _buyers;
  std::vector<xchTradeBot*> _buyerBots;  // the buyers of the trade cycle, for their sorts
  evoList _sellers;
  std::int16_t _buyerQuota = 0;
  std::int16_t _sellerQuota = 0;
  float _initExpPayoff = 0.0f;
  float _refusalPayoff = 0.0f;
  float _wallflowerPayoff = 0.0f;
  float _bothCoop = 0.0f;
  float _bothDefect = 0.0f;
  float _temptation = 0.0f;
  float _sucker = 0.0f;
  std::int16_t _traderCount = 0;
  std::int16_t _buyerCount = 0;
  std::int16_t _sellerCount = 0;
  std::int16_t _pureBuyerCount = 0;
  std::int16_t _pureSellerCount = 0;
  std::int16_t _buysellCount = 0;
  // 32 bits: a cycle with large quotas may mediate more than 32767 trades.
  std::int32_t _trades = 0;
  std::int16_t _printGen = 0;
  std::int16_t _printIt = 0;
  bool _traderReport = true;
  BookingSink* _bookings = nullptr;
  std::vector<KindSummary> _summary;
};
