// xchPopulation: a population of trade bots. It supplies the two factories
// the framework breeds with: random genomes of the length the bots' machines
// need, and bots built on a given genome. Selection, elitism, crossover and
// mutation are the framework's.
#pragma once

#include "evolution/populat.h"

class xchPopulation : public evoPopulation {
 public:
  xchPopulation() = default;
  ~xchPopulation() override = default;

  // Called before the population is configured; there is nothing to do.
  void Init() {}
  // A random genome of 8 * xchTradeBot::FSMSize() bits, one draw per bit.
  // REQUIRES: the bot's memory and states are set.
  evoGType* GenGType() override;
  // A new bot that owns dna.
  evoPType* GenPType(evoGType* dna) override;
};
