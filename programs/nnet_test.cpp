#include "programs/nnet.h"

#include <sys/resource.h>

#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/random.h"

#if defined(__SANITIZE_ADDRESS__)
#define XCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XCH_ASAN 1
#endif
#endif

namespace {

// Opens the network's state to the tests.
class OpenNet : public evoNNet {
 public:
  using evoNNet::evoNNet;
  std::int16_t Activity(int n) const { return _neuron[n]; }
  std::int16_t Bias(int n) const { return _base[n]; }
  std::int16_t Weight(int i, int j) const { return _weights[i][j]; }
  std::int16_t Size() const { return _size; }
};

// The array ReadArray takes: biases, activities, then weight rows.
std::vector<std::int16_t> Parameters(const std::vector<std::int16_t>& biases,
                                     const std::vector<std::int16_t>& activities,
                                     const std::vector<std::vector<std::int16_t>>& rows) {
  std::vector<std::int16_t> out(biases);
  out.insert(out.end(), activities.begin(), activities.end());
  for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

void Load(evoNNet& net, std::vector<std::int16_t> values) {
  net.ReadArray(values.data(), static_cast<std::int32_t>(values.size()));
}

std::int16_t Think(evoNNet& net, std::vector<std::int16_t> inputs) {
  return net.Think(inputs.data(), static_cast<std::int16_t>(inputs.size()));
}

TEST(NNetTest, ReadArrayTakesBiasActivityAndARowPerNonInputNeuron) {
  struct Case {
    std::int16_t inputs, inters, outputs;
    std::int32_t need;
  } cases[] = {{1, 0, 1, 4}, {2, 3, 1, 32}, {0, 0, 2, 8}, {3, 0, 0, 0}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    evoNNet net(c.inputs, c.inters, c.outputs);
    std::vector<std::int16_t> values(static_cast<std::size_t>(c.need), 0);
    net.ReadArray(values.data(), c.need);
    EXPECT_EXIT(net.ReadArray(values.data(), c.need + 1), testing::ExitedWithCode(3),
                "Assertion failed: count == need, file NNET")
        << c.inputs << " " << c.inters << " " << c.outputs;
  }
}

TEST(NNetTest, ReadArrayLeavesTheInputNeuronsAlone) {
  OpenNet net(1, 0, 1);
  const std::int16_t activity = net.Activity(0);
  const std::int16_t bias = net.Bias(0);
  const std::int16_t w01 = net.Weight(0, 1);
  Load(net, {-3, 6, 7, -8});
  EXPECT_EQ(net.Bias(1), 200);  // odd, negative too
  EXPECT_EQ(net.Activity(1), 0);
  EXPECT_EQ(net.Weight(1, 0), 7);
  EXPECT_EQ(net.Weight(1, 1), -8);
  EXPECT_EQ(net.Activity(0), activity);
  EXPECT_EQ(net.Bias(0), bias);
  EXPECT_EQ(net.Weight(0, 1), w01);
}

// One input feeding one output: the second step of Think sees the clamped
// input, so the result is the output's firing on bias + weight * input.
TEST(NNetTest, FiresOnlyAboveOneHundred) {
  struct Case {
    std::int16_t oddBias, weight, input;
    std::int16_t fires;
  } cases[] = {
      {1, 0, 0, 1},      // 200 alone fires
      {0, 0, 1, 0},      // nothing
      {0, 100, 1, 0},    // exactly 100 does not fire
      {0, 101, 1, 1},    // 101 does
      {0, 101, 0, 0},    // an inactive input contributes nothing
      {1, -100, 1, 0},   // 200 - 100
      {1, -99, 1, 1},    // 200 - 99
      {0, 101, -5, 1},   // any non-zero input is active
  };
  for (const Case& c : cases) {
    evoNNet net(1, 0, 1);
    Load(net, Parameters({c.oddBias}, {0}, {{c.weight, 0}}));
    EXPECT_EQ(Think(net, {c.input}), c.fires) << c.oddBias << " " << c.weight << " " << c.input;
  }
}

TEST(NNetTest, SumsWrapAtSixteenBits) {
  struct Case {
    std::vector<std::int16_t> inputs;
    std::int16_t fires;
  } cases[] = {
      {{1, 1, 0}, 0},  // 2 * 32767 wraps to -2
      {{1, 1, 1}, 1},  // 3 * 32767 wraps to 32765
      {{1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    evoNNet net(3, 0, 1);
    Load(net, Parameters({0}, {0}, {{32767, 32767, 32767, 0}}));
    EXPECT_EQ(Think(net, c.inputs), c.fires) << c.inputs[0] << c.inputs[1] << c.inputs[2];
  }
}

TEST(NNetTest, LastNeuronGivesBitZero) {
  struct Case {
    std::vector<std::int16_t> oddBiases;  // neurons 1, 2, 3
    std::int16_t code;
  } cases[] = {{{1, 0, 0}, 4}, {{0, 1, 0}, 2}, {{0, 0, 1}, 1}, {{1, 0, 1}, 5}, {{1, 1, 1}, 7}};
  for (const Case& c : cases) {
    evoNNet net(1, 0, 3);
    std::vector<std::vector<std::int16_t>> zeroRows(3, std::vector<std::int16_t>(4, 0));
    Load(net, Parameters(c.oddBiases, {0, 0, 0}, zeroRows));
    EXPECT_EQ(Think(net, {0}), c.code);
  }
}

TEST(NNetTest, SixteenFiringOutputsMakeMinusOne) {
  evoNNet net(0, 0, 16);
  std::vector<std::vector<std::int16_t>> zeroRows(16, std::vector<std::int16_t>(16, 0));
  Load(net, Parameters(std::vector<std::int16_t>(16, 1), std::vector<std::int16_t>(16, 0), zeroRows));
  EXPECT_EQ(Think(net, {}), -1);
}

// Input 0 -> intermediate 1 -> output 2. The two arrays swap at each step
// and the inputs always go into the same one, so the intermediate feeding
// the second step was computed from the other array's input entry: the
// activity drawn for the input at construction, whatever is clamped.
TEST(NNetTest, ChainSeesTheInputActivityDrawnAtConstruction) {
  bool seen[2] = {false, false};
  for (std::int16_t seed : {1, 2, 3, 4, 5, 6}) {
    SIRand(seed);
    OpenNet net(1, 1, 1);
    const std::int16_t drawn = net.Activity(0);
    seen[drawn] = true;
    Load(net, Parameters({0, 0}, {0, 0}, {{200, 0, 0}, {0, 200, 0}}));
    for (std::int16_t input : {0, 1, 1, 0}) {
      EXPECT_EQ(Think(net, {input}), drawn) << "seed " << seed << " input " << input;
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]);  // both drawn activities were tried
}

// The constructor's draws, replayed from the same seed: activity and bias
// per neuron, then a draw per eligible connection and a second one for
// about a quarter of them.
TEST(NNetTest, ConstructorDrawsInTheirOrder) {
  SIRand(20);
  OpenNet net(1, 1, 2);
  SIRand(20);
  const int size = 4;
  for (int i = 0; i < size; ++i) {
    EXPECT_EQ(net.Activity(i), (IRand() >> 3) & 1) << i;
    EXPECT_EQ(net.Bias(i), 200 * ((IRand() >> 3) & 1)) << i;
  }
  int drawnWeights = 0;
  for (int i = 0; i < size; ++i) {
    for (int j = 0; j < size; ++j) {
      const bool bothOutputs = i >= 2 && j >= 2;
      if (i == j || bothOutputs) {
        EXPECT_EQ(net.Weight(i, j), 0) << i << "," << j;
        continue;
      }
      int expected = 0;
      if (IRand() % 100 < 25) {
        expected = IRand() % 250 - 50;
        ++drawnWeights;
      }
      EXPECT_EQ(net.Weight(i, j), expected) << i << "," << j;
    }
  }
  EXPECT_GT(drawnWeights, 0);  // the seed exercises both branches
  EXPECT_LT(drawnWeights, 10);
}

TEST(NNetDeathTest, SizesBeyondTheLimitsAreRefused) {
  EXPECT_EXIT(evoNNet(1, 0, 17), testing::ExitedWithCode(3),
              "Assertion failed: out >= 0 && out <= kMaxOutputs, file NNET");
  EXPECT_EXIT(evoNNet(-1, 0, 1), testing::ExitedWithCode(3),
              "Assertion failed: inp >= 0 && inter >= 0, file NNET");
  EXPECT_EXIT(evoNNet(20000, 20000, 1), testing::ExitedWithCode(3),
              "Assertion failed: inp \\+ inter \\+ out <= 32767, file NNET");
}

// Caps the address space a little above what the process already uses, so
// that the network's rows of 64 KiB soon cannot be allocated.
void LimitAddressSpace() {
  long pages = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  if (pages <= 0) std::_Exit(1);
  const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + (64 << 20);
  const rlimit cap = {limit, limit};
  if (setrlimit(RLIMIT_AS, &cap) != 0) std::_Exit(1);
}

TEST(NNetDeathTest, FailedAllocationStopsTheProgram) {
#ifdef XCH_ASAN
  // AddressSanitizer reserves its heap up front, so the cap never bites.
  GTEST_SKIP() << "the address space cannot be capped under AddressSanitizer";
#endif
  EXPECT_EXIT(
      {
        LimitAddressSpace();
        evoNNet net(0, 32000, 1);
      },
      testing::ExitedWithCode(3), "Assertion failed: _weights\\[i\\], file NNET");
}

}  // namespace
