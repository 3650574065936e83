#include "foundation/random.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::uint32_t RawDraw() { return static_cast<std::uint32_t>(DRand() * 2147483648.0); }

TEST(RandomTest, UnseededStreamIsTheStreamOfSeedOne) {
  // Needs a process that has not drawn yet: ctest runs every test alone, and
  // in a whole-binary run no earlier test draws.
  EXPECT_EQ(static_cast<std::uint32_t>(Rstate[0]), 0x9a319039u);
  EXPECT_EQ(static_cast<std::uint32_t>(Rstate[30]), 0x27fb47b9u);
  EXPECT_EQ(RawDraw(), 2078917053u);
  EXPECT_EQ(RawDraw(), 143302914u);
  EXPECT_EQ(RawDraw(), 1027100827u);
  SIRand(1);
  EXPECT_EQ(RawDraw(), 2078917053u);
}

TEST(RandomTest, SeedTwentyStream) {
  SIRand(20);
  const std::uint32_t raw[] = {1613343853, 169273929, 2121298586, 1592595527,
                               1984984872, 627438047, 760520309,  2057561820};
  for (std::uint32_t k : raw) EXPECT_EQ(RawDraw(), k);
  SIRand(20);
  const int ints[] = {24616, 2582, 32367, 24300, 30287, 9573, 11604, 31394};
  for (int v : ints) EXPECT_EQ(IRand(), v);
  SIRand(20);
  EXPECT_NEAR(DRand(), 0.751271775458008, 1e-15);
}

TEST(RandomTest, SeedingWritesBackTheDerivedSeed) {
  std::int16_t seed = 20;
  SDRand(&seed);
  EXPECT_EQ(seed, -14265);  // 51271 as a 16-bit int
  EXPECT_EQ(Getptr(), 3);
}

TEST(RandomTest, NegativeSeedsActAsTheirUnsignedValue) {
  SIRand(-1);
  std::uint32_t first = RawDraw();
  SIRand(static_cast<std::int16_t>(65535 - 65536));
  EXPECT_EQ(RawDraw(), first);
}

TEST(RandomTest, StateCanBeSavedAndRestored) {
  SIRand(7);
  for (int i = 0; i < 5; ++i) IRand();
  RandomTable saved = Rstate;
  std::int16_t ptr = Getptr();
  std::int16_t a = IRand(), b = IRand();
  Rstate = saved;
  Setptr(ptr);
  EXPECT_EQ(IRand(), a);
  EXPECT_EQ(IRand(), b);
}

TEST(RandomTest, ExtremeDrawsMapInsideTheRanges) {
  // A word whose delivered value is 2^31 - 1 gives IRand 32766; 0 gives 0.0.
  SIRand(1);
  Setptr(3);
  Rstate[3] = -2;  // (0xfffffffe + 0) >> 1 = 0x7fffffff
  Rstate[0] = 0;
  EXPECT_EQ(IRand(), 32766);
  Setptr(3);
  Rstate[3] = 0;
  Rstate[0] = 0;
  EXPECT_EQ(DRand(), 0.0);
}

TEST(RandomTest, BatchDrawsAreTheSingleDraws) {
  SIRand(20);
  std::int16_t single[100];
  for (std::int16_t& v : single) v = IRand();
  const std::int16_t next = IRand();
  SIRand(20);
  std::int16_t batch[100];
  IRands(batch, 100);
  for (int n = 0; n < 100; ++n) EXPECT_EQ(batch[n], single[n]) << n;
  EXPECT_EQ(IRand(), next);
  // The largest word maps to 32766 here too.
  Setptr(3);
  Rstate[3] = -2;
  Rstate[0] = 0;
  IRands(batch, 1);
  EXPECT_EQ(batch[0], 32766);
}

TEST(RandomTest, BatchesOfEverySizeFromEveryPlaceLeaveTheSingleDrawsState) {
  // Batches that end before, at and past the table's wrap, started from each
  // front index, against the same draws one at a time: values, the table
  // and its indices afterwards.
  for (int shift = 0; shift < 31; ++shift) {
    for (int count : {0, 1, 2, 3, 4, 27, 28, 29, 30, 31, 32, 47, 62, 63, 100, 300}) {
      SIRand(static_cast<std::int16_t>(100 + shift));
      for (int k = 0; k < shift; ++k) IRand();
      std::vector<std::int16_t> single(static_cast<std::size_t>(count));
      for (std::int16_t& v : single) v = IRand();
      const RandomTable singleTable = Rstate;
      const std::int16_t singlePtr = Getptr();
      const std::int16_t next = IRand();

      SIRand(static_cast<std::int16_t>(100 + shift));
      for (int k = 0; k < shift; ++k) IRand();
      std::vector<std::int16_t> batch(static_cast<std::size_t>(count));
      IRands(batch.data(), count);
      ASSERT_EQ(batch, single) << "shift " << shift << ", count " << count;
      ASSERT_EQ(Rstate, singleTable) << "shift " << shift << ", count " << count;
      ASSERT_EQ(Getptr(), singlePtr);
      ASSERT_EQ(IRand(), next);
    }
  }
}

}  // namespace
