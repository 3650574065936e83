#include "foundation/rankedsort.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The 512-bit byte-vector form of the ranked sort: compiled for processors
// with AVX-512 VBMI2 and chosen at run time where the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define EVO_WIDE_RANKED_SORT 1
#include <immintrin.h>
#define EVO_WIDE_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,lzcnt,popcnt"), always_inline)) inline
#endif

namespace evo_ranked_detail {

// What the ranked sort follows of the shuffle and the quicksort.
using evo_qsort_detail::DrawModulo;
using evo_qsort_detail::EqualRangeOrder;
using evo_qsort_detail::OrderOfEqualRange;
using evo_qsort_detail::SortWithAllEqual;

bool WideRankedSortAvailable() {
#if defined(EVO_WIDE_RANKED_SORT)
  static const bool usable = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("lzcnt") &&
           __builtin_cpu_supports("popcnt");
  }();
  return usable;
#else
  return false;
#endif
}

namespace {

// Whether the ranked sort takes its wide form: where it can, unless a test
// says otherwise.
bool& WideSortChosen() {
  static bool chosen = WideRankedSortAvailable();
  return chosen;
}

}  // namespace

void UseWideRankedSort(bool wide) { WideSortChosen() = wide && WideRankedSortAvailable(); }

namespace {

int RankOf(std::uint16_t item) { return item >> kRankShift; }

// The lowest set bit of x. REQUIRES: x != 0.
int LowestBit(std::uint64_t x) {
#if defined(__GNUC__)
  return __builtin_ctzll(x);
#else
  return std::countr_zero(x);
#endif
}

// The highest set bit of x. REQUIRES: x != 0.
int HighestBit(std::uint64_t x) {
#if defined(__GNUC__)
  return 63 ^ __builtin_clzll(x);
#else
  return 63 ^ std::countl_zero(x);
#endif
}

// ---- Ranking

// The quick check of a list in order looks at neighbours only: with d the
// first key less the second, they start a new class when d lies above the
// comparison's tolerance, FloatsBefore; the check holds when every d lies
// above kApart or within kNear of 0 (a NaN fails it). Then the keys of a
// class (at most 64, so at most 63 steps of kNear each) span less than a
// quarter of the tolerance, and a key of one class lies below every key of
// an earlier one by more than kApart less two such spans, still above the
// tolerance: the classes answer every comparison. (A float difference
// rounds by a relative 2^-24 at most, far within these margins.)
constexpr float kNear = 0.0001f / 256;
constexpr float kApart = 0.00016f;

}  // namespace

// Bit t of starts: keys[t] starts a class; of breaks: keys[t - 1], keys[t]
// fail the check. REQUIRES: keys[n .. n + 2] readable.
void RunMasksPlain(const float* keys, int n, std::uint64_t& starts, std::uint64_t& breaks) {
  starts = breaks = 0;
  for (int t = 1; t < n; ++t) {
    const float d = keys[t - 1] - keys[t];
    starts |= std::uint64_t{FloatsBefore(keys[t - 1], keys[t])} << t;
    breaks |= std::uint64_t{!(d > kApart || std::fabs(d) <= kNear)} << t;
  }
}

#if defined(__SSE2__)
// The same, four keys at a time, with the same float operations.
void RunMasksVector(const float* keys, int n, std::uint64_t& starts, std::uint64_t& breaks) {
  const __m128 tolerance = _mm_set1_ps(0.0001f);
  const __m128 apart = _mm_set1_ps(kApart);
  const __m128 near = _mm_set1_ps(kNear);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  std::uint64_t next = 0, failed = 0;
  for (int t = 1; t < n; t += 4) {
    const __m128 d = _mm_sub_ps(_mm_loadu_ps(keys + t - 1), _mm_loadu_ps(keys + t));
    const __m128 ok = _mm_or_ps(_mm_cmpgt_ps(d, apart), _mm_cmple_ps(_mm_and_ps(d, magnitude), near));
    next |= std::uint64_t{static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(d, tolerance)))} << t;
    failed |= std::uint64_t{static_cast<unsigned>(_mm_movemask_ps(ok)) ^ 0xfu} << t;
  }
  starts = next;
  breaks = failed;
}
#endif

namespace {

void RunMasks(const float* keys, int n, std::uint64_t& starts, std::uint64_t& breaks) {
#if defined(__SSE2__)
  RunMasksVector(keys, n, starts, breaks);
#else
  RunMasksPlain(keys, n, starts, breaks);
#endif
  const std::uint64_t inside = (std::uint64_t{2} << (n - 1)) - 2;  // bits 1 .. n - 1
  starts &= inside;
  breaks &= inside;
}

// Any list in order, class by class: a key joins the class of the key
// before it while the class's keys still span at most the tolerance, else it
// starts the next class. False when a key is NaN or is not below every key
// of the previous class by more than the tolerance (out of order, or a chain
// of keys each within the tolerance of the next). Why the classes then
// answer every comparison: within a class the rounded difference of two
// keys lies within the rounded span (rounding keeps order); across classes,
// the difference from a key of an earlier class is at least that from the
// lowest key of the class just before, since the classes are in order.
bool SpanStarts(const float* keys, int n, std::uint64_t& starts) {
  float high = keys[0], low = high;
  float previousLow = 0.0f;  // of the class before, once there is one
  if (high != high) return false;
  bool first = true;
  starts = 0;
  for (int t = 1; t < n; ++t) {
    const float key = keys[t];
    if (key != key) return false;
    const float newHigh = key > high ? key : high;
    const float newLow = key < low ? key : low;
    if (!FloatsBefore(newHigh, newLow)) {
      high = newHigh;
      low = newLow;
    } else {
      if (!FloatsBefore(low, key)) return false;
      previousLow = low;
      first = false;
      high = low = key;
      starts |= std::uint64_t{1} << t;
    }
    if (!first && !FloatsBefore(previousLow, key)) return false;
  }
  return true;
}

// kInclusiveCounts[b][t]: the set bits of b at t and below.
constexpr std::array<std::array<std::uint8_t, 8>, 256> InclusiveCounts() {
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int count = 0;
    for (int t = 0; t < 8; ++t) table[b][t] = static_cast<std::uint8_t>(count += (b >> t) & 1);
  }
  return table;
}
constexpr std::array<std::array<std::uint8_t, 8>, 256> kInclusiveCounts = InclusiveCounts();

// The items of a list ranked in its own order; returns the number of
// classes. REQUIRES: room for the items up to the next multiple of 8.
int WriteItemsInListOrder(std::uint64_t starts, int n, std::uint16_t* items) {
  int rank = 0;
  for (int t = 0; t < n; t += 8) {
    const auto bits = static_cast<unsigned>((starts >> t) & 0xff);
#if defined(__SSE2__)
    const __m128i counts = _mm_unpacklo_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kInclusiveCounts[bits].data())), _mm_setzero_si128());
    const __m128i ranks = _mm_add_epi16(counts, _mm_set1_epi16(static_cast<short>(rank)));
    const __m128i positions = _mm_add_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<short>(t)));
    const __m128i block = _mm_or_si128(_mm_slli_epi16(ranks, kRankShift), positions);
    std::memcpy(items + t, &block, sizeof block);
