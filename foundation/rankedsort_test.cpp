#include "foundation/rankedsort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/draw_counter.h"
#include "foundation/evocore.h"
#include "foundation/qsort.h"
#include "foundation/random.h"

namespace {

TEST(RankedStepsTest, ShuffleTakesTheRemainderOfEveryDrawAndDivisor) {
  // Lists of 64 meet every divisor of the ranked sort's shuffles, 2 to 64,
  // in every lane; each draw in all of them.
  std::int16_t draws[64];
  std::int32_t places[64];
  for (int r = 0; r <= 32766; ++r) {
    std::fill(draws, draws + 64, static_cast<std::int16_t>(r));
    for (int n : {64, 63, 62, 61}) {
      evo_ranked_detail::ShufflePlaces(draws, n, places);
      for (int i = 0; i < n - 1; ++i) ASSERT_EQ(places[i], i + r % (n - i)) << "r " << r << ", n " << n << ", i " << i;
    }
  }
}

// The reference: the shuffle and the quicksort written out step by step,
// plainly, with checked indexing, on values tagged with their first
// position.
struct Tagged {
  float value;
  int tag;
};

void ReferenceSort(std::vector<Tagged>& v) {
  const int n = static_cast<int>(v.size());
  for (int i = 0; i + 1 < n; ++i) {
    const auto r = static_cast<std::uint16_t>(IRand());
    const auto j = static_cast<std::uint16_t>(i + r % static_cast<std::uint16_t>(n - i));
    std::swap(v.at(i), v.at(j));
  }
  auto cmp = [&](int a, int b) { return CompareFloats(v.at(a).value, v.at(b).value); };
  auto exchange = [&](int a, int b) { std::swap(v.at(a), v.at(b)); };
  std::vector<std::pair<int, int>> pending;
  int lo = 0;
  int hi = n;
  for (;;) {
    if (hi - lo > 7) {
      exchange(lo + (hi - lo) / 2, lo);
      int i = lo + 1;
      int j = hi - 1;
      if (cmp(i, j) > 0) exchange(i, j);
      if (cmp(lo, j) > 0) exchange(lo, j);
      if (cmp(i, lo) > 0) exchange(i, lo);
      for (;;) {
        do i = i + 1; while (cmp(i, lo) < 0);
        do j = j - 1; while (cmp(j, lo) > 0);
        if (i > j) break;
        exchange(i, j);
      }
      exchange(lo, j);
      if (j - lo > hi - i) {
        pending.push_back({lo, j});
        lo = i;
      } else {
        pending.push_back({i, hi});
        hi = j;
      }
    } else {
      for (int k = lo + 1; k <= hi - 1; ++k) {
        int m = k - 1;
        while (cmp(m, m + 1) > 0) {
          exchange(m, m + 1);
          if (m == lo) break;
          m = m - 1;
        }
      }
      if (pending.empty()) return;
      lo = pending.back().first;
      hi = pending.back().second;
      pending.pop_back();
    }
  }
}

// Value patterns of the sorts in use: exact ties, chains of values each
// within the tolerance of the next (so equality is not transitive), negative
// values, partner lists where nearly everything is the initial expectation,
// values that all compare equal without being the same (NaN among them),
// mostly infinities, and anything at all.
float Ties(std::mt19937& g) {
  static const float kValues[] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f};
  return kValues[g() % 5];
}
float Chains(std::mt19937& g) { return 1.0f + 0.00006f * static_cast<float>(g() % 12); }
float Negatives(std::mt19937& g) {
  return -static_cast<float>(g() % 50) / 16.0f - 0.00005f * static_cast<float>(g() % 3);
}
float MostlyInitial(std::mt19937& g) {
  return g() % 20 != 0 ? 1.0f : static_cast<float>(static_cast<int>(g() % 400) - 200) / 64.0f;
}
float NearlyEqual(std::mt19937& g) {
  return g() % 50 == 0 ? NAN : 1.0f + 0.00001f * static_cast<float>(g() % 9);
}
float MostlyInfinite(std::mt19937& g) {
  switch (g() % 60) {
    case 0: return NAN;
    case 1: return -INFINITY;
    case 2: return 1.0f;
    default: return INFINITY;
  }
}
float Anything(std::mt19937& g) {
  switch (g() % 40) {
    case 0: return INFINITY;
    case 1: return -INFINITY;
    case 2: return NAN;
    case 3: return -0.0f;
    default: return std::ldexp(static_cast<float>(static_cast<int>(g() % 2001) - 1000), static_cast<int>(g() % 20) - 10);
  }
}

