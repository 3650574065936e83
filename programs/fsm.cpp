// Runs a table-driven state machine: Think joins the state and the input bits into an index, and
// the entry found there yields both the output and the next state. The constructor fixes the
// masks, Init sizes the table, and ReadArray or Randomize fills it. SetState and GetState move the
// state through byte cells, so one table can serve several states.
#define EVO_MODULE "FSM"
#include "programs/fsm.h"

#include <new>

#include "foundation/random.h"

namespace {
// LowBits(3) is 7 and LowBits(0) is 0. n must stay below 32, which the constructor's checks ensure
// before the calls.
constexpr std::int32_t LowBits(int n) { return static_cast<std::int32_t>((1u << n) - 1u); }
}  // namespace

evoFSM::evoFSM(std::int16_t is, std::int16_t ss, std::int16_t os)
    : _stateSize(ss), _inputSize(is), _outputSize(os) {
  // Kept ahead of the tighter limit because the order decides the message: 20 + 13 fails here, 12
  // + 9 only at the last check.
  EVO_ASSERT((ss + is) <= 32);
  EVO_ASSERT(is >= 0 && ss >= 0);
  EVO_ASSERT(os >= 0 && os <= 16);
  EVO_ASSERT((ss + is) <= 20);
  _stateMask = LowBits(ss);
  _inputMask = LowBits(is);
  _outputMask = LowBits(os);
}

void evoFSM::Init() {
  _tableSize = std::int32_t{1} << (_stateSize + _inputSize);
  _table.reset(new (std::nothrow) std::int16_t[_tableSize]);
  EVO_ASSERT(_table);
}

void evoFSM::ReadArray(std::int16_t* array, std::int32_t size) {
  EVO_ASSERT(size == _tableSize);
  for (std::int32_t i = 0; i < _tableSize; ++i) _table[i] = array[i];
}

std::int16_t evoFSM::Think(std::int16_t* vector, std::int16_t /*size*/) {
  // Unsigned arithmetic: a state restored from arbitrary cells must not
  // overflow; such an index then fails the range checks below.
  auto index = static_cast<std::uint32_t>(_state);
  // With two inputs, state 3 and input {1, 0} the index goes 3, 7, 14.
  for (std::int16_t i = 0; i < _inputSize; ++i) {
    index = (index << 1) | static_cast<std::uint32_t>(vector[i]);
  }
  _index = static_cast<std::int32_t>(index);
  EVO_ASSERT(_index >= 0);
  EVO_ASSERT(_index < _tableSize);
  // Unsigned, so the shift brings in zeros for a negative entry.
  auto value = static_cast<std::uint16_t>(_table[_index]);
  _state = (value >> _inputSize) & _stateMask;
  _output = static_cast<std::int16_t>(value & _outputMask);
  return _output;
}

void evoFSM::SetState(evoBitVector& vector) {
  // Cell 3 comes first so that an empty vector grows once, to 7 cells. The unsigned char casts
  // stop sign extension: a cell of -56 counts as 200.
  std::uint32_t cell3 = static_cast<unsigned char>(vector[3]);
  std::uint32_t cell2 = static_cast<unsigned char>(vector[2]);
  std::uint32_t cell1 = static_cast<unsigned char>(vector[1]);
  std::uint32_t cell0 = static_cast<unsigned char>(vector[0]);
  _state = static_cast<std::int32_t>(cell0 | cell1 << 8 | cell2 << 16 | cell3 << 24);
}

void evoFSM::GetState(evoBitVector& vector) {
  auto state = static_cast<std::uint32_t>(_state);
  for (int cell = 0; cell < 4; ++cell) {
    vector[cell] = static_cast<signed char>((state >> (8 * cell)) & 0xff);
  }
}

void evoFSM::Randomize() {
  // IRand gives at most 32766, so bit 15 of a random entry is 0.
  for (std::int32_t i = 0; i < _tableSize; ++i) _table[i] = IRand();
}
