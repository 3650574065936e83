#include "application/traits.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/behaviour.h"
#include "application/test_traders.h"

// Failures show a profile as its family and values.
void PrintTo(const Traits& t, std::ostream* os) {
  *os << FamilyOf(t) << ' ' << t.coopRandom;
  for (const std::optional<double>& p : t.p) *os << ' ' << (p ? std::to_string(*p) : "-");
}

namespace {

constexpr std::optional<double> kEmpty;

TraderMachine Raw(int m, int s, std::vector<std::int16_t> table) {
  return {static_cast<std::int16_t>(m), static_cast<std::int16_t>(s), std::move(table)};
}

// FsmMemory m, one state: cooperates exactly when the oldest of the m
// partner moves it sees was a cooperation, so from trade m + 1 on it repeats
// the partner's move m trades earlier.
TraderMachine Delayed(int m) {
  std::vector<std::int16_t> table;
  for (int h = 0; h < 1 << m; ++h) table.push_back(static_cast<std::int16_t>(h & 1));
  return Raw(m, 0, table);
}

// The delayed machine's profile, by hand: with delay d >= 2 its move t + 1
// is c for t < d and a fresh partner move from t = d on, independent of
// its move t and of the partner's move t. So with own move c, the next one
// is c in each of the trades 1 .. d - 1, with 1/2 in trade d, and with 1/2
// in the 63 - d trades after, where own move c has probability 1/2:
// p_cc = p_cd = ((d - 1) + 1/2 + (63 - d) / 4) / (d + (63 - d) / 2)
// = (3d + 61) / (2d + 126). Own move d comes only from trade d + 1 on, so
// p_dc = p_dd = 1/2; and coop_random = (d + (64 - d) / 2) / 64.
struct HandCase {
  const char* what;
  Behaviour machine;
  const char* family;
  double coopRandom;
  std::array<std::optional<double>, 4> p;  // cc, cd, dc, dd
};

TEST(TraitsTest, MachinesWithProfilesKnownByHand) {
  const HandCase cases[] = {
      // clang-format off
      {"AllC", Named("AllC"), "c11--", 1.0, {1.0, 1.0, kEmpty, kEmpty}},
      {"AllD", Named("AllD"), "d--00", 0.0, {kEmpty, kEmpty, 0.0, 0.0}},
      // From trade 2 on each of its two states has probability 1/2.
      {"TitForTat", Named("TitForTat"), "c1010", 65.0 / 128, {1.0, 0.0, 1.0, 0.0}},
      {"SuspiciousTitForTat", Named("SuspiciousTitForTat"), "d1010", 63.0 / 128,
       {1.0, 0.0, 1.0, 0.0}},
      // Still cooperating at trade t with probability 2^-(t-1): 2 - 2^-63
      // cooperations expected, whose share rounds to 1/32. Every p is
      // exact: cooperation lasts exactly while the partner cooperates.
      {"Grim", Named("Grim"), "c1000", 1.0 / 32, {1.0, 0.0, 0.0, 0.0}},
      // The same state probabilities as TitForTat.
      {"WinStayLoseShift", Named("WinStayLoseShift"), "c1001", 65.0 / 128, {1.0, 0.0, 0.0, 1.0}},
      // States 0, 1, 2 (the partner's last defections) have probabilities
      // 1, 0, 0 in trade 1, 1/2, 1/2, 0 in trade 2, and 1/2, 1/4, 1/4 from
      // then on. Own c is followed by c after a defection only from state
      // 0: 32 of 47.75 expected trades in state 0 or 1, 128 / 191.
      {"TitForTwoTats", Named("TitForTwoTats"), "c1110", 97.0 / 128,
       {1.0, 128.0 / 191, 1.0, 0.0}},
      {"two partner moves in its history: FsmMemory 2", BehaviourOf(Delayed(2)), "c1111",
       66.0 / 128, {67.0 / 130, 67.0 / 130, 0.5, 0.5}},
      // Its state holds the negated latest move it saw, which is one trade
      // old when its next move reads it: the same behaviour.
      {"two partner moves, the older one in its state", BehaviourOf(Raw(1, 1, {3, 1, 2, 0})),
       "c1111", 66.0 / 128, {67.0 / 130, 67.0 / 130, 0.5, 0.5}},
      // Grim in states 0 and 1 of four; states 2 and 3 hold noise but are
      // never reached, since no entry of states 0 and 1 leads there.
      {"states never reached", BehaviourOf(Raw(1, 2, {2, 1, 2, 2, 5, 7, 1, 6})), "c1000",
       1.0 / 32, {1.0, 0.0, 0.0, 0.0}},
      // FsmMemory 0: the move bit is the low bit of the next state, so
      // states 0, 1, 3, 2 in a cycle play c c d d whatever the partner
      // does. Of its 63 first moves, 32 are c, half of them followed by c,
      // and 31 are d, 15 of them followed by c: an exact 1/2 reads as 1.
      {"FsmMemory 0", BehaviourOf(Raw(0, 2, {1, 3, 0, 2})), "c1100", 0.5,
       {0.5, 0.5, 15.0 / 31, 15.0 / 31}},
      // The largest genome, FsmMemory 11 with one state: 2048 states, all
      // of them distinct.
      {"FsmMemory 11, M + S = 11", BehaviourOf(Delayed(11)), "c1111", 75.0 / 128,
       {47.0 / 74, 47.0 / 74, 0.5, 0.5}},
      // clang-format on
  };
  for (const HandCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Traits traits = TraitsOf(c.machine);
    EXPECT_EQ(traits.firstCooperates, c.family[0] == 'c');
    EXPECT_EQ(traits.coopRandom, c.coopRandom);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(traits.p[k], c.p[k]) << "p " << k;
    EXPECT_EQ(FamilyOf(traits), c.family);
    EXPECT_EQ(TraitsOf(Minimal(c.machine)), traits);
  }
  EXPECT_EQ(Minimal(BehaviourOf(Raw(1, 1, {3, 1, 2, 0}))), Minimal(BehaviourOf(Delayed(2))));
  EXPECT_EQ(Minimal(BehaviourOf(Delayed(11))).states.size(), 2048u);
}

// While the partner has cooperated in every trade before, plays c at trade
// t exactly when t is one of the trades given; defects from the partner's
// first defection on. So it cooperates at such t with probability
// 2^-(t-1): coop_random is the sum of 2^-(t-1) over the trades given,
// divided by 64.
Behaviour CooperatingWhileThePartnerDoesIn(std::vector<int> trades) {
  constexpr std::int32_t kLast = kTraitTrades;
  Behaviour b;
  for (std::int32_t k = 0; k < kLast; ++k) {
    const bool cooperates = std::count(trades.begin(), trades.end(), k + 1) > 0;
    b.states.push_back({cooperates, k + 1 < kLast ? k + 1 : kLast, kLast});
  }
  b.states.push_back({false, kLast, kLast});
  return b;
}

TEST(TraitsTest, AShareHalfwayBetweenTwoDoublesRoundsToTheEvenOne) {
  // (2^-0 + 2^-53) / 64 = 2^-6 + 2^-59: halfway between 2^-6 and the next
  // double 2^-6 + 2^-58; 2^-6 has the even last bit.
  EXPECT_EQ(TraitsOf(CooperatingWhileThePartnerDoesIn({1, 54})).coopRandom, std::ldexp(1.0, -6));
  // (2^-0 + 2^-52 + 2^-53) / 64 is halfway between 2^-6 + 2^-58 (odd) and
  // 2^-6 + 2^-57 (even).
  EXPECT_EQ(TraitsOf(CooperatingWhileThePartnerDoesIn({1, 53, 54})).coopRandom,
            std::ldexp(1.0, -6) + std::ldexp(1.0, -57));
  // Just above halfway, by 2^-63 / 64: up.
  EXPECT_EQ(TraitsOf(CooperatingWhileThePartnerDoesIn({1, 54, 64})).coopRandom,
            std::ldexp(1.0, -6) + std::ldexp(1.0, -58));
}

// A plain Monte Carlo reading of the same profile. Per sample a fresh
// random partner; a trade t drawn uniformly from 1 .. 64 samples the share
// of cooperations, a trade u drawn from 1 .. 63 samples the outcome at u
// and the move after it (a uniform u weighs every trade alike, as the sums
// over t do). Samples are independent, so each estimate is a binomial
// proportion.
struct Sampled {
  int samples = 0;
  int firstCooperations = 0;
  int cooperations = 0;
  std::array<int, 4> outcomes{};  // cc, cd, dc, dd
  std::array<int, 4> answered{};  // of those, followed by own c
};

Sampled Sample(const Behaviour& b, int samples, std::mt19937_64& rng) {
  Sampled s;
  s.samples = samples;
  std::uniform_int_distribution<int> trade(1, kTraitTrades);
  std::uniform_int_distribution<int> outcomeTrade(1, kTraitTrades - 1);
  for (int i = 0; i < samples; ++i) {
    const std::uint64_t partner = rng();  // bit k - 1: cooperation in trade k
    const int t = trade(rng);
    const int u = outcomeTrade(rng);
    std::int32_t state = b.start;
    std::size_t outcome = 0;
    for (int k = 1; k <= std::max(t, u + 1); ++k) {
      const Behaviour::State& now = b.states[static_cast<std::size_t>(state)];
      const bool partnerCooperates = (partner >> (k - 1) & 1) != 0;
      if (k == 1 && now.cooperates) ++s.firstCooperations;
      if (k == t && now.cooperates) ++s.cooperations;
      if (k == u + 1) {
        ++s.outcomes[outcome];
        if (now.cooperates) ++s.answered[outcome];
      }
      if (k == u) outcome = (now.cooperates ? 0 : 2) + (partnerCooperates ? 0 : 1);
      state = partnerCooperates ? now.onC : now.onD;
    }
  }
  return s;
}

// An estimate of p from n samples lies within five standard errors, and
// one count more where p is neither 0 nor 1 (a rare event seen once); where
// p is 0 or 1 the estimate must be exact. True whether it counts as
// nontrivial: p strictly between 0 and 1, seen in enough samples.
bool ExpectProportion(double p, int hits, int n, const std::string& what) {
  const double estimate = static_cast<double>(hits) / n;
  const double sd = std::sqrt(p * (1.0 - p) / n);
  const double tolerance = sd > 0.0 ? 5.0 * sd + 1.0 / n : 0.0;
  EXPECT_LE(std::abs(estimate - p), tolerance) << what << ": " << hits << " of " << n;
  return sd > 0.0 && n >= 1000;
}

TEST(TraitsTest, ExactProfilesAgreeWithMonteCarloOnRandomMachines) {
  std::mt19937_64 rng(16);
  constexpr int kSamples = 20000;
  int nontrivial = 0;
  // Random machines of up to 64 entries, and last one of the largest genome.
  for (int n = 0; n <= 40; ++n) {
    const int m = n == 40 ? 1 : static_cast<int>(rng() % 4);
    const int s = n == 40 ? 10 : static_cast<int>(rng() % 4);
    const Behaviour full = BehaviourOf(RandomMachineOf(rng, m, s));
    const Behaviour minimal = Minimal(full);
    SCOPED_TRACE(MachineText(minimal));
    const Traits traits = TraitsOf(full);
    ASSERT_EQ(TraitsOf(minimal), traits);
    const Sampled sampled = Sample(full, kSamples, rng);
    EXPECT_EQ(sampled.firstCooperations, traits.firstCooperates ? kSamples : 0);
    nontrivial +=
        ExpectProportion(traits.coopRandom, sampled.cooperations, kSamples, "coop_random");
    for (std::size_t k = 0; k < 4; ++k) {
      const std::string what = "p " + std::to_string(k);
      if (!traits.p[k]) {
        EXPECT_EQ(sampled.outcomes[k], 0) << what << " is empty";
      } else if (sampled.outcomes[k] > 0) {
        nontrivial +=
            ExpectProportion(*traits.p[k], sampled.answered[k], sampled.outcomes[k], what);
      }
    }
  }
  EXPECT_GT(nontrivial, 60);  // most comparisons were more than 0 and 1
}

TEST(TraitsOfBotsTest, RowsNameTheTraderAndItsProfileAndDrawNothing) {
  int draws = -1;
  const std::string file =
      KnownTradersFile(TraitsHeader(), [](xchTradeBot& bot) { return TraitsRow(7, bot); }, &draws);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(file,
            "generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,p_cd,p_dc,p_dd\n"
            "7,PureBuyer 1,PureBuyer,2,TitForTat,c1010,c,0.5078125,1,0,1,0\n"
            "7,PureSeller 1,PureSeller,1,AllD,d--00,d,0,,,0,0\n"
            "7,BuyerSeller 1,BuyerSeller,2,other,c0011,c,0.5,0,0,1,1\n");
}

}  // namespace
