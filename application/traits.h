// A trader's behaviour read as a memory-one strategy: how it responds to
// each outcome (own move, partner's move) of one trade in its next move.
//
// The partner is random: each of its moves is cooperation with probability
// 1/2, independently of everything. Over the trader's first kTraitTrades
// trades with such a partner, from the start of the behaviour machine:
//   - firstCooperates: its first move;
//   - coopRandom: the expected share of cooperations among its moves;
//   - p[xy] for own move x and partner's move y (order cc, cd, dc, dd): the
//     sum over t = 1 .. kTraitTrades - 1 of P(own move t is x, partner's
//     move t is y, own move t + 1 is c), divided by the sum over the same t
//     of P(own move t is x, partner's move t is y); empty where that divisor
//     is 0 (a trader that never defects has no p_dc, p_dd).
// This is a profile, not an equivalence: different behaviours may share it.
//
// Exactness: the probabilities are propagated state by state, not sampled.
// The probability of a state at trade t is a multiple of 2^-(t-1), held as
// the exact count of the partner's equally likely move sequences that lead
// there; the sums over the trades are exact integers in 128 bits. Each value
// is then the exact rational number rounded once to the nearest double (ties
// to even): exact where that number is a double (as any whole number of the
// 64 moves divided by 64 is), and off by at most half a unit in the last
// place otherwise (Grim's coopRandom, (2 - 2^-63) / 64, reads 0.03125).
//
// Cost: 63 steps over the machine's states, each some 16 instructions per
// state, so a minimal machine should be given where there is one.
//
// Everything here only reads: no random draw, no change to any bot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "application/behaviour.h"

class xchTradeBot;

// The trades the profile looks at: the first 64.
inline constexpr int kTraitTrades = 64;

struct Traits {
  bool firstCooperates = true;
  double coopRandom = 0.0;
  std::array<std::optional<double>, 4> p;  // cc, cd, dc, dd
  friend bool operator==(const Traits&, const Traits&) = default;
};

// The profile of b. Unreachable states have probability 0, so b need not be
// minimal: equivalent machines have equal profiles. REQUIRES: b's start and
// successors are its states.
Traits TraitsOf(const Behaviour& b);

// The family of a profile: its first move (c or d), then per p in the order
// cc, cd, dc, dd '1' when the value is at least 0.5, '0' when below, '-'
// when empty; so TitForTat is "c1010". The values compared are the doubles
// the traits file writes, so the family reads off the file.
std::string FamilyOf(const Traits& traits);

// The traits file's header line: generation,trader,kind,states,behaviour,
// family,first_move,coop_random,p_cc,p_cd,p_dc,p_dd.
std::string TraitsHeader();
// The bot's line of the traits file for generation (1-based): trader, kind,
// states and behaviour as in its strategies row, then its family and
// profile, the values in their shortest round-trip text. REQUIRES: bot
// initialised.
std::string TraitsRow(std::int32_t generation, xchTradeBot& bot);
