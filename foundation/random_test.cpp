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
    for (int count : {0, 1, 2, 3, 4, 5, 6, 27, 28, 29, 30, 31, 32, 33, 34, 47, 62, 63, 100, 300}) {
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


#if defined(__SSE2__)
// The plain and the vector forms of IRands from the same table and front:
// the values, the table and the front afterwards.
void ExpectBothFormsAgree(int front, int count, const char* what) {
  const RandomTable start = Rstate;
  std::vector<std::int16_t> plain(static_cast<std::size_t>(count) + 1, -1);
  Setptr(static_cast<std::int16_t>(front));
  evo_random_detail::IRandsPlain(plain.data(), count);
  const RandomTable plainTable = Rstate;
  const std::int16_t plainPtr = Getptr();

  Rstate = start;
  std::vector<std::int16_t> vector(static_cast<std::size_t>(count) + 1, -1);
  Setptr(static_cast<std::int16_t>(front));
  evo_random_detail::IRandsVector(vector.data(), count);
  // The place past the last draw stays untouched.
  ASSERT_EQ(vector, plain) << what << ", front " << front << ", count " << count;
  ASSERT_EQ(Rstate, plainTable) << what << ", front " << front << ", count " << count;
  ASSERT_EQ(Getptr(), plainPtr) << what << ", front " << front << ", count " << count;
}

TEST(RandomTest, VectorBatchesAreThePlainBatches) {
  // Every front, batches that stop short of, at and past the table's wrap
  // and run over several turns.
  const int counts[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  23, 26,  27,  28,  29,  30,
                        31, 32, 33, 34, 35, 36, 47, 61, 62, 63, 64, 93, 100, 299, 300, 301};
  SIRand(5);
  for (int front = 0; front < 31; ++front) {
    for (int count : counts) ExpectBothFormsAgree(front, count, "seed 5");
  }
}

TEST(RandomTest, VectorBatchesMapTheBoundaryWordsAsThePlainOnes) {
  // Words around the places where (w >> 1) * 32767 >> 31 steps: with
  // w >> 1 = a * 2^16 + b the value drops by one as b * 2^15 passes w >> 1,
  // near b = 2a; and the extremes. With the three words behind the front
  // zero, a batch of three delivers the three words at the front as they are.
  std::vector<std::uint32_t> words = {0, 1, 2, 3, 0x7fffffff, 0x80000000, 0xfffffffe, 0xffffffff,
                                      0x0001fffe, 0x00020000, 0xffff0000, 0x7fff0000};
  for (std::uint32_t a : {0u, 1u, 2u, 100u, 16383u, 16384u, 32766u, 32767u}) {
    for (std::uint32_t b = 2 * a > 2 ? 2 * a - 2 : 0; b <= 2 * a + 2 && b < 65536; ++b) {
      for (std::uint32_t low : {0u, 1u}) words.push_back((((a << 16) | b) << 1) | low);
    }
  }
  for (std::size_t i = 0; i < words.size(); i += 3) {
    Rstate.fill(0);
    for (std::size_t j = 0; j < 3 && i + j < words.size(); ++j) {
      Rstate[3 + j] = static_cast<std::int32_t>(words[i + j]);
    }
    ExpectBothFormsAgree(3, 3, "boundary words");
    ExpectBothFormsAgree(3, 4, "boundary words");
  }
}
#endif

}  // namespace
