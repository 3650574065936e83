// Supplies the slow path of evoBitVector's indexing, which moves the cells to a larger zeroed
// block.
#define EVO_MODULE "BITVECTO"
#include "foundation/bitvecto.h"

#include "foundation/evocore.h"

#include <cstring>
#include <new>

signed char& evoBitVector::_GrowTo(std::int32_t idx) {
  EVO_ASSERT(idx >= 0);
  // Keeps the sum below from overflowing: the largest index allowed, INT32_MAX - 4, gives a size
  // of exactly INT32_MAX.
  EVO_ASSERT(idx <= INT32_MAX - 4);
  std::int32_t newSize = idx + 4;
  signed char* newVector = new (std::nothrow) signed char[newSize];
  EVO_ASSERT(newVector);
  std::memset(newVector, 0, newSize);
  // The old cells must be copied before their block is freed; an empty vector has a null block and
  // is skipped.
  if (_size > 0) std::memcpy(newVector, _vector, _size);
  delete[] _vector;
  _vector = newVector;
  _size = newSize;
  return _vector[idx];
}