#else
    for (int u = 0; u < 8; ++u) items[t + u] = static_cast<std::uint16_t>((rank + kInclusiveCounts[bits][u]) << kRankShift | (t + u));
#endif
    rank += kInclusiveCounts[bits][7];
  }
  return rank + 1;
}

// The items of a list ranked in a sorted order, order[t] the position of its
// t-th key; returns the number of classes.
int WriteItemsInOrder(std::uint64_t starts, int n, const std::uint8_t* order, std::uint16_t* items) {
  int rank = 0;
  for (int t = 0; t < n; ++t) {
    rank += static_cast<int>((starts >> t) & 1);
    items[order[t]] = static_cast<std::uint16_t>(rank << kRankShift | order[t]);
  }
  return rank + 1;
}

// ---- The quicksort on items

}  // namespace

// Bits for the items at[b], b = 0 .. count - 1: bit b for those whose rank
// is p or more (not before a pivot of rank p), bit 63 - b for those whose
// rank is p or less (not after it).
void StopMasksPlain(const std::uint16_t* at, int count, int p, std::uint64_t& notBefore,
                    std::uint64_t& notAfterDown) {
  notBefore = notAfterDown = 0;
  for (int b = 0; b < count; ++b) {
    notBefore |= std::uint64_t{RankOf(at[b]) >= p} << b;
    notAfterDown |= std::uint64_t{RankOf(at[b]) <= p} << (63 - b);
  }
}

#if defined(__SSE2__)
namespace {

// StopMasksVector, inlined where the partitions take it.
inline void StopMasksOf(const std::uint16_t* at, int count, int p, std::uint64_t& notBefore,
                        std::uint64_t& notAfterDown) {
  const __m128i belowLow = _mm_set1_epi16(static_cast<short>((p << kRankShift) - 1));
  const __m128i aboveHigh = _mm_set1_epi16(static_cast<short>((p + 1) << kRankShift));
  // Eight items in the other order.
  auto reversed = [](__m128i v) {
    return _mm_shuffle_epi32(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1b), 0x1b), 0x4e);
  };
  std::uint64_t l = 0, r = 0;
  auto chunk = [&](int b) {
    __m128i v0, v1;
    std::memcpy(&v0, at + b, sizeof v0);
    std::memcpy(&v1, at + b + 8, sizeof v1);
    const auto lb = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpgt_epi16(v0, belowLow), _mm_cmpgt_epi16(v1, belowLow))));
    // Bit k: the item at b + 15 - k, which goes to bit 63 - b - 15 + k.
    const auto rb = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_packs_epi16(_mm_cmpgt_epi16(aboveHigh, reversed(v1)), _mm_cmpgt_epi16(aboveHigh, reversed(v0)))));
    l |= std::uint64_t{lb} << b;
    r |= std::uint64_t{rb} << (48 - b);
  };
  chunk(0);
  if (count > 16) chunk(16);
  if (count > 32) chunk(32);
  if (count > 48) chunk(48);
  notBefore = l & ((std::uint64_t{1} << count) - 1);
  notAfterDown = r & ~std::uint64_t{0} << (64 - count);
}

}  // namespace

// The same, sixteen items at a time; ranks stay below 64, so an item is a
// positive 16-bit number and compares as one. REQUIRES: the items up to the
// next multiple of 16 readable.
void StopMasksVector(const std::uint16_t* at, int count, int p, std::uint64_t& notBefore,
                     std::uint64_t& notAfterDown) {
  StopMasksOf(at, count, p, notBefore, notAfterDown);
}
#endif

namespace {

void StopMasks(const std::uint16_t* at, int count, int p, std::uint64_t& notBefore, std::uint64_t& notAfterDown) {
#if defined(__SSE2__)
  StopMasksOf(at, count, p, notBefore, notAfterDown);
#else
  StopMasksPlain(at, count, p, notBefore, notAfterDown);
#endif
}

// The larger-ranked of two items second, without a branch: an item's rank
// lies above another's when the item lies above the other with all its
// position bits set.
void Order(std::uint16_t& a, std::uint16_t& b) {
  const auto flip = static_cast<std::uint16_t>(-static_cast<int>(a > (b | kIndexMask)) & (a ^ b));
  a ^= flip;
  b ^= flip;
}

}  // namespace

// A part of 2 to 7 items left by a partition: the quicksort sorts it by
// insertion, which on ranks is a stable sort.
void SortLeafPlain(std::uint16_t* a, int s) {
  for (int k = 1; k < s; ++k) {
    for (int m = k - 1; m >= 0 && RankOf(a[m]) > RankOf(a[m + 1]); --m) std::swap(a[m], a[m + 1]);
  }
}

#if defined(__SSE2__)
namespace {

// One layer of a sorting network on eight 16-bit lanes: each lane meets the
// lane Partner makes of it and keeps the smaller where lowIn is set.
template <typename Partner>
__m128i NetworkLayer(__m128i v, Partner partner, __m128i lowIn) {
  const __m128i other = partner(v);
  return _mm_or_si128(_mm_and_si128(lowIn, _mm_min_epi16(v, other)), _mm_andnot_si128(lowIn, _mm_max_epi16(v, other)));
}

// The same without a branch: each item becomes a key of its rank, its lane
// and its position (rank << 9 | lane << 6 | position, below 2^15), all
// distinct, and the eight keys are sorted by a bitonic network; sorting by
// (rank, lane) is the stable sort. The lanes past the part take the highest
// rank, so that they end where they started, and are then put back as they
// were. REQUIRES: the 8 items from a readable and writable, ranks below 63.
// Inlined where the parts are sorted.
inline void SortLeafOf(std::uint16_t* a, int s) {
  const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  __m128i items;
  std::memcpy(&items, a, sizeof items);
  const __m128i outside = _mm_cmpgt_epi16(lanes, _mm_set1_epi16(static_cast<short>(s - 1)));
  const __m128i rank = _mm_or_si128(_mm_and_si128(items, _mm_set1_epi16(static_cast<short>(0xff00))),
                                    _mm_and_si128(outside, _mm_set1_epi16(0x3f00)));
  __m128i v = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(rank, 1), _mm_slli_epi16(lanes, 6)),
                           _mm_and_si128(items, _mm_set1_epi16(0x3f)));
  const auto pairs = [](__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xb1), 0xb1); };
  const auto twos = [](__m128i x) { return _mm_shuffle_epi32(x, 0xb1); };
  const auto fours = [](__m128i x) { return _mm_shuffle_epi32(x, 0x4e); };
  const short t = -1;
  v = NetworkLayer(v, pairs, _mm_setr_epi16(t, 0, 0, t, t, 0, 0, t));
  v = NetworkLayer(v, twos, _mm_setr_epi16(t, t, 0, 0, 0, 0, t, t));
  v = NetworkLayer(v, pairs, _mm_setr_epi16(t, 0, t, 0, 0, t, 0, t));
  v = NetworkLayer(v, fours, _mm_setr_epi16(t, t, t, t, 0, 0, 0, 0));
  v = NetworkLayer(v, twos, _mm_setr_epi16(t, t, 0, 0, t, t, 0, 0));
  v = NetworkLayer(v, pairs, _mm_setr_epi16(t, 0, t, 0, t, 0, t, 0));
  const __m128i sorted = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 1), _mm_set1_epi16(0x7f00)),
                                      _mm_and_si128(v, _mm_set1_epi16(0x3f)));
  const __m128i result = _mm_or_si128(_mm_and_si128(outside, items), _mm_andnot_si128(outside, sorted));
  std::memcpy(a, &result, sizeof result);
}

}  // namespace

