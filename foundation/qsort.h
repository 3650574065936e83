// evoQSort: shuffles an array with the one random stream, then sorts it with
// an in-place quicksort. The comparisons in use treat values within a
// tolerance as equal (and are not transitive), so the final order depends on
// every step of both; they are followed exactly, comparison argument order
// included. Elements are only ever exchanged, with std::swap or a swap of
// their own type found beside it, so records that own storage move intact
// and nothing is duplicated or released.
//
// The sort asks a comparison only two questions: does a come before b,
// cmp(a, b) < 0, and does it come after, cmp(a, b) > 0. A comparison object
// may answer them itself, with members Before(a, b) and After(a, b) equal to
// those tests, when it can do so faster than forming the full result (as
// ByFloatMember does). Speed: pass a function object or a lambda rather than
// a function pointer, so that the comparison is inlined into the sort.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "foundation/evocore.h"
#include "foundation/random.h"

// Compares elements by a float member with CompareFloats, larger first.
template <auto Member>
struct ByFloatMember {
  template <typename T>
  int operator()(const T* a, const T* b) const {
    return CompareFloats(a->*Member, b->*Member);
  }
  template <typename T>
  bool Before(const T* a, const T* b) const {
    return FloatsBefore(a->*Member, b->*Member);
  }
  template <typename T>
  bool After(const T* a, const T* b) const {
    return FloatsAfter(a->*Member, b->*Member);
  }
};

namespace evo_qsort_detail {

// kReciprocals[d] = floor(2^32 / d) + 1 for d = 2 .. 32767. For a draw r
// (0 .. 32766) the quotient r / d is then (r * kReciprocals[d]) >> 32,
// exactly: the product overestimates r / d by less than r / 2^32 < 2^-17,
// while r / d lies at least 1 / d > 2^-15 below the next integer. So a
// shuffle step needs no division.
extern const std::array<std::uint32_t, 32768> kReciprocals;

// r % d for a draw r. REQUIRES: 0 <= r <= 32766, 2 <= d <= 32767.
inline unsigned DrawModulo(unsigned r, unsigned d) {
  const auto quotient = static_cast<unsigned>((std::uint64_t{r} * kReciprocals[d]) >> 32);
  return r - quotient * d;
}

// cmp(a, b) < 0 and cmp(a, b) > 0, from the comparison's own answers when it
// has them.
template <typename Compare, typename T>
bool Before(Compare& cmp, const T* a, const T* b) {
  if constexpr (requires { cmp.Before(a, b); }) {
    return cmp.Before(a, b);
  } else {
    return cmp(a, b) < 0;
  }
}
template <typename Compare, typename T>
bool After(Compare& cmp, const T* a, const T* b) {
  if constexpr (requires { cmp.After(a, b); }) {
    return cmp.After(a, b);
  } else {
    return cmp(a, b) > 0;
  }
}

}  // namespace evo_qsort_detail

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
      const unsigned j =
          i + evo_qsort_detail::DrawModulo(static_cast<unsigned>(draws[k]), static_cast<unsigned>(n) - i);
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
        leftCount += !Before(cmp, &base[first + t], pivot);
      }
      first += kBlock;
    }
    if (rightNext == rightCount) {
      if (last - first + 1 < kBlock) break;
      rightStart = last;
      rightCount = rightNext = 0;
      for (int t = 0; t < kBlock; ++t) {
        rightStops[rightCount] = static_cast<std::uint8_t>(t);
        rightCount += !After(cmp, &base[last - t], pivot);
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
    do ++i; while (Before(cmp, &base[i], pivot));
    do --j; while (After(cmp, &base[j], pivot));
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
  auto after = [&](int a, int b) { return evo_qsort_detail::After(cmp, &base[a], &base[b]); };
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
      if (after(i, j)) exchange(i, j);
      if (after(lo, j)) exchange(lo, j);
      if (after(i, lo)) exchange(i, lo);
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
      for (int m = k - 1; after(m, m + 1); --m) {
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
