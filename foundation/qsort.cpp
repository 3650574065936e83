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

// The quicksort of n elements when every comparison gives 0: the median of
// three exchanges nothing, both scans stop at every element, so each
// partition reverses the range between its sentinels, and the insertion
// sort leaves its ranges alone. order[k] ends as the position the element at
// k came from.
constexpr void SortWithAllEqual(std::array<int, kEqualRangeMax>& order, int n) {
  auto exchange = [&](int a, int b) {
    const int held = order[a];
    order[a] = order[b];
    order[b] = held;
  };
  int stack[40] = {};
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

struct EqualRangeTables {
  std::array<EqualRange, kEqualRangeMax + 1> ranges{};
  std::array<std::array<std::uint8_t, 2>, 8192> swaps{};
};

// For each length, the permutation as exchanges along its cycles: the
// position that is to receive the element of the next one in its cycle
// takes it from there, and passes the element it held on.
constexpr EqualRangeTables MakeEqualRangeTables() {
  EqualRangeTables tables;
  int used = 0;
  for (int n = 8; n <= kEqualRangeMax; ++n) {
    std::array<int, kEqualRangeMax> order{};
    for (int k = 0; k < n; ++k) order[k] = k;
    SortWithAllEqual(order, n);
    std::array<bool, kEqualRangeMax> done{};
    tables.ranges[n].first = static_cast<std::uint16_t>(used);
    for (int start = 0; start < n; ++start) {
      if (done[start]) continue;
      int at = start;
      for (; order[at] != start; at = order[at]) {
        tables.swaps[used++] = {static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(order[at])};
        done[at] = true;
      }
      done[at] = true;
    }
    tables.ranges[n].count = static_cast<std::uint16_t>(used - tables.ranges[n].first);
  }
  return tables;
}

constexpr EqualRangeTables kTables = MakeEqualRangeTables();

}  // namespace

// Computed by the compiler.
constinit const std::array<std::uint32_t, 32768> kReciprocals = Reciprocals();
constinit const std::array<EqualRange, kEqualRangeMax + 1> kEqualRanges = kTables.ranges;
constinit const std::array<std::array<std::uint8_t, 2>, 8192> kEqualRangeSwaps = kTables.swaps;

}  // namespace evo_qsort_detail