void SortLeafVector(std::uint16_t* a, int s) { SortLeafOf(a, s); }
#endif

namespace {

void SortLeaf(std::uint16_t* a, int s) {
#if defined(__SSE2__)
  SortLeafOf(a, s);
#else
  SortLeafPlain(a, s);
#endif
}

// Bit t: the item at t has a higher rank than the one at t + 1, for t <
// n - 1. REQUIRES: the 8 items after the n readable.
std::uint64_t Descents(const std::uint16_t* a, int n) {
  std::uint64_t descents = 0;
#if defined(__SSE2__)
  const __m128i rankBits = _mm_set1_epi16(static_cast<short>(0xff00));
  for (int t = 0; t < n - 1; t += 8) {
    __m128i here, next;
    std::memcpy(&here, a + t, sizeof here);
    std::memcpy(&next, a + t + 1, sizeof next);
    const __m128i higher = _mm_cmpgt_epi16(_mm_and_si128(here, rankBits), _mm_and_si128(next, rankBits));
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(higher, _mm_setzero_si128())));
    descents |= std::uint64_t{bits} << t;
  }
#else
  for (int t = 0; t < n - 1; ++t) descents |= std::uint64_t{RankOf(a[t]) > RankOf(a[t + 1])} << t;
#endif
  return descents & ((std::uint64_t{1} << (n - 1)) - 1);
}

// kUpReciprocals[64 - d] for d = 1 .. 64: the least float at or above
// 1 / d, so that lanes of falling divisors read it in rising order.
constexpr std::array<float, 64> UpReciprocals() {
  std::array<float, 64> table{};
  for (int d = 1; d <= 64; ++d) {
    float x = 1.0f / static_cast<float>(d);
    if (static_cast<double>(x) * d < 1.0) x = std::bit_cast<float>(std::bit_cast<std::uint32_t>(x) + 1);
    table[64 - d] = x;
  }
  return table;
}
alignas(16) constexpr std::array<float, 64> kUpReciprocals = UpReciprocals();

}  // namespace

// Four steps at a time where the vector unit can, without a division:
// floor(r / d) is the truncated float product of r and u, the least float
// at or above 1 / d. The exact product lies at or above r / d, so at or
// above q = floor(r / d), and rounding keeps it there (q is a float); it
// exceeds r / d by r / d times at most 2^-23, less than 0.004 / d, while
// r / d lies at least 1 / d below q + 1, farther than the rounding at q + 1
// (2^-9) reaches. The remainder r - q d is then exact in floats.
void ShufflePlaces(const std::int16_t* draws, int n, std::int32_t* places) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
  for (; i + 4 <= n - 1; i += 4) {
    const __m128i r =
        _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(draws + i)), _mm_setzero_si128());
    const __m128i at = _mm_add_epi32(_mm_set1_epi32(i), steps);
    const __m128 rf = _mm_cvtepi32_ps(r);
    const __m128 df = _mm_cvtepi32_ps(_mm_sub_epi32(_mm_set1_epi32(n), at));
    const __m128 up = _mm_loadu_ps(kUpReciprocals.data() + (64 - n + i));
    const __m128 q = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(rf, up)));
    const __m128i remainder = _mm_cvttps_epi32(_mm_sub_ps(rf, _mm_mul_ps(q, df)));
    const __m128i place = _mm_add_epi32(at, remainder);
    std::memcpy(places + i, &place, sizeof place);
  }
#endif
  for (; i < n - 1; ++i) places[i] = i + static_cast<int>(DrawModulo(static_cast<unsigned>(draws[i]), static_cast<unsigned>(n - i)));
}

namespace {

// The shuffles of a group of lists: the same exchanges as the sort's shuffle
// makes from each list's draws, with their places worked out first. The
// exchanges of one list wait on each other through the items they move;
// those of the group's lists are taken in turn, so that the others' fill the
// wait.
class GroupShuffle {
 public:
  // Keeps the list for Exchange, with the places of its shuffle from its
  // draws. REQUIRES: fewer than kRankedGroup lists kept.
  void Keep(const RankedItems& list, const std::int16_t* draws) {
    ShufflePlaces(draws, list.n, _places[_count]);
    _lists[_count++] = list;
    _common = std::min(_common, list.n - 1);
  }

  // The exchanges of every list kept.
  void Exchange() {
    for (int i = 0; i < _common; ++i) {
      for (int k = 0; k < _count; ++k) ExchangeOf(k, i);
    }
    for (int k = 0; k < _count; ++k) {
      for (int i = _common; i < _lists[k].n - 1; ++i) ExchangeOf(k, i);
    }
  }

  RankedItems* lists() { return _lists; }
  int count() const { return _count; }

 private:
  void ExchangeOf(int k, int i) {
    std::uint16_t* const a = _lists[k].items;
    const std::int32_t place = _places[k][i];
    const std::uint16_t held = a[i];
    a[i] = a[place];
    a[place] = held;
  }

  RankedItems _lists[kRankedGroup];
  std::int32_t _places[kRankedGroup][kRankedMax + 3];
  int _count = 0;
  int _common = kRankedMax;
};

// A range [lo, hi) in one 32-bit word: stored and loaded whole, so that a
// range pushed just before it is popped comes straight from the store.
struct Range {
  std::uint32_t bounds;
  int lo() const { return static_cast<int>(bounds & 0xffff); }
  int hi() const { return static_cast<int>(bounds >> 16); }
};

// The ranges of more than 7 items pending partitions: disjoint, so at most
// n / 8.
struct PendingRanges {
  Range ranges[kRankedMax / 8 + 1];
  int count = 0;

  // Without a branch on the size, which the data decide.
  void Add(int lo, int hi) { Add(Range{static_cast<std::uint32_t>(lo | hi << 16)}); }
  void Add(Range range) {
    ranges[count] = range;
    count += range.hi() - range.lo() > 7;
  }
};

// The work of one sort: its items, the pending ranges, and the parts of 2
// to 7 items left (at most n / 2), which are sorted last: nothing else
// touches them.
struct RankedSort {
  std::uint16_t* a;
  PendingRanges pending;
  Range leaves[kRankedMax / 2 + 1];
  int leafCount = 0;

