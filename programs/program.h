// evoProgram: what an agent thinks with. It maps a vector of integer inputs
// to an integer output, may load its parameters from an integer array, and
// can save and restore its internal state in a bit vector, which lets one
// program run against many partners, each with a remembered state.
#pragma once

#include <cstdint>

#include "foundation/bitvecto.h"
#include "foundation/evocore.h"

class evoProgram : public evoObject {
 public:
  ~evoProgram() override = default;

  virtual void Init() {}
  virtual void ReadArray(std::int16_t* /*array*/, std::int32_t /*size*/) {}
  // REQUIRES: vector holds at least as many elements as the program reads.
  virtual std::int16_t Think(std::int16_t* vector, std::int16_t size) = 0;
  virtual void SetState(evoBitVector& /*vector*/) {}
  virtual void GetState(evoBitVector& /*vector*/) {}
};
