#include "foundation/qsort.h"

namespace evo_qsort_detail {

namespace {

constexpr std::array<std::uint32_t, 32768> Reciprocals() {
  std::array<std::uint32_t, 32768> table{};
  for (std::uint32_t d = 2; d < 32768; ++d) {
    table[d] = static_cast<std::uint32_t>((std::uint64_t{1} << 32) / d + 1);
  }
  return table;
}

}  // namespace

// The quicksort of n elements when every comparison gives 0: the median of
// three exchanges nothing, both scans stop at every element, so each
// partition reverses the range between its sentinels, and the insertion
// sort leaves its ranges alone. order[k] ends as the position the element at
// k came from.
void SortWithAllEqual(std::uint16_t* order, int n) {
  auto exchange = [&](int a, int b) {
    const std::uint16_t held = order[a];
    order[a] = order[b];
    order[b] = held;
  };
  int stack[40];
  int top = 0;
  int lo = 0;
  int hi = n;
  for (;;) {
    if (hi - lo > 7) {
      exchange(lo + (hi - lo) / 2, lo);
      int i = lo + 1;
      int j = hi - 1;
      for (;;) {
        ++i;
        --j;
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
    if (top == 0) return;
    hi = stack[--top];
    lo = stack[--top];
  }
}

namespace {

constexpr std::int32_t kRoom = 1 << 20;  // pairs of 4 bytes

// Zero-filled at start, so that it needs no constructor.
struct EqualRangeCache {
  // 0 while n is unknown, -1 when its order did not fit, else 1 + its first
  // exchange in swaps.
  std::int32_t start[32768];
  std::int32_t count[32768];
  std::array<std::uint16_t, 2> swaps[kRoom];
  std::int32_t used;
  // Room to work out one order.
  std::uint16_t order[32768];
  bool done[32768];
};

// Static, so it takes no allocation; its pages are touched only as used.
EqualRangeCache cache;

// Works out the order for n and keeps it, as exchanges along the cycles of
// the permutation: the position that is to receive the element of the next
// one in its cycle takes it from there and passes on the element it held.
void Learn(int n) {
  for (int k = 0; k < n; ++k) cache.order[k] = static_cast<std::uint16_t>(k);
  SortWithAllEqual(cache.order, n);
  if (cache.used + n > kRoom) {
    cache.start[n] = -1;
    return;
  }
  for (int k = 0; k < n; ++k) cache.done[k] = false;
  const std::int32_t first = cache.used;
  for (int start = 0; start < n; ++start) {
    if (cache.done[start]) continue;
    int at = start;
    for (; cache.order[at] != start; at = cache.order[at]) {
      cache.swaps[cache.used++] = {static_cast<std::uint16_t>(at), cache.order[at]};
      cache.done[at] = true;
    }
    cache.done[at] = true;
  }
  cache.count[n] = cache.used - first;
  cache.start[n] = 1 + first;
}

}  // namespace

// Computed by the compiler.
constinit const std::array<std::uint32_t, 32768> kReciprocals = Reciprocals();

EqualRangeOrder OrderOfEqualRange(int n) {
  if (cache.start[n] == 0) Learn(n);
  if (cache.start[n] < 0) return {nullptr, 0};
  return {&cache.swaps[cache.start[n] - 1], cache.count[n]};
}

}  // namespace evo_qsort_detail