  void Add(int lo, int hi) {
    const Range range{static_cast<std::uint32_t>(lo | hi << 16)};
    pending.Add(range);
    leaves[leafCount] = range;
    leafCount += (hi - lo >= 2) & (hi - lo <= 7);
  }
};

// One partition step of QuickSort on the items of [lo, hi), hi - lo > 7, as
// the quicksort takes it: the median of three, the scans and their
// exchanges, the pivot put in its place; a range whose items all have one
// rank takes its known order at once. The stops of the scans come from
// masks: until the scans meet, the k-th stop of the left scan is the k-th
// item from the left that is not before the pivot, of the right scan the
// k-th from the right that is not after it.
void PartitionRanked(RankedSort& sort, int lo, int hi) {
  std::uint16_t* a = sort.a;
  const int s = hi - lo;
  const int mid = lo + s / 2;
  const std::uint16_t moved = a[lo];
  std::uint16_t pivot = a[mid], first = a[lo + 1], last = a[hi - 1];
  Order(first, last);
  Order(pivot, last);
  Order(first, pivot);
  // Bit b of the masks of the left scan stands for the item at lo + 1 + b;
  // bit 63 - b of those of the right scan. The masks are taken before the
  // median of three's items are stored, and the bits of mid put right: a
  // wide load of items just stored one by one would wait for the stores to
  // reach the cache. The first and last of the three need no bits: the
  // first, at lo + 1, stops the right scan and is passed by the left one;
  // the last, at hi - 1, the other way round.
  const int p = RankOf(pivot);
  std::uint64_t notBefore, notAfterDown;
  StopMasks(a + lo + 1, s - 1, p, notBefore, notAfterDown);
  const auto down = [](int b) { return std::uint64_t{1} << (63 - b); };
  const std::uint64_t inside = (std::uint64_t{1} << (s - 1)) - 1;
  if (notBefore == inside && notAfterDown == ~std::uint64_t{0} << (65 - s) && RankOf(moved) == p) {
    // All of one rank, so the median of three exchanged nothing.
    const EqualRangeOrder order = OrderOfEqualRange(s);
    if (order.swaps != nullptr) {
      using std::swap;
      for (std::int32_t k = 0; k < order.count; ++k) swap(a[lo + order.swaps[k][0]], a[lo + order.swaps[k][1]]);
      return;
    }
  }
  const int midAt = mid - lo - 1;
  // The stops not yet taken: the next of each scan is the lowest bit. The
  // sentinels' bits are never taken. (The bits of mid are shifted in: a
  // branch on them would be a coin toss.)
  std::uint64_t lefts = (notBefore & ~(std::uint64_t{1} << midAt) & ~std::uint64_t{1}) |
                        std::uint64_t{RankOf(moved) >= p} << midAt | std::uint64_t{1} << (s - 2);
  std::uint64_t rights = (notAfterDown & ~down(midAt) & ~std::uint64_t{0} << (66 - s)) |
                         std::uint64_t{RankOf(moved) <= p} << (63 - midAt) | down(0);
  a[mid] = moved;
  a[lo + 1] = first;
  a[hi - 1] = last;
  std::uint16_t* at = a + lo + 1;
  const std::uint64_t allLefts = lefts, allRights = rights;
  // Positions as 64-bit numbers, which address the items as they are. Each
  // scan's next stop waits only on taking the lowest bit of its mask and
  // clearing it.
  std::uint64_t left = static_cast<unsigned>(LowestBit(lefts));
  std::uint64_t right = 63 - static_cast<unsigned>(LowestBit(rights));
  while (left < right) {
    const std::uint16_t held = at[left];
    at[left] = at[right];
    at[right] = held;
    lefts &= lefts - 1;
    rights &= rights - 1;
    left = static_cast<unsigned>(LowestBit(lefts));
    right = 63 - static_cast<unsigned>(LowestBit(rights));
  }
  // The last stops exchanged, or the sentinels where none were (neither
  // sentinel's bit is a stop of the scan it stops).
  int i = HighestBit((allLefts ^ lefts) | 1);
  int j = 63 - HighestBit((allRights ^ rights) | down(s - 2));
  // A scan also stops where the other made its last exchange, on the item
  // left there. Both at one item: it is exchanged with itself, and each
  // scan stops at once on the next item, which the other passed.
  const int leftStop = std::min(static_cast<int>(left), j);
  const int rightStop = std::max(static_cast<int>(right), i);
  const int met = leftStop == rightStop;
  i = leftStop + met;
  j = rightStop - met;
  a[lo] = at[j];
  at[j] = pivot;
  sort.Add(lo, lo + 1 + j);
  sort.Add(lo + 1 + i, hi);
}

}  // namespace

namespace {

// The quick check of one pair of neighbours, with the float operations of
// RunMasks.
bool PassQuickCheck(float before, float after) {
  const float d = before - after;
  return d > kApart || std::fabs(d) <= kNear;
}

// How many of the n keys that are not set aside lie above x. REQUIRES:
// keys[n .. n + 2] readable.
int CountAbove(const float* keys, int n, std::uint64_t aside, float x) {
  std::uint64_t above = 0;
#if defined(__SSE2__)
  const __m128 bound = _mm_set1_ps(x);
  for (int t = 0; t < n; t += 4) {
    above |= std::uint64_t{static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(keys + t), bound)))} << t;
  }
#else
  for (int t = 0; t < n; ++t) above |= std::uint64_t{keys[t] > x} << t;
#endif
  const std::uint64_t inList = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  return std::popcount(above & inList & ~aside);
}