// Classes a hundredth apart whose keys differ by a few units in the last
// place, as running means of the same payoffs taken in another order give.
float NearTies(std::mt19937& g) {
  return 1.0f - 0.01f * static_cast<float>(g() % 6) + 1.2e-7f * static_cast<float>(g() % 3);
}
// Classes whose keys spread over most of the tolerance, and apart by little
// more than it: lists that need the keys compared class by class.
float WideTies(std::mt19937& g) {
  return 1.0f + 0.00025f * static_cast<float>(g() % 5) + 0.00004f * static_cast<float>(g() % 3);
}
// Keys that all differ by far more than the tolerance: every sort gives the
// one order.
float Distinct(std::mt19937& g) { return static_cast<float>(g() % 100000) / 64.0f; }

// How a list of drawn values is laid out before its sort: as drawn; in
// order, as the partner lists are after their last sort; or in order with
// some keys changed since: raised or lowered, far or by less than the
// tolerance, next to each other or apart, one to a dozen of them (more than
// a ranking sets aside).
enum class Layout { kDrawn, kInOrder, kFewChanged };

std::vector<Tagged> LaidOut(std::vector<Tagged> values, Layout layout, std::mt19937& g) {
  if (layout == Layout::kDrawn) return values;
  std::stable_sort(values.begin(), values.end(), [](const Tagged& a, const Tagged& b) { return a.value > b.value; });
  if (layout == Layout::kFewChanged && !values.empty()) {
    static const float kChanges[] = {0.5f, -0.5f, 3.0f, -3.0f, 0.00005f, -0.00005f};
    const int changes = g() % 4 != 0 ? 1 + static_cast<int>(g() % 3) : 1 + static_cast<int>(g() % 12);
    const std::size_t first = g() % values.size();
    const bool together = g() % 3 == 0;
    for (int c = 0; c < changes; ++c) {
      const std::size_t at = together ? (first + static_cast<std::size_t>(c)) % values.size() : g() % values.size();
      values[at].value += kChanges[g() % std::size(kChanges)];
    }
  }
  for (int k = 0; k < static_cast<int>(values.size()); ++k) values[k].tag = k;
  return values;
}

// The ranked sort in both its forms, where the processor has the wide one.
class QSortReferenceTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !evo_ranked_detail::WideRankedSortAvailable()) GTEST_SKIP() << "no AVX-512 VBMI2 here";
    evo_ranked_detail::UseWideRankedSort(GetParam());
  }
  void TearDown() override { evo_ranked_detail::UseWideRankedSort(true); }
};

