// evoSimulation: the generic driver of an evolutionary simulation. It owns at
// most one world and any number of populations and advances one step at a
// time through three nested cycles: action cycles (the world steps all its
// things), environment cycles (groups of action cycles) and breed cycles
// (every population breeds). Whether a step opens an environment cycle, and
// whether that opens with a breed cycle, is decided by two hooks that a
// derived simulation overrides; the base answers no to both.
#pragma once

#include <cstdint>

#include "foundation/evocore.h"
#include "foundation/list.h"

class evoWorld;
class evoPopulation;

class evoSimulation : public evoObject {
 public:
  evoSimulation() = default;
  // Deletes the world and every added population.
  ~evoSimulation() override;

  // The simulation owns world from now on. REQUIRES: no world set yet.
  virtual void SetWorld(evoWorld* world);
  virtual evoWorld* GetWorld() { return _world; }
  // The simulation owns pop from now on. REQUIRES: each population is added
  // once and nothing else deletes it.
  virtual void AddPopulation(evoPopulation* pop);
  // Copies counter src (1 _curAct, 2 _totalAct, 3 _curEnv, 4 _totalEnv,
  // 5 _curGen) into the 16-bit integer at dest and returns 1; any other src
  // returns 0 and leaves dest alone.
  virtual std::int16_t GetData(std::int16_t src, void* dest);
  // One step; returns how many cycle operations ran (1 to 3).
  virtual std::int16_t NextStep();
  virtual std::int16_t StartEnvCycle() { return 0; }
  virtual std::int16_t StartBreedCycle() { return 0; }
  virtual void DoBreedCycle();
  virtual void DoEnvCycle();
  virtual void DoActionCycle();

 protected:
  evoWorld* _world = nullptr;
  evoList _populations;
  // The counters wrap at 16 bits; nothing checks them for overflow.
  std::int16_t _curAct = 0;
  std::int16_t _totalAct = 0;
  std::int16_t _curEnv = 0;
  std::int16_t _totalEnv = 0;
  std::int16_t _curGen = 0;
};
