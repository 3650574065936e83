// TradeHistory: a partner's moves in its trades with a bot, one signed 8-bit
// cell per trade, indexed from 0. As with evoBitVector, any index may be
// used without preparation: access grows the history, and cells never
// written read as 0.
//
// Most partners trade only a few times in a generation, so the first
// kInlineCells cells live inside the object and a short history needs no
// block of its own; a longer one moves to an owned block that grows by
// doubling. The object is 16 bytes with 4-byte alignment, which keeps the
// partner records that embed it small: a bot holds one record for every
// trader of the generation.
#pragma once

#include <cstdint>
#include <cstring>

class TradeHistory {
 public:
  static constexpr std::int32_t kInlineCells = 12;

  TradeHistory() = default;
  ~TradeHistory() { delete[] _Block(); }

  // Never copied cell-wise; moved and swapped with the block intact.
  TradeHistory(const TradeHistory&) = delete;
  TradeHistory& operator=(const TradeHistory&) = delete;
  TradeHistory(TradeHistory&& other) noexcept;
  TradeHistory& operator=(TradeHistory&& other) noexcept;
  friend void swap(TradeHistory& a, TradeHistory& b) noexcept;

  // Cell idx. When idx is at or beyond the size the history first grows to
  // idx + 1 cells, the new ones 0; a reference taken before such an access
  // is invalid afterwards. REQUIRES: 0 <= idx < 2^31 - 1.
  signed char& operator[](std::int32_t idx) {
    if (idx < _size) return _Cells()[idx];
    return _Grow(idx);
  }

  // Cell idx for reading, without growing: cells beyond the size read as 0.
  signed char Get(std::int32_t idx) const {
    if (idx < 0 || idx >= _size) return 0;
    return _OnHeap() ? _Block()[idx] : _storage[idx];
  }

  // Cells in use: one more than the highest index accessed.
  std::int32_t Size() const { return _size; }

 private:
  // Beyond kInlineCells cells, _storage holds the block's address and then
  // its capacity, copied in and out byte-wise (it has no pointer alignment).
  bool _OnHeap() const { return _size > kInlineCells; }
  signed char* _Block() const;
  std::int32_t _Capacity() const;
  void _SetBlock(signed char* block, std::int32_t capacity);
  signed char* _Cells() { return _OnHeap() ? _Block() : _storage; }
  signed char& _Grow(std::int32_t idx);

  std::int32_t _size = 0;
  signed char _storage[kInlineCells] = {};
};

inline signed char* TradeHistory::_Block() const {
  if (!_OnHeap()) return nullptr;
  signed char* block;
  std::memcpy(&block, _storage, sizeof block);
  return block;
}
