/*
 * Checks the reduction of a trader's table to its canonical behaviour machine from three sides.
 * Hand-built tables must reduce to the named machine they spell, small random tables must make the
 * same moves as a stepped evoFSM on every short partner sequence, and bots must act as their
 * minimal machine predicts. FromRule, Raw and RandomMachine supply tables, MinimalOf reduces them,
 * and MachineMoves and BehaviourMoves write moves in one common order so that plain string
 * comparison decides. The bot tests change static settings of xchTradeBot, which their fixture
 * puts back. Each random generator has a fixed seed, so a failure repeats.
 */
#include "application/behaviour.h"

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/test_traders.h"
#include "application/xchbot.h"
#include "programs/fsm.h"

// Failures show machines in their text form.
void PrintTo(const Behaviour& b, std::ostream* os) { *os << MachineText(b); }

namespace {

// A trader machine from a rule: rule(state, history) = {cooperates, next
// state}, history holding the partner's last m moves with the latest on
// top. REQUIRES: m > 0, so that move and state bits do not overlap.
using Rule = std::function<std::pair<bool, int>(int state, int history)>;
// Entries are pushed in index order, state * 2^m + history, which is the layout BehaviourOf reads.
// The rule is asked once for each pair, also for states that cannot be reached.
TraderMachine FromRule(int m, int s, const Rule& rule) {
  TraderMachine t{static_cast<std::int16_t>(m), static_cast<std::int16_t>(s), {}};
  for (int i = 0; i < 1 << (m + s); ++i) {
    // The low m bits of the index are the history and the rest the state: with m = 2, index 6 is
    // state 1, history 2.
    auto [cooperates, next] = rule(i >> m, i & ((1 << m) - 1));
    // The shift binds before the bitwise or, so the next state lands above the input bits: with m
    // = 2, cooperating and going to state 1 gives 1 | 4 = 5. A next state of 2^s or more would be
    // cut by the mask in BehaviourOf.
    t.table.push_back(static_cast<std::int16_t>((cooperates ? 1 : 0) | next << m));
  }
  return t;
}

// Takes the entries as they are, for what a rule cannot spell: negative entries, and m = 0, where
// the move bit overlaps the state. With m = 0 and s = 2, the entry 3 means cooperate and go to
// state 3.
TraderMachine Raw(int m, int s, std::vector<std::int16_t> table) {
  return {static_cast<std::int16_t>(m), static_cast<std::int16_t>(s), std::move(table)};
}

// t with every entry of the given states replaced by noise.
TraderMachine WithNoiseIn(TraderMachine t, std::vector<int> states) {
  // The noise is the same in each run. It may only go into states that the start cannot reach, or
  // the machine would no longer behave as its row in the test claims.
  std::mt19937 noise(7);
  for (int s : states) {
    for (int h = 0; h < 1 << t.memory; ++h) {
      // The cast keeps the low 16 bits, so entries can be negative and have bits set above the
      // move and state fields.
      t.table[static_cast<std::size_t>(s << t.memory | h)] = static_cast<std::int16_t>(noise());
    }
  }
  return t;
}

// The latest move is bit m - 1, so m must be positive: for m = 3, history 4 gives 1 and history 3
// gives 0.
int Latest(int history, int m) { return history >> (m - 1) & 1; }

Behaviour MinimalOf(const TraderMachine& t) { return Minimal(BehaviourOf(t)); }

// Each row spells a named behaviour in a different way, so the reduction has to drop unreachable
// states, merge equivalent ones and renumber the rest before the result can equal the named
// machine.
TEST(BehaviourTest, NamedStrategiesAreFoundHoweverTheMachineSpellsThem) {
  struct Case {
    const char* name;
    const char* how;
    TraderMachine machine;
  } cases[] = {
      // clang-format off
      {"AllC", "no memory, one state", Raw(0, 0, {1})},
      {"AllC", "no memory: the move bit is also the low state bit; defecting states unreachable",
       Raw(0, 2, {3, 0, 0, 3})},
      {"AllC", "two alternating states",
       FromRule(2, 1, [](int s, int) { return std::pair{true, 1 - s}; })},
      {"AllD", "no memory, one state", Raw(0, 0, {0})},
      {"AllD", "negative entries, their high bits ignored", Raw(1, 0, {-2, -128})},
      {"AllD", "sixteen states wandering",
       FromRule(1, 4, [](int s, int h) { return std::pair{false, (7 * s + 3 * h) % 16}; })},
      {"TitForTat", "one state, memory 1",
       FromRule(1, 0, [](int, int h) { return std::pair{h == 1, 0}; })},
      {"TitForTat", "memory 3, older moves unused",
       FromRule(3, 0, [](int, int h) { return std::pair{Latest(h, 3) == 1, 0}; })},
      {"TitForTat", "memory 2, the latest move copied into an unused state",
       FromRule(2, 1, [](int, int h) { return std::pair{Latest(h, 2) == 1, Latest(h, 2)}; })},
      {"TitForTat", "states 1 to 3 unreachable",
       WithNoiseIn(FromRule(1, 2, [](int, int h) { return std::pair{h == 1, 0}; }), {1, 2, 3})},
      {"TitForTat", "sixteen states in a cycle",
       FromRule(1, 4, [](int s, int h) { return std::pair{h == 1, (s + 1) % 16}; })},
      {"SuspiciousTitForTat", "a first-trade state",
       FromRule(1, 1, [](int s, int h) { return std::pair{s == 1 && h == 1, 1}; })},
      {"SuspiciousTitForTat", "a counter of trades up to 7, memory 2",
       FromRule(2, 3, [](int s, int h) {
         // Only state 0 forces a defection. The counter stops at 7, and since states 1 to 7 act
         // alike they merge, which leaves two states.
         return std::pair{s > 0 && Latest(h, 2) == 1, s < 7 ? s + 1 : 7};
       })},
      {"Grim", "two states", FromRule(1, 1, [](int s, int h) {
         // A defection is first seen in the history, as the next state was picked before it was
         // known. That trade answers it and also moves to state 1, which keeps the memory once the
         // history has moved on.
         return std::pair{s == 0 && h == 1, s == 1 || h == 0 ? 1 : 0};
       })},
      {"Grim", "states 2 and 3 unreachable", WithNoiseIn(FromRule(1, 2, [](int s, int h) {
         return std::pair{s == 0 && h == 1, s == 1 || h == 0 ? 1 : 0};
       }), {2, 3})},
      {"Grim", "eight cooperative and eight defecting states, memory 2",
       FromRule(2, 4, [](int s, int h) {
         // Once the move is a defection the next state is 8 + (0 to 7), and from 8 up the test s <
         // 8 fails for good, so the machine cannot return to cooperation.
         const bool cooperates = s < 8 && Latest(h, 2) == 1;
         return std::pair{cooperates, cooperates ? (s + 1) % 8 : 8 + (5 * s + h) % 8};
       })},
      {"WinStayLoseShift", "the own last move in the state", FromRule(1, 1, [](int s, int h) {
         // State 0 means the own last move was a cooperation, so this cooperates when both last
         // moves were equal and stores the new own move.
         const bool cooperates = (s == 0) == (h == 1);
         return std::pair{cooperates, cooperates ? 0 : 1};
       })},
      {"WinStayLoseShift", "a state bit that only toggles, memory 2",
       FromRule(2, 2, [](int s, int h) {
         // The bit of value 2 flips at each trade but affects no move, so states that differ only
         // there must merge.
         const bool cooperates = ((s & 1) == 0) == (Latest(h, 2) == 1);
         return std::pair{cooperates, (cooperates ? 0 : 1) | ((s ^ 2) & 2)};
       })},
      {"TitForTwoTats", "memory 2, one state",
       FromRule(2, 0, [](int, int h) { return std::pair{h != 0, 0}; })},
      {"TitForTwoTats", "the earlier move kept in the state",
       FromRule(1, 1, [](int s, int h) { return std::pair{!(s == 1 && h == 0), h == 0 ? 1 : 0}; })},
      {"TitForTwoTats", "memory 3, states wandering",
       FromRule(3, 2, [](int s, int h) { return std::pair{(h >> 1) != 0, (s + h) % 4}; })},
      // clang-format on
  };
  for (const Case& c : cases) {
    const Behaviour minimal = MinimalOf(c.machine);
    EXPECT_STREQ(NameOf(minimal), c.name) << c.how << ": " << MachineText(minimal);
    EXPECT_EQ(minimal, Named(c.name)) << c.how;
  }
  // Plays c and d in turn whatever the partner does, which is none of the named machines.
  const Behaviour alternator = MinimalOf(FromRule(1, 1, [](int s, int) {
    return std::pair{s == 0, 1 - s};
  }));
  EXPECT_STREQ(NameOf(alternator), "other");
  // The next state is chosen before the partner's move of this trade is
  // known, so a state that copies the partner's last move lags one trade.
  const Behaviour late = MinimalOf(FromRule(1, 1, [](int s, int h) {
    return std::pair{s == 0, 1 - h};
  }));
  // Each move repeats the partner's move of two trades before, so the last two moves must be
  // remembered. Older move first, the states 0 to 3 stand for cc, cd, dc and dd.
  EXPECT_EQ(MachineText(late), "c0/1 c2/3 d0/1 d2/3");
}

TEST(BehaviourTest, NamedMachinesTheirTextAndTheirMovesAgainstTheThreePartners) {
  struct Case {
    const char* name;
    const char* text;
    const char* vsAllC;
    const char* vsAllD;
    const char* vsTitForTat;
  } cases[] = {
      {"AllC", "c0/0", "cccccccccc", "cccccccccc", "cccccccccc"},
      {"AllD", "d0/0", "dddddddddd", "dddddddddd", "dddddddddd"},
      {"TitForTat", "c0/1 d0/1", "cccccccccc", "cddddddddd", "cccccccccc"},
      {"SuspiciousTitForTat", "d1/0 c1/0", "dccccccccc", "dddddddddd", "dcdcdcdcdc"},
      {"Grim", "c0/1 d1/1", "cccccccccc", "cddddddddd", "cccccccccc"},
      {"WinStayLoseShift", "c0/1 d1/0", "cccccccccc", "cdcdcdcdcd", "cccccccccc"},
      {"TitForTwoTats", "c0/1 c0/2 d0/2", "cccccccccc", "ccdddddddd", "cccccccccc"},
  };
  // A behaviour added to the named list without a row here fails at once.
  ASSERT_EQ(NamedBehaviours().size(), std::size(cases));
  for (const Case& c : cases) {
    const Behaviour& b = Named(c.name);
    // NameOf compares whole machines with what Minimal returns, so an entry in any other numbering
    // could not be found.
    EXPECT_EQ(Minimal(b), b) << c.name << " is not minimal and canonical";
    EXPECT_EQ(MachineText(b), c.text);
    EXPECT_EQ(MovesAgainst(b, Named("AllC"), 10), c.vsAllC) << c.name;
    EXPECT_EQ(MovesAgainst(b, Named("AllD"), 10), c.vsAllD) << c.name;
    // SuspiciousTitForTat opens with d against c, and then each side repeats the other's last
    // move, so the two keep swapping and the row reads dcdc to its end.
    EXPECT_EQ(MovesAgainst(b, Named("TitForTat"), 10), c.vsTitForTat) << c.name;
  }
  // Multi-digit states stay readable.
  Behaviour counter;
  // A ring of twelve states in which only state 11 defects. It gives the successors 10 and 11, the
  // first with two digits.
  for (int s = 0; s < 12; ++s) counter.states.push_back({s < 11, (s + 1) % 12, 0});
  EXPECT_EQ(MachineText(counter).substr(0, 15), "c1/0 c2/0 c3/0 ");
  EXPECT_EQ(MachineText(counter).substr(MachineText(counter).size() - 10), "c11/0 d0/0");
}

// Brute force over every sequence of 12 partner moves: the trader's 13
// moves against each, concatenated. Move k depends on the first k partner
// moves only, so this covers every sequence up to length 12.
constexpr int kSequenceLength = 12;

// The reference for the comparison: it steps an evoFSM on the table itself and uses neither
// BehaviourOf nor Minimal. The result holds 4096 * 13 = 53248 letters.
std::string MachineMoves(const TraderMachine& t) {
  evoFSM fsm(t.memory, t.stateBits, 1);
  fsm.Init();
  std::vector<std::int16_t> table = t.table;
  fsm.ReadArray(table.data(), static_cast<std::int32_t>(table.size()));
  std::string moves;
  for (std::uint32_t partner = 0; partner < 1u << kSequenceLength; ++partner) {
    evoBitVector start;
    // Each sequence begins from the same state, so nothing carries over from the one before.
    fsm.SetState(start);
    for (int k = 0; k <= kSequenceLength; ++k) {
      std::int16_t input[8];
      for (int i = 0; i < t.memory; ++i) {
        const int past = k - 1 - i;
        // Bit t of partner is the partner's move in trade t, and input 0 is the latest move. At k
        // = 1 with two inputs, input 0 is bit 0, while input 1 lies before the first trade and
        // counts as cooperation.
        input[i] = past < 0 ? 1 : static_cast<std::int16_t>(partner >> past & 1);
      }
      // Nothing else in this loop moves the machine on, so Think is called exactly once per trade.
      moves += fsm.Think(input, t.memory) == 1 ? 'c' : 'd';
    }
  }
  return moves;
}

// Walks the same sequences in the same order and with the same bit meaning as MachineMoves, so the
// two strings can be compared directly.
std::string BehaviourMoves(const Behaviour& b) {
  std::string moves;
  for (std::uint32_t partner = 0; partner < 1u << kSequenceLength; ++partner) {
    std::int32_t s = b.start;
    for (int k = 0; k <= kSequenceLength; ++k) {
      const Behaviour::State& state = b.states[static_cast<std::size_t>(s)];
      moves += state.cooperates ? 'c' : 'd';
      // After the last move the shifted value is 0 and the successor goes unused, as s is reset
      // for the next sequence.
      s = (partner >> k & 1) != 0 ? state.onC : state.onD;
    }
  }
  return moves;
}

// Random machines of at most 8 table entries, their bytes sign-extended as
// a genome gives them.
TraderMachine RandomMachine(std::mt19937& rng, int maxBits) {
  // The second draw depends on the first, so that m + s stays within maxBits: with maxBits = 3 and
  // m = 2, s is 0 or 1.
  const int m = static_cast<int>(rng() % (maxBits + 1));
  const int s = static_cast<int>(rng() % (maxBits - m + 1));
  return RandomMachineOf(rng, m, s);
}

TEST(BehaviourTest, RandomMachinesAgreeWithBruteForce) {
  std::mt19937 rng(12);
  struct Sample {
    Behaviour minimal;
    std::string moves;
  };
  std::vector<Sample> samples;
  for (int n = 0; n < 160; ++n) {
    // Small machines often behave alike, so that both outcomes are compared.
    const TraderMachine t = RandomMachine(rng, n % 2 == 0 ? 2 : 3);
    const Behaviour minimal = MinimalOf(t);
    const std::string moves = MachineMoves(t);
    // The full machine has one state per table entry, and reducing it can only lower that number.
    ASSERT_LE(minimal.states.size(), t.table.size());
    ASSERT_EQ(BehaviourMoves(minimal), moves) << MachineText(minimal);
    // Minimal: every two of its states act differently somewhere within
    // n - 2 trades, and n <= 8.
    for (std::size_t p = 0; p < minimal.states.size(); ++p) {
      for (std::size_t q = p + 1; q < minimal.states.size(); ++q) {
        // Two copies of one machine that differ only in where they start. If they moved alike, p
        // and q should have been merged.
        Behaviour fromP = minimal, fromQ = minimal;
        fromP.start = static_cast<std::int32_t>(p);
        fromQ.start = static_cast<std::int32_t>(q);
        EXPECT_NE(BehaviourMoves(fromP), BehaviourMoves(fromQ))
            << MachineText(minimal) << ": " << p << ", " << q;
      }
    }
    samples.push_back({minimal, moves});
  }
  int alike = 0, different = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    for (std::size_t j = i + 1; j < samples.size(); ++j) {
      // Tests both directions: equal machines must move alike and unequal ones must differ.
      // Unequal machines of 7 and 7 states are still compared, 7 + 7 - 2 = 12, but 8 and 7 are
      // skipped.
      const bool sameMachine = samples[i].minimal == samples[j].minimal;
      // Two machines of n1 and n2 states that differ at all differ within
      // n1 + n2 - 2 trades; only then does a difference show within 12.
      if (!sameMachine && samples[i].minimal.states.size() + samples[j].minimal.states.size() > 14)
        continue;
      EXPECT_EQ(sameMachine, samples[i].moves == samples[j].moves)
          << MachineText(samples[i].minimal) << " vs " << MachineText(samples[j].minimal);
      ++(sameMachine ? alike : different);
    }
  }
  // Without enough pairs of both outcomes, the comparison above could pass while testing only one
  // direction.
  EXPECT_GT(alike, 100);
  EXPECT_GT(different, 100);
}

