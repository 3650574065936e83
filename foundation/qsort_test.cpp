#include "foundation/qsort.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bitvecto.h"
#include "foundation/draw_counter.h"
#include "foundation/evocore.h"
#include "foundation/random.h"

// The sort against a plain reference, through each form of comparison and
// each form of the ranked sort, is in rankedsort_test.cpp, beside the
// comparison that opens the ranked sort.

namespace {

int Larger(const float* a, const float* b) { return CompareFloats(*a, *b); }
int AllEqual(const int*, const int*) { return 0; }

TEST(ShuffleTest, DrawsOneNumberLessThanTheCount) {
  for (int n : {0, 1, 2, 7, 8, 50}) {
    std::vector<int> v(n);
    EXPECT_EQ(CountDraws([&] { evoQSort(v.data(), static_cast<std::int16_t>(n), AllEqual); }),
              std::max(n - 1, 0));
  }
}

TEST(ShuffleTest, StepsTakeTheRemainderOfEveryDraw) {
  // For each divisor, the draws where an overestimated quotient would show:
  // just below each multiple near the top of the range, and the extremes.
  for (unsigned d = 2; d <= 32767; ++d) {
    const unsigned top = 32766 - 32766 % d;  // the largest multiple of d that is a draw
    for (unsigned r : {0u, 1u, d - 1, d % 32767, top, top - 1, top + d - 1, 32765u, 32766u}) {
      if (r > 32766) continue;
      ASSERT_EQ(evo_qsort_detail::DrawModulo(r, d), r % d) << r << " % " << d;
    }
  }
}

TEST(ShuffleTest, PairTakesItsPartnerFromOneDraw) {
  SIRand(20);
  int expected_swap = IRand() % 2;  // j = 0 + r mod 2
  SIRand(20);
  int v[2] = {10, 20};
  Shuffle(v, 2);
  EXPECT_EQ(v[0], expected_swap ? 20 : 10);
}

TEST(QSortTest, AllEqualLeavesTheShuffledOrderUpToSeven) {
  for (int n : {2, 5, 7}) {
    std::vector<int> shuffled(n), sorted(n);
    std::iota(shuffled.begin(), shuffled.end(), 0);
    sorted = shuffled;
    SIRand(5);
    Shuffle(shuffled.data(), static_cast<std::int16_t>(n));
    SIRand(5);
    evoQSort(sorted.data(), static_cast<std::int16_t>(n), AllEqual);
    EXPECT_EQ(sorted, shuffled) << n;
  }
}

TEST(QSortTest, SortsLargestFirstForSmallAndLargeArrays) {
  SIRand(3);
  for (int n : {0, 1, 2, 7, 8, 9, 31, 1000}) {
    std::vector<float> v(n);
    for (float& x : v) x = static_cast<float>(IRand() % 200) / 8.0f;
    evoQSort(v.data(), static_cast<std::int16_t>(n), Larger);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end(), std::greater<float>())) << n;
  }
}

TEST(QSortTest, TolerantTiesEndInShuffledOrder) {
  // 1.0 and 1.00005 compare equal, so either may come first; 5.0 always leads.
  bool saw_each_order[2] = {false, false};
  for (int seed = 1; seed <= 20; ++seed) {
    SIRand(static_cast<std::int16_t>(seed));
    float v[3] = {1.0f, 5.0f, 1.00005f};
    evoQSort(v, 3, Larger);
    EXPECT_EQ(v[0], 5.0f);
    saw_each_order[v[1] == 1.0f] = true;
  }
  EXPECT_TRUE(saw_each_order[0] && saw_each_order[1]);
}

// A record that owns storage, as the trade bot's partner records do.
struct Owning {
  float key;
  evoBitVector history;
};
int LargerKey(const Owning* a, const Owning* b) { return CompareFloats(a->key, b->key); }

TEST(QSortTest, RecordsKeepTheirOwnStorage) {
  std::vector<Owning> records(20);
  for (int i = 0; i < 20; ++i) {
    records[i].key = static_cast<float>((i * 7) % 20);
    records[i].history[i] = static_cast<signed char>(i + 1);
  }
  SIRand(11);
  evoQSort(records.data(), 20, LargerKey);
  for (int rank = 0; rank < 20; ++rank) {
    const Owning& r = records[rank];
    EXPECT_EQ(r.key, 19.0f - rank);
    int original = 0;
    while ((original * 7) % 20 != static_cast<int>(r.key)) ++original;
    EXPECT_EQ(records[rank].history.Size(), original + 4);
    EXPECT_EQ(records[rank].history[original], original + 1);
  }
}

}  // namespace
