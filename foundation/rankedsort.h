// The ranked sort: evoQSort, for the comparison ByFloatMember, of lists of
// 8 to 64 trivially copyable elements whose keys fall into classes (keys of
// one class compare equal, every key of a class comes before every key of
// the next), through their ranks: the same draws, comparison outcomes and
// order as the shuffle and the quicksort on the elements, worked out on
// 16-bit items, after which the elements are copied into their places. A
// list with a chain of keys each within the tolerance of the next, or a
// NaN, takes the quicksort on the elements themselves. evoQSortEach sorts
// several lists so, with the steps of their sorts interleaved.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "foundation/evocore.h"
#include "foundation/qsort.h"

namespace evo_ranked_detail {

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

}  // namespace evo_ranked_detail

// Compares elements by a float member with CompareFloats, larger first.
// Key gives the sort the member itself, which lets it see when all the
// elements of a range compare equal; SortList sorts the lists that rank.
template <auto Member>
struct ByFloatMember {
  // evoQSort of the n elements at base through ranks, when they rank; false,
  // with nothing drawn or moved, when they do not.
  template <typename T>
  static bool SortList(T* base, int n) {
    if constexpr (std::is_trivially_copyable_v<T>) {
      return n >= evo_ranked_detail::kRankedMin && n <= evo_ranked_detail::kRankedMax &&
             evo_ranked_detail::SortByRanks<ByFloatMember>(base, n);
    } else {
      return false;
    }
  }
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

// evoQSort of each of the count lists in turn (lists[k] of counts[k]
// elements): the same draws, in the same order, and the same orders, with
// the steps of up to kRankedGroup ranked sorts interleaved (a processor
// waiting on one sort's steps works on the others').
template <typename T, typename Compare>
void evoQSortEach(T* const* lists, const std::int16_t* counts, int count, Compare cmp) {
  int next = 0;
  if constexpr (std::is_trivially_copyable_v<T> && requires { Compare::Key(lists[0]); }) {
    using namespace evo_ranked_detail;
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