INSTANTIATE_TEST_SUITE_P(RankedForms, QSortReferenceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Plain"; });

TEST_P(QSortReferenceTest, SameOrderAndDrawsAsThePlainReference) {
  using Pattern = float (*)(std::mt19937&);
  const Pattern patterns[] = {Ties,           Chains,   Negatives, MostlyInitial, NearlyEqual,
                              MostlyInfinite, Anything, NearTies,  WideTies,      Distinct};
  // Every size up to 200, so each side of the ranked sort's limits (8 and
  // 64 elements) and every partition size below them; then larger lists.
  std::vector<int> counts;
  for (int n = 0; n <= 200; ++n) counts.push_back(n);
  for (int n = 233; n < 2000; n += 97) counts.push_back(n);
  counts.push_back(2000);
  std::mt19937 g(12345);
  for (int n : counts) {
    for (int p = 0; p < static_cast<int>(std::size(patterns)); ++p) {
      for (Layout layout : {Layout::kDrawn, Layout::kInOrder, Layout::kFewChanged}) {
        if (n > 200 && layout != Layout::kDrawn) continue;
        std::vector<Tagged> drawn(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) drawn[k] = {patterns[p](g), k};
        const std::vector<Tagged> values = LaidOut(drawn, layout, g);
        const auto seed = static_cast<std::int16_t>(g() % 30000);
        std::vector<Tagged> expected = values;
        const int expectedDraws = CountDraws([&] { ReferenceSort(expected); }, seed);
        // Through the comparison's full result, and through its own answers
        // and its key, which open the faster paths.
        std::vector<Tagged> actual = values;
        const int draws = CountDraws(
            [&] {
              evoQSort(actual.data(), static_cast<std::int16_t>(n),
                       [](const Tagged* a, const Tagged* b) { return CompareFloats(a->value, b->value); });
            },
            seed);
        std::vector<Tagged> byMember = values;
        EXPECT_EQ(CountDraws([&] { evoQSort(byMember.data(), static_cast<std::int16_t>(n), ByFloatMember<&Tagged::value>{}); },
                             seed),
                  expectedDraws);
        EXPECT_EQ(draws, expectedDraws) << n;
        std::vector<int> expectedTags, actualTags, byMemberTags;
        for (const Tagged& t : expected) expectedTags.push_back(t.tag);
        for (const Tagged& t : actual) actualTags.push_back(t.tag);
        for (const Tagged& t : byMember) byMemberTags.push_back(t.tag);
        const auto where = ::testing::Message() << "n = " << n << ", pattern " << p << ", layout " << static_cast<int>(layout);
        ASSERT_EQ(actualTags, expectedTags) << where;
        ASSERT_EQ(byMemberTags, expectedTags) << where << ", by member";
      }
    }
  }
}

// Lists sorted together, as the offers' sorts are: the same orders and draws
// as the lists sorted one after the other, whether they rank or not (chains,
// NaN, sizes outside the ranked sort's), and in groups of any size.
TEST_P(QSortReferenceTest, ListsSortedTogetherAsOneAfterTheOther) {
  using Pattern = float (*)(std::mt19937&);
  const Pattern patterns[] = {Ties, MostlyInitial, NearTies, WideTies, Chains, NearlyEqual, Distinct};
  const int sizes[] = {2, 7, 8, 9, 24, 33, 48, 63, 64, 65, 100};
  std::mt19937 g(4242);
  for (int trial = 0; trial < 400; ++trial) {
    const int lists = 1 + static_cast<int>(g() % 9);
    std::vector<std::vector<Tagged>> expected, actual;
    for (int k = 0; k < lists; ++k) {
      const int n = sizes[g() % std::size(sizes)];
      const Pattern pattern = patterns[g() % std::size(patterns)];
      std::vector<Tagged> drawn(static_cast<std::size_t>(n));
      for (int t = 0; t < n; ++t) drawn[t] = {pattern(g), t};
      expected.push_back(LaidOut(drawn, static_cast<Layout>(g() % 3), g));
    }
    actual = expected;
    const auto seed = static_cast<std::int16_t>(g() % 30000);
    const int expectedDraws = CountDraws(
        [&] {
          for (std::vector<Tagged>& list : expected) ReferenceSort(list);
        },
        seed);
    std::vector<Tagged*> bases;
    std::vector<std::int16_t> counts;
    for (std::vector<Tagged>& list : actual) {
      bases.push_back(list.data());
      counts.push_back(static_cast<std::int16_t>(list.size()));
    }
    const int draws = CountDraws(
        [&] { evoQSortEach(bases.data(), counts.data(), lists, ByFloatMember<&Tagged::value>{}); }, seed);
    ASSERT_EQ(draws, expectedDraws) << "trial " << trial;
    for (int k = 0; k < lists; ++k) {
      std::vector<int> expectedTags, actualTags;
      for (const Tagged& t : expected[k]) expectedTags.push_back(t.tag);
      for (const Tagged& t : actual[k]) actualTags.push_back(t.tag);
      ASSERT_EQ(actualTags, expectedTags) << "trial " << trial << ", list " << k << " of " << lists;
    }
  }
}

// The wide ranked sort against the plain one on ranked items themselves,
// ranks included: every length up to 64, one class to one fewer than the
// items (a list with every rank once takes neither), groups of lists.
TEST(RankedStepsTest, WideFormGivesThePlainItems) {
  if (!evo_ranked_detail::WideRankedSortAvailable()) GTEST_SKIP() << "no AVX-512 VBMI2 here";
  using evo_ranked_detail::kRankedRoom;
  std::mt19937 g(99);
  for (int trial = 0; trial < 4000; ++trial) {
    const int lists = 1 + static_cast<int>(g() % evo_ranked_detail::kRankedGroup);
    std::vector<std::vector<std::uint16_t>> plain(lists, std::vector<std::uint16_t>(kRankedRoom));
    std::vector<evo_ranked_detail::RankedItems> group(lists);
    for (int k = 0; k < lists; ++k) {
      const int n = evo_ranked_detail::kRankedMin + static_cast<int>(g() % (64 - evo_ranked_detail::kRankedMin + 1));
      const int classes = 1 + static_cast<int>(g() % (n - 1));
      // Ranks in order, each class at least once, as RankKeys writes them.
      std::vector<int> ranks(n);
      for (int t = 0; t < n; ++t) ranks[t] = t < classes ? t : static_cast<int>(g() % classes);
      std::sort(ranks.begin(), ranks.end());
      for (int t = 0; t < n; ++t) plain[k][t] = static_cast<std::uint16_t>(ranks[t] << evo_ranked_detail::kRankShift | t);
      group[k] = {nullptr, n, classes};
    }
    std::vector<std::vector<std::uint16_t>> wide = plain;
    for (int k = 0; k < lists; ++k) group[k].items = wide[k].data();
    const auto seed = static_cast<std::int16_t>(g() % 30000);
    evo_ranked_detail::UseWideRankedSort(false);
    const int plainDraws = CountDraws(
        [&] {
          for (int k = 0; k < lists; ++k) evo_ranked_detail::SortRanked(plain[k].data(), group[k].n, group[k].classes);
        },
        seed);
    evo_ranked_detail::UseWideRankedSort(true);
    const int wideDraws = CountDraws([&] { evo_ranked_detail::SortRankedEach(group.data(), lists); }, seed);
    ASSERT_EQ(wideDraws, plainDraws) << trial;
    for (int k = 0; k < lists; ++k) {
      ASSERT_TRUE(std::equal(plain[k].begin(), plain[k].begin() + group[k].n, wide[k].begin()))
          << "trial " << trial << ", list " << k << ", n " << group[k].n << ", classes " << group[k].classes;
    }
  }
}

// A partner list after its last sort, in order class by class, with keys
// changed since: each list still ranks (a list that does not falls back to
// the slower sort), into the classes its keys make.
TEST(RankKeysTest, RanksListsInOrderWithSomeKeysChanged) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> changes;  // position, new key
  };
  // 48 keys: classes 3, 2, 1 and 0 (the initial expectation), twelve each.
  const Case cases[] = {
      {"none", {}},
      {"one lowered to another class", {{5, 0.0f}}},
      {"one raised to another class", {{40, 3.0f}}},
      {"one moved to a class of its own", {{20, 1.5f}}},
      {"one moved within the tolerance of its class", {{30, 1.00008f}}},
      {"the first lowered", {{0, 0.0f}}},
      {"the last raised", {{47, 3.0f}}},
      {"the last lowered below all", {{47, -2.0f}}},
      {"two neighbours moved apart", {{10, 0.0f}, {11, 3.0f}}},
      {"two neighbours lowered", {{3, 1.0f}, {4, 0.0f}}},
      {"four scattered", {{2, 1.0f}, {17, 3.0f}, {29, -1.0f}, {44, 2.0f}}},
      {"two moved between the same two classes", {{3, 1.4f}, {8, 1.6f}}},
      {"a dozen, more than are set aside", {{0, 0.f}, {4, 0.f}, {8, 0.f}, {12, 0.f}, {16, 3.f}, {20, 3.f},
                                            {28, 0.f}, {32, 3.f}, {36, 3.f}, {40, 1.f}, {44, 3.f}, {46, 2.f}}},
  };
  for (const Case& c : cases) {
    float keys[64 + 3];
    for (int t = 0; t < 48; ++t) keys[t] = static_cast<float>(3 - t / 12);
    for (const auto& [at, key] : c.changes) keys[at] = key;
    // The classes: the distinct keys, larger first, within the tolerance
    // counting as one.
    std::vector<float> distinct(keys, keys + 48);
    std::sort(distinct.begin(), distinct.end(), std::greater<>());
    distinct.erase(std::unique(distinct.begin(), distinct.end(), [](float a, float b) { return !FloatsBefore(a, b); }),
                   distinct.end());
    std::uint16_t items[evo_ranked_detail::kRankedRoom] = {};
    const std::vector<float> given(keys, keys + 48);
    ASSERT_EQ(evo_ranked_detail::RankKeys(keys, 48, items), static_cast<int>(distinct.size())) << c.what;
    for (int t = 0; t < 48; ++t) {
      const int rank = static_cast<int>(std::find_if(distinct.begin(), distinct.end(),
                                                     [&](float d) { return !FloatsBefore(d, given[t]); }) -
                                        distinct.begin());
      ASSERT_EQ(items[t], rank << evo_ranked_detail::kRankShift | t) << c.what << ", key " << t;
    }
  }
}

