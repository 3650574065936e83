/*
 * Checks the bit-string genotype through its public operations: bit order, copying, mutation,
 * crossover and the recorded variants. Genome supplies a zeroed genotype and RecordingGType notes
 * the positions that mutation inverts. Many tests work by reseeding: they take the expected draws
 * by hand from a seed, set the same seed again and let the genotype use them. CountDraws pins how
 * many draws an operation takes, so a change to the number or order of draws fails here even if
 * the resulting bits look plausible.
 */
#include "evolution/gtype.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/draw_counter.h"
#include "foundation/random.h"

namespace {

// Resets each bit explicitly, as the header promises no cleared storage. It makes no draw, so a
// test may seed first and build its genomes afterwards.
std::unique_ptr<evoHapGType> Genome(std::int16_t bits) {
  auto g = std::make_unique<evoHapGType>();
  g->SetLength(bits);
  for (std::int16_t i = 0; i < bits; ++i) g->ResetBit(i);
  return g;
}

// Records the positions Mutate inverts, through the virtual ToggleBit.
class RecordingGType : public evoHapGType {
 public:
  // Notes the position before the base class inverts it, so the list is in the order of the calls.
  void ToggleBit(std::int16_t index) override {
    toggled.push_back(index);
    evoHapGType::ToggleBit(index);
  }
  std::vector<std::int16_t> toggled;
};

// Nine bits take (9 - 1) / 8 + 1 = 2 bytes, so bit 8 opens byte 1. Bits 0 and 7 have the masks
// 0x80 and 0x01, the two ends of byte 0.
TEST(HapGTypeTest, BitZeroIsTheTopBitOfByteZero) {
  auto g = Genome(9);
  g->SetBit(8, 1);
  EXPECT_EQ(g->GetByte(1), -128);  // top bit (0x80) of byte 1
  EXPECT_EQ(g->GetByte(0), 0);
  g->SetBit(0, 1);
  g->SetBit(7, 1);
  EXPECT_EQ(g->GetByte(0), -127);  // 0x81 as a signed char
  EXPECT_EQ(g->GetBit(0), 1);
  EXPECT_EQ(g->GetBit(1), 0);
}

TEST(HapGTypeTest, ToggleAndReset) {
  auto g = Genome(16);
  g->ToggleBit(5);
  EXPECT_EQ(g->GetBit(5), 1);
  g->ToggleBit(5);
  EXPECT_EQ(g->GetBit(5), 0);
  g->ResetBit(5);
  EXPECT_EQ(g->GetBit(5), 0);
  g->SetBit(6, 7);  // any non-zero sets
  EXPECT_EQ(g->GetBit(6), 1);
}

TEST(HapGTypeTest, RandomizeTakesOneDrawPerBitInOrder) {
  SIRand(20);
  std::vector<int> expected;
  for (int i = 0; i < 40; ++i) expected.push_back(IRand() & 1);
  SIRand(20);
  auto g = Genome(40);
  g->Randomize();
  for (std::int16_t i = 0; i < 40; ++i) EXPECT_EQ(g->GetBit(i), expected[i]) << i;
  EXPECT_EQ(CountDraws([&] { Genome(40)->Randomize(); }), 40);
}

TEST(HapGTypeTest, CopyAndAssignmentAreExact) {
  SIRand(3);
  auto g = Genome(20);
  g->Randomize();
  // The copy starts empty, so its byte count differs from the source's and the assignment
  // allocates storage.
  evoHapGType copy(*g);
  evoHapGType same_size;
  same_size.SetLength(24);  // three bytes, as 20 bits take
  // Byte counts are equal here, so the storage is kept and just the length changes, from 24 to 20.
  same_size = *g;
  evoHapGType& self = *g;
  *g = self;
  for (std::int16_t i = 0; i < 20; ++i) {
    EXPECT_EQ(copy.GetBit(i), g->GetBit(i));
    EXPECT_EQ(same_size.GetBit(i), g->GetBit(i));
  }
  EXPECT_EQ(copy.GetLength(), 20);
  EXPECT_EQ(same_size.GetLength(), 20);
}

// Each draw gives the distance to the next inverted bit, and the last one leads past the end,
// hence one draw more than toggles. At rate 0.5 a first draw of 0.1 gives ceil(-2.303 / -0.693) =
// 4, so bit 4 is the first inverted.
TEST(HapGTypeTest, MutateSparesBitZeroAndDrawsOneMoreThanItToggles) {
  for (double rate : {0.5, 0.05, 0.0001}) {
    for (std::int16_t seed = 1; seed <= 30; ++seed) {
      RecordingGType g;
      g.SetLength(256);
      int draws = CountDraws([&] { g.Mutate(rate); }, seed);
      EXPECT_EQ(draws, static_cast<int>(g.toggled.size()) + 1) << rate;
      for (std::int16_t position : g.toggled) {
        EXPECT_GT(position, 0);
        EXPECT_LT(position, 256);
      }
    }
  }
}

TEST(HapGTypeTest, MutateRateMatchesOnAverage) {
  SIRand(5);
  int toggles = 0;
  for (int i = 0; i < 200; ++i) {
    RecordingGType g;
    g.SetLength(1000);
    g.Mutate(0.01);
    toggles += static_cast<int>(g.toggled.size());
  }
  // Bit 0 is spared, which leaves 999 candidates and an expected 9.99 toggles per pass. The mean
  // of 200 passes has a standard deviation of about 0.22, so 1.5 leaves ample room.
  EXPECT_NEAR(toggles / 200.0, 0.01 * 999, 1.5);
}

TEST(HapGTypeTest, MutateEndsOnAZeroDrawAndOnRatesOutsideTheRange) {
  // A draw of exactly 0.0 has an infinite gap: one draw, nothing toggled.
  SIRand(1);
  Setptr(3);
  Rstate[3] = 0;
  Rstate[0] = 0;
  RecordingGType g;
  g.SetLength(64);
  g.Mutate(0.5);
  EXPECT_TRUE(g.toggled.empty());
  // Rates 0.0, 1e-20 and 1e-300 leave 1.0 - rate at exactly 1.0, so the divisor is 0. Rate 1.0
  // makes it minus infinity and the gap 0; rate -0.5 makes it positive and the gap negative. Such
  // gaps count as infinite, after one draw.
  for (double rate : {0.0, 1.0, -0.5, 1e-20, 1e-300}) {
    RecordingGType h;
    h.SetLength(64);
    EXPECT_EQ(CountDraws([&] { h.Mutate(rate); }), 1) << rate;
    EXPECT_TRUE(h.toggled.empty()) << rate;
  }
}

// With two bits the second draw is taken modulo 1 and is 0. A first draw of 0 moves it up to 1, a
// first draw of 1 swaps the two; either way the block is [0, 1).
TEST(HapGTypeTest, CrossoverOfTwoBitsTakesBitZeroFromThisGenotype) {
  for (std::int16_t seed = 1; seed <= 20; ++seed) {
    SIRand(seed);
    auto mine = Genome(2);
    auto other = Genome(2);
    mine->SetBit(0, 1);
    mine->SetBit(1, 1);
    std::unique_ptr<evoGType> kid(mine->Crossover(other.get()));
    auto* child = static_cast<evoHapGType*>(kid.get());
    EXPECT_EQ(child->GetBit(0), 1);
    EXPECT_EQ(child->GetBit(1), 0);
  }
}

TEST(HapGTypeTest, CrossoverCopiesTheBlockOfTheTwoDrawsInOrder) {
  SIRand(8);
  int x1 = IRand() % 100;
  int x2 = IRand() % 99;
  // Draws of 20 and 20 become the block [20, 21), draws of 70 and 20 become [20, 70). Skipping
  // over x1 keeps the two points distinct.
  if (x2 >= x1) {
    ++x2;
  } else {
    std::swap(x1, x2);
  }
  auto mine = Genome(100);
  for (std::int16_t i = 0; i < 100; ++i) mine->SetBit(i, 1);
  auto other = Genome(100);
  SIRand(8);
  std::unique_ptr<evoGType> kid(mine->Crossover(other.get()));
  auto* child = static_cast<evoHapGType*>(kid.get());
  for (std::int16_t i = 0; i < 100; ++i) EXPECT_EQ(child->GetBit(i), i >= x1 && i < x2) << i;
  EXPECT_EQ(child->GetBit(99), 0);  // the last bit always comes from other
}

// The recorded operations draw as the plain ones and make the same child;
// the record rebuilds that child from the parents: the block from this
// genotype, the rest from the other, the listed positions inverted. Over
// the seeds the block reaches both ends the draws allow, bit 0 and the
// last bit but one.
TEST(HapGTypeTest, RecordedCrossoverAndMutateTellWhatTheyDid) {
  constexpr std::int16_t kBits = 12;
  bool atStart = false, atEnd = false;
  for (std::int16_t seed = 1; seed <= 200; ++seed) {
    SIRand(seed);
    auto mine = Genome(kBits);
    auto other = Genome(kBits);
    mine->Randomize();
    other->Randomize();
    auto plainDraws = CountDraws([&] { delete mine->Crossover(other.get()); }, seed);
    evoBreeding record;
    record.mutations = {99};  // emptied by the crossover
    auto recordedDraws =
        CountDraws([&] { delete mine->RecordedCrossover(other.get(), &record); }, seed);
    EXPECT_EQ(recordedDraws, plainDraws);
    // Seeding again before each pair of calls gives the plain and the recorded run the same draws,
    // so their children can be compared bit by bit.
    SIRand(seed);
    std::unique_ptr<evoGType> plain(mine->Crossover(other.get()));
    plain->Mutate(0.2);
    SIRand(seed);
    std::unique_ptr<evoGType> kid(mine->RecordedCrossover(other.get(), &record));
    kid->RecordedMutate(0.2, &record);
    auto* child = static_cast<evoHapGType*>(kid.get());
    ASSERT_LE(0, record.from);
    ASSERT_LT(record.from, record.to);
    ASSERT_LE(record.to, kBits - 1);
    atStart |= record.from == 0;
    atEnd |= record.to == kBits - 1;
    ASSERT_TRUE(std::is_sorted(record.mutations.begin(), record.mutations.end()));
    for (std::int16_t i = 0; i < kBits; ++i) {
      const bool inBlock = i >= record.from && i < record.to;
      // Gaps are at least 1, so a position is listed at most once.
      const bool mutated = std::count(record.mutations.begin(), record.mutations.end(), i) == 1;
      const int expected = (inBlock ? mine->GetBit(i) : other->GetBit(i)) ^ (mutated ? 1 : 0);
      EXPECT_EQ(child->GetBit(i), expected) << "seed " << seed << " bit " << i;
      EXPECT_EQ(static_cast<evoHapGType*>(plain.get())->GetBit(i), expected);
    }
  }
  EXPECT_TRUE(atStart);
  EXPECT_TRUE(atEnd);
  // The positions recorded are those the virtual ToggleBit inverts, with one
  // draw more than there are.
  for (std::int16_t seed = 1; seed <= 20; ++seed) {
    RecordingGType g;
    g.SetLength(256);
    evoBreeding record;
    const int draws = CountDraws([&] { g.RecordedMutate(0.05, &record); }, seed);
    EXPECT_EQ(draws, static_cast<int>(g.toggled.size()) + 1);
    // Without this, two empty lists would pass the comparison below. At rate 0.05 about 13 of the
    // 255 candidates are expected to be inverted.
    EXPECT_FALSE(g.toggled.empty());
    EXPECT_EQ(record.mutations, g.toggled);
  }
}

// The expected text is the asserted condition as spelled in gtype.cpp, followed by its EVO_MODULE
// name, so rewording a condition there means changing it here. The process must end with exit code
// 3.
TEST(HapGTypeDeathTest, ChecksReportTheirConditions) {
  struct Case {
    void (*action)();
    const char* message;
  } cases[] = {
      {[] { evoHapGType().Randomize(); }, "_dna != 0"},
      {[] { evoHapGType().SetLength(0); }, "length > 0"},
      {[] { Genome(8)->SetLength(8); }, "_dna == 0"},
      {[] { Genome(8)->GetBit(8); }, "index < _bits"},
      {[] { Genome(8)->SetBit(-1, 1); }, "index >= 0"},
      {[] { Genome(9)->GetByte(2); }, "index < _bytes"},
      {[] { Genome(8)->ToggleBit(8); }, "index < _bits"},
      {[] { Genome(1)->Crossover(Genome(1).get()); }, "_bits > 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.action(), testing::ExitedWithCode(3),
                std::string("Assertion failed: ") + c.message + ", file GTYPE, line [0-9]+")
        << c.message;
  }
}

}  // namespace
