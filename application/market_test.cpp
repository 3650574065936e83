#include "application/market.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The most games by the smallest cut of the flow network: with p of the
// pure buyers and x of the buyer-sellers on the source's side (which ones
// does not matter), every other buyer's quota is cut, and every seller cuts
// the smaller of its quota and its pairs with the buyers on the source's
// side (a buyer-seller has none with itself).
std::int64_t SmallestCut(int pureBuyers, int pureSellers, int buyerSellers, int buyerQuota, int sellerQuota) {
  const std::int64_t a = std::max(0, buyerQuota);
  const std::int64_t c = std::max(0, sellerQuota);
  std::int64_t best = -1;
  for (std::int64_t p = 0; p <= pureBuyers; ++p) {
    for (std::int64_t x = 0; x <= buyerSellers; ++x) {
      const std::int64_t cut = a * (pureBuyers - p + buyerSellers - x) + pureSellers * std::min(c, p + x) +
                               x * std::min(c, p + x - 1) + (buyerSellers - x) * std::min(c, p + x);
      if (best < 0 || cut < best) best = cut;
    }
  }
  return best;
}

// The most games by trying every set of pairs: for markets of a few pairs.
std::int64_t ByEveryChoice(int pureBuyers, int pureSellers, int buyerSellers, int buyerQuota, int sellerQuota) {
  struct Pair {
    int buyer, seller;
  };
  std::vector<Pair> pairs;
  const int buyers = pureBuyers + buyerSellers, sellers = pureSellers + buyerSellers;
  for (int b = 0; b < buyers; ++b) {
    for (int s = 0; s < sellers; ++s) {
      const bool self = b >= pureBuyers && s >= pureSellers && b - pureBuyers == s - pureSellers;
      if (!self) pairs.push_back({b, s});
    }
  }
  std::int64_t best = 0;
  for (unsigned set = 0; set < 1u << pairs.size(); ++set) {
    std::vector<int> bought(buyers, 0), sold(sellers, 0);
    std::int64_t games = 0;
    bool fits = true;
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      if ((set >> k & 1) == 0) continue;
      ++games;
      fits = fits && ++bought[pairs[k].buyer] <= buyerQuota && ++sold[pairs[k].seller] <= sellerQuota;
    }
    if (fits) best = std::max(best, games);
  }
  return best;
}

TEST(MostGamesPerCycleTest, KnownMarkets) {
  struct Case {
    const char* name;
    int pureBuyers, pureSellers, buyerSellers, buyerQuota, sellerQuota;
    std::int64_t games;
  } cases[] = {
      {"the defaults: 3 of each kind, quotas 1", 3, 3, 3, 1, 1, 6},
      {"one seller takes three buyers", 3, 1, 0, 1, 3, 3},
      {"one seller's quota limits", 3, 1, 0, 1, 2, 2},
      {"every buyer with every seller", 4, 3, 0, 5, 5, 12},
      {"two buyer-sellers play twice, once in each role", 0, 0, 2, 1, 1, 2},
      {"three buyer-sellers with quotas 1: a greedy start needs a path", 0, 0, 3, 1, 1, 3},
      {"buyer-sellers with large quotas: every ordered pair but themselves", 0, 0, 5, 9, 9, 20},
      {"a buyer-seller alone cannot trade", 0, 0, 1, 3, 3, 0},
      {"buyers only", 5, 0, 0, 2, 2, 0},
      {"a buyer-seller sells to the pure buyers and buys from the pure sellers", 2, 2, 1, 1, 2, 3},
      {"buyer quota 0: nobody buys", 3, 3, 3, 0, 1, 0},
      {"seller quota below 0: nobody sells", 3, 3, 3, 1, -1, 0},
      {"a large market", 200, 150, 100, 2, 3, 600},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MostGamesPerCycle(c.pureBuyers, c.pureSellers, c.buyerSellers, c.buyerQuota, c.sellerQuota), c.games)
        << c.name;
  }
}

// The flow against the smallest cut over many small markets and quotas, and
// against every choice of pairs where there are few.
TEST(MostGamesPerCycleTest, AgreesWithTheSmallestCutAndWithEveryChoice) {
  for (int pb = 0; pb <= 4; ++pb) {
    for (int ps = 0; ps <= 4; ++ps) {
      for (int bs = 0; bs <= 5; ++bs) {
        for (int bq = 0; bq <= 5; ++bq) {
          for (int sq = 0; sq <= 5; ++sq) {
            const std::int64_t games = MostGamesPerCycle(pb, ps, bs, bq, sq);
            EXPECT_EQ(games, SmallestCut(pb, ps, bs, bq, sq)) << pb << ' ' << ps << ' ' << bs << ' ' << bq << ' ' << sq;
            if ((pb + bs) * (ps + bs) <= 12) {
              EXPECT_EQ(games, ByEveryChoice(pb, ps, bs, bq, sq)) << pb << ' ' << ps << ' ' << bs << ' ' << bq << ' ' << sq;
            }
          }
        }
      }
    }
  }
}

TEST(MarketTest, BestGamePayoffIsTheLargestSumOfAnOutcome) {
  EXPECT_EQ(BestGamePayoff(1.0f, -2.0f, 2.0f, -1.0f), 2.0);  // the defaults: both cooperate
  EXPECT_EQ(BestGamePayoff(1.0f, -1.0f, 4.0f, -1.0f), 3.0);  // exploitation pays the pair most
  EXPECT_EQ(BestGamePayoff(-3.0f, -5.0f, -2.0f, -1.5f), -3.0);  // nothing positive
  EXPECT_EQ(BestGamePayoff(0.1f, 0.0f, 0.0f, 0.0f), 2.0 * static_cast<double>(0.1f));  // summed as doubles
}

