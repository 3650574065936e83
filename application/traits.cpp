#define EVO_MODULE "TRAITS"
#include "application/traits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "application/csv.h"
#include "application/xchbot.h"
#include "foundation/evocore.h"

namespace {

// An unsigned integer of 128 bits: the sums over the trades need up to 70,
// their quotients up to 124.
struct Wide {
  std::uint64_t high = 0;
  std::uint64_t low = 0;

  // this = 2 * this + add. The sums are built by Horner's rule, one trade
  // per step, so that each trade's counts get the weight of its
  // probabilities' denominator.
  void TwiceAndAdd(std::uint64_t add) {
    high = high << 1 | low >> 63;
    low <<= 1;
    low += add;
    if (low < add) ++high;
  }
  bool IsZero() const { return high == 0 && low == 0; }
  int BitLength() const {
    return high != 0 ? 128 - std::countl_zero(high) : 64 - std::countl_zero(low);
  }
  // REQUIRES: 0 <= k < 128 - BitLength().
  Wide ShiftedLeft(int k) const {
    if (k == 0) return *this;
    if (k >= 64) return {low << (k - 64), 0};
    return {high << k | low >> (64 - k), low << k};
  }
  // Within a few units of the value; exact below 2^53.
  double Approximately() const {
    return std::ldexp(static_cast<double>(high), 64) + static_cast<double>(low);
  }

  friend bool operator==(const Wide&, const Wide&) = default;
  friend bool operator<(const Wide& a, const Wide& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  }
  // Modulo 2^128; the callers stay in range.
  friend Wide operator+(const Wide& a, const Wide& b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
  }
  friend Wide operator-(const Wide& a, const Wide& b) {
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
  }
  // q * b, from 32-bit halves.
  friend Wide operator*(std::uint64_t q, const Wide& b) {
    constexpr std::uint64_t kHalf = 0xffffffffu;
    const std::uint64_t q0 = q & kHalf, q1 = q >> 32, b0 = b.low & kHalf, b1 = b.low >> 32;
    const std::uint64_t p00 = q0 * b0, p01 = q0 * b1, p10 = q1 * b0, p11 = q1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & kHalf) + (p10 & kHalf);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32) + q * b.high,
            middle << 32 | (p00 & kHalf)};
  }
};

// The double nearest to a / b, ties to even. The quotient's leading 54 or
// 55 bits, q = floor(a * 2^k / b), come from a floating-point estimate that
// is off by a few units at most and is then corrected by exact integer
// steps; the rest of the division only tells whether anything is left.
// REQUIRES: 0 < b < 2^70, a <= b.
double Nearest(const Wide& a, const Wide& b) {
  if (a == b) return 1.0;
  if (a.IsZero()) return 0.0;
  // a / b lies in [2^(la - lb - 1), 2^(la - lb + 1)) for bit lengths la,
  // lb, so q lies in [2^53, 2^55); a * 2^k < 2^(54 + lb) <= 2^124.
  const int k = 54 + b.BitLength() - a.BitLength();
  const Wide scaled = a.ShiftedLeft(k);
  auto q = static_cast<std::uint64_t>(scaled.Approximately() / b.Approximately());
  Wide product = q * b;
  while (scaled < product) {
    --q;
    product = product - b;
  }
  Wide rest = scaled - product;
  while (!(rest < b)) {
    ++q;
    rest = rest - b;
  }
  // Keep 54 bits: a double's 53 and the rounding bit below them.
  bool sticky = !rest.IsZero();
  int places = k;
  if (q >> 54 != 0) {
    sticky = sticky || (q & 1) != 0;
    q >>= 1;
    --places;
  }
  const bool half = (q & 1) != 0;
  q >>= 1;
  --places;
  if (half && (sticky || (q & 1) != 0)) ++q;  // at most 2^53: exact
  return std::ldexp(static_cast<double>(q), -places);
}

// The machine as the propagation reads it: its cooperating states first,
// then the defecting ones, so that a state's own move needs no test; per
// state its successors and, per partner's move, a mask that keeps a count
// when the successor after that move cooperates. Masks instead of branches,
// since evolved machines follow no pattern a branch predictor could learn.
struct Propagation {
  struct Step {
    std::size_t onC, onD;
    std::uint64_t cooperatesOnC, cooperatesOnD;
  };
  std::vector<Step> steps;
  std::size_t cooperatingStates = 0;
  std::size_t start = 0;
};

Propagation PropagationOf(const Behaviour& b) {
  const std::size_t n = b.states.size();
  Propagation machine;
  std::vector<std::size_t> place(n);  // a state's place in steps
  for (const Behaviour::State& state : b.states) machine.cooperatingStates += state.cooperates;
  for (std::size_t s = 0, c = 0, d = machine.cooperatingStates; s < n; ++s) {
    place[s] = b.states[s].cooperates ? c++ : d++;
  }
  auto mask = [](bool keep) { return keep ? ~std::uint64_t{0} : 0; };
  machine.steps.resize(n);
  for (std::size_t s = 0; s < n; ++s) {
    const auto onC = static_cast<std::size_t>(b.states[s].onC);
    const auto onD = static_cast<std::size_t>(b.states[s].onD);
    machine.steps[place[s]] = {place[onC], place[onD], mask(b.states[onC].cooperates),
                               mask(b.states[onD].cooperates)};
  }
  machine.start = place[static_cast<std::size_t>(b.start)];
  return machine;
}

