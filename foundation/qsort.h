// evoQSort: shuffles an array with the one random stream, then sorts it with
// an in-place quicksort. The comparisons in use treat values within a
// tolerance as equal (and are not transitive), so the final order depends on
// every step of both; they are followed exactly, comparison argument order
// included. Elements are only ever exchanged, with std::swap or a swap of
// their own type found beside it, so records that own storage move intact
// and nothing is duplicated or released.
#pragma once

#include <cstdint>
#include <utility>

// Index for step i of the shuffle of n elements: i + IRand() % (n - i), in
// unsigned 16-bit arithmetic. Draws one number.
std::uint16_t ShuffleTarget(std::uint16_t i, std::uint16_t n);

// Random permutation in place; draws exactly n - 1 numbers (none for n <= 1).
template <typename T>
void Shuffle(T* base, std::int16_t n) {
  for (int i = 0; i + 1 < n; ++i) {
    std::uint16_t j = ShuffleTarget(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(n));
    using std::swap;
    swap(base[i], base[j]);
  }
}

// The quicksort: explicit stack of pending half-open ranges, median-of-three
// pivot moved to the front, insertion sort for ranges of 7 or fewer.
// cmp(a, b) < 0 puts a first. Draws no random numbers.
template <typename T, typename Compare>
void QuickSort(T* base, std::int16_t n, Compare cmp) {
  auto c = [&](int a, int b) { return cmp(&base[a], &base[b]); };
  auto exchange = [&](int a, int b) {
    using std::swap;
    swap(base[a], base[b]);
  };
  constexpr int kStackRanges = 20;  // depth stays below log2(32767) = 15
  int stack[2 * kStackRanges];
  int top = 0;
  int lo = 0;
  int hi = n;
  for (;;) {
    if (hi - lo > 7) {
      exchange(lo + (hi - lo) / 2, lo);
      int i = lo + 1;
      int j = hi - 1;
      if (c(i, j) > 0) exchange(i, j);
      if (c(lo, j) > 0) exchange(lo, j);
      if (c(i, lo) > 0) exchange(i, lo);
      for (;;) {
        do ++i; while (c(i, lo) < 0);
        do --j; while (c(j, lo) > 0);
        if (i > j) break;
        exchange(i, j);
      }
      exchange(lo, j);
      if (j - lo > hi - i) {
        stack[top++] = lo;
        stack[top++] = j;
        lo = i;
      } else {
        stack[top++] = i;
        stack[top++] = hi;
        hi = j;
      }
      continue;
    }
    for (int k = lo + 1; k < hi; ++k) {
      for (int m = k - 1; c(m, m + 1) > 0; --m) {
        exchange(m, m + 1);
        if (m == lo) break;
      }
    }
    if (top == 0) return;
    hi = stack[--top];
    lo = stack[--top];
  }
}

// Shuffle, then sort, larger values first with the system's comparisons.
template <typename T, typename Compare>
void evoQSort(T* base, std::int16_t count, Compare cmp) {
  Shuffle(base, count);
  QuickSort(base, count, cmp);
}
