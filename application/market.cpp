/*
 * Turns the payoffs booked during a run into CSV rows for each generation, and works out the most
 * games a cycle can hold as the yardstick for efficiency. MarketObserver sets up its MarketTally
 * on first need and passes it each booking. At a generation's end it gathers the scores, has the
 * tally measure and clear itself, and writes the rows as text. OnStart must run first, because the
 * set-up reads the simulation pointer stored there. Matching serves only that set-up, through
 * MostGamesPerCycle, and shares no state with the tally.
 */
#include "application/market.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "application/csv.h"
#include "application/xchbot.h"

namespace {

// The flow of the matching: which (buyer, seller) pairs play and how many
// games each side holds.
class Matching {
 public:
  // buyers and sellers are the full sides, buyer-sellers included, and the pure counts mark where
  // the buyer-sellers begin on each side. The factors are widened before the multiplication so
  // that a large market does not overflow 32 bits.
  Matching(std::int32_t pureBuyers, std::int32_t pureSellers, std::int32_t buyers, std::int32_t sellers,
           std::int32_t buyerQuota, std::int32_t sellerQuota)
      : _pureBuyers(pureBuyers), _pureSellers(pureSellers), _buyers(buyers), _sellers(sellers),
        _buyerQuota(buyerQuota), _sellerQuota(sellerQuota),
        _plays(static_cast<std::size_t>(buyers) * static_cast<std::size_t>(sellers), 0),
        _buyerGames(static_cast<std::size_t>(buyers), 0), _sellerGames(static_cast<std::size_t>(sellers), 0) {}

  // The greedy games are a valid start but may fall short of the maximum. Each successful search
  // then adds exactly one game, and the quotas bound the total, so the loop ends.
  std::int64_t Maximum() {
    _Greedy();
    std::int64_t games = 0;
    for (std::int32_t g : _buyerGames) games += g;
    while (_Augment()) ++games;
    return games;
  }

 private:
  // Buyer b and seller s are one trader: the same buyer-seller.
  bool _Self(std::int32_t b, std::int32_t s) const {
    // Buyer-sellers come last on both sides, so equal offsets past the pure traders mean the same
    // trader. With 2 pure buyers and 1 pure seller, buyer 3 and seller 2 are both buyer-seller 1.
    return b >= _pureBuyers && s >= _pureSellers && b - _pureBuyers == s - _pureSellers;
  }
  std::uint8_t& _Play(std::int32_t b, std::int32_t s) {
    return _plays[static_cast<std::size_t>(b) * static_cast<std::size_t>(_sellers) + static_cast<std::size_t>(s)];
  }
  bool _Open(std::int32_t b, std::int32_t s) { return !_Self(b, s) && _Play(b, s) == 0; }

  // Each buyer takes sellers with room left, going round from a place of its
  // own, so that the buyers spread over the sellers.
  void _Greedy() {
    for (std::int32_t b = 0; b < _buyers; ++b) {
      // With a quota of 2 and 5 sellers, buyers 0, 1, 2 and 3 start at sellers 0, 2, 4 and 1. The
      // product is taken in 64 bits, and the remainder needs at least one seller, which
      // MostGamesPerCycle ensures.
      const auto start =
          static_cast<std::int32_t>(static_cast<std::int64_t>(b) * _buyerQuota % _sellers);
      for (std::int32_t k = 0; k < _sellers && _buyerGames[b] < _buyerQuota; ++k) {
        const std::int32_t s = (start + k) % _sellers;
        if (_sellerGames[s] >= _sellerQuota || !_Open(b, s)) continue;
        _Play(b, s) = 1;
        ++_buyerGames[b];
        ++_sellerGames[s];
      }
    }
  }

