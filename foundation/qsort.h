// evoQSort: shuffles an array with the one random stream, then sorts it with
// an in-place quicksort. The comparisons in use treat values within a
// tolerance as equal (and are not transitive), so the final order depends on
// every step of both; they are followed exactly, comparison argument order
// included. Elements are only ever exchanged, with std::swap or a swap of
// their own type found beside it, so records that own storage move intact
// and nothing is duplicated or released; the one exception is below.
//
// The sort asks a comparison only two questions: does a come before b,
// cmp(a, b) < 0, and does it come after, cmp(a, b) > 0. A comparison object
// may answer them itself, with members Before(a, b) and After(a, b) equal to
// those tests, when it can do so faster than forming the full result (as
// ByFloatMember does). Speed: pass a function object or a lambda rather than
// a function pointer, so that the comparison is inlined into the sort. With
// a comparison that gives its float Key, as ByFloatMember does, a range whose
// elements all compare equal takes at once the order that sorting it step
// by step would give, worked out once for each length.
//
// A list of 8 to 64 trivially copyable elements with a float Key whose keys
// fall into classes (keys of one class compare equal, every key of a class
// comes before every key of the next) is sorted through their ranks: the
// same draws, comparison outcomes and order, worked out on 16-bit items,
// after which the elements are copied into their places (the exception to
// exchanging them). A list with a chain of keys each within the tolerance of
// the next, or a NaN, takes the quicksort on the elements themselves.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "foundation/evocore.h"
#include "foundation/random.h"

// Compares elements by a float member with CompareFloats, larger first.
// Key gives the sort the member itself, which lets it see when all the
// elements of a range compare equal.
template <auto Member>
struct ByFloatMember {
  template <typename T>
  static float Key(const T* a) {
    return a->*Member;
  }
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

// Lists of 8 to 64 elements that are copied as bytes, compared by their
// float Key, are most often made of a few classes of keys: keys of one class
// compare equal, every key of a class comes before every key of the next.
// Their sort then needs only each element's class, its rank: the shuffle
// and the partitions are followed on 16-bit items (rank << kRankShift |
// the element's position), finding the stops of the scans with masks, and
// the insertion sorts of the parts of 7 or fewer left, which on ranks are
// stable sorts, are done without a branch and only where a rank descends.
// Below 8 elements the quicksort is one insertion sort; up to 64 the stops
// of any range fit one 64-bit mask.
constexpr int kRankedMin = 8;
constexpr int kRankedMax = 64;
constexpr int kRankShift = 8;
constexpr std::uint16_t kIndexMask = 0xff;
// Room for the items: the vector steps read up to 16 items past the last.
constexpr int kRankedPadding = 16;
constexpr int kRankedRoom = kRankedMax + kRankedPadding;

// Ranks the n keys (kRankedMin <= n <= kRankedMax) and writes the items of
// the list to items[0 .. n - 1]; returns the number of classes, or 0 when
// the keys are not made of classes (a NaN, or a chain of keys each within
// the tolerance of the next) and no rank answers the comparisons. REQUIRES:
// room for 3 more keys after the n, which it uses.
int RankKeys(float* keys, int n, std::uint16_t* items);

// Shuffles and sorts the n items of a list with that many classes as evoQSort
// would shuffle and sort its elements, with the same draws. REQUIRES: items
// has kRankedRoom elements.
void SortRanked(std::uint16_t* items, int n, int classes);

// The items of one ranked list, as RankKeys made them, and how many of each.
struct RankedItems {
  std::uint16_t* items;  // kRankedRoom of them
  int n;
  int classes;
};

// SortRanked of each list in turn, with the same draws in the same order;
// the sorts' steps are interleaved where they can be. REQUIRES: count <=
// kRankedGroup, and as for SortRanked, for each.
constexpr int kRankedGroup = 4;
void SortRankedEach(RankedItems* lists, int count);

// Where the processor has 512-bit byte vectors (AVX-512 VBMI2), SortRanked
// does its partitions and the sorts of the parts left on them, with the same
// results; UseWideRankedSort(false) makes it take the plain steps, for
// tests that compare the two. Not for use by more than one thread.
bool WideRankedSortAvailable();
void UseWideRankedSort(bool wide);

// The steps of SortRanked that have a plain form and, where the processor
// has SSE2, a vector form with the same results; declared here so that
// tests compare the two.
//
// Of n keys in order (kRankedMin <= n <= 64, keys[n .. n + 2] readable): bit
// t of starts where keys[t] is below keys[t - 1] by more than the tolerance,
// bit t of breaks where the pair fails the quick check of a list of classes.
void RunMasksPlain(const float* keys, int n, std::uint64_t& starts, std::uint64_t& breaks);
// Of count items (1 <= count <= 63, readable up to the next multiple of 16):
// bit b of notBefore where the rank of at[b] is p or more; bit 63 - b of
// notAfterDown where it is p or less (reversed, so that the right scan,
// which takes its stops from the top, finds its next one as the lowest
// bit).
void StopMasksPlain(const std::uint16_t* at, int count, int p, std::uint64_t& notBefore,
                    std::uint64_t& notAfterDown);
// The places the shuffle of n items (2 <= n <= kRankedMax) exchanges with:
// places[i] = i + draws[i] % (n - i), for i = 0 .. n - 2, each draws[i] in
// 0 .. 32766.
void ShufflePlaces(const std::int16_t* draws, int n, std::int32_t* places);
// Sorts s items (2 <= s <= 7) by rank, stably; the vector form reads and
// writes 8 items.
void SortLeafPlain(std::uint16_t* a, int s);
#if defined(__SSE2__)
void RunMasksVector(const float* keys, int n, std::uint64_t& starts, std::uint64_t& breaks);
void StopMasksVector(const std::uint16_t* at, int count, int p, std::uint64_t& notBefore,
                     std::uint64_t& notAfterDown);
void SortLeafVector(std::uint16_t* a, int s);
#endif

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

namespace evo_qsort_detail {

// A list's keys, ranked, with a copy of its elements: the elements are
// copied aside as their keys are read, and copied back in their new order
// one by one, so that what reads them next (the caller) gets each from a
// store of its own size, which it can take at once.
template <typename T>
struct RankedList {
  T* base;
  int n;
  std::uint16_t items[kRankedRoom];
  alignas(T) unsigned char held[kRankedMax * sizeof(T)];
  float keys[kRankedMax + 3];
  int classes;

