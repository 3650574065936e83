/*
 * Tests ranking, elitism, roulette selection and the breeding sink on small populations whose
 * fitness is set by hand. TestPopulation supplies the factories, and Individual lets a test write
 * the fitness directly. The usual course is SetSize, SetFitnesses, SortByFitness, then Breed, with
 * CountDraws showing which of these steps consumed random numbers. BirthRecorder copies what the
 * sink hears, because the parents are deleted before Breed returns.
 */
#include "evolution/populat.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/draw_counter.h"
#include "foundation/random.h"

namespace {

struct Individual : evoPType {
  using evoPType::evoPType;
  // Does nothing, as the fitness comes from SetFitness.
  void Look() override {}
  void SetFitness(double f) { _fitness = f; }
};

// Individuals on 16-bit genomes whose fitness the test sets.
class TestPopulation : public evoPopulation {
 public:
  // Takes 16 draws, one per bit; the draw counts expected of SetSize rest on this.
  evoGType* GenGType() override {
    auto* g = new evoHapGType;
    g->SetLength(16);
    g->Randomize();
    return g;
  }
  evoPType* GenPType(evoGType* gtype) override { return new Individual(gtype); }

  Individual* At(std::int16_t i) { return static_cast<Individual*>(GetPType(i)); }
  // Assigns by current position, which after a sort is the rank and not the original index. The
  // list needs at least GetSize() entries.
  void SetFitnesses(const std::vector<double>& fitness) {
    for (std::int16_t i = 0; i < GetSize(); ++i) At(i)->SetFitness(fitness[i]);
  }
};

TEST(PopulationTest, StartsEmptyWithItsDefaults) {
  TestPopulation pop;
  EXPECT_EQ(pop.GetSize(), 0);
  EXPECT_EQ(pop.GetElite(), 1);
  EXPECT_EQ(pop.GetMutationRate(), 0.01);
  EXPECT_EQ(pop.GetMaxFitness(), 0.0);
  EXPECT_EQ(pop.GetMinFitness(), 1.7e308);
  EXPECT_EQ(pop.GetAvgFitness(), 0.0);
  // Both calls return at size 0, before the shuffle could draw.
  EXPECT_EQ(CountDraws([&] { pop.SortByFitness(); pop.Breed(); }), 0);
}

TEST(PopulationTest, SetSizeNumbersTheIndividualsAndDrawsTheirGenomes) {
  TestPopulation pop;
  // Three genomes of 16 bits, one draw per bit; numbering and wrapping them in phenotypes draws
  // nothing.
  EXPECT_EQ(CountDraws([&] { pop.SetSize(3); }), 48);
  for (std::int16_t i = 0; i < 3; ++i) EXPECT_EQ(pop.GetPType(i)->GetID(), i);
}

TEST(PopulationTest, SortRanksFittestFirstAndKeepsStatistics) {
  TestPopulation pop;
  pop.SetSize(3);
  // The pointers are named after the fitness each individual is about to get, and are taken before
  // sorting moves them.
  evoPType* one = pop.GetPType(1);
  evoPType* three = pop.GetPType(0);
  pop.SetFitnesses({3.0, 1.0, 2.0});
  pop.SortByFitness();
  EXPECT_EQ(pop.GetPType(0), three);
  EXPECT_EQ(pop.GetPType(2), one);
  EXPECT_EQ(pop.GetMaxFitness(), 3.0);
  EXPECT_EQ(pop.GetMinFitness(), 1.0);
  EXPECT_EQ(pop.GetAvgFitness(), 2.0);
}

TEST(PopulationTest, NegativeFitnessesReportAMaximumOfZero) {
  TestPopulation pop;
  pop.SetSize(2);
  pop.SetFitnesses({-1.0, -1.0});
  pop.SortByFitness();
  EXPECT_EQ(pop.GetMaxFitness(), 0.0);
  EXPECT_EQ(pop.GetMinFitness(), -1.0);
}

TEST(PopulationTest, FullEliteKeepsEveryGenotypeAndDrawsNothingBeyondTheRanking) {
  TestPopulation pop;
  pop.SetSize(4);
  pop.SetElite(4);
  pop.SetFitnesses({1.0, 4.0, 2.0, 3.0});
  pop.SortByFitness();
  std::vector<evoGType*> ranked;
  // These pointers stay valid across Breed because the old phenotypes give up their elite
  // genotypes before they are deleted.
  for (std::int16_t i = 0; i < 4; ++i) ranked.push_back(pop.GetPType(i)->GetGType());
  EXPECT_EQ(CountDraws([&] { pop.Breed(); }), 0);
  for (std::int16_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pop.GetPType(i)->GetGType(), ranked[i]);  // the very objects
    // A fitness of 0.0 shows that the phenotype is new, although its genotype was carried over.
    EXPECT_EQ(pop.GetPType(i)->GetFitness(), 0.0);
    EXPECT_EQ(pop.GetPType(i)->GetID(), i);
  }
  // Not ranked since: the next Breed ranks first (3 shuffle draws).
  EXPECT_EQ(CountDraws([&] { pop.Breed(); }), 3);
}