  // One more game by a shortest path from a buyer with room to a seller with
  // room, alternating pairs not playing and pairs playing; false when there
  // is none.
  bool _Augment() {
    // Both marks are negative so that neither can be taken for a seller's index. A buyer enters
    // the queue only after its mark is replaced, so _Flip meets kSource at the end of a path and
    // never kUnseen.
    constexpr std::int32_t kUnseen = -2;
    constexpr std::int32_t kSource = -1;
    std::vector<std::int32_t> fromSeller(static_cast<std::size_t>(_buyers), kUnseen);  // a buyer's
    std::vector<std::int32_t> fromBuyer(static_cast<std::size_t>(_sellers), kUnseen);  // a seller's
    std::deque<std::int32_t> queue;
    // All buyers with room start the search together, so one pass finds a path from whichever of
    // them has one.
    for (std::int32_t b = 0; b < _buyers; ++b) {
      if (_buyerGames[b] < _buyerQuota) {
        fromSeller[b] = kSource;
        queue.push_back(b);
      }
    }
    while (!queue.empty()) {
      const std::int32_t b = queue.front();
      queue.pop_front();
      for (std::int32_t s = 0; s < _sellers; ++s) {
        // A seller is reached once at most, which bounds the search and keeps the path back free
        // of loops.
        if (fromBuyer[s] != kUnseen || !_Open(b, s)) continue;
        fromBuyer[s] = b;
        if (_sellerGames[s] < _sellerQuota) {
          _Flip(s, fromSeller, fromBuyer);
          return true;
        }
        // This seller is full, so it can take buyer b only by giving up a game it has. Each buyer
        // playing it might move to another seller and is searched next.
        for (std::int32_t other = 0; other < _buyers; ++other) {
          if (fromSeller[other] == kUnseen && _Play(other, s) != 0) {
            fromSeller[other] = s;
            queue.push_back(other);
          }
        }
      }
    }
    return false;
  }

  // Plays the path's open pairs and drops its playing ones, back from seller
  // s: every trader inside the path keeps its number of games.
  void _Flip(std::int32_t s, const std::vector<std::int32_t>& fromSeller,
             const std::vector<std::int32_t>& fromBuyer) {
    ++_sellerGames[s];
    for (;;) {
      const std::int32_t b = fromBuyer[s];
      _Play(b, s) = 1;
      const std::int32_t before = fromSeller[b];
      if (before < 0) {
        ++_buyerGames[b];
        return;
      }
      _Play(b, before) = 0;
      s = before;
    }
  }

  std::int32_t _pureBuyers;
  std::int32_t _pureSellers;
  std::int32_t _buyers;
  std::int32_t _sellers;
  std::int32_t _buyerQuota;
  std::int32_t _sellerQuota;
  std::vector<std::uint8_t> _plays;  // buyer-major
  std::vector<std::int32_t> _buyerGames;
  std::vector<std::int32_t> _sellerGames;
};

}  // namespace

std::int64_t MostGamesPerCycle(std::int32_t pureBuyers, std::int32_t pureSellers,
                               std::int32_t buyerSellers, std::int32_t buyerQuota,
                               std::int32_t sellerQuota) {
  // Negative counts are taken as 0. An empty side returns before Matching is made, since its
  // greedy start divides by the number of sellers.
  const std::int32_t buyers = buyerQuota > 0 ? std::max(0, pureBuyers) + std::max(0, buyerSellers) : 0;
  const std::int32_t sellers = sellerQuota > 0 ? std::max(0, pureSellers) + std::max(0, buyerSellers) : 0;
  if (buyers == 0 || sellers == 0) return 0;
  return Matching(std::max(0, pureBuyers), std::max(0, pureSellers), buyers, sellers, buyerQuota, sellerQuota)
      .Maximum();
}

double BestGamePayoff(float bothCoop, float sucker, float temptation, float bothDefect) {
  const double r = bothCoop;
  const double p = bothDefect;
  return std::max({r + r, static_cast<double>(sucker) + temptation, p + p});
}

MarketTally::MarketTally(std::int32_t pureBuyers, std::int32_t pureSellers, std::int32_t buyerSellers)
    : _pureBuyers(pureBuyers), _pureSellers(pureSellers), _buyerSellers(buyerSellers),
      _wallflowers(static_cast<std::size_t>(pureBuyers + pureSellers + buyerSellers), 0) {}

TraderKind MarketTally::_KindOf(std::int32_t trader) const {
  if (trader < _pureBuyers) return TraderKind::kPureBuyer;
  return trader < _pureBuyers + _pureSellers ? TraderKind::kPureSeller : TraderKind::kBuyerSeller;
}

void MarketTally::Trade(std::int32_t trader, bool sold, std::int16_t move, std::int16_t partnerMove,
                        float payoff) {
  // The index follows the order cc, cd, dc, dd: the trader's own defection adds 2 and the
  // partner's adds 1. A defector against a cooperator gets 2, which is dc.
  const int outcome = (move > 0 ? 0 : 2) + (partnerMove > 0 ? 0 : 1);
  for (Sums* sums : {&_kinds[static_cast<int>(_KindOf(trader))], &_all}) {
    ++sums->games;
    ++sums->outcomes[outcome];
    sums->trade += payoff;
  }
  (sold ? _sellerPayoff : _buyerPayoff) += payoff;
}

