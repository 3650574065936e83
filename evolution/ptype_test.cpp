/*
 * Checks a phenotype's starting values, its ownership of the genotype and the cutting of long
 * names. Ownership shows in the counter that CountedGType raises when it is destroyed.
 */
#include "evolution/ptype.h"

#include <string>

#include <gtest/gtest.h>

namespace {

int destroyed = 0;

struct CountedGType : evoHapGType {
  ~CountedGType() override { ++destroyed; }
};

struct Individual : evoPType {
  using evoPType::evoPType;
  void Look() override {}
};

TEST(PTypeTest, StartsNamelessWithZeroFitnessAndNumber) {
  Individual p(new CountedGType);
  EXPECT_EQ(p.GetFitness(), 0.0);
  EXPECT_EQ(p.GetID(), 0);
  EXPECT_STREQ(p.GetName(), "nameless");
  EXPECT_EQ(p.GetProgram(), nullptr);
  EXPECT_EQ(p.GetIntent(), 0);
}

TEST(PTypeTest, OwnsItsGenotypeUntilExtracted) {
  // The counter is shared, and the test above also destroys a CountedGType, so it has to start
  // afresh here.
  destroyed = 0;
  auto* kept = new CountedGType;
  {
    Individual p(kept);
    EXPECT_EQ(p.ExtractGType(), kept);
    EXPECT_EQ(p.GetGType(), nullptr);
  }
  EXPECT_EQ(destroyed, 0);
  { Individual q(kept); }
  // q received the same object and kept it, so its end deletes the genotype, once in all.
  EXPECT_EQ(destroyed, 1);
}

TEST(PTypeTest, SetNameKeepsThirtyOneCharacters) {
  Individual p(nullptr);
  std::string forty(40, 'x');
  p.SetName(forty.c_str());
  EXPECT_EQ(std::string(p.GetName()), std::string(31, 'x'));
  p.SetID(7);
  EXPECT_EQ(p.GetID(), 7);
}

}  // namespace