TEST(PopulationTest, ChildrenDrawTwoParentsAndTwoPointsWithoutMutationAtRateZero) {
  TestPopulation pop;
  pop.SetSize(5);
  pop.SetElite(2);
  pop.SetMutationRate(0.0);
  pop.SetFitnesses({1.0, 2.0, 3.0, 4.0, 5.0});
  pop.SortByFitness();
  // Three children beyond the elite of two, each with two parent draws and two crossover points.
  // The ranking is already done, and a positive rate would add at least one draw per child.
  EXPECT_EQ(CountDraws([&] { pop.Breed(); }), 3 * 4);
}

// With a total of 0 the wheel's point is 0 and no running sum exceeds it, so the choice falls
// through to the last rank for both parents. Crossing a genotype with itself gives the same bits,
// wherever the block lies.
TEST(PopulationTest, AllZeroFitnessMakesEveryChildACopyOfTheLastRanked) {
  TestPopulation pop;
  pop.SetSize(4);
  pop.SetElite(0);
  pop.SetMutationRate(0.0);
  pop.SetFitnesses({0.0, 0.0, 0.0, 0.0});
  pop.SortByFitness();
  auto* last = static_cast<evoHapGType*>(pop.GetPType(3)->GetGType());
  std::vector<int> bits;
  // The bits are copied out now, since with no elite Breed deletes this genotype.
  for (std::int16_t b = 0; b < 16; ++b) bits.push_back(last->GetBit(b));
  pop.Breed();
  for (std::int16_t i = 0; i < 4; ++i) {
    auto* g = static_cast<evoHapGType*>(pop.GetPType(i)->GetGType());
    for (std::int16_t b = 0; b < 16; ++b) EXPECT_EQ(g->GetBit(b), bits[b]);
  }
}

TEST(PopulationTest, RouletteFavoursTheFit) {
  TestPopulation pop;
  pop.SetSize(2);
  pop.SetElite(0);
  pop.SetMutationRate(0.0);
  int fromFit = 0;
  for (int round = 0; round < 200; ++round) {
    // Individual 0 is all ones and nine times as fit as individual 1.
    for (std::int16_t b = 0; b < 16; ++b) {
      // Set anew in every round, as the generation bred in the last one replaced these genomes.
      static_cast<evoHapGType*>(pop.GetPType(0)->GetGType())->SetBit(b, 1);
      static_cast<evoHapGType*>(pop.GetPType(1)->GetGType())->SetBit(b, 0);
    }
    pop.SetFitnesses({9.0, 1.0});
    pop.SortByFitness();
    pop.Breed();
    // A child's last bit always comes from its second parent.
    for (std::int16_t i = 0; i < 2; ++i) {
      fromFit += static_cast<evoHapGType*>(pop.GetPType(i)->GetGType())->GetBit(15);
    }
  }
  // 200 rounds of two children give 400 samples. Their share has a standard deviation of about
  // 0.015 around 9 / 10, so the tolerance is a little over three of them.
  EXPECT_NEAR(fromFit / 400.0, 0.9, 0.05);
}

// Returns a copy, which outlives the individual it was read from.
std::vector<int> Bits(evoPType* individual) {
  auto* g = static_cast<evoHapGType*>(individual->GetGType());
  std::vector<int> bits;
  for (std::int16_t b = 0; b < g->GetLength(); ++b) bits.push_back(g->GetBit(b));
  return bits;
}

// Keeps every birth with the genomes of the individuals at that moment.
struct BirthRecorder : evoBreedingSink {
  // After Breed the parent pointers in birth refer to deleted individuals and its breeding pointer
  // to a local of _Breed. They may then be compared but not followed; the copies beside them hold
  // the contents.
  struct Kept {
    evoBirth birth;
    evoBreeding breeding;
    std::vector<int> child, parent1, parent2;
  };
  void Born(const evoBirth& birth) override {
    // An elite has neither a breeding record nor a second parent, so both are kept as empty
    // values.
    Kept kept{birth, birth.breeding ? *birth.breeding : evoBreeding{}, Bits(birth.child),
              Bits(birth.parent1), birth.parent2 ? Bits(birth.parent2) : std::vector<int>{}};
    births.push_back(kept);
  }
  std::vector<Kept> births;
};

