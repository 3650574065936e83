/*
 * Checks the state things and agents start in, and who frees an agent's program. CountedProgram
 * bumps a caller's int from its destructor, so a test can see the release after the program itself
 * is gone. Walker adds a setter for the intention it inherits.
 */
#include "worlds/agent.h"
#include "worlds/thing.h"

#include <gtest/gtest.h>

namespace {

// A program that reports its own destruction.
class CountedProgram : public evoProgram {
 public:
  explicit CountedProgram(int* destroyed) : _destroyed(destroyed) {}
  ~CountedProgram() override { ++*_destroyed; }
  std::int16_t Think(std::int16_t* /*vector*/, std::int16_t /*size*/) override { return 0; }

 private:
  int* _destroyed;
};

class Walker : public evoAgent {
 public:
  void Look() override {}
  void Want(std::int16_t intention) { _intention = intention; }
};

TEST(ThingTest, StartsOutsideAnyWorldAtTheOrigin) {
  evoThing thing;
  EXPECT_EQ(thing.GetX(), 0.0);
  EXPECT_EQ(thing.GetY(), 0.0);
  EXPECT_EQ(thing.GetOrientation(), 0.0);
  EXPECT_EQ(thing.GetWorld(), nullptr);
  EXPECT_EQ(thing.ClassID(), 0);
  EXPECT_EQ(thing.GetIntent(), 0);
}

TEST(ThingTest, PlaceholderNamesTheSameKindAsAPlainThing) {
  evoNothing nothing;
  evoThing& asThing = nothing;
  EXPECT_EQ(asThing.ClassID(), 0);
  EXPECT_EQ(asThing.GetIntent(), 0);
}

TEST(AgentTest, StartsWithoutProgramOrIntention) {
  Walker agent;
  EXPECT_EQ(agent.GetProgram(), nullptr);
  EXPECT_EQ(agent.GetIntent(), 0);
  agent.Want(3);
  // Read through the base reference, as evoWorld::NextStep reads it, so the call must dispatch to
  // the agent's override.
  EXPECT_EQ(static_cast<evoThing&>(agent).GetIntent(), 3);
}

TEST(AgentTest, OwnsItsProgram) {
  int destroyed = 0;
  {
    Walker agent;
    auto* program = new CountedProgram(&destroyed);
    agent.SetProgram(program);
    EXPECT_EQ(agent.GetProgram(), program);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, 1);
}

TEST(AgentTest, DestroyedThroughTheThingBaseReleasesItsProgram) {
  int destroyed = 0;
  auto* agent = new Walker;
  agent->SetProgram(new CountedProgram(&destroyed));
  // Deleting through evoObject reaches the agent's cleanup only because the destructors are
  // virtual all the way down.
  evoObject* object = agent;
  delete object;
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
