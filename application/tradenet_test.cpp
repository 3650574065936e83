/*
 * Checks the measures through the text they end up as: each case feeds its games to a TradeNetwork
 * and compares the formatted rows with a string worked out by hand. One comparison thus covers the
 * counting, the order of the rows, the empty fields and the number format.
 */
#include "application/tradenet.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Short names keep the kind lists readable; a kind's position in a list is the trader number used
// in the games.
constexpr TraderKind B = TraderKind::kPureBuyer;
constexpr TraderKind S = TraderKind::kPureSeller;
constexpr TraderKind X = TraderKind::kBuyerSeller;

// Networks whose measures are known by hand: the games (seller, buyer) in
// booking order and the rows they give.
TEST(TradeNetworkTest, MeasuresOfKnownNetworks) {
  struct Case {
    const char* name;
    std::vector<TraderKind> kinds;
    std::vector<std::pair<int, int>> games;
    // In the star each buyer has 2 games with one partner and the seller 6 games, 2 with each
    // buyer. Overall loyalty is (1 + 1 + 1 + 1/3) / 4 = 0.8333, and 3 repeats in 8 later games
    // give 0.375.
    std::string rows;
  } cases[] = {
      {"a star: one seller, three buyers, two rounds",
       {B, B, B, S},
       {{3, 0}, {3, 1}, {3, 2}, {3, 0}, {3, 1}, {3, 2}},
       "7,PureBuyer,3,3,1,1,1,1,,,,\n"
       "7,PureSeller,1,1,3,3,0.3333333333333333,0,,,,\n"
       "7,all,4,4,1.5,3,0.8333333333333334,0.375,3,1,1,1\n"},
      {"two separate pairs",
       {B, B, S, S},
       {{2, 0}, {3, 1}, {2, 0}, {3, 1}},
       "7,PureBuyer,2,2,1,1,1,1,,,,\n"
       "7,PureSeller,2,2,1,1,1,1,,,,\n"
       "7,all,4,4,1,1,1,1,2,0.5,2,0.5\n"},
      {"two buyer-sellers trading in both roles: one sequence, one pair",
       {X, X},
       {{0, 1}, {1, 0}, {0, 1}, {1, 0}},
       "7,BuyerSeller,2,2,1,1,1,1,,,,\n"
       "7,all,2,2,1,1,1,1,1,1,1,1\n"},
      {"a buyer-seller's games in both roles form one sequence",
       {X, B, S},
       {{0, 1}, {2, 0}, {0, 1}},
       "7,PureBuyer,1,1,1,1,1,1,,,,\n"
       "7,PureSeller,1,1,1,1,1,,,,,\n"
       "7,BuyerSeller,1,1,2,2,0.6666666666666666,0,,,,\n"
       "7,all,3,3,1.3333333333333333,2,0.8888888888888888,0.3333333333333333,2,0.6666666666666666,1,1\n"},
      {"a buyer that leaves its seller and comes back",
       {B, S, S},
       {{1, 0}, {1, 0}, {2, 0}, {1, 0}},
       "7,PureBuyer,1,1,2,2,0.75,0.3333333333333333,,,,\n"
       "7,PureSeller,2,2,1,1,1,1,,,,\n"
       "7,all,3,3,1.3333333333333333,2,0.9166666666666666,0.6,2,1,1,1\n"},
      {"no games: every trader alone",
       {B, S, X},
       {},
       "7,PureBuyer,1,0,0,0,,,,,,\n"
       "7,PureSeller,1,0,0,0,,,,,,\n"
       "7,BuyerSeller,1,0,0,0,,,,,,\n"
       "7,all,3,0,0,0,,,0,0,3,0.3333333333333333\n"},
      {"pure buyers only: no pair could trade",
       {B, B},
       {},
       "7,PureBuyer,2,0,0,0,,,,,,\n"
       "7,all,2,0,0,0,,,0,,2,0.5\n"},
      {"no traders", {}, {}, "7,all,0,0,,,,,0,,0,\n"},
  };
  for (const Case& c : cases) {
    TradeNetwork network;
    // What a generation before leaves is forgotten.
    network.AddGame(0, 1);
    // A last partner left over would turn a case's opening game between 0 and 1 into a repeat: for
    // kinds X, B, S the BuyerSeller repeat rate would be 1/3, not 0.
    network.Clear();
    for (const auto& [seller, buyer] : c.games) network.AddGame(seller, buyer);
    // The 7 is only the generation number that opens each expected row.
    EXPECT_EQ(NetworkMetricsRows(7, network.Measure(c.kinds)), c.rows) << c.name;
  }
}

}  // namespace
