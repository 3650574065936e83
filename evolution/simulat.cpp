// Drives the nested cycles of a simulation and counts them. NextStep asks the two hooks which
// cycles open and runs them from the outermost in: breeding, environment, action. An outer cycle
// resets the counter of the cycle just inside it, while the total counters run on.
#define EVO_MODULE "SIMULAT"
#include "evolution/simulat.h"

#include "evolution/populat.h"
#include "worlds/world.h"

namespace {
// The addition is done in int and then narrowed, so 32767 goes to -32768.
std::int16_t Incremented(std::int16_t counter) { return static_cast<std::int16_t>(counter + 1); }
}  // namespace

evoSimulation::~evoSimulation() {
  delete _world;
  _populations.DeleteAll();
}

void evoSimulation::SetWorld(evoWorld* world) {
  EVO_ASSERT(_world == 0);
  _world = world;
}

void evoSimulation::AddPopulation(evoPopulation* pop) { _populations.Append(pop); }

std::int16_t evoSimulation::GetData(std::int16_t src, void* dest) {
  std::int16_t value;
  switch (src) {
    case 1: value = _curAct; break;
    case 2: value = _totalAct; break;
    case 3: value = _curEnv; break;
    case 4: value = _totalEnv; break;
    case 5: value = _curGen; break;
    default: return 0;
  }
  *static_cast<std::int16_t*>(dest) = value;
  return 1;
}

std::int16_t evoSimulation::NextStep() {
  std::int16_t n = 0;
  if (StartEnvCycle()) {
    // Asked only when an environment cycle opens, so NextStep never breeds without also starting
    // an environment cycle.
    if (StartBreedCycle()) {
      DoBreedCycle();
      ++n;
    }
    DoEnvCycle();
    ++n;
  }
  DoActionCycle();
  ++n;
  return n;
}

void evoSimulation::DoBreedCycle() {
  // Rewinds the list; Next then hands out the populations until it returns null.
  _populations.First();
  while (evoObject* element = _populations.Next()) {
    auto* pop = static_cast<evoPopulation*>(element);
    EVO_ASSERT(pop);
    pop->AssertValid();
    pop->Breed();
  }
  // When called from NextStep, DoEnvCycle follows and raises this to 1, so the first environment
  // of a generation counts as 1.
  _curEnv = 0;
  _curGen = Incremented(_curGen);
}

void evoSimulation::DoEnvCycle() {
  _curAct = 0;
  _curEnv = Incremented(_curEnv);
  _totalEnv = Incremented(_totalEnv);
}

void evoSimulation::DoActionCycle() {
  // Stepping without a world is outside the contract; stop cleanly instead
  // of dereferencing null.
  EVO_ASSERT(_world);
  _world->NextStep();
  _curAct = Incremented(_curAct);
  _totalAct = Incremented(_totalAct);
}
