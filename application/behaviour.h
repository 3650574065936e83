// What a trader's strategy does, as opposed to how its genome spells it.
//
// Against one partner a trader's move depends on its machine state against
// that partner (0 at the first trade) and on the partner's last M moves
// (moves before the first trade count as cooperation). So its behaviour
// against a partner is itself a machine: input the partner's move in each
// trade, output the trader's own move. Many genomes spell the same
// behaviour (unreachable states, states that act alike, memory that is never
// needed); reducing the behaviour machine to its minimal equivalent and
// numbering that canonically makes equal behaviour equal machines, which can
// then be named, counted and compared across runs.
//
// Everything here only reads: no random draw, no change to any bot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class evoFSM;
class xchTradeBot;

// A trader's strategy machine as its transition table holds it: M input bits
// (the partner's latest moves, the most recent one the most significant
// bit), S state bits and 2^(M + S) entries. Entry state * 2^M + input, read
// as an unsigned 16-bit pattern, has the move in bit 0 (1 cooperate) and the
// next state in bits M .. M + S - 1; with M = 0 the move is also the lowest
// bit of the next state.
struct TraderMachine {
  std::int16_t memory = 0;
  std::int16_t stateBits = 0;
  std::vector<std::int16_t> table;
};

// REQUIRES: fsm has one output bit and a filled table.
TraderMachine MachineOf(const evoFSM& fsm);
// The machine the bot's genome was decoded into.
TraderMachine MachineOf(const xchTradeBot& bot);

// A machine over the partner's moves: each state gives the trader's move and
// a successor for either move of the partner.
struct Behaviour {
  struct State {
    bool cooperates = true;
    std::int32_t onC = 0;  // successor after the partner cooperated
    std::int32_t onD = 0;  // successor after the partner defected
    friend bool operator==(const State&, const State&) = default;
  };
  std::vector<State> states;
  std::int32_t start = 0;
  friend bool operator==(const Behaviour&, const Behaviour&) = default;
};

// The behaviour machine of a trader: one state per (machine state, partner's
// last M moves), numbered like the table entry it reads, so state
// s * 2^M + h; it starts at (0, all cooperation). The entry picks the next
// machine state before the partner's move of the trade is known, so the two
// successors of a state differ only in their history. REQUIRES: a table of
// 2^(M + S) entries.
Behaviour BehaviourOf(const TraderMachine& machine);

// The minimal machine that behaves like b: its reachable states with
// equivalent ones merged (Moore's partition refinement: at most n rounds
// of n log n for n reachable states, and n <= 2^11 here), numbered
// breadth-first from the start, the successor after a cooperation before
// the one after a defection; so it starts at 0. Two machines behave alike
// against every sequence of partner moves exactly when their minimal
// machines are equal. REQUIRES: b's successors and start are its states,
// fewer than 2^21 of them reachable.
Behaviour Minimal(const Behaviour& b);

// The named behaviours as minimal machines, in this order: AllC, AllD,
// TitForTat, SuspiciousTitForTat, Grim, WinStayLoseShift, TitForTwoTats.
struct NamedBehaviour {
  const char* name;
  Behaviour machine;
};
const std::vector<NamedBehaviour>& NamedBehaviours();
// The name of a minimal machine, or "other". REQUIRES: minimal = Minimal(x).
const char* NameOf(const Behaviour& minimal);
// The named machine. REQUIRES: name is one of NamedBehaviours().
const Behaviour& Named(const char* name);

// The trader's first `trades` moves against a partner that plays the
// machine `partner`, as letters c and d: both choose their move, then each
// learns the other's.
std::string MovesAgainst(const Behaviour& trader, const Behaviour& partner, int trades);

// The machine in one line: per state, in number order and separated by a
// blank, its move (c or d), its successor after the partner cooperated, a
// slash and its successor after the partner defected. State 0 is the start.
// So TitForTat is "c0/1 d0/1" and Grim "c0/1 d1/1". No commas, so a CSV
// field needs no quoting.
std::string MachineText(const Behaviour& b);

// The columns a bot's rows in the strategies and the traits file share,
// without a line end: its name (TraderName), its kind (PureBuyer,
// PureSeller, BuyerSeller, from its quotas as in its name), the number of
// states of its minimal machine and that machine's name. REQUIRES: bot
// initialised, minimal = Minimal(BehaviourOf(MachineOf(bot))).
std::string TraderColumns(xchTradeBot& bot, const Behaviour& minimal);

// The strategies file's header line: trader,kind,states,behaviour,
// moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine.
std::string StrategiesHeader();
// The bot's line of the strategies file: its TraderColumns, its first 10
// moves against AllC, AllD and TitForTat, and the text of its minimal
// machine. REQUIRES: bot initialised.
std::string StrategyRow(xchTradeBot& bot);