// Copies keys[from .. from + count - 1] to sorted, and their positions to
// order. REQUIRES: keys readable up to 3 past the run, sorted writable up to
// 3 past it and order up to 15 (the vector steps).
void CopyRun(const float* keys, int from, int count, float* sorted, std::uint8_t* order) {
#if defined(__SSE2__)
  for (int k = 0; k < count; k += 4) _mm_storeu_ps(sorted + k, _mm_loadu_ps(keys + from + k));
  const __m128i positions = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (int k = 0; k < count; k += 16) {
    const __m128i block = _mm_add_epi8(positions, _mm_set1_epi8(static_cast<char>(from + k)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(order + k), block);
  }
#else
  for (int k = 0; k < count; ++k) {
    sorted[k] = keys[from + k];
    order[k] = static_cast<std::uint8_t>(from + k);
  }
#endif
}

constexpr int kAsideMax = 8;

// A list in order but for a few keys, most often one that changed since the
// list's last sort: for each pair that fails the quick check, one of its two
// keys is set aside, the one whose removal leaves the other passing the
// check with its new neighbour. The rest is then in order class by class,
// and each key set aside goes back where the keys above it end, which puts
// it in its class, if it has one. Writes the keys in that order to sorted
// and their positions to order; false when more than kAsideMax keys, or a
// pair neither of whose keys can go, would need setting aside. REQUIRES:
// keys[n .. n + 2] readable, room for 3 more sorted keys and 15 more
// positions.
bool OrderBySettingAside(const float* keys, int n, std::uint64_t breaks, float* sorted, std::uint8_t* order) {
  std::uint64_t aside = 0;
  int asideCount = 0;
  while (breaks != 0) {
    const int t = LowestBit(breaks);  // keys[t - 1], keys[t] fail, and keys[t - 1] stays so far
    breaks &= breaks - 1;
    if (asideCount == kAsideMax) return false;
    const std::uint64_t keptBefore = ~aside & ((std::uint64_t{1} << (t - 1)) - 1);
    if (keptBefore == 0 || PassQuickCheck(keys[HighestBit(keptBefore)], keys[t])) {
      aside |= std::uint64_t{1} << (t - 1);
    } else if (t + 1 == n || PassQuickCheck(keys[t - 1], keys[t + 1])) {
      aside |= std::uint64_t{1} << t;
      if (t + 1 < n) breaks &= ~(std::uint64_t{1} << (t + 1));  // that pair is gone
    } else {
      return false;
    }
    ++asideCount;
  }
  // The keys set aside, in the order they go back in: by the number of keys
  // above them, and among equal numbers larger first (a NaN anywhere).
  std::uint8_t at[kAsideMax];
  int above[kAsideMax];
  int count = 0;
  for (std::uint64_t rest = aside; rest != 0; rest &= rest - 1) {
    const int t = LowestBit(rest);
    const int a = CountAbove(keys, n, aside, keys[t]);
    int m = count++;
    for (; m > 0 && (above[m - 1] > a || (above[m - 1] == a && keys[at[m - 1]] < keys[t])); --m) {
      at[m] = at[m - 1];
      above[m] = above[m - 1];
    }
    at[m] = static_cast<std::uint8_t>(t);
    above[m] = a;
  }
  // The keys kept, in runs between those set aside, up to the place of the
  // next key set aside.
  int m = 0, from = 0, kept = 0;
  std::uint64_t rest = aside;  // the keys set aside at from or later
  auto copyKept = [&](int upTo) {
    while (kept < upTo) {
      for (; rest != 0 && LowestBit(rest) == from; rest &= rest - 1) ++from;
      const int stop = rest != 0 ? LowestBit(rest) : n;
      const int take = std::min(stop - from, upTo - kept);
      CopyRun(keys, from, take, sorted + m, order + m);
      m += take;
      from += take;
      kept += take;
    }
  };
  for (int k = 0; k < count; ++k) {
    copyKept(above[k]);
    sorted[m] = keys[at[k]];
    order[m++] = at[k];
  }
  copyKept(n - count);
  return true;
}

// Any list: by insertion from keys[first], the keys before it being in
// order; a list with a few changed keys passes through quickly.
void OrderByInsertion(const float* keys, int n, int first, float* sorted, std::uint8_t* order) {
  for (int t = 0; t < first; ++t) {
    sorted[t] = keys[t];
    order[t] = static_cast<std::uint8_t>(t);
  }
  for (int t = first; t < n; ++t) {
    const float key = keys[t];
    int m = t;
    for (; m > 0 && FloatsAfter(sorted[m - 1], key); --m) {
      sorted[m] = sorted[m - 1];
      order[m] = order[m - 1];
    }
    sorted[m] = key;
    order[m] = static_cast<std::uint8_t>(t);
  }
}

}  // namespace

int RankKeys(float* keys, int n, std::uint16_t* items) {
  keys[n] = keys[n + 1] = keys[n + 2] = keys[n - 1];
  std::uint64_t starts, breaks;
  RunMasks(keys, n, starts, breaks);
  if (breaks == 0) return WriteItemsInListOrder(starts, n, items);
  // Out of order, or too close to the margins of the quick check: the keys
  // are put in order first and then checked again, or else class by class.
  // Which order a class's keys take among themselves does not matter: the
  // checks hold of the keys in any order.
  float sorted[kRankedMax + 3];
  std::uint8_t order[kRankedMax + 15];
  if (!OrderBySettingAside(keys, n, breaks, sorted, order)) {
    OrderByInsertion(keys, n, LowestBit(breaks) - 1, sorted, order);
  }
  sorted[n] = sorted[n + 1] = sorted[n + 2] = sorted[n - 1];
  RunMasks(sorted, n, starts, breaks);
  if (breaks == 0 || SpanStarts(sorted, n, starts)) return WriteItemsInOrder(starts, n, order, items);
  return 0;
}

// ---- The ranked sort on byte vectors

#if defined(EVO_WIDE_RANKED_SORT)
// GCC 12's 512-bit conversions start from an undefined vector, which its
// own flow analysis then reports as used uninitialized.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
namespace {

// Per length s = 8 .. 64: the order a range of s items of one rank takes,
// as the place each item comes from.
struct EqualRangeSources {
  alignas(64) std::uint8_t from[kRankedMax + 1][64];
  EqualRangeSources() {
    std::uint16_t order[kRankedMax];
    for (int s = kRankedMin; s <= kRankedMax; ++s) {
      for (int k = 0; k < s; ++k) order[k] = static_cast<std::uint16_t>(k);
      SortWithAllEqual(order, s);
      for (int k = 0; k < 64; ++k) from[s][k] = static_cast<std::uint8_t>(k < s ? order[k] : k);
    }
  }
};

const EqualRangeSources& EqualSources() {
  static const EqualRangeSources sources;
  return sources;
}

// Lanes [0, count) and [from, to) as masks, 0 <= from <= to <= 64.
constexpr std::uint64_t LowLanes(int count) {
  return count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
}
constexpr std::uint64_t LaneSpan(int from, int to) { return LowLanes(to) & ~LowLanes(from); }

// The vector steps on 64 byte lanes (512 bits), for lists of up to 64
// items, and on 32 (256 bits), whose steps take fewer cycles, for lists of
// up to 32. Masks are 64 bits either way; a 32-lane list's high half is 0.
struct Lanes64 {
  using V = __m512i;
  static constexpr int kCount = 64;
  EVO_WIDE_TARGET static V Lanes() {
    return _mm512_set_epi8(63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43,
                           42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21,
                           20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  }
  EVO_WIDE_TARGET static V Zero() { return _mm512_setzero_si512(); }
  EVO_WIDE_TARGET static V Set(int value) { return _mm512_set1_epi8(static_cast<char>(value)); }
  EVO_WIDE_TARGET static V SetIn(V v, std::uint64_t lanes, int value) {
    return _mm512_mask_set1_epi8(v, lanes, static_cast<char>(value));
  }
  EVO_WIDE_TARGET static V Permute(V from, V v) { return _mm512_permutexvar_epi8(from, v); }
  EVO_WIDE_TARGET static V Sub(V a, V b) { return _mm512_sub_epi8(a, b); }
  EVO_WIDE_TARGET static V And(V a, V b) { return _mm512_and_si512(a, b); }
  EVO_WIDE_TARGET static V Or(V a, V b) { return _mm512_or_si512(a, b); }
  EVO_WIDE_TARGET static V Min(V a, V b) { return _mm512_min_epu8(a, b); }
  EVO_WIDE_TARGET static V Max(V a, V b) { return _mm512_max_epu8(a, b); }
  EVO_WIDE_TARGET static V Move(V v, std::uint64_t lanes, V from) { return _mm512_mask_mov_epi8(v, lanes, from); }
  EVO_WIDE_TARGET static V AddIn(V v, std::uint64_t lanes, V a, V b) { return _mm512_mask_add_epi8(v, lanes, a, b); }
  EVO_WIDE_TARGET static V Compress(std::uint64_t lanes, V v) { return _mm512_maskz_compress_epi8(lanes, v); }
  EVO_WIDE_TARGET static V Expand(std::uint64_t lanes, V v) { return _mm512_maskz_expand_epi8(lanes, v); }
  EVO_WIDE_TARGET static std::uint64_t Equal(V a, V b) { return _mm512_cmpeq_epi8_mask(a, b); }
  EVO_WIDE_TARGET static std::uint64_t AtLeast(V a, V b) { return _mm512_cmpge_epu8_mask(a, b); }
  EVO_WIDE_TARGET static std::uint64_t AtMost(V a, V b) { return _mm512_cmple_epu8_mask(a, b); }
  EVO_WIDE_TARGET static std::uint64_t Below(V a, V b) { return _mm512_cmplt_epu8_mask(a, b); }
  EVO_WIDE_TARGET static V Load(const std::uint8_t* at) { return _mm512_load_si512(at); }
  // The four bytes of which as lanes 0 .. 3, the rest 0.
  EVO_WIDE_TARGET static V FourIndices(std::uint32_t which) {
    return _mm512_castsi128_si512(_mm_cvtsi32_si128(static_cast<int>(which)));
  }
  EVO_WIDE_TARGET static std::uint32_t LowWord(V v) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm512_castsi512_si128(v)));
  }
  // Ranks and positions of n items (rank << kRankShift | position).
  EVO_WIDE_TARGET static void LoadItems(const std::uint16_t* items, int n, V& ranks, V& positions) {
    const __m512i low = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(LaneSpan(0, std::min(n, 32))), items);
    const __m512i high =
        _mm512_maskz_loadu_epi16(static_cast<__mmask32>(LaneSpan(0, std::max(n - 32, 0))), items + 32);
    ranks = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(_mm512_srli_epi16(low, kRankShift))),
                               _mm512_cvtepi16_epi8(_mm512_srli_epi16(high, kRankShift)), 1);
    positions = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi16_epi8(low)), _mm512_cvtepi16_epi8(high), 1);
  }
  EVO_WIDE_TARGET static void StoreItems(V ranks, V positions, std::uint16_t* items, int n) {
    _mm512_mask_storeu_epi16(items, static_cast<__mmask32>(LaneSpan(0, std::min(n, 32))),
                             Words(_mm512_castsi512_si256(ranks), _mm512_castsi512_si256(positions)));
    _mm512_mask_storeu_epi16(items + 32, static_cast<__mmask32>(LaneSpan(0, std::max(n - 32, 0))),
                             Words(_mm512_extracti64x4_epi64(ranks, 1), _mm512_extracti64x4_epi64(positions, 1)));
  }
  EVO_WIDE_TARGET static __m512i Words(__m256i ranks, __m256i positions) {
    return _mm512_or_si512(_mm512_slli_epi16(_mm512_cvtepu8_epi16(ranks), kRankShift), _mm512_cvtepu8_epi16(positions));
  }
};

