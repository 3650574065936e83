// evoFSM: a finite-state-machine program. The current state and the input
// bits select one entry of a transition table; the entry gives the output
// (bits 0 .. os-1) and the next state (bits is .. is+ss-1; the field starts
// at the number of input bits, not at os). Entry number = state * 2^is +
// input, the first input vector element being the most significant bit.
//
// Calling order: construct, Init, fill the table with ReadArray or
// Randomize, then Think any number of times, with SetState before and
// GetState after a step wherever the caller keeps several states.
//
// Limits: is, ss and os are at least 0, os at most 16 (an entry has 16
// bits), and is + ss at most 20, so the table has at most 2^20 entries (2
// MiB). Larger machines are refused with an assertion, since their tables
// could not be represented or allocated reliably.
#pragma once

#include <cstdint>
#include <memory>

#include "programs/program.h"

class evoFSM : public evoProgram {
 public:
  static constexpr int kMaxTableBits = 20;

  evoFSM(std::int16_t is, std::int16_t ss, std::int16_t os);
  ~evoFSM() override = default;

  // Allocates the table of 2^(is + ss) entries (contents undefined until
  // filled).
  void Init() override;
  // REQUIRES: size equals the table size.
  void ReadArray(std::int16_t* array, std::int32_t size) override;
  // One step; reads exactly is elements of vector (size is not used) and
  // combines them unmasked, so callers pass 0 and 1.
  std::int16_t Think(std::int16_t* vector, std::int16_t size) override;
  // The state as a 32-bit little-endian value in cells 0..3 (cells 2 and 3
  // are always 0). Restoring reads cells 3, 2, 1, 0 as unsigned bytes, so an
  // empty vector restores state 0 (and grows to 7 zero cells).
  void SetState(evoBitVector& vector) override;
  void GetState(evoBitVector& vector) override;
  // Every entry from the next IRand, in index order.
  virtual void Randomize();

  // Read-only views, for analyses of what a machine does.
  std::int16_t InputSize() const { return _inputSize; }
  std::int16_t StateSize() const { return _stateSize; }
  std::int32_t TableSize() const { return _tableSize; }
  // REQUIRES: the table filled and 0 <= index < TableSize().
  std::int16_t Entry(std::int32_t index) const { return _table[index]; }

 private:
  std::int32_t _state = 0;
  std::int16_t _stateSize;
  std::int32_t _stateMask;
  std::int16_t _inputSize;
  std::int32_t _inputMask;
  std::int16_t _output = 0;
  std::int16_t _outputSize;
  std::int32_t _outputMask;
  std::unique_ptr<std::int16_t[]> _table;
  std::int32_t _tableSize = 0;
  std::int32_t _index = 0;
};
