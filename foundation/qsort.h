// evoQSort: shuffles an array with the one random stream, then sorts it with
// an in-place quicksort. The comparisons in use treat values within a
// tolerance as equal (and are not transitive), so the final order depends on
// every step of both; they are followed exactly, comparison argument order
// included. Elements are only ever exchanged, with std::swap or a swap of
// their own type found beside it, so records that own storage move intact
// and nothing is duplicated or released (but for the sorts of the
// comparison's own, below, which may copy elements that are copied as
// bytes).
//
// The sort asks a comparison only two questions: does a come before b,
// cmp(a, b) < 0, and does it come after, cmp(a, b) > 0. A comparison object
// may answer them itself, with members Before(a, b) and After(a, b) equal to
// those tests, when it can do so faster than forming the full result.
// Speed: pass a function object or a lambda rather than a function pointer,
// so that the comparison is inlined into the sort. With a comparison that
// gives its float Key (Key(a), compared by CompareFloats), a range whose
// elements all compare equal takes at once the order that sorting it step
// by step would give, worked out once for each length.
//
// A comparison may also sort a whole list itself, with a static member
// SortList(base, n) that makes the same draws and leaves the same order as
// the shuffle and the quicksort would, and returns false, having drawn and
// moved nothing, where it does not. ByFloatMember (foundation/rankedsort.h)
// sorts lists of 8 to 64 trivially copyable elements so, through their
// keys' ranks, and copies the elements into their places.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/evocore.h"
#include "foundation/random.h"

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

// Whether every pair of the n elements at a compares equal, for a comparison
// with a float Key compared by CompareFloats; false for any other comparison
// (it is then never known). The keys that are not NaN (NaN compares equal to
// everything) span at most the tolerance: for any two of them the rounded
// difference then lies within the rounded span, since rounding keeps order.
// A span of two equal infinities is NaN, and they do compare equal.
template <typename Compare, typename T>
bool AllEqual(const T* a, int n) {
  if constexpr (requires { Compare::Key(a); }) {
    float low = INFINITY;
    float high = -INFINITY;
    auto span = [&](int from, int to) {
      for (int k = from; k < to; ++k) {
        const float key = Compare::Key(&a[k]);
        low = key < low ? key : low;
        high = key > high ? key : high;
      }
    };
    // Checked every eight keys, so that a range of differing keys is left
    // early; first after two.
    span(0, 2);
    if (FloatsBefore(high, low)) return false;
    int k = 2;
    for (; k + 8 <= n; k += 8) {
      span(k, k + 8);
      if (FloatsBefore(high, low)) return false;
    }
    span(k, n);
    return !FloatsBefore(high, low);
  } else {
    return false;
  }
}

// What the sort does to a range of n elements that all compare equal depends
// on n alone: it is worked out once for each n that occurs, 8 <= n <= 32767,
// and kept as the exchanges that rearrange a range in the same way (count
// pairs of positions relative to the range's start). swaps is null when the
// room for them, a fixed 4 MiB, is used up: the range is then sorted. Not
// for use by more than one thread.
struct EqualRangeOrder {
  const std::array<std::uint16_t, 2>* swaps;
  std::int32_t count;
};
EqualRangeOrder OrderOfEqualRange(int n);

// Rearranges order[0 .. n - 1] as the quicksort rearranges n elements that
// all compare equal: the median of three exchanges nothing and both scans
// stop at every element, so each partition reverses the range between its
// sentinels, and the insertion sorts leave their ranges alone. From
// order[k] = k, order[k] ends as the position the element at k came from.
// REQUIRES: n <= 32767.
void SortWithAllEqual(std::uint16_t* order, int n);

// Sorts a range whose n elements all compare equal, if its order is known.
template <typename T>
bool SortEqualRange(T* a, int n) {
  const EqualRangeOrder order = OrderOfEqualRange(n);
  if (order.swaps == nullptr) return false;
  using std::swap;
  for (std::int32_t k = 0; k < order.count; ++k) swap(a[order.swaps[k][0]], a[order.swaps[k][1]]);
  return true;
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
// were there at the start; the right scan likewise. So the stops are found
// by classifying elements without branching on the comparisons, in blocks
// from both ends, and are paired and exchanged in order. Once the
// unclassified middle is smaller than a block, the plain loop takes over
// from the last pair exchanged, which is the state the plain loop itself
// would be in there.
template <typename T, typename Compare>
void Partition(T* base, int lo, int& i, int& j, Compare& cmp) {
  constexpr int kBlock = 32;
  const T* pivot = &base[lo];  // the loop never moves the element at lo
  // Stops as offsets from the block's start (left) or end (right).
  std::uint8_t leftStops[kBlock];
  std::uint8_t rightStops[kBlock];
  int leftCount = 0, leftNext = 0, leftStart = 0;
  int rightCount = 0, rightNext = 0, rightStart = 0;
  int first = i + 1;  // the unclassified middle is [first, last]
  int last = j - 1;
  using std::swap;
  while (last - first + 1 >= kBlock) {
    if (leftNext == leftCount) {
      leftStart = first;
      leftCount = leftNext = 0;
      for (int t = 0; t < kBlock; ++t) {
        leftStops[leftCount] = static_cast<std::uint8_t>(t);
        leftCount += !Before(cmp, &base[first + t], pivot);
      }
      first += kBlock;
      if (last - first + 1 < kBlock && rightNext == rightCount) break;
    }
    if (rightNext == rightCount) {
      rightStart = last;
      rightCount = rightNext = 0;
      for (int t = 0; t < kBlock; ++t) {
        rightStops[rightCount] = static_cast<std::uint8_t>(t);
        rightCount += !After(cmp, &base[last - t], pivot);
      }
      last -= kBlock;
    }
    int pairs;
    if (leftNext == 0 && rightNext == 0 && leftCount == kBlock && rightCount == kBlock) {
      // Every element a stop on both sides, as where most are equal.
      pairs = kBlock;
      for (int k = 0; k < kBlock; ++k) swap(base[leftStart + k], base[rightStart - k]);
    } else {
      pairs = leftCount - leftNext < rightCount - rightNext ? leftCount - leftNext
                                                            : rightCount - rightNext;
      for (int k = 0; k < pairs; ++k) {
        swap(base[leftStart + leftStops[leftNext + k]], base[rightStart - rightStops[rightNext + k]]);
      }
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
    if (hi - lo > 7 && evo_qsort_detail::AllEqual<Compare>(base + lo, hi - lo) &&
        evo_qsort_detail::SortEqualRange(base + lo, hi - lo)) {
      // done
    } else if (hi - lo > 7) {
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
    } else {
      for (int k = lo + 1; k < hi; ++k) {
        for (int m = k - 1; after(m, m + 1); --m) {
          exchange(m, m + 1);
          if (m == lo) break;
        }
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
  if (count == 2) {
    // The common sort of two offers, written out: one draw, one comparison.
    using std::swap;
    if (IRand() % 2 != 0) swap(base[0], base[1]);
    if (evo_qsort_detail::After(cmp, &base[0], &base[1])) swap(base[0], base[1]);
    return;
  }
  if constexpr (requires { Compare::SortList(base, count); }) {
    if (Compare::SortList(base, count)) return;
  }
  Shuffle(base, count);
  QuickSort(base, count, cmp);
}
