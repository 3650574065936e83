/*
 * Checks that a history keeps its cells and reads new ones as 0 through growth, moves and swaps,
 * with lengths on both sides of the 12-cell inline limit.
 */
#include "application/tradehist.h"

#include <utility>

#include <gtest/gtest.h>

namespace {

// Cells 0 .. n - 1 hold a pattern of moves and other byte values.
void Fill(TradeHistory& h, int n) {
  // Values run from -3 to 3: cell 0 holds -3, cell 3 holds 0 and cell 7 holds -3 again.
  for (int k = 0; k < n; ++k) h[k] = static_cast<signed char>(k % 7 - 3);
}
void ExpectFilled(TradeHistory& h, int n) {
  // Tested first, because h[k] below would grow a short history and hide a wrong size.
  ASSERT_GE(h.Size(), n);
  for (int k = 0; k < n; ++k) ASSERT_EQ(h[k], k % 7 - 3) << "cell " << k << " of " << n;
}

TEST(TradeHistoryTest, GrowsOnAccessWithZeroCells) {
  TradeHistory h;
  EXPECT_EQ(h.Size(), 0);
  EXPECT_EQ(h[0], 0);
  EXPECT_EQ(h.Size(), 1);
  h[0] = 1;
  EXPECT_EQ(h[40], 0);  // past the inline cells at once
  EXPECT_EQ(h.Size(), 41);
  EXPECT_EQ(h[0], 1);
  for (int k = 1; k < 41; ++k) EXPECT_EQ(h[k], 0) << k;
}

TEST(TradeHistoryTest, GetReadsWithoutGrowing) {
  for (int n : {3, 30}) {
    TradeHistory h;
    Fill(h, n);
    const TradeHistory& view = h;
    for (int k = 0; k < n; ++k) EXPECT_EQ(view.Get(k), k % 7 - 3) << k;
    EXPECT_EQ(view.Get(n), 0);
    EXPECT_EQ(view.Get(-1), 0);
    EXPECT_EQ(view.Size(), n);
  }
}

TEST(TradeHistoryTest, KeepsEveryCellAcrossTheMoveToABlockAndItsGrowth) {
  // 12 and 13 lie either side of the inline limit, 24 and 25 either side of the first doubled
  // capacity.
  for (int n : {1, 11, 12, 13, 24, 25, 1000, 70000}) {
    TradeHistory h;
    Fill(h, n);
    EXPECT_EQ(h.Size(), n);
    ExpectFilled(h, n);
  }
}

TEST(TradeHistoryTest, MovesAndSwapsTakeTheCellsAlong) {
  for (int n : {5, 12, 30}) {
    TradeHistory a;
    Fill(a, n);
    TradeHistory b(std::move(a));
    EXPECT_EQ(a.Size(), 0);
    ExpectFilled(b, n);
    // A moved-from history starts again from zero cells.
    EXPECT_EQ(a[n + 2], 0);
    // For n = 5 index 7 stays inline, over bytes the move left behind.
    for (int k = 0; k <= n + 2; ++k) EXPECT_EQ(a[k], 0) << k;
    TradeHistory c;
    Fill(c, 3);
    swap(b, c);
    ExpectFilled(b, 3);
    ExpectFilled(c, n);
    b = std::move(c);
    ExpectFilled(b, n);
    EXPECT_EQ(c.Size(), 0);
  }
}

}  // namespace