#if defined(__SSE2__)
// The vector forms of the ranked sort's steps against their plain forms, on
// inputs that reach every lane and chunk.
TEST(RankedStepsTest, VectorFormsGiveThePlainResults) {
  std::mt19937 g(777);
  for (int trial = 0; trial < 3000; ++trial) {
    const int classes = 1 + static_cast<int>(g() % 8);
    std::uint16_t items[evo_ranked_detail::kRankedRoom] = {};
    for (int k = 0; k < evo_ranked_detail::kRankedMax; ++k) {
      items[k] = static_cast<std::uint16_t>((g() % classes) << evo_ranked_detail::kRankShift | k);
    }
    const int count = 1 + static_cast<int>(g() % 63);
    const int p = static_cast<int>(g() % classes);
    std::uint64_t plainBefore, plainAfterDown, vectorBefore, vectorAfterDown;
    evo_ranked_detail::StopMasksPlain(items, count, p, plainBefore, plainAfterDown);
    evo_ranked_detail::StopMasksVector(items, count, p, vectorBefore, vectorAfterDown);
    ASSERT_EQ(vectorBefore, plainBefore) << trial;
    ASSERT_EQ(vectorAfterDown, plainAfterDown) << trial;
    for (int b = 0; b < 64; ++b) {
      const int rank = items[b] >> evo_ranked_detail::kRankShift;
      ASSERT_EQ(plainBefore >> b & 1, b < count && rank >= p) << trial << ", item " << b;
      ASSERT_EQ(plainAfterDown >> (63 - b) & 1, b < count && rank <= p) << trial << ", item " << b;
    }

    // The parts' sorts also with ranks up to the highest a sorted list has.
    if (trial % 2 == 1) {
      for (int k = 0; k < 16; ++k) items[k] = static_cast<std::uint16_t>((g() % 63) << evo_ranked_detail::kRankShift | g() % 64);
    }
    const int s = 2 + static_cast<int>(g() % 6);
    std::uint16_t plain[16], vector[16];
    std::copy(items, items + 16, plain);
    std::copy(items, items + 16, vector);
    evo_ranked_detail::SortLeafPlain(plain, s);
    evo_ranked_detail::SortLeafVector(vector, s);
    ASSERT_TRUE(std::equal(plain, plain + 16, vector)) << trial;
    std::stable_sort(items, items + s, [](std::uint16_t a, std::uint16_t b) { return (a >> 8) < (b >> 8); });
    ASSERT_TRUE(std::equal(items, items + 16, plain)) << trial;

    const int n = evo_ranked_detail::kRankedMin + static_cast<int>(g() % (64 - evo_ranked_detail::kRankedMin + 1));
    float keys[64 + 3];
    for (int k = 0; k < n; ++k) keys[k] = trial % 3 == 0 ? NearTies(g) : trial % 3 == 1 ? WideTies(g) : Anything(g);
    std::sort(keys, keys + n, std::greater<float>());
    keys[n] = keys[n + 1] = keys[n + 2] = keys[n - 1];
    std::uint64_t plainStarts, plainBreaks, vectorStarts, vectorBreaks;
    evo_ranked_detail::RunMasksPlain(keys, n, plainStarts, plainBreaks);
    evo_ranked_detail::RunMasksVector(keys, n, vectorStarts, vectorBreaks);
    const std::uint64_t inside = (std::uint64_t{2} << (n - 1)) - 2;
    ASSERT_EQ(vectorStarts & inside, plainStarts & inside) << trial;
    ASSERT_EQ(vectorBreaks & inside, plainBreaks & inside) << trial;
  }
}
#endif

}  // namespace