// A game, booked as the run books it: the seller's side, then the buyer's.
struct Game {
  int seller, buyer;
  std::int16_t sellerMove, buyerMove;
};

// Books games with the payoffs of the defaults (1, -2, 2, -1).
void Play(MarketTally& tally, const std::vector<Game>& games) {
  auto payoff = [](std::int16_t mine, std::int16_t his) {
    return mine > 0 ? (his > 0 ? 1.0f : -2.0f) : (his > 0 ? 2.0f : -1.0f);
  };
  for (const Game& g : games) {
    tally.Trade(g.seller, true, g.sellerMove, g.buyerMove, payoff(g.sellerMove, g.buyerMove));
    tally.Trade(g.buyer, false, g.buyerMove, g.sellerMove, payoff(g.buyerMove, g.sellerMove));
  }
}

// Markets whose every figure is known by hand.
TEST(MarketTallyTest, RowsOfKnownMarkets) {
  struct Case {
    const char* name;
    int pureBuyers, pureSellers, buyerSellers;
    std::function<void(MarketTally&)> book;
    std::vector<float> scores;
    int cycles;
    double bound;
    std::string rows;
  } cases[] = {
      {"all cooperative: one seller and two buyers, two cycles of full trade",
       2, 1, 0,
       [](MarketTally& t) { Play(t, {{2, 0, 1, 1}, {2, 1, 1, 1}, {2, 0, 1, 1}, {2, 1, 1, 1}}); },
       {1, 1, 2}, 2, 8.0,
       "3,PureBuyer,2,4,4,0,0,0,4,0,0,0,0,1,0,,\n"
       "3,PureSeller,1,4,4,0,0,0,4,0,0,0,0,2,0,,\n"
       "3,all,3,8,8,0,0,0,8,0,0,0,0,1.3333333333333333,0.4714045207910317,0,1\n"},
      {"all isolated: nobody offers in either cycle",
       1, 1, 1,
       [](MarketTally& t) {
         for (int cycle = 0; cycle < 2; ++cycle) {
           for (int trader = 0; trader < 3; ++trader) t.Wallflower(trader, -0.5f);
         }
       },
       {-0.5f, -0.5f, -0.5f}, 2, 8.0,
       "3,PureBuyer,1,0,0,0,0,0,0,0,-1,2,1,-0.5,0,,\n"
       "3,PureSeller,1,0,0,0,0,0,0,0,-1,2,1,-0.5,0,,\n"
       "3,BuyerSeller,1,0,0,0,0,0,0,0,-1,2,1,-0.5,0,,\n"
       "3,all,3,0,0,0,0,0,0,0,-3,6,3,-0.5,0,,0\n"},
      {"one exploiter: a seller defects against its two cooperating buyers; a third buyer, refused "
       "once, stays a wallflower in the other cycle",
       3, 1, 0,
       [](MarketTally& t) {
         Play(t, {{3, 0, 0, 1}, {3, 1, 0, 1}});
         t.Refused(2, -0.5f);
         Play(t, {{3, 0, 0, 1}, {3, 1, 0, 1}});
         t.Wallflower(2, 0.25f);
       },
       {-2, -2, -0.125f, 4}, 2, 16.0,
       "3,PureBuyer,3,4,0,4,0,0,-8,-0.5,0.25,1,0,-1.375,0.8838834764831844,,\n"
       "3,PureSeller,1,4,0,0,4,0,8,0,0,0,0,4,0,,\n"
       "3,all,4,8,0,4,4,0,0,-0.5,0.25,1,0,-0.03125,2.4500876897572463,4,0\n"},
      {"buyer-sellers on both sides: two of them play each other in both roles",
       0, 0, 2,
       [](MarketTally& t) { Play(t, {{0, 1, 1, 0}, {1, 0, 1, 1}}); },
       {-1, 3}, 1, 4.0,
       "3,BuyerSeller,2,4,2,1,1,0,2,0,0,0,0,1,2,,\n"
       "3,all,2,4,2,1,1,0,2,0,0,0,0,1,2,-2,0.5\n"},
      {"no bound: efficiency empty", 1, 1, 0,
       [](MarketTally& t) { Play(t, {{1, 0, 0, 0}}); },
       {-1, -1}, 1, 0.0,
       "3,PureBuyer,1,1,0,0,0,1,-1,0,0,0,0,-1,0,,\n"
       "3,PureSeller,1,1,0,0,0,1,-1,0,0,0,0,-1,0,,\n"
       "3,all,2,2,0,0,0,2,-2,0,0,0,0,-1,0,0,\n"},
      {"no traders", 0, 0, 0, [](MarketTally&) {}, {}, 1, 0.0, "3,all,0,0,0,0,0,0,0,0,0,0,0,,,,\n"},
  };
  for (const Case& c : cases) {
    MarketTally tally(c.pureBuyers, c.pureSellers, c.buyerSellers);
    // What a generation before leaves is forgotten.
    const int traders = c.pureBuyers + c.pureSellers + c.buyerSellers;
    if (traders >= 2) Play(tally, {{traders - 1, 0, 1, 0}});
    if (traders >= 1) tally.Wallflower(0, 3.0f);
    tally.Measure(std::vector<float>(static_cast<std::size_t>(traders), 0.0f), c.cycles, 1.0);
    c.book(tally);
    EXPECT_EQ(MarketRows(3, tally.Measure(c.scores, c.cycles, c.bound)), c.rows) << c.name;
  }
}

}  // namespace
