/*
 * Follows evoSimulation through a shared log of strings. StepWorld, TinyPopulation and
 * CycleSimulation append a line when they step, breed, run a cycle or, for the first two, are
 * destroyed, and the tests compare the whole log to check the order. Counters reads the five
 * counters through GetData to check the resets and totals. The log is only borrowed, so a test
 * must declare it before the simulation that writes to it.
 */
#include "evolution/simulat.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "evolution/populat.h"
#include "foundation/random.h"
#include "worlds/world.h"

namespace {

using Log = std::vector<std::string>;

// A world that logs its steps and its destruction.
class StepWorld : public evoWorld {
 public:
  explicit StepWorld(Log* log) : _log(log) {}
  // Runs when the simulation deletes its world, so the log must still exist at that point.
  ~StepWorld() override { _log->push_back("delete world"); }

  void NextStep() override {
    _log->push_back("world step");
    evoWorld::NextStep();
  }
  void ResolveAction(evoThing* /*thing*/, std::int16_t /*intent*/) override {}
  void PlaceRandom(evoThing* /*thing*/) override {}
  evoObject* WhatsAt(double /*x*/, double /*y*/, evoThing* /*thing*/) override { return nullptr; }
  void Redraw(evoDC* /*dc*/) override {}
  void Resize(std::int16_t /*width*/, std::int16_t /*height*/) override {}

 private:
  Log* _log;
};

class Individual : public evoPType {
 public:
  using evoPType::evoPType;
  void Look() override {}
};

// Eight-bit genomes; logs its breeding and its destruction.
class TinyPopulation : public evoPopulation {
 public:
  TinyPopulation(std::string name, Log* log) : _name(std::move(name)), _log(log) {}
  // The body runs before the members are destroyed, so _name can still be read here.
  ~TinyPopulation() override { _log->push_back("delete " + _name); }

  evoGType* GenGType() override {
    auto* gtype = new evoHapGType;
    gtype->SetLength(8);
    gtype->Randomize();
    return gtype;
  }
  evoPType* GenPType(evoGType* gtype) override { return new Individual(gtype); }
  void Breed() override {
    _log->push_back("breed " + _name);
    evoPopulation::Breed();
  }

 private:
  std::string _name;
  Log* _log;
};

// Logs the cycle operations and opens every environment cycle with a breed
// cycle when told to.
class CycleSimulation : public evoSimulation {
 public:
  // The two hooks return these fixed values at every step; any non-zero value opens the cycle.
  CycleSimulation(Log* log, std::int16_t env, std::int16_t breed)
      : _log(log), _env(env), _breed(breed) {}

  std::int16_t StartEnvCycle() override { return _env; }
  std::int16_t StartBreedCycle() override { return _breed; }
  void DoBreedCycle() override {
    _log->push_back("breed cycle");
    evoSimulation::DoBreedCycle();
  }
  void DoEnvCycle() override {
    _log->push_back("env cycle");
    evoSimulation::DoEnvCycle();
  }
  void DoActionCycle() override {
    // Written before the base call, so this entry comes ahead of the "world step" that the base
    // method causes.
    _log->push_back("action cycle");
    evoSimulation::DoActionCycle();
  }