// A sink hears every individual of the next generation, the elite first,
// in index order; each child is its first parent's block, its second
// parent's rest and the listed positions inverted. The sink changes
// nothing: the same seed breeds the same genomes, with the same draws,
// without it.
TEST(PopulationTest, BreedingSinkHearsEveryBirthAndChangesNothing) {
  // Builds the same population on each call: seed 11 fixes the genomes and the ranking shuffle,
  // and seed 5 is passed for the breeding. The sink is then the one difference between the two
  // runs.
  auto breed = [](evoBreedingSink* sink, int* draws) {
    auto pop = std::make_unique<TestPopulation>();
    SIRand(11);
    pop->SetSize(6);
    pop->SetElite(2);
    pop->SetMutationRate(0.1);
    pop->SetFitnesses({1.0, 5.0, 2.0, 4.0, 3.0, 6.0});
    pop->SortByFitness();
    pop->SetBreedingSink(sink);
    *draws = CountDraws([&] { pop->Breed(); }, 5);
    return pop;
  };
  int plainDraws = 0, toldDraws = 0;
  BirthRecorder recorder;
  auto plain = breed(nullptr, &plainDraws);
  auto told = breed(&recorder, &toldDraws);
  EXPECT_EQ(toldDraws, plainDraws);
  ASSERT_EQ(recorder.births.size(), 6u);
  for (std::int16_t i = 0; i < 6; ++i) {
    const BirthRecorder::Kept& kept = recorder.births[i];
    EXPECT_EQ(kept.birth.index, i);
    EXPECT_EQ(kept.birth.child, told->GetPType(i));
    EXPECT_EQ(Bits(told->GetPType(i)), Bits(plain->GetPType(i))) << i;
    if (i < 2) {  // the elite: its very genotype, no parents
      EXPECT_EQ(kept.birth.parent2, nullptr);
      EXPECT_EQ(kept.birth.breeding, nullptr);
      EXPECT_EQ(kept.child, kept.parent1);
      continue;
    }
    ASSERT_NE(kept.birth.breeding, nullptr);
    // Replays the breeding in its own order: the second parent's bits, the first parent's block
    // over them, then the inversions. Inverting before the block is laid would lose the mutations
    // inside it.
    std::vector<int> expected = kept.parent2;
    for (std::int16_t b = kept.breeding.from; b < kept.breeding.to; ++b) expected[b] = kept.parent1[b];
    for (std::int16_t b : kept.breeding.mutations) expected[b] ^= 1;
    EXPECT_EQ(kept.child, expected) << i;
  }
}

// All fitnesses 0: the wheel gives the last-ranked individual both times,
// and the sink hears the same parent twice.
TEST(PopulationTest, BreedingSinkHearsAParentChosenTwice) {
  TestPopulation pop;
  pop.SetSize(3);
  pop.SetElite(0);
  pop.SetFitnesses({0.0, 0.0, 0.0});
  pop.SortByFitness();
  evoPType* last = pop.GetPType(2);
  BirthRecorder recorder;
  pop.SetBreedingSink(&recorder);
  pop.Breed();
  ASSERT_EQ(recorder.births.size(), 3u);
  for (const BirthRecorder::Kept& kept : recorder.births) {
    // Compares addresses alone, as the individual behind last is gone by now.
    EXPECT_EQ(kept.birth.parent1, last);
    EXPECT_EQ(kept.birth.parent2, last);
  }
}

TEST(CompFitnessTest, ComparesFitnessRoundedToFloat) {
  Individual a(nullptr), b(nullptr);
  a.SetFitness(1.0);
  b.SetFitness(1.00005);
  evoPType* pa = &a;
  evoPType* pb = &b;
  // The two values still differ as 32-bit floats, so it is CompareFloats that treats a gap this
  // small as a tie.
  EXPECT_EQ(compFitness(&pa, &pb), 0);
  b.SetFitness(2.0);
  EXPECT_EQ(compFitness(&pa, &pb), 1);
  EXPECT_EQ(compFitness(&pb, &pa), -1);
  b.SetFitness(1e300);  // beyond the float range: an infinity, not undefined
  EXPECT_EQ(compFitness(&pa, &pb), 1);
}

// As the messages repeat the conditions in populat.cpp word for word, they must change together.
// GetPType(0) fails on a population without a size because 0 is not below 0.
TEST(PopulationDeathTest, ChecksReportTheirConditions) {
  struct Case {
    void (*action)();
    const char* message;
  } cases[] = {
      {[] { TestPopulation().SetSize(0); }, "size > 0"},
      {[] { TestPopulation p; p.SetSize(1); p.SetSize(1); }, "_ptypes == 0"},
      {[] { TestPopulation().SetElite(-1); }, "elite >= 0"},
      {[] { TestPopulation().SetMutationRate(-0.1); }, "mrate >= 0.0"},
      {[] { TestPopulation().SetMutationRate(1.0); }, "mrate < 1.0"},
      {[] { TestPopulation().GetPType(0); }, "idx < _size"},
      {[] { TestPopulation().GetPType(-1); }, "idx >= 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.action(), testing::ExitedWithCode(3),
                std::string("Assertion failed: ") + c.message + ", file POPULAT, line [0-9]+")
        << c.message;
  }
}

}  // namespace