void MarketTally::Refused(std::int32_t trader, float payoff) {
  _kinds[static_cast<int>(_KindOf(trader))].refusal += payoff;
  _all.refusal += payoff;
}

void MarketTally::Wallflower(std::int32_t trader, float payoff) {
  for (Sums* sums : {&_kinds[static_cast<int>(_KindOf(trader))], &_all}) {
    sums->wallflower += payoff;
    ++sums->wallflowerCycles;
  }
  // The sums cannot tell one trader left out twice from two left out once, so isolation needs this
  // count per trader.
  ++_wallflowers[static_cast<std::size_t>(trader)];
}

MarketMeasures MarketTally::_Row(const char* kind, const Sums& sums, std::int32_t first,
                                 std::int32_t last, const std::vector<float>& scores,
                                 std::int32_t cycles) const {
  MarketMeasures row;
  row.kind = kind;
  row.traders = last - first;
  row.games = sums.games;
  row.cc = sums.outcomes[0];
  row.cd = sums.outcomes[1];
  row.dc = sums.outcomes[2];
  row.dd = sums.outcomes[3];
  row.tradePayoff = sums.trade;
  row.refusalPayoff = sums.refusal;
  row.wallflowerPayoff = sums.wallflower;
  row.wallflowerCycles = sums.wallflowerCycles;
  for (std::int32_t t = first; t < last; ++t) {
    // Without the test on cycles, a generation of 0 cycles would report every trader as isolated,
    // as 0 equals 0.
    row.isolated += cycles > 0 && _wallflowers[static_cast<std::size_t>(t)] == cycles ? 1 : 0;
  }
  // Leaves the mean and deviation empty instead of dividing by zero.
  if (row.traders == 0) return row;
  double total = 0.0;
  for (std::int32_t t = first; t < last; ++t) total += scores[static_cast<std::size_t>(t)];
  const double mean = total / row.traders;
  // Two passes: the deviations from the mean, not the difference of two
  // large sums, whose rounding would swamp a small spread.
  double squares = 0.0;
  for (std::int32_t t = first; t < last; ++t) {
    const double d = scores[static_cast<std::size_t>(t)] - mean;
    squares += d * d;
  }
  row.scoreMean = mean;
  // Scores 1, 1 and 2 have mean 4/3 and squares adding up to 2/3, so the deviation is the root of
  // 2/9, about 0.471.
  row.scoreSd = std::sqrt(squares / row.traders);
  return row;
}

std::vector<MarketMeasures> MarketTally::Measure(const std::vector<float>& scores, std::int32_t cycles,
                                                 double tradeBound) {
  // Kind k holds the traders from bounds[k] up to but not including bounds[k + 1]. With 3 pure
  // buyers and 1 pure seller the bounds are 0, 3, 4, 4, and the empty last range gets no row. The
  // numbers of TraderKind must follow this same order.
  const std::int32_t bounds[] = {0, _pureBuyers, _pureBuyers + _pureSellers,
                                 _pureBuyers + _pureSellers + _buyerSellers};
  std::vector<MarketMeasures> rows;
  for (int kind = 0; kind < 3; ++kind) {
    if (bounds[kind + 1] > bounds[kind]) {
      rows.push_back(_Row(KindName(static_cast<TraderKind>(kind)), _kinds[static_cast<std::size_t>(kind)],
                          bounds[kind], bounds[kind + 1], scores, cycles));
    }
  }
  MarketMeasures all = _Row("all", _all, 0, bounds[3], scores, cycles);
  // Each game is booked by both its sides, so the total counts it twice.
  const std::int64_t games = _all.games / 2;
  // If a seller books 8 and its buyers -8 over 4 games, the gain is 2 - (-2) = 4.
  if (games > 0) all.sellerGain = _sellerPayoff / static_cast<double>(games) - _buyerPayoff / static_cast<double>(games);
  if (tradeBound > 0.0) all.efficiency = _all.trade / tradeBound;
  rows.push_back(all);
  // The sums are cleared only once every row is built. The trader counts stay, as the same tally
  // serves the next generation.
  _kinds = {};
  _all = {};
  _sellerPayoff = 0.0;
  _buyerPayoff = 0.0;
  std::fill(_wallflowers.begin(), _wallflowers.end(), 0);
  return rows;
}

std::string MarketHeader() {
  // The columns must keep the order in which MarketRows appends its fields.
  return "generation,kind,traders,games,cc,cd,dc,dd,trade_payoff,refusal_payoff,wallflower_payoff,"
         "wallflower_cycles,isolated,score_mean,score_sd,seller_gain,efficiency\n";
}