// The exact sums the profile divides. Those over t = 1 .. kTraitTrades - 1
// weigh a count at trade t with 2^(kTraitTrades - 1 - t), all to one scale,
// which the p's divide out. Within a trade each outcome xy has half the
// count of own move x, a factor the p's divide out too; so the two outcomes
// of a move share one sum.
struct Sums {
  Wide cooperating;              // own move c
  Wide defecting;                // own move d
  std::array<Wide, 4> answered;  // outcome xy followed by own c
  Wide cooperations;             // over all 64 trades, 2^63 times their expected number
};

Sums SumsOf(const Propagation& machine) {
  const std::size_t n = machine.steps.size();
  // ways[s] at trade t: how many of the partner's 2^(t-1) equally likely
  // move sequences before trade t lead to state s; 2^(t-1) in all.
  std::vector<std::uint64_t> ways(n, 0);
  std::vector<std::uint64_t> next(n, 0);
  ways[machine.start] = 1;
  // States [from, to), those that play x: into *xc and *xd the ways of
  // outcomes xc and xd followed by own c; all their ways returned.
  auto propagate = [&](std::size_t from, std::size_t to, std::uint64_t* xc, std::uint64_t* xd) {
    std::uint64_t onC = 0, onD = 0, all = 0;
    for (std::size_t s = from; s < to; ++s) {
      const std::uint64_t w = ways[s];
      const Propagation::Step& step = machine.steps[s];
      all += w;
      onC += w & step.cooperatesOnC;
      onD += w & step.cooperatesOnD;
      next[step.onC] += w;
      next[step.onD] += w;
    }
    *xc = onC;
    *xd = onD;
    return all;
  };
  Sums sums;
  for (int t = 1; t < kTraitTrades; ++t) {
    std::array<std::uint64_t, 4> answer{};
    sums.cooperating.TwiceAndAdd(propagate(0, machine.cooperatingStates, &answer[0], &answer[1]));
    propagate(machine.cooperatingStates, n, &answer[2], &answer[3]);
    for (std::size_t k = 0; k < 4; ++k) sums.answered[k].TwiceAndAdd(answer[k]);
    ways.swap(next);
    std::fill(next.begin(), next.end(), 0);
  }
  // All ways of trade t, 2^(t-1), weighed: 63 * 2^62 over the 63 trades.
  static_assert(kTraitTrades == 64, "all ways: 63 * 2^62");
  sums.defecting = Wide{0, 63}.ShiftedLeft(62) - sums.cooperating;
  std::uint64_t last = 0;  // cooperating ways of trade kTraitTrades
  for (std::size_t s = 0; s < machine.cooperatingStates; ++s) last += ways[s];
  sums.cooperations = sums.cooperating;
  sums.cooperations.TwiceAndAdd(last);
  return sums;
}

}  // namespace

Traits TraitsOf(const Behaviour& b) {
  EVO_ASSERT(b.start >= 0 && static_cast<std::size_t>(b.start) < b.states.size());
  const Sums sums = SumsOf(PropagationOf(b));
  Traits traits;
  traits.firstCooperates = b.states[static_cast<std::size_t>(b.start)].cooperates;
  // kTraitTrades * 2^(kTraitTrades - 1) = 2^69: the expected number of
  // cooperations to a share.
  static_assert(kTraitTrades == 64, "all moves: 64 * 2^63");
  traits.coopRandom = Nearest(sums.cooperations, Wide{std::uint64_t{1} << (69 - 64), 0});
  for (std::size_t k = 0; k < 4; ++k) {
    const Wide& outcomes = k < 2 ? sums.cooperating : sums.defecting;
    if (!outcomes.IsZero()) traits.p[k] = Nearest(sums.answered[k], outcomes);
  }
  return traits;
}

std::string FamilyOf(const Traits& traits) {
  std::string family(1, traits.firstCooperates ? 'c' : 'd');
  for (const std::optional<double>& p : traits.p) {
    family += !p ? '-' : *p >= 0.5 ? '1' : '0';
  }
  return family;
}

std::string TraitsHeader() {
  return "generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,p_cd,p_dc,"
         "p_dd\n";
}

std::string TraitsRow(std::int32_t generation, xchTradeBot& bot) {
  const Behaviour minimal = Minimal(BehaviourOf(MachineOf(bot)));
  const Traits traits = TraitsOf(minimal);
  std::string row = std::to_string(generation) + ',' + TraderColumns(bot, minimal) + ',' +
                    FamilyOf(traits) + ',' + (traits.firstCooperates ? 'c' : 'd') + ',' +
                    FormatDouble(traits.coopRandom);
  for (const std::optional<double>& p : traits.p) {
    row += ',';
    if (p) row += FormatDouble(*p);
  }
  row += '\n';
  return row;
}
