#include "programs/fsm.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/draw_counter.h"
#include "foundation/random.h"

namespace {

// A machine whose table is all zeros except the given entries.
struct Machine {
  Machine(std::int16_t is, std::int16_t ss, std::int16_t os,
          std::vector<std::pair<int, std::int16_t>> entries)
      : fsm(is, ss, os) {
    fsm.Init();
    std::vector<std::int16_t> table(std::size_t{1} << (is + ss), 0);
    for (auto [index, value] : entries) table[index] = value;
    fsm.ReadArray(table.data(), static_cast<std::int32_t>(table.size()));
  }

  // Starts in state, thinks once on input; returns {output, next state}.
  std::pair<int, int> Step(int state, std::vector<std::int16_t> input) {
    evoBitVector saved;
    saved[0] = static_cast<signed char>(state);
    fsm.SetState(saved);
    input.resize(input.size() + 1);
    int output = fsm.Think(input.data(), 0);
    fsm.GetState(saved);
    return {output, static_cast<unsigned char>(saved[0])};
  }

  evoFSM fsm;
};

TEST(FsmTest, WorkedExamples) {
  struct Case {
    std::int16_t is, ss;
    int index;
    std::int16_t entry;
    int state;
    std::vector<std::int16_t> input;
    int output, next;
  } cases[] = {
      {1, 4, 19, 0x0013, 9, {1}, 1, 9},              // output bit 0, state bits 1..4
      {1, 4, 19, -128, 9, {1}, 0, 0},                // high bits of a negative entry ignored
      {2, 4, 14, 0b101110, 3, {1, 0}, 0, 11},        // state from bits 2..5; bit 1 ignored
      {2, 4, 14, 0b101101, 3, {1, 0}, 1, 11},
      {0, 3, 5, 0b1011, 5, {}, 1, 3},                // no input: index is the state
      {0, 3, 5, 0b0110, 5, {}, 0, 6},                // output shares the state's low bit
  };
  for (const Case& c : cases) {
    Machine m(c.is, c.ss, 1, {{c.index, c.entry}});
    EXPECT_EQ(m.Step(c.state, c.input), std::make_pair(c.output, c.next)) << c.index;
  }
}

TEST(FsmTest, ClearingUnusedEntryBitsChangesNothing) {
  Machine full(1, 4, 1, {{19, static_cast<std::int16_t>(0xFFE3)}});
  Machine cleared(1, 4, 1, {{19, 0x0003}});
  EXPECT_EQ(full.Step(9, {1}), cleared.Step(9, {1}));
}

TEST(FsmTest, StateSurvivesSaveAndRestoreAsUnsignedBytes) {
  Machine m(0, 8, 1, {{0, 200}});  // state 0 steps to state 200
  evoBitVector saved;
  m.fsm.SetState(saved);
  EXPECT_EQ(saved.Size(), 7);  // cell 3 read first: 7 zero cells
  std::int16_t none = 0;
  m.fsm.Think(&none, 0);
  m.fsm.GetState(saved);
  EXPECT_EQ(saved[0], -56);  // 0xC8
  EXPECT_EQ(saved[1], 0);
  EXPECT_EQ(saved[2], 0);
  EXPECT_EQ(saved[3], 0);
  evoBitVector copy;
  for (int i = 0; i < 4; ++i) copy[i] = saved[i];
  Machine other(0, 8, 1, {{200, 1}});
  other.fsm.SetState(copy);
  EXPECT_EQ(other.fsm.Think(&none, 0), 1);  // it really was in state 200
}

TEST(FsmTest, RandomizeFillsTheTableFromTheStream) {
  evoFSM fsm(1, 2, 1);
  fsm.Init();
  EXPECT_EQ(CountDraws([&] { fsm.Randomize(); }), 8);
}

TEST(FsmDeathTest, ChecksReportTheirConditions) {
  struct Case {
    void (*action)();
    const char* message;
  } cases[] = {
      {[] { evoFSM(20, 13, 1); }, "\\(ss \\+ is\\) <= 32"},
      {[] { evoFSM(12, 9, 1); }, "\\(ss \\+ is\\) <= 20"},
      {[] { evoFSM(-1, 2, 1); }, "is >= 0 && ss >= 0"},
      {[] { evoFSM(1, 2, 17); }, "os >= 0 && os <= 16"},
      {[] {
         evoFSM fsm(1, 2, 1);
         fsm.Init();
         std::int16_t table[7] = {};
         fsm.ReadArray(table, 7);
       },
       "size == _tableSize"},
      {[] {
         evoFSM fsm(1, 2, 1);
         fsm.Init();
         evoBitVector state;
         state[0] = 9;  // beyond the four states: the index leaves the table
         fsm.SetState(state);
         std::int16_t input = 0;
         fsm.Think(&input, 1);
       },
       "_index < _tableSize"},
      {[] {
         evoFSM fsm(0, 2, 1);
         fsm.Init();
         evoBitVector state;
         state[3] = -128;  // a negative state
         fsm.SetState(state);
         std::int16_t input = 0;
         fsm.Think(&input, 1);
       },
       "_index >= 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(c.action(), testing::ExitedWithCode(3),
                std::string("Assertion failed: ") + c.message + ", file FSM, line [0-9]+")
        << c.message;
  }
}

}  // namespace
