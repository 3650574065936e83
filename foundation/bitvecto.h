// evoBitVector: a self-growing array of signed 8-bit cells (a whole byte per
// cell despite the name), indexed from 0. Any index may be used without
// preparation: access grows the vector, and cells never written read as 0.
// It holds machine states (four cells) and move histories.
#pragma once

#include <cstdint>
#include <utility>

class evoBitVector {
 public:
  evoBitVector() = default;
  virtual ~evoBitVector() { delete[] _vector; }

  // Never copied cell-wise; records that embed vectors are moved and swapped
  // (when sorted), and the block moves with its record, intact.
  evoBitVector(const evoBitVector&) = delete;
  evoBitVector& operator=(const evoBitVector&) = delete;
  // Inline: sorts of partner records exchange them all the time.
  evoBitVector(evoBitVector&& other) noexcept
      : _size(std::exchange(other._size, 0)), _vector(std::exchange(other._vector, nullptr)) {}
  evoBitVector& operator=(evoBitVector&& other) noexcept {
    if (this != &other) {
      delete[] _vector;
      _size = std::exchange(other._size, 0);
      _vector = std::exchange(other._vector, nullptr);
    }
    return *this;
  }

  // Exchanges the blocks; what sorts of records holding vectors use.
  friend void swap(evoBitVector& a, evoBitVector& b) noexcept {
    std::swap(a._size, b._size);
    std::swap(a._vector, b._vector);
  }

  // Cell idx. When idx is at or beyond the size the block is replaced by one
  // of exactly idx + 4 cells (not doubled), zero-filled beyond the old cells;
  // a reference taken before such an access is invalid afterwards.
  // REQUIRES: 0 <= idx < 2^31 - 4.
  // Inline for a cell within the block, the machines' every step.
  signed char& operator[](std::int32_t idx) {
    if (idx >= 0 && idx < _size) return _vector[idx];
    return _GrowTo(idx);
  }

  std::int32_t Size() const { return _size; }

 private:
  // The block grown to hold idx, and its cell idx.
  signed char& _GrowTo(std::int32_t idx);

  // 32 bits, so that a trade history can hold every trade of a long run.
  std::int32_t _size = 0;
  signed char* _vector = nullptr;
};
