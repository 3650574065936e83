#define EVO_MODULE "TRAITS"
#include "application/traits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "application/csv.h"
#include "application/xchbot.h"
#include "foundation/evocore.h"

namespace {

// An unsigned integer of 128 bits: the sums over the trades need up to 70.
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
  void Subtract(const Wide& other) {
    const std::uint64_t borrow = low < other.low ? 1 : 0;
    low -= other.low;
    high -= other.high + borrow;
  }
  bool IsZero() const { return high == 0 && low == 0; }
  friend bool operator==(const Wide&, const Wide&) = default;
  friend bool operator>=(const Wide& a, const Wide& b) {
    return a.high != b.high ? a.high > b.high : a.low >= b.low;
  }
};

// The double nearest to a / b, ties to even, by binary long division: the
// remainder stays below b, so doubling it cannot overflow. REQUIRES:
// a <= b < 2^127, b > 0.
double Nearest(const Wide& a, const Wide& b) {
  if (a == b) return 1.0;
  if (a.IsZero()) return 0.0;
  constexpr int kBits = 54;  // a double's 53 and the rounding bit
  std::uint64_t quotient = 0;  // a / b truncated to `places` binary places
  int places = 0;
  int bits = 0;  // significant bits in quotient
  Wide rest = a;
  while (bits < kBits) {
    rest.TwiceAndAdd(0);
    ++places;
    const bool one = rest >= b;
    if (one) rest.Subtract(b);
    quotient = quotient << 1 | (one ? 1 : 0);
    if (bits > 0 || one) ++bits;
  }
  const bool half = (quotient & 1) != 0;
  quotient >>= 1;
  --places;
  if (half && (!rest.IsZero() || (quotient & 1) != 0)) ++quotient;  // at most 2^53: exact
  return std::ldexp(static_cast<double>(quotient), -places);
}

}  // namespace

Traits TraitsOf(const Behaviour& b) {
  const std::size_t n = b.states.size();
  EVO_ASSERT(b.start >= 0 && static_cast<std::size_t>(b.start) < n);
  // The machine as the propagation reads it, all of a state in one place:
  // its successors, and per outcome xy a mask that keeps a count when the
  // state plays x and its successor after y cooperates. Masks instead of
  // branches, since evolved machines follow no pattern a branch predictor
  // could learn.
  struct Step {
    std::size_t onC, onD;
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
    steps.push_back({onC, onD,
                     {mask(c && nextOnC), mask(c && nextOnD), mask(!c && nextOnC),
                      mask(!c && nextOnD)}});
  }
  // ways[s] at trade t: how many of the partner's 2^(t-1) equally likely
  // move sequences before trade t lead to state s. At most 2^63 in all.
  std::vector<std::uint64_t> ways(n, 0);
  std::vector<std::uint64_t> next(n, 0);
  ways[static_cast<std::size_t>(b.start)] = 1;
  auto cooperatingWays = [&] {
    std::uint64_t sum = 0;
    for (std::size_t s = 0; s < n; ++s) sum += b.states[s].cooperates ? ways[s] : 0;
    return sum;
  };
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
    std::array<std::uint64_t, 4> answer{};
    for (std::size_t s = 0; s < n; ++s) {
      const std::uint64_t w = ways[s];
      const Step& step = steps[s];
      for (std::size_t k = 0; k < 4; ++k) answer[k] += w & step.answers[k];
      next[step.onC] += w;
      next[step.onD] += w;
    }
    const std::uint64_t cooperating = cooperatingWays();
    cooperations.TwiceAndAdd(cooperating);
    ownMoves[0].TwiceAndAdd(cooperating);
    ownMoves[1].TwiceAndAdd((std::uint64_t{1} << (t - 1)) - cooperating);
    for (std::size_t k = 0; k < 4; ++k) answered[k].TwiceAndAdd(answer[k]);
    ways.swap(next);
    std::fill(next.begin(), next.end(), 0);
  }
  cooperations.TwiceAndAdd(cooperatingWays());  // trade kTraitTrades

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