 private:
  Log* _log;
  std::int16_t _env;
  std::int16_t _breed;
};

// The five counters: _curAct, _totalAct, _curEnv, _totalEnv, _curGen.
std::vector<int> Counters(evoSimulation& sim) {
  std::vector<int> out;
  for (std::int16_t src = 1; src <= 5; ++src) {
    // No counter in these tests reaches -1, so a GetData that returned 1 without writing would be
    // noticed.
    std::int16_t value = -1;
    EXPECT_EQ(sim.GetData(src, &value), 1) << src;
    out.push_back(value);
  }
  return out;
}

TEST(SimulationTest, GetDataAnswersOnlySelectorsOneToFive) {
  evoSimulation sim;
  EXPECT_EQ(Counters(sim), (std::vector<int>{0, 0, 0, 0, 0}));
  for (std::int16_t src : {0, 6, -1}) {
    std::int16_t value = 42;
    EXPECT_EQ(sim.GetData(src, &value), 0) << src;
    EXPECT_EQ(value, 42) << src;
  }
}

TEST(SimulationTest, PlainSimulationRunsOnlyActionCycles) {
  Log log;
  evoSimulation sim;
  sim.SetWorld(new StepWorld(&log));
  EXPECT_EQ(sim.NextStep(), 1);
  EXPECT_EQ(sim.NextStep(), 1);
  EXPECT_EQ(log, (Log{"world step", "world step"}));
  // No environment cycle opens, so nothing resets _curAct and it keeps pace with the total.
  EXPECT_EQ(Counters(sim), (std::vector<int>{2, 2, 0, 0, 0}));
}

TEST(SimulationTest, StepRunsBreedEnvironmentAndActionCyclesInOrder) {
  Log log;
  CycleSimulation sim(&log, 1, 1);
  sim.SetWorld(new StepWorld(&log));
  EXPECT_EQ(sim.NextStep(), 3);
  EXPECT_EQ(log, (Log{"breed cycle", "env cycle", "action cycle", "world step"}));
  EXPECT_EQ(Counters(sim), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(sim.NextStep(), 3);
  // In the second step breeding sets _curEnv to 0 and the environment cycle sets _curAct to 0.
  // Each is then raised to 1, while the totals and the generation reach 2.
  EXPECT_EQ(Counters(sim), (std::vector<int>{1, 2, 1, 2, 2}));
}

TEST(SimulationTest, EnvironmentCycleWithoutBreedingCountsOn) {
  Log log;
  CycleSimulation sim(&log, 1, 0);
  sim.SetWorld(new StepWorld(&log));
  EXPECT_EQ(sim.NextStep(), 2);
  EXPECT_EQ(sim.NextStep(), 2);
  EXPECT_EQ(log, (Log{"env cycle", "action cycle", "world step", "env cycle", "action cycle",
                      "world step"}));
  // The environment cycle restarts _curAct at each step, but without breeding _curEnv is never
  // reset and climbs to 2 with its total.
  EXPECT_EQ(Counters(sim), (std::vector<int>{1, 2, 2, 2, 0}));
}

TEST(SimulationTest, BreedCycleBreedsEveryPopulationInOrderOfAddition) {
  Log log;
  SIRand(20);
  {
    CycleSimulation sim(&log, 0, 0);
    auto* first = new TinyPopulation("first", &log);
    auto* second = new TinyPopulation("second", &log);
    first->SetSize(4);
    second->SetSize(3);
    sim.AddPopulation(first);
    sim.AddPopulation(second);
    // Two environment cycles bring _curEnv to 2, so its reset by the breed cycle can be seen.
    sim.DoEnvCycle();
    sim.DoEnvCycle();
    // Used only for its address, because breeding deletes the object. Breed builds the new
    // generation before it deletes the old one, so the new individual cannot land on the same
    // address.
    evoPType* before = first->GetPType(0);
    sim.DoBreedCycle();
    // No action cycle ran, so both action counters stay 0; breeding cleared _curEnv but left the
    // total of 2.
    EXPECT_EQ(Counters(sim), (std::vector<int>{0, 0, 0, 2, 1}));
    // Breeding replaced the generations.
    EXPECT_NE(first->GetPType(0), before);
    EXPECT_EQ(first->GetSize(), 4);
    EXPECT_EQ(second->GetSize(), 3);
  }
  // The block has ended, so the log also holds the deletions made by the simulation's destructor,
  // in order of addition.
  EXPECT_EQ(log, (Log{"env cycle", "env cycle", "breed cycle", "breed first", "breed second",
                      "delete first", "delete second"}));
}

TEST(SimulationTest, BreedCycleWithoutPopulationsOnlyCounts) {
  Log log;
  CycleSimulation sim(&log, 0, 0);
  // No world is set, which is fine here because only DoActionCycle needs one.
  sim.DoEnvCycle();
  sim.DoBreedCycle();
  sim.DoBreedCycle();
  EXPECT_EQ(Counters(sim), (std::vector<int>{0, 0, 0, 1, 2}));
}

TEST(SimulationTest, DestroysItsWorldThenItsPopulations) {
  Log log;
  {
    evoSimulation sim;
    sim.SetWorld(new StepWorld(&log));
    sim.AddPopulation(new TinyPopulation("p", &log));
  }
  EXPECT_EQ(log, (Log{"delete world", "delete p"}));
}

TEST(SimulationDeathTest, SteppingWithoutAWorldStops) {
  evoSimulation sim;
  // The base hooks answer 0, so NextStep goes straight to DoActionCycle, where the check on the
  // null world stops it.
  EXPECT_EXIT(sim.NextStep(), testing::ExitedWithCode(3),
              "Assertion failed: _world, file SIMULAT");
}

TEST(SimulationDeathTest, SecondWorldIsRefused) {
  Log log;
  evoSimulation sim;
  sim.SetWorld(new StepWorld(&log));
  // The second world is created only in the child process that the check ends. Here the simulation
  // keeps the first one and deletes it when the test finishes.
  EXPECT_EXIT(sim.SetWorld(new StepWorld(&log)), testing::ExitedWithCode(3),
              "Assertion failed: _world == 0, file SIMULAT");
}

}  // namespace
