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

}  // namespace

Traits TraitsOf(const Behaviour& b) {
  const std::size_t n = b.states.size();
  EVO_ASSERT(b.start >= 0 && static_cast<std::size_t>(b.start) < n);
  // The machine as the propagation reads it, all of a state in one place:
  // its successors, a mask that keeps a count when the state cooperates, and
  // per outcome xy one that keeps it when the state plays x and its
  // successor after y cooperates. Masks instead of branches, since evolved
  // machines follow no pattern a branch predictor could learn.
  struct Step {
    std::size_t onC, onD;
    std::uint64_t cooperates;
    std::array<std::uint64_t, 4> answers;
  };
  std::vector<Step> steps;
  steps.reserve(n);
  auto mask = [](bool keep) { return keep ? ~std::uint64_t{0} : 0; };
  for (const Behaviour::State& state : b.states) {
    const auto onC = static_cast<std::size_t>(state.onC);
    const auto onD = static_cast<std::size_t>(state.onD);
    const bool c = state.cooperates;
    const bool nextOnC = b.states[onC].cooperates;
    const bool nextOnD = b.states[onD].cooperates;
    steps.push_back({onC, onD, mask(c),
                     {mask(c && nextOnC), mask(c && nextOnD), mask(!c && nextOnC),
                      mask(!c && nextOnD)}});
  }
  // ways[s] at trade t: how many of the partner's 2^(t-1) equally likely
  // move sequences before trade t lead to state s; 2^(t-1) in all, so the
  // cooperating ones and the others add up to that.
  std::vector<std::uint64_t> ways(n, 0);
  std::vector<std::uint64_t> next(n, 0);
  ways[static_cast<std::size_t>(b.start)] = 1;
  // Sums over t of a count at trade t times 2^(T - t): with T = kTraitTrades
  // for the cooperations, so 2^(T-1) times their expected number; with
  // T = kTraitTrades - 1 for the outcomes, all to one scale, which the p's
  // divide out. Within a trade each outcome xy has half the count of own
  // move x, a factor the p's divide out too; so the two outcomes of a move
  // share one sum.
  Wide cooperations;
  std::array<Wide, 2> ownMoves;  // own move c, d
  std::array<Wide, 4> answered;  // outcome xy followed by own c
  for (int t = 1; t < kTraitTrades; ++t) {
    std::uint64_t cooperating = 0;
    std::array<std::uint64_t, 4> answer{};
    for (std::size_t s = 0; s < n; ++s) {
      const std::uint64_t w = ways[s];
      const Step& step = steps[s];
      cooperating += w & step.cooperates;
      for (std::size_t k = 0; k < 4; ++k) answer[k] += w & step.answers[k];
      next[step.onC] += w;
      next[step.onD] += w;
    }
    cooperations.TwiceAndAdd(cooperating);
    ownMoves[0].TwiceAndAdd(cooperating);
    ownMoves[1].TwiceAndAdd((std::uint64_t{1} << (t - 1)) - cooperating);
    for (std::size_t k = 0; k < 4; ++k) answered[k].TwiceAndAdd(answer[k]);
    ways.swap(next);
    std::fill(next.begin(), next.end(), 0);
  }
  std::uint64_t cooperating = 0;  // in trade kTraitTrades
  for (std::size_t s = 0; s < n; ++s) cooperating += ways[s] & steps[s].cooperates;
  cooperations.TwiceAndAdd(cooperating);

  Traits traits;
  traits.firstCooperates = b.states[static_cast<std::size_t>(b.start)].cooperates;
  // kTraitTrades * 2^(kTraitTrades - 1) = 2^69: the expected number of
  // cooperations to a share.
  const Wide allMoves{std::uint64_t{1} << (69 - 64), 0};
  static_assert(kTraitTrades == 64, "allMoves is 64 * 2^63");
  traits.coopRandom = Nearest(cooperations, allMoves);
  for (std::size_t k = 0; k < 4; ++k) {
    const Wide& outcomes = ownMoves[k / 2];
    if (!outcomes.IsZero()) traits.p[k] = Nearest(answered[k], outcomes);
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