struct Lanes32 {
  using V = __m256i;
  static constexpr int kCount = 32;
  EVO_WIDE_TARGET static V Lanes() {
    return _mm256_set_epi8(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10,
                           9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  }
  EVO_WIDE_TARGET static V Zero() { return _mm256_setzero_si256(); }
  EVO_WIDE_TARGET static V Set(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
  EVO_WIDE_TARGET static V SetIn(V v, std::uint64_t lanes, int value) {
    return _mm256_mask_set1_epi8(v, static_cast<__mmask32>(lanes), static_cast<char>(value));
  }
  EVO_WIDE_TARGET static V Permute(V from, V v) { return _mm256_permutexvar_epi8(from, v); }
  EVO_WIDE_TARGET static V Sub(V a, V b) { return _mm256_sub_epi8(a, b); }
  EVO_WIDE_TARGET static V And(V a, V b) { return _mm256_and_si256(a, b); }
  EVO_WIDE_TARGET static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  EVO_WIDE_TARGET static V Min(V a, V b) { return _mm256_min_epu8(a, b); }
  EVO_WIDE_TARGET static V Max(V a, V b) { return _mm256_max_epu8(a, b); }
  EVO_WIDE_TARGET static V Move(V v, std::uint64_t lanes, V from) {
    return _mm256_mask_mov_epi8(v, static_cast<__mmask32>(lanes), from);
  }
  EVO_WIDE_TARGET static V AddIn(V v, std::uint64_t lanes, V a, V b) {
    return _mm256_mask_add_epi8(v, static_cast<__mmask32>(lanes), a, b);
  }
  EVO_WIDE_TARGET static V Compress(std::uint64_t lanes, V v) {
    return _mm256_maskz_compress_epi8(static_cast<__mmask32>(lanes), v);
  }
  EVO_WIDE_TARGET static V Expand(std::uint64_t lanes, V v) {
    return _mm256_maskz_expand_epi8(static_cast<__mmask32>(lanes), v);
  }
  EVO_WIDE_TARGET static std::uint64_t Equal(V a, V b) { return _mm256_cmpeq_epi8_mask(a, b); }
  EVO_WIDE_TARGET static std::uint64_t AtLeast(V a, V b) { return _mm256_cmpge_epu8_mask(a, b); }
  EVO_WIDE_TARGET static std::uint64_t AtMost(V a, V b) { return _mm256_cmple_epu8_mask(a, b); }
  EVO_WIDE_TARGET static std::uint64_t Below(V a, V b) { return _mm256_cmplt_epu8_mask(a, b); }
  EVO_WIDE_TARGET static V Load(const std::uint8_t* at) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(at)); }
  EVO_WIDE_TARGET static V FourIndices(std::uint32_t which) {
    return _mm256_castsi128_si256(_mm_cvtsi32_si128(static_cast<int>(which)));
  }
  EVO_WIDE_TARGET static std::uint32_t LowWord(V v) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(v)));
  }
  EVO_WIDE_TARGET static void LoadItems(const std::uint16_t* items, int n, V& ranks, V& positions) {
    const __m512i words = _mm512_maskz_loadu_epi16(static_cast<__mmask32>(LaneSpan(0, n)), items);
    ranks = _mm512_cvtepi16_epi8(_mm512_srli_epi16(words, kRankShift));
    positions = _mm512_cvtepi16_epi8(words);
  }
  EVO_WIDE_TARGET static void StoreItems(V ranks, V positions, std::uint16_t* items, int n) {
    _mm512_mask_storeu_epi16(items, static_cast<__mmask32>(LaneSpan(0, n)), Lanes64::Words(ranks, positions));
  }
};

// The items as two byte vectors: lane x holds the rank and the list
// position of the item at place x. Lanes from n on are 0 and never move.
template <typename W>
struct WideItems {
  typename W::V ranks;
  typename W::V positions;
};

template <typename W>
EVO_WIDE_TARGET void Rearrange(WideItems<W>& w, typename W::V from) {
  w.ranks = W::Permute(from, w.ranks);
  w.positions = W::Permute(from, w.positions);
}

// v with lane x holding lane count - 1 - x of v, x < count (0 < count).
template <typename W>
EVO_WIDE_TARGET typename W::V Reversed(typename W::V v, int count, typename W::V lanes) {
  return W::Permute(W::And(W::Sub(W::Set(count - 1), lanes), W::Set(W::kCount - 1)), v);
}