class BehaviourOfBotsTest : public testing::Test {
 protected:
  void TearDown() override {
    // Memory and state count are static, so a test's last setting would reach later tests.
    // TearDown also runs after a failed ASSERT has ended the test body.
    xchTradeBot::SetMemory(1);
    xchTradeBot::SetStates(16);
  }
};

TEST_F(BehaviourOfBotsTest, MinimalMachineMakesTheMovesOfGetAction) {
  std::mt19937 rng(5);
  // Pairs of memory and state bits. The largest, 2 and 9, gives 2^11 = 2048 states before
  // reduction.
  const std::pair<int, int> settings[] = {{1, 4}, {0, 0}, {0, 3}, {2, 2},
                                          {3, 0}, {1, 8}, {2, 9}, {6, 3}};
  for (auto [memory, stateBits] : settings) {
    xchTradeBot::SetMemory(static_cast<std::int16_t>(memory));
    // SetStates takes the number of states, not of bits, so 4 bits are passed as 16. Both settings
    // come before the genome is drawn and the bot is built.
    xchTradeBot::SetStates(static_cast<std::int16_t>(1 << stateBits));
    for (int rep = 0; rep < 6; ++rep) {
      Generation gen;
      xchTradeBot* bot = gen.Add(RandomGenome(rng));
      xchTradeBot* partners[] = {gen.Add(Genome({})), gen.Add(Genome({}))};
      gen.Start({{1, 1}, {1, 1}, {1, 1}});
      const Behaviour full = BehaviourOf(MachineOf(*bot));
      const Behaviour minimal = Minimal(full);
      ASSERT_EQ(full.states.size(), std::size_t{1} << (memory + stateBits));
      EXPECT_LE(minimal.states.size(), full.states.size());
      // Two partners in turns at random, each trade booked in either role
      // into the bot's one record of that partner.
      std::int32_t state[2] = {minimal.start, minimal.start};
      for (int trade = 0; trade < 120; ++trade) {
        const std::size_t j = rng() % 2;
        const Behaviour::State& expected = minimal.states[static_cast<std::size_t>(state[j])];
        // The action is asked for before the trade is booked, so it can depend only on earlier
        // trades with this partner.
        ASSERT_EQ(bot->GetAction(partners[j]), expected.cooperates ? 1 : 0)
            << "M " << memory << ", S " << stateBits << ", trade " << trade << ": "
            << MachineText(minimal);
        // The partner's move is drawn at random instead of taken from its own strategy, which
        // leads the bot through more of its states.
        const std::int16_t move = static_cast<std::int16_t>(rng() % 2);
        if (rng() % 2 == 0) {
          bot->Buy(partners[j], 0.0f, move);
        } else {
          bot->Sell(partners[j], 0.0f, move);
        }
        // Only the position for partner j moves on. The reference expected points into the
        // machine's states, so this assignment does not change it.
        state[j] = move == 1 ? expected.onC : expected.onD;
      }
    }
  }
}

TEST_F(BehaviourOfBotsTest, StrategyRowsNameKindAndBehaviourAndDrawNothing) {
  // Starts at a value the check below rejects, so the 0 must come from KnownTradersFile.
  int draws = -1;
  const std::string file = KnownTradersFile(StrategiesHeader(), StrategyRow, &draws);
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(file,
            "trader,kind,states,behaviour,moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine\n"
            "PureBuyer 1,PureBuyer,2,TitForTat,cccccccccc,cddddddddd,cccccccccc,c0/1 d0/1\n"
            "PureSeller 1,PureSeller,1,AllD,dddddddddd,dddddddddd,dddddddddd,d0/0\n"
            "BuyerSeller 1,BuyerSeller,2,other,cdcdcdcdcd,cdcdcdcdcd,cdcdcdcdcd,c1/1 d0/0\n");
}

}  // namespace