  // Takes the keys and a copy of the count elements. Each element is read
  // once, whole, and its key taken from the copy. The loop works on locals:
  // a store into held could otherwise be taken to change base or n, which
  // would be read again at every element.
  template <typename Compare>
  void Read(T* elements, int count) {
    base = elements;
    n = count;
    unsigned char* const copies = held;
    float* const read = keys;
    for (int k = 0; k < count; ++k) {
      const T element = elements[k];
      read[k] = Compare::Key(&element);
      std::memcpy(copies + k * sizeof(T), static_cast<const void*>(&element), sizeof(T));
    }
  }

  // After Read: false when the keys are not made of classes.
  bool Rank() {
    classes = RankKeys(keys, n, items);
    return classes != 0;
  }

  // After SortRanked on the items.
  void Place() {
    T* const elements = base;
    const unsigned char* const copies = held;
    const std::uint16_t* const order = items;
    const int count = n;
    for (int k = 0; k < count; ++k) {
      std::memcpy(static_cast<void*>(&elements[k]), copies + (order[k] & kIndexMask) * sizeof(T), sizeof(T));
    }
  }
};

// evoQSort through ranks, when the keys of the list are made of classes;
// false, with nothing drawn or moved, when they are not.
template <typename Compare, typename T>
bool SortByRanks(T* base, int n) {
  RankedList<T> list;
  list.template Read<Compare>(base, n);
  if (!list.Rank()) return false;
  SortRanked(list.items, n, list.classes);
  list.Place();
  return true;
}

}  // namespace evo_qsort_detail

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
  if constexpr (std::is_trivially_copyable_v<T> && requires { Compare::Key(base); }) {
    if (count >= evo_qsort_detail::kRankedMin && count <= evo_qsort_detail::kRankedMax &&
        evo_qsort_detail::SortByRanks<Compare>(base, count)) {
      return;
    }
  }
  Shuffle(base, count);
  QuickSort(base, count, cmp);
}

// evoQSort of each of the count lists in turn (lists[k] of counts[k]
// elements): the same draws, in the same order, and the same orders, with
// the steps of up to kRankedGroup ranked sorts interleaved (a processor
// waiting on one sort's steps works on the others').
template <typename T, typename Compare>
void evoQSortEach(T* const* lists, const std::int16_t* counts, int count, Compare cmp) {
  int next = 0;
  if constexpr (std::is_trivially_copyable_v<T> && requires { Compare::Key(lists[0]); }) {
    using namespace evo_qsort_detail;
    RankedList<T> group[kRankedGroup];
    RankedItems items[kRankedGroup];
    while (next < count) {
      // The next lists that rank, up to a group; ranking draws nothing. The
      // lists are read before any is ranked: the ranking reads the keys as
      // vectors, which would wait for the stores of keys read just before.
      int read = 0;
      while (next + read < count && read < kRankedGroup && counts[next + read] >= kRankedMin &&
             counts[next + read] <= kRankedMax) {
        group[read].template Read<Compare>(lists[next + read], counts[next + read]);
        ++read;
      }
      int members = 0;
      while (members < read && group[members].Rank()) {
        items[members] = {group[members].items, group[members].n, group[members].classes};
        ++members;
      }
      next += members;
      SortRankedEach(items, members);
      for (int k = 0; k < members; ++k) group[k].Place();
      if (members < kRankedGroup && next < count) {
        evoQSort(lists[next], counts[next], cmp);
        ++next;
      }
    }
  }
  for (; next < count; ++next) evoQSort(lists[next], counts[next], cmp);
}