// Four lanes of v, chosen by the four bytes of which, in one word: one
// vector step and one move to a register.
template <typename W>
EVO_WIDE_TARGET std::uint32_t FourLanes(typename W::V v, std::uint32_t which) {
  return W::LowWord(W::Permute(W::FourIndices(which), v));
}

// The larger-ranked of two (rank, lane) pairs second, without a branch: the
// median of three is a coin toss for the branch predictor.
void OrderPair(int& rankA, int& laneA, int& rankB, int& laneB) {
  const int flip = -static_cast<int>(rankA > rankB);
  const int ranks = (rankA ^ rankB) & flip;
  const int lanes = (laneA ^ laneB) & flip;
  rankA ^= ranks;
  rankB ^= ranks;
  laneA ^= lanes;
  laneB ^= lanes;
}

constexpr int Byte(std::uint32_t word, int k) { return static_cast<int>((word >> (8 * k)) & 0xff); }
constexpr std::uint32_t Word(int b0, int b1, int b2, int b3) {
  return static_cast<std::uint32_t>(b0 | b1 << 8 | b2 << 16 | b3 << 24);
}

// PartitionRanked on the byte vectors, its places as lanes: the median of
// three, the exchanges of the scans and the pivot's move become one
// rearrangement of the lanes, worked out from the ranks as they stand and
// returned (lane x of the result: the lane whose item goes to x; lanes
// outside [lo, hi) stay); the parts left to partition go to next. The
// k-th stop of the left scan is the k-th lane of lefts from below, of the
// right scan the k-th of rights from above; the scans exchange pairs while
// the left stop lies below the right one, which first fails where the two
// lists, one read upwards and one downwards, cross.
template <typename W>
EVO_WIDE_TARGET typename W::V PartitionWide(const WideItems<W>& w, PendingRanges& next, int lo, int hi,
                                            typename W::V lanes) {
  using V = typename W::V;
  const int s = hi - lo;
  const int mid = lo + s / 2;
  const std::uint64_t range = LaneSpan(lo, hi);
  const V rankAtLo = W::Permute(W::Set(lo), w.ranks);
  if ((W::Equal(w.ranks, rankAtLo) & range) == range) {
    const V from = W::Permute(W::Sub(lanes, W::Set(lo)), W::Load(EqualSources().from[s]));
    return W::AddIn(lanes, range, from, W::Set(lo));
  }
  // The pivot's rank, the median of the three, straight from the vectors;
  // the three's lanes, for the rearrangement at the end, from their ranks.
  const V atMid = W::Permute(W::Set(mid), w.ranks);
  const V atFirst = W::Permute(W::Set(lo + 1), w.ranks);
  const V atLast = W::Permute(W::Set(hi - 1), w.ranks);
  const V p = W::Max(W::Min(atFirst, atLast), W::Min(W::Max(atFirst, atLast), atMid));
  const std::uint32_t ranks = FourLanes<W>(w.ranks, Word(mid, lo + 1, hi - 1, 0));
  int pivotRank = Byte(ranks, 0), pivotLane = mid;
  int firstRank = Byte(ranks, 1), firstLane = lo + 1;
  int lastRank = Byte(ranks, 2), lastLane = hi - 1;
  OrderPair(firstRank, firstLane, lastRank, lastLane);
  OrderPair(pivotRank, pivotLane, lastRank, lastLane);
  OrderPair(firstRank, firstLane, pivotRank, pivotLane);

  // The scans' stops, as lanes after the median of three, which puts the
  // item of lo at mid and the first and last of the three, of the lowest
  // and the highest rank, at lo + 1 and hi - 1.
  const std::uint64_t moved = std::uint64_t{1} << mid | std::uint64_t{1} << (lo + 1) | std::uint64_t{1} << (hi - 1);
  const std::uint64_t atLeast = W::AtLeast(w.ranks, p);
  const std::uint64_t atMost = W::AtMost(w.ranks, p);
  const std::uint64_t notBefore = (atLeast & ~moved) | ((atLeast >> lo) & 1) << mid | std::uint64_t{1} << (hi - 1);
  const std::uint64_t notAfter = (atMost & ~moved) | ((atMost >> lo) & 1) << mid | std::uint64_t{1} << (lo + 1);
  // The sentinels at lo + 1 and hi - 1 are never taken.
  const std::uint64_t lefts = notBefore & LaneSpan(lo + 2, hi);
  const std::uint64_t rights = notAfter & LaneSpan(lo + 1, hi - 1);
  const V leftStops = W::Compress(lefts, lanes);
  const int rightCount = static_cast<int>(_mm_popcnt_u64(rights));
  const V rightStops = Reversed<W>(W::Compress(rights, lanes), rightCount, lanes);
  // The first pair that does not exchange; it exists (both lists end on a
  // sentinel of the other scan).
  const int pairs = static_cast<int>(_tzcnt_u64(~W::Below(leftStops, rightStops)));
  const std::uint64_t taken = (std::uint64_t{1} << pairs) - 1;
  const std::uint64_t leftTaken = _pdep_u64(taken, lefts);
  const std::uint64_t rightTaken = _pdep_u64(taken << (rightCount - pairs), rights);
  // Where the scans stop: the next stop of each, and the last exchange's
  // places (the sentinels before any).
  const int left = static_cast<int>(_tzcnt_u64(lefts & ~leftTaken));
  const int right = 63 - static_cast<int>(_lzcnt_u64(rights & ~rightTaken));
  const int lastLeft = pairs > 0 ? 63 - static_cast<int>(_lzcnt_u64(leftTaken)) : lo + 1;
  const int lastRight = pairs > 0 ? static_cast<int>(_tzcnt_u64(rightTaken)) : hi - 1;
  const int leftStop = std::min(left, lastRight);
  const int rightStop = std::max(right, lastLeft);
  const int met = leftStop == rightStop;
  const int i = leftStop + met;
  const int j = rightStop - met;

  const V exchanges = W::Or(W::Expand(leftTaken, rightStops), W::Expand(rightTaken, Reversed<W>(leftStops, pairs, lanes)));
  const V exchanged = W::Move(lanes, leftTaken | rightTaken, exchanges);
  V median = W::SetIn(lanes, std::uint64_t{1} << mid, lo);
  median = W::SetIn(median, std::uint64_t{1} << lo, pivotLane);
  median = W::SetIn(median, std::uint64_t{1} << (lo + 1), firstLane);
  median = W::SetIn(median, std::uint64_t{1} << (hi - 1), lastLane);
  // Then the pivot, at lo, and the item at j change places: the last step
  // waits for j, the rest is composed before.
  const V beforePivot = W::Permute(exchanged, median);
  next.Add(lo, j);
  next.Add(i, hi);
  const V pivotPlaced = W::SetIn(W::SetIn(lanes, std::uint64_t{1} << lo, j), std::uint64_t{1} << j, lo);
  return W::Permute(pivotPlaced, beforePivot);
}

