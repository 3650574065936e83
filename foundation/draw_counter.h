// Test aid: how many random draws an action makes. The stream is seeded,
// the action runs, and the next value drawn is looked up in a replay of the
// same stream; its position is the number of draws the action made.
#pragma once

#include <cstdint>

#include "foundation/random.h"

template <typename Action>
int CountDraws(Action action, std::int16_t seed = 99) {
  SIRand(seed);
  action();
  const double next = DRand();
  SIRand(seed);
  for (int n = 0; n < 10000000; ++n) {
    if (DRand() == next) return n;
  }
  return -1;
}
