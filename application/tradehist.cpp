// Moves, swaps and grows a history whose 12 bytes of storage hold either the cells or the address
// and capacity of a heap block. The size alone tells which, so the order of steps matters: a block
// is read or freed while the old size still stands.
#define EVO_MODULE "TRADEHIST"
#include "application/tradehist.h"

#include <new>
#include <utility>

#include "foundation/evocore.h"

static_assert(sizeof(signed char*) + sizeof(std::int32_t) <= TradeHistory::kInlineCells,
              "the inline cells must have room for the block's address and capacity");
static_assert(sizeof(TradeHistory) == 16, "partner records count on a 16-byte history");

// Setting the source's size to 0 returns it to inline storage, so its destructor does not free the
// block now owned here.
TradeHistory::TradeHistory(TradeHistory&& other) noexcept : _size(std::exchange(other._size, 0)) {
  std::memcpy(_storage, other._storage, sizeof _storage);
}

TradeHistory& TradeHistory::operator=(TradeHistory&& other) noexcept {
  if (this != &other) {
    delete[] _Block();
    _size = std::exchange(other._size, 0);
    std::memcpy(_storage, other._storage, sizeof _storage);
  }
  return *this;
}

void swap(TradeHistory& a, TradeHistory& b) noexcept {
  std::swap(a._size, b._size);
  std::swap(a._storage, b._storage);
}

std::int32_t TradeHistory::_Capacity() const {
  if (!_OnHeap()) return kInlineCells;
  std::int32_t capacity;
  std::memcpy(&capacity, _storage + sizeof(signed char*), sizeof capacity);
  return capacity;
}

void TradeHistory::_SetBlock(signed char* block, std::int32_t capacity) {
  std::memcpy(_storage, &block, sizeof block);
  std::memcpy(_storage + sizeof block, &capacity, sizeof capacity);
}

signed char& TradeHistory::_Grow(std::int32_t idx) {
  EVO_ASSERT(idx >= 0 && idx < INT32_MAX);
  const std::int32_t size = idx + 1;
  if (size > _Capacity()) {
    // Doubling keeps a long history's growth linear in its length.
    const std::int64_t doubled = 2 * std::int64_t{_Capacity()};
    // From 12 inline cells, index 12 gives a capacity of 24, but index 40 gives 41, since doubling
    // falls short.
    const auto capacity = static_cast<std::int32_t>(doubled < size ? size : doubled < INT32_MAX ? doubled : INT32_MAX);
    signed char* block = new (std::nothrow) signed char[capacity];
    EVO_ASSERT(block);
    // Copied before _SetBlock, which writes over the inline cells.
    std::memcpy(block, _Cells(), static_cast<std::size_t>(_size));
    delete[] _Block();
    _SetBlock(block, capacity);  // found there once the size below exceeds the inline cells
  }
  const std::int32_t old = _size;
  _size = size;
  signed char* cells = _Cells();
  // A new block is uninitialised and a moved-from object keeps its old bytes, so the added cells
  // are cleared here.
  std::memset(cells + old, 0, static_cast<std::size_t>(size - old));
  return cells[idx];
}
