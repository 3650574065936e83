/*
 * Checks that touching a cell past the end of an evoBitVector, even by a read, grows it to that
 * index plus four.
 */
#include "foundation/bitvecto.h"

#include <utility>

#include <gtest/gtest.h>

TEST(BitVectorTest, GrowsToTheIndexPlusFourWithZeroCells) {
  evoBitVector v;
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v.Size(), 4);
  for (int i = 0; i < 4; ++i) v[i] = static_cast<signed char>(i + 1);
  // Index 10 lies past the 4 cells, so the size becomes 10 + 4 = 14.
  EXPECT_EQ(v[10], 0);
  EXPECT_EQ(v.Size(), 14);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], i + 1);
  for (int i = 4; i < 14; ++i) EXPECT_EQ(v[i], 0);
  EXPECT_EQ(v.Size(), 14);  // reading below the size never grows it
}

TEST(BitVectorTest, HoldsMoreCellsThanASixteenBitIndexReaches) {
  evoBitVector v;
  v[40000] = 1;
  EXPECT_EQ(v.Size(), 40004);
  EXPECT_EQ(v[40000], 1);
}

TEST(BitVectorTest, SwapMovesTheBlocksIntact) {
  evoBitVector a, b;
  a[0] = 7;
  b[5] = 9;
  std::swap(a, b);
  // b had grown to 5 + 4 = 9 cells and a to 0 + 4 = 4, so the sizes show the exchange.
  EXPECT_EQ(a.Size(), 9);
  EXPECT_EQ(a[5], 9);
  EXPECT_EQ(b.Size(), 4);
  EXPECT_EQ(b[0], 7);
}

TEST(BitVectorDeathTest, NegativeIndexIsRefused) {
  evoBitVector v;
  EXPECT_EXIT(v[-1], testing::ExitedWithCode(3), "Assertion failed: idx >= 0, file BITVECTO");
}