// After the partitions: the parts left, of 7 or fewer items, are sorted by
// insertion, which on ranks is stable within each part; as no item leaves
// its part and the sorted list is in order of rank, the whole list comes
// out sorted stably by rank, which is done class by class.
template <typename W>
EVO_WIDE_TARGET void PlaceByRank(WideItems<W>& w, int n, int classes) {
  using V = typename W::V;
  const std::uint64_t used = LaneSpan(0, n);
  V ranks = W::Zero(), positions = W::Zero();
  int placed = 0;
  // Lists of up to 8 classes take 8 rounds, the empty ones placing nothing:
  // a loop of one length is one the branch predictor knows.
  const int rounds = classes <= 8 ? 8 : classes;
  for (int c = 0; c < rounds; ++c) {
    const V rank = W::Set(c);
    const std::uint64_t members = W::Equal(w.ranks, rank) & used;
    const int count = static_cast<int>(_mm_popcnt_u64(members));
    const std::uint64_t places = LaneSpan(placed, placed + count);
    // Each class apart, joined at the end: the classes do not wait for
    // each other.
    positions = W::Or(positions, W::Expand(places, W::Compress(members, w.positions)));
    ranks = W::Move(ranks, places, rank);
    placed += count;
  }
  w.ranks = ranks;
  w.positions = positions;
}

// SortRanked on the byte vectors, once the items are shuffled, a depth of
// the partitions at a time. The ranges pending at one depth are disjoint,
// so their partitions, worked out from the same items, are made at once:
// their rearrangements are independent of each other, and the processor
// overlaps them.
template <typename W>
class WideSort {
 public:
  EVO_WIDE_TARGET void Start(const std::uint16_t* items, int n) {
    W::LoadItems(items, n, _w.ranks, _w.positions);
    _depth[0].count = _depth[1].count = 0;
    _depth[0].Add(0, n);
    _d = 0;
  }

  EVO_WIDE_TARGET bool Pending() const { return _depth[_d].count > 0; }

  // REQUIRES: Pending().
  EVO_WIDE_TARGET void Step() {
    const typename W::V lanes = W::Lanes();
    const PendingRanges& now = _depth[_d];
    PendingRanges& next = _depth[_d ^ 1];
    next.count = 0;
    typename W::V from = lanes;
    for (int k = 0; k < now.count; ++k) {
      const Range range = now.ranges[k];
      from = W::Move(from, LaneSpan(range.lo(), range.hi()), PartitionWide<W>(_w, next, range.lo(), range.hi(), lanes));
    }
    Rearrange<W>(_w, from);
    _depth[_d].count = 0;
    _d ^= 1;
  }

  // REQUIRES: !Pending().
  EVO_WIDE_TARGET void Finish(std::uint16_t* items, int n, int classes) {
    PlaceByRank<W>(_w, n, classes);
    W::StoreItems(_w.ranks, _w.positions, items, n);
  }

 private:
  WideItems<W> _w;
  PendingRanges _depth[2];
  int _d = 0;
};

// Up to kRankedGroup sorts at once, their steps taken in turn: each sort's
// steps wait on each other's results, and the other sorts' fill the time.
template <typename W>
EVO_WIDE_TARGET void SortShuffledOn(RankedItems* lists, int count) {
  WideSort<W> sorts[kRankedGroup];
  for (int k = 0; k < count; ++k) sorts[k].Start(lists[k].items, lists[k].n);
  for (bool pending = true; pending;) {
    pending = false;
    for (int k = 0; k < count; ++k) {
      if (!sorts[k].Pending()) continue;
      sorts[k].Step();
      pending = true;
    }
  }
  for (int k = 0; k < count; ++k) sorts[k].Finish(lists[k].items, lists[k].n, lists[k].classes);
}

// On 32 lanes when every list of the group fits them.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,lzcnt,popcnt")))
void SortShuffledWide(RankedItems* lists, int count) {
  bool narrow = true;
  for (int k = 0; k < count; ++k) narrow &= lists[k].n <= Lanes32::kCount;
  if (narrow) {
    SortShuffledOn<Lanes32>(lists, count);
  } else {
    SortShuffledOn<Lanes64>(lists, count);
  }
}

}  // namespace
#pragma GCC diagnostic pop
#endif

namespace {

// Every rank once: every order the sort could reach is the one by rank,
// whatever the shuffle did (whose draws the caller makes).
void SortDistinct(std::uint16_t* items, int n) {
  std::uint16_t sorted[kRankedMax];
  for (int k = 0; k < n; ++k) sorted[RankOf(items[k])] = items[k];
  std::memcpy(items, sorted, n * sizeof *items);
}

// Most parts left are in order already: only those with an item of higher
// rank before one of lower rank are sorted.
void SortLeaves(RankedSort& sort, int n) {
  std::uint16_t* const items = sort.a;
  const std::uint64_t descents = Descents(items, n);
  int unsorted = 0;
  for (int k = 0; k < sort.leafCount; ++k) {
    const Range leaf = sort.leaves[k];
    sort.leaves[unsorted] = leaf;
    unsorted += (descents >> leaf.lo() & ((std::uint64_t{1} << (leaf.hi() - leaf.lo() - 1)) - 1)) != 0;
  }
  for (int k = 0; k < unsorted; ++k) SortLeaf(items + sort.leaves[k].lo(), sort.leaves[k].hi() - sort.leaves[k].lo());
}

// The plain steps of the sort that follow the shuffle. (The partitions of a
// group's lists taken in turn, as the wide form takes them, are slower here.)
void SortShuffledPlain(std::uint16_t* items, int n) {
  RankedSort sort;
  sort.a = items;
  sort.Add(0, n);
  while (sort.pending.count > 0) {
    const Range range = sort.pending.ranges[--sort.pending.count];
    PartitionRanked(sort, range.lo(), range.hi());
  }
  SortLeaves(sort, n);
}

void SortShuffled(RankedItems* lists, int count) {
#if defined(EVO_WIDE_RANKED_SORT)
  if (WideSortChosen()) {
    SortShuffledWide(lists, count);
    return;
  }
#endif
  for (int k = 0; k < count; ++k) SortShuffledPlain(lists[k].items, lists[k].n);
}

}  // namespace

void SortRanked(std::uint16_t* items, int n, int classes) {
  RankedItems list{items, n, classes};
  SortRankedEach(&list, 1);
}

void SortRankedEach(RankedItems* lists, int count) {
  // Each list draws n - 1 numbers whatever its items, one list after the
  // other: the group's draws are made at once.
  std::int16_t draws[kRankedGroup * (kRankedMax - 1)];
  int drawn = 0;
  for (int k = 0; k < count; ++k) drawn += lists[k].n - 1;
  IRands(draws, drawn);
  GroupShuffle shuffle;
  const std::int16_t* next = draws;
  for (int k = 0; k < count; ++k) {
    const RankedItems& list = lists[k];
    if (list.classes != list.n) {
      std::memset(list.items + list.n, 0, kRankedPadding * sizeof *list.items);
      shuffle.Keep(list, next);
    } else {
      SortDistinct(list.items, list.n);
    }
    next += list.n - 1;
  }
  shuffle.Exchange();
  SortShuffled(shuffle.lists(), shuffle.count());
}

}  // namespace evo_ranked_detail
