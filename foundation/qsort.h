// evoQSort: shuffles an array with the one random stream, then sorts it with
// an in-place quicksort. The comparisons in use treat values within a
// tolerance as equal (and are not transitive), so the final order depends on
// every step of both; they are followed exactly, comparison argument order
// included. Elements are only ever exchanged, with std::swap or a swap of
// their own type found beside it, so records that own storage move intact
// and nothing is duplicated or released.
//
// Speed: pass the comparison as a lambda or function object rather than a
// function pointer, so that it is inlined into the sort.
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/random.h"

// Random permutation in place; draws exactly n - 1 numbers (none for n <= 1).
// Step i, for i = 0 .. n - 2, exchanges elements i and i + IRand() % (n - i)
// (unsigned 16-bit arithmetic, which never wraps here: the sum stays below n).
template <typename T>
void Shuffle(T* base, std::int16_t n) {
  constexpr int kBatch = 256;
  std::int16_t draws[kBatch];
  for (int first = 0; first + 1 < n; first += kBatch) {
    const int count = n - 1 - first < kBatch ? n - 1 - first : kBatch;
    IRands(draws, count);
    for (int k = 0; k < count; ++k) {
      const unsigned i = static_cast<unsigned>(first + k);
      const unsigned j = i + static_cast<unsigned>(draws[k]) % (static_cast<unsigned>(n) - i);
      using std::swap;
      swap(base[i], base[j]);
    }
  }
}

namespace evo_qsort_detail {

// The partition loop of QuickSort on a range whose pivot is at lo, with i
// and j at the sentinels next to its ends. Makes exactly the exchanges of
//
//   for (;;) {
//     do ++i; while (cmp(i, lo) < 0);
//     do --j; while (cmp(j, lo) > 0);
//     if (i > j) break;
//     exchange(i, j);
//   }
//
// and leaves i and j where that loop leaves them. Until the scans meet, the
// k-th stop of the left scan is the k-th element from the left that does not
// come before the pivot, and the elements it passes are still the ones that
// were there at the start; the right scan likewise. So blocks of elements are
// classified on both sides without branching on the comparisons, and their
// stops are paired and exchanged in order. Once the unclassified middle is
// smaller than a block, the plain loop takes over from the last exchanged
// pair, which is the state the plain loop itself would be in.
template <typename T, typename Compare>
void Partition(T* base, int lo, int& i, int& j, Compare& cmp) {
  constexpr int kBlock = 32;
  const T* pivot = &base[lo];  // the loop never moves the element at lo
  std::uint8_t leftStops[kBlock];
  std::uint8_t rightStops[kBlock];
  int leftCount = 0, leftNext = 0, leftStart = 0;
  int rightCount = 0, rightNext = 0, rightStart = 0;
  int first = i + 1;  // the unclassified middle is [first, last]
  int last = j - 1;
  using std::swap;
  for (;;) {
    if (leftNext == leftCount) {
      if (last - first + 1 < kBlock) break;
      leftStart = first;
      leftCount = leftNext = 0;
      for (int t = 0; t < kBlock; ++t) {
        leftStops[leftCount] = static_cast<std::uint8_t>(t);
        leftCount += cmp(&base[first + t], pivot) >= 0;
      }
      first += kBlock;
    }
    if (rightNext == rightCount) {
      if (last - first + 1 < kBlock) break;
      rightStart = last;
      rightCount = rightNext = 0;
      for (int t = 0; t < kBlock; ++t) {
        rightStops[rightCount] = static_cast<std::uint8_t>(t);
        rightCount += cmp(&base[last - t], pivot) <= 0;
      }
      last -= kBlock;
    }
    const int pairs = leftCount - leftNext < rightCount - rightNext ? leftCount - leftNext
                                                                    : rightCount - rightNext;
    for (int k = 0; k < pairs; ++k) {
      swap(base[leftStart + leftStops[leftNext + k]], base[rightStart - rightStops[rightNext + k]]);
    }
    if (pairs > 0) {
      leftNext += pairs;
      rightNext += pairs;
      i = leftStart + leftStops[leftNext - 1];
      j = rightStart - rightStops[rightNext - 1];
    }
  }
  for (;;) {
    do ++i; while (cmp(&base[i], pivot) < 0);
    do --j; while (cmp(&base[j], pivot) > 0);
    if (i > j) break;
    swap(base[i], base[j]);
  }
}

}  // namespace evo_qsort_detail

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
      evo_qsort_detail::Partition(base, lo, i, j, cmp);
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