namespace {

// Appends ",value", the value's field; an empty optional is an empty field.
template <typename Int>
void Append(Int value, std::string* text) {
  *text += ',';
  *text += std::to_string(value);
}
void Append(double value, std::string* text) {
  *text += ',';
  *text += FormatDouble(value);
}
// Writes the comma even without a value, so that later columns stay in place.
void Append(const std::optional<double>& value, std::string* text) {
  if (value) {
    Append(*value, text);
  } else {
    *text += ',';
  }
}

}  // namespace

std::string MarketRows(std::int32_t generation, const std::vector<MarketMeasures>& rows) {
  std::string text;
  for (const MarketMeasures& r : rows) {
    text += std::to_string(generation);
    text += ',';
    text += r.kind;
    // The trader count is widened because a braced list in a loop needs one common type.
    for (std::int64_t count : {std::int64_t{r.traders}, r.games, r.cc, r.cd, r.dc, r.dd}) Append(count, &text);
    for (double sum : {r.tradePayoff, r.refusalPayoff, r.wallflowerPayoff}) Append(sum, &text);
    Append(r.wallflowerCycles, &text);
    Append(r.isolated, &text);
    for (const std::optional<double>* value : {&r.scoreMean, &r.scoreSd, &r.sellerGain, &r.efficiency}) {
      Append(*value, &text);
    }
    text += '\n';
  }
  return text;
}

bool MarketObserver::OnStart(xchSimulation& simulation, std::string* error) {
  // The pointer is kept for _Start, so the simulation must outlive the observer's use of it.
  _simulation = &simulation;
  return WriteOut(MarketHeader(), error);
}

void MarketObserver::_Start() {
  xchSimulation& sim = *_simulation;
  const std::int32_t traders = sim.TraderList().Count();
  const std::int32_t buyers = sim.BuyerList().Count();
  const std::int32_t sellers = sim.SellerList().Count();
  // The buyer list holds the pure buyers and the buyer-sellers, the seller
  // list the pure sellers and the buyer-sellers.
  const std::int32_t pureBuyers = traders - sellers;
  const std::int32_t pureSellers = traders - buyers;
  // Buyer-sellers are in both lists, so the two sizes exceed the trader count by their number.
  // With 9 traders and lists of 6 and 6, there are 3 of each kind.
  const std::int32_t buyerSellers = buyers + sellers - traders;
  _tally.emplace(pureBuyers, pureSellers, buyerSellers);
  const double best = BestGamePayoff(sim.DilemmaPayoff(1, 1), sim.DilemmaPayoff(1, 0),
                                     sim.DilemmaPayoff(0, 1), sim.DilemmaPayoff(0, 0));
  const std::int64_t games =
      MostGamesPerCycle(pureBuyers, pureSellers, buyerSellers, sim.BuyerQuota(), sim.SellerQuota());
  // Computed once and used for every generation, so it holds only while the list sizes, quotas,
  // payoffs and cycles stay the same.
  _tradeBound = static_cast<double>(sim.IMax()) * static_cast<double>(games) * best;
}

void MarketObserver::Book(const Booking& booking) {
  if (!_tally) _Start();
  const std::int32_t trader = booking.trader->ListIndex();
  switch (booking.event) {
    case Booking::Event::kTrade:
      _tally->Trade(trader, booking.sold, booking.move, booking.partnerMove, booking.payoff);
      break;
    case Booking::Event::kRefused:
      _tally->Refused(trader, booking.payoff);
      break;
    case Booking::Event::kWallflower:
      _tally->Wallflower(trader, booking.payoff);
      break;
  }
}

bool MarketObserver::OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) {
  // A generation without a single booking still needs a tally to give its rows.
  if (!_tally) _Start();
  std::vector<float> scores(static_cast<std::size_t>(simulation.TraderList().Count()), 0.0f);
  evoList& traders = simulation.TraderList();
  traders.First();
  while (evoObject* t = traders.Next()) {
    auto* bot = static_cast<xchTradeBot*>(t);
    // Scores are stored by list index, the same number Book uses, so that they line up with the
    // tally's ranges of kinds.
    scores[static_cast<std::size_t>(bot->ListIndex())] = bot->Score();
  }
  // Measure has cleared the tally before the write is tried, so a failed write does not carry the
  // sums over.
  return WriteOut(MarketRows(generation, _tally->Measure(scores, simulation.IMax(), _tradeBound)), error);
}
