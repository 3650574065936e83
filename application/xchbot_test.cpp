/*
 * Drives real trade bots through small hand-built markets and checks their moves, offers,
 * bookings, fitness and printed reports against values worked out by hand. A simulation with
 * settable payoffs stands behind them, and genomes written byte by byte fix what each machine
 * plays. The fixture collects bots first and initialises them together, because a bot's partner
 * records are made from the complete trader list. Expectations are then written into those records
 * to steer who offers to whom and who is kept. Memory and state bits are static and shared by all
 * bots, so they must be set before a genome is built.
 */
#include "application/xchbot.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/xchsim.h"
#include "evolution/gtype.h"
#include "foundation/draw_counter.h"
#include "foundation/random.h"

namespace {

// A simulation whose payoffs the test chooses, without reading xch.ini.
class TestSimulation : public xchSimulation {
 public:
  float InitExpPayoff() override { return initExp; }
  float RefusalPayoff() override { return refusal; }
  float WallflowerPayoff() override { return wallflower; }
  std::int16_t IMax() override { return cycles; }
  // Gives the payoff of the player whose move is passed first: 1 for mutual cooperation, -2 for
  // cooperating with a defector, 2 for defecting on a cooperator, -1 for mutual defection. A swap
  // of the arguments shows up only when the moves differ.
  float DilemmaPayoff(std::int16_t mine, std::int16_t his) override {
    if (mine > 0) return his > 0 ? 1.0f : -2.0f;
    return his > 0 ? 2.0f : -1.0f;
  }

  float initExp = 1.0f;
  float refusal = -1.0f;
  float wallflower = 0.0f;
  // The divisor of the score: ten payoffs of 3.0 give a score of 3.0.
  std::int16_t cycles = 10;
};

// A genome for the current memory and state bits whose table bytes are all
// 0 except the given ones.
evoHapGType* Genome(std::vector<std::pair<int, unsigned char>> bytes = {}) {
  // The bot built from this genome takes ownership of it.
  auto* g = new evoHapGType;
  // The cast holds at the largest table too: 2048 entries make 16384 bits, which fit in 16 signed
  // bits.
  g->SetLength(static_cast<std::int16_t>(8 * xchTradeBot::FSMSize()));
  for (std::int16_t i = 0; i < g->GetLength(); ++i) g->ResetBit(i);
  for (auto [index, byte] : bytes) {
    for (int b = 0; b < 8; ++b) {
      // A byte's top bit goes to its lowest genome position, the order in which InitProgram reads
      // it back. For {1, 0x01} only b = 7 writes a one, to genome bit 15.
      g->SetBit(static_cast<std::int16_t>(8 * index + b), (byte >> (7 - b)) & 1);
    }
  }
  return g;
}

class TradeBotTest : public testing::Test {
 protected:
  void SetUp() override {
    // Memory comes before states, because SetStates checks the sum of both. One move of memory and
    // 4 state bits make 32 table entries, a genome of 256 bits. Setting them before each test also
    // undoes what an earlier test left in the static settings.
    xchTradeBot::SetMemory(1);
    xchTradeBot::SetStates(16);
  }
  // The list only borrows the bots, which belong to the unique_ptrs, so it is emptied before
  // either is destroyed.
  void TearDown() override { traders.RemoveAll(); }

  // Adds a bot to the generation; Start initialises them all.
  xchTradeBot* Add(std::int16_t maxOffers, std::int16_t maxAccepts, evoHapGType* genome = nullptr) {
    // The default genome is sized here from the current settings; a test that changes them must do
    // so before its first Add.
    bots.push_back(std::make_unique<xchTradeBot>(genome ? genome : Genome()));
    // IDs start at 0 while the names count from 1: ID 0 becomes "[PureBuyer 1]".
    bots.back()->SetID(static_cast<std::int16_t>(bots.size() - 1));
    quotas.push_back({maxOffers, maxAccepts});
    traders.Append(bots.back().get());
    return bots.back().get();
  }
  // Runs after the last Add, since Init makes one record for each trader then in the list. A
  // second call begins a new generation: the records are made anew, and pointers from
  // GetTraderInfo before it are no longer valid.
  void Start() {
    for (std::size_t i = 0; i < bots.size(); ++i) {
      bots[i]->Init(&sim, traders, quotas[i].first, quotas[i].second);
    }
  }
  // Call it after Start, which resets expectations, and before the sort that should see the value.
  // Fetching the record through GetTraderInfo is what makes the next sort read its payoff again.
  static void Expect(xchTradeBot* from, xchTradeBot* about, float expectation) {
    from->GetTraderInfo(about)->expPayoff = expectation;
  }

  // Declared first and so destroyed last: the bots borrow the simulation and must not outlive it.
  TestSimulation sim;
  std::vector<std::unique_ptr<xchTradeBot>> bots;
  std::vector<std::pair<std::int16_t, std::int16_t>> quotas;
  evoList traders;
};

TEST(TradeBotSettingsTest, StateBitsAreTheCeilingOfTheBinaryLogarithm) {
  xchTradeBot::SetMemory(1);
  // The last pair reaches the limit exactly: 1 + 10 = 11 bits, a table of 2048 entries.
  for (auto [states, bits] : std::vector<std::pair<int, int>>{{16, 4}, {10, 4}, {17, 5}, {1, 0}, {2, 1}, {3, 2}, {1024, 10}}) {
    xchTradeBot::SetStates(static_cast<std::int16_t>(states));
    EXPECT_EQ(xchTradeBot::FSMSize(), 1 << (1 + bits)) << states;
  }
}

TEST(TradeBotSettingsDeathTest, RefusesSizesItCannotRepresent) {
  // EXPECT_EXIT runs its statement in a child process, so a refused call changes no settings here.
  // The message is matched as a regular expression, hence the escaped parentheses and plus signs.
  EXPECT_EXIT(xchTradeBot::SetMemory(-1), testing::ExitedWithCode(3), "Assertion failed: !\\(m < 0\\), file XCHBOT");
  EXPECT_EXIT(xchTradeBot::SetStates(0), testing::ExitedWithCode(3), "Assertion failed: s > 0, file XCHBOT");
  EXPECT_EXIT(xchTradeBot::SetStateBits(0), testing::ExitedWithCode(3), "Assertion failed: b > 0, file XCHBOT");
  xchTradeBot::SetMemory(0);
  xchTradeBot::SetStates(2048);  // 0 + 11 is the largest workable size
  EXPECT_EQ(xchTradeBot::FSMSize(), 2048);
  xchTradeBot::SetMemory(1);
  // The same 2048 states that fitted with no memory now need 1 + 11 = 12 bits.
  EXPECT_EXIT(xchTradeBot::SetStates(2048), testing::ExitedWithCode(3),
              "Assertion failed: _Memory \\+ _StateBits <= 11, file XCHBOT");
  // SetMemory takes this value without complaint; the sum is checked in SetStates. One state needs
  // 0 bits, so the memory alone breaks the limit.
  xchTradeBot::SetMemory(32767);
  EXPECT_EXIT(xchTradeBot::SetStates(1), testing::ExitedWithCode(3),
              "Assertion failed: _Memory \\+ _StateBits <= 11, file XCHBOT");
}

TEST_F(TradeBotTest, GenomeOfTheWrongLengthIsRefused) {
  auto* g = new evoHapGType;
  // One table byte, where the fixture's settings call for 32.
  g->SetLength(8);
  EXPECT_EXIT(xchTradeBot bot(g), testing::ExitedWithCode(3), "Assertion failed: len == size, file XCHBOT");
  // The bot was constructed only in the child process, so this process still owns the genome.
  delete g;
}

// The two bytes are complements: 0xFE has every bit set except the lowest and still defects, so
// the state bits have no say in the move.
TEST_F(TradeBotTest, FirstMoveIsBitZeroOfByteOneAndMovesBeforeTheFirstTradeCountAsCooperation) {
  xchTradeBot* coop = Add(1, 0, Genome({{1, 0x01}}));  // state 0, input 1: cooperate
  xchTradeBot* defect = Add(1, 0, Genome({{1, 0xFE}}));
  Start();
  EXPECT_EQ(coop->GetAction(defect), 1);
  EXPECT_EQ(defect->GetAction(coop), 0);
}

TEST_F(TradeBotTest, NextStateComesFromByteBitsOneToFour) {
  // Byte 1 (state 0, input 1): move 0, next state 5; byte 10 (state 5,
  // input 0): move 1.
  xchTradeBot* bot = Add(1, 0, Genome({{1, 5 << 1}, {10, 0x01}}));
  xchTradeBot* partner = Add(0, 1);
  Start();
  EXPECT_EQ(bot->GetAction(partner), 0);
  // GetAction has already stored the next state in the partner's record, before any trade is
  // booked. 5 << 1 is binary 1010, whose bits 1 to 4 read 0101.
  EXPECT_EQ(bot->GetTraderInfo(partner)->state[0], 5);
  // Booking the defection makes the next input 0. With state 5 the table index is 5 * 2 + 0 = 10,
  // the byte that cooperates.
  bot->Buy(partner, 0.0f, 0);  // the partner defected
  EXPECT_EQ(bot->GetAction(partner), 1);
}

TEST_F(TradeBotTest, MemoryOfTwoReadsTheLatestMoveAsTheHighBit) {
  // Set before Add, so that the genomes get the smaller table: 2 memory bits and 0 state bits, 4
  // entries.
  xchTradeBot::SetMemory(2);
  xchTradeBot::SetStates(1);
  // One-state machine: byte x answers input x. Input {latest, earlier}.
  xchTradeBot* bot = Add(1, 0, Genome({{0b01, 1}, {0b11, 0}}));
  xchTradeBot* partner = Add(0, 1);
  Start();
  EXPECT_EQ(bot->GetAction(partner), 0);  // no trades: {1, 1}
  bot->Buy(partner, 0.0f, 0);              // one trade, a defection: {0, 1}
  // Input {0, 1} is index 1, whose byte cooperates. With the two moves the other way round the
  // index would be 2, a zero byte, and the bot would defect.
  EXPECT_EQ(bot->GetAction(partner), 1);
}

TEST_F(TradeBotTest, StateBitsAboveTheByteRepeatItsTopBit) {
  xchTradeBot::SetMemory(1);
  xchTradeBot::SetStates(256);  // S = 8: state bit 7 would be byte bit 8
  xchTradeBot* bot = Add(1, 0, Genome({{1, 0x80}}));
  xchTradeBot* partner = Add(0, 1);
  Start();
  bot->GetAction(partner);
  // Sign extension turns 0x80 into ...FF80. Bits 1 to 8 of that are 1100 0000: the byte's top bit
  // lands in state bit 6 and its repeat in state bit 7. The cell is a signed char, so it is
  // compared as unsigned.
  EXPECT_EQ(static_cast<unsigned char>(bot->GetTraderInfo(partner)->state[0]), 0xC0);
}

TEST_F(TradeBotTest, InitListsEveryTraderAndNamesTheKind) {
  xchTradeBot* buyer = Add(1, 0);
  xchTradeBot* seller = Add(0, 1);
  xchTradeBot* both = Add(1, 1);
  // Must precede Start, because Init copies the initial expectation into the records.
  sim.initExp = 2.5f;
  Start();
  EXPECT_STREQ(buyer->GetName(), "[PureBuyer 1]");
  EXPECT_STREQ(seller->GetName(), "[PureSeller 2]");
  EXPECT_STREQ(both->GetName(), "[BuyerSeller 3]");
  ASSERT_EQ(both->TraderCount(), 3);
  EXPECT_EQ(both->TraderList()[0].trader, buyer);
  EXPECT_EQ(both->TraderList()[0].expPayoff, 2.5f);
  EXPECT_EQ(both->TraderList()[2].expPayoff, -1.0f);  // its own record
  EXPECT_EQ(buyer->WaitList(), nullptr);
  EXPECT_NE(seller->WaitList(), nullptr);
}

TEST_F(TradeBotTest, SellerKeepsItsBestOffersUpToTheQuota) {
  xchTradeBot* a = Add(1, 0);
  xchTradeBot* b = Add(1, 0);
  xchTradeBot* c = Add(1, 0);
  xchTradeBot* seller = Add(0, 2);
  Start();
  // Set before the buyers submit, since an offer carries the expectation the seller's record gives
  // when it arrives.
  Expect(seller, a, 5.0f);
  Expect(seller, b, 1.0f);
  Expect(seller, c, 5.0f);
  for (xchTradeBot* buyer : {a, b, c}) {
    buyer->PrepareOffers();
    EXPECT_EQ(buyer->SubmitOffers(), 1);
  }
  seller->AcceptOffers();
  ASSERT_EQ(seller->Accepts(), 2);
  std::vector<xchTradeBot*> kept = {seller->WaitList()[0].trader, seller->WaitList()[1].trader};
  // The two kept offers tie at 5.0, and the shuffle before the sort decides their order, so both
  // orders are right.
  EXPECT_TRUE((kept == std::vector<xchTradeBot*>{a, c}) || (kept == std::vector<xchTradeBot*>{c, a}));
  EXPECT_EQ(b->GetTraderInfo(seller)->numRefusals, 1);
  EXPECT_EQ(b->GetTraderInfo(seller)->offerStatus, 2);
  // The refusal gave the buyer its offer back, leaving it free to try another seller, while status
  // 2 keeps it from asking this one again in the cycle.
  EXPECT_EQ(b->Offers(), 0);
  EXPECT_EQ(b->SumTotalPayoffs(), -1.0f);
}

TEST_F(TradeBotTest, ABetterOfferDisplacesAnAcceptedOneInALaterPass) {
  xchTradeBot* early = Add(1, 0);
  xchTradeBot* late = Add(1, 0);
  xchTradeBot* best = Add(0, 1);
  xchTradeBot* next = Add(0, 1);
  Start();
  Expect(best, early, 2.0f);
  Expect(best, late, 3.0f);
  Expect(early, next, 0.5f);  // early prefers best, then next
  // Leaves best as the only seller late will offer to.
  Expect(late, next, -5.0f);
  early->PrepareOffers();
  late->PrepareOffers();
  early->SubmitOffers();
  best->AcceptOffers();
  EXPECT_EQ(best->Accepts(), 1);
  late->SubmitOffers();
  // The wait list now holds both offers. The seller ranks the one it accepted earlier along with
  // the new one, so 3.0 displaces 2.0.
  best->AcceptOffers();
  ASSERT_EQ(best->Accepts(), 1);
  EXPECT_EQ(best->WaitList()[0].trader, late);
  EXPECT_EQ(early->GetTraderInfo(best)->lastPayoff, -1.0f);
  // The refusal emptied early's quota of 1. It turns to next, expected 0.5, as best is marked
  // refused for this cycle.
  EXPECT_EQ(early->SubmitOffers(), 1);  // its next best seller
  EXPECT_EQ(early->GetTraderInfo(next)->offerStatus, 1);
  // Accepts counts an offer as soon as it is held, before AcceptOffers runs.
  EXPECT_EQ(next->Accepts(), 1);
}

TEST_F(TradeBotTest, SellerRefusesOnlyBuyersBelowZero) {
  struct Case {
    float expectation;
    bool accepted;
  } cases[] = {{0.0f, true}, {-0.00005f, true}, {-0.0001f, true}, {-0.0002f, false}, {-3.0f, false}};
  for (const Case& c : cases) {
    TestSimulation localSim;
    xchTradeBot::SetMemory(1);
    xchTradeBot::SetStates(16);
    xchTradeBot buyer(Genome());
    xchTradeBot seller(Genome());
    evoList list;
    list.Append(&buyer);
    list.Append(&seller);
    buyer.Init(&localSim, list, 1, 0);
    // A quota of 5 for a single buyer, so a refusal can come only from the expectation.
    seller.Init(&localSim, list, 0, 5);
    seller.GetTraderInfo(&buyer)->expPayoff = c.expectation;
    buyer.PrepareOffers();
    buyer.SubmitOffers();
    seller.AcceptOffers();
    EXPECT_EQ(seller.Accepts(), c.accepted ? 1 : 0) << c.expectation;
    list.RemoveAll();
  }
}

TEST_F(TradeBotTest, BuyerOffersToNoSellerBelowZeroNorToItselfAndIsThenAWallflower) {
  xchTradeBot* buyer = Add(3, 1);  // a buyer-seller
  xchTradeBot* seller = Add(0, 1);
  Start();
  Expect(buyer, seller, -0.5f);
  buyer->PrepareOffers();
  EXPECT_EQ(buyer->SubmitOffers(), 0);
  // The bot sells too, so its own record is a candidate; the expectation of -1.0 there keeps it
  // from offering to itself.
  EXPECT_EQ(buyer->GetTraderInfo(buyer)->offerStatus, 0);
  buyer->WallflowerCheck();
  EXPECT_EQ(buyer->WallflowerCount(), 1);
  // The wallflower payoff is 0.0 here, yet it counts as a payoff received.
  EXPECT_EQ(buyer->NumTotalPayoffs(), 1);
}

TEST_F(TradeBotTest, BuyerAtItsQuotaDrawsNothing) {
  xchTradeBot* buyer = Add(1, 0);
  Add(0, 1);
  Add(0, 1);
  Start();
  buyer->PrepareOffers();
  // Shuffling n records takes n - 1 draws. The second call finds the quota full and returns before
  // the sort, so it leaves the random sequence where it was.
  EXPECT_EQ(CountDraws([&] { buyer->SubmitOffers(); }), 2);  // the sort of 3 records
  EXPECT_EQ(CountDraws([&] { EXPECT_EQ(buyer->SubmitOffers(), 0); }), 0);
}

// The buyers of an offer pass sort together: the draws and orders of their
// sorts one by one, none for a buyer at its quota, and the offers after.
TEST_F(TradeBotTest, BuyersSortedTogetherAsOneByOne) {
  std::vector<xchTradeBot*> buyers;
  // The third bot has no offer quota, so it must neither sort nor draw.
  for (int k = 0; k < 6; ++k) buyers.push_back(Add(k == 2 ? 0 : 2, 0));
  std::vector<xchTradeBot*> sellers;
  for (int k = 0; k < 10; ++k) sellers.push_back(Add(0, 3));
  // A generation begun afresh, with expectations in three classes.
  auto begin = [&] {
    Start();
    for (std::size_t b = 0; b < buyers.size(); ++b) {
      // The many ties are deliberate: among equal expectations only the shuffle decides, so a draw
      // used by the wrong buyer would change the order compared below.
      for (std::size_t s = 0; s < sellers.size(); ++s) Expect(buyers[b], sellers[s], 0.25f * static_cast<float>((b + s) % 3));
      buyers[b]->PrepareOffers();
    }
  };
  auto orders = [&] {
    std::vector<const xchTradeBot*> order;
    for (xchTradeBot* buyer : buyers) {
      for (std::int16_t i = 0; i < buyer->TraderCount(); ++i) order.push_back(buyer->Partner(i).trader);
    }
    return order;
  };
  begin();
  const int oneByOne = CountDraws([&] {
    for (xchTradeBot* buyer : buyers) buyer->SortForOffers();
  });
  const auto expected = orders();
  begin();
  const int together = CountDraws([&] {
    xchTradeBot::SortForOffers(buyers.data(), static_cast<std::int32_t>(buyers.size()));
  });
  EXPECT_EQ(together, oneByOne);
  EXPECT_EQ(together, 5 * 15);  // five sorts of 16 records
  EXPECT_EQ(orders(), expected);
  // Every seller is expected at 0 or more, so only the quota of 2 stops the offers.
  EXPECT_EQ(buyers[0]->MakeOffers(), 2);
  EXPECT_EQ(buyers[2]->MakeOffers(), 0);
}

TEST_F(TradeBotTest, ExpectationIsTheRunningMeanWithTheInitialValue) {
  xchTradeBot* buyer = Add(1, 0);
  xchTradeBot* seller = Add(0, 1);
  Start();
  buyer->Buy(seller, 3.0f, 1);
  // The initial expectation counts as one payoff: (1 + 3) / 2 = 2, and after the next trade (1 + 3
  // + 0) / 3 = 1.3333334.
  EXPECT_EQ(buyer->GetTraderInfo(seller)->expPayoff, 2.0f);
  buyer->Buy(seller, 0.0f, 1);
  EXPECT_EQ(buyer->GetTraderInfo(seller)->expPayoff, 1.3333334f);
}

TEST_F(TradeBotTest, RefusalMovesTheExpectationAndKeepsTheSellerEligible) {
  xchTradeBot* buyer = Add(1, 0);
  xchTradeBot* refusing = Add(0, 1);
  xchTradeBot* other = Add(0, 1);
  sim.refusal = 0.0f;
  Start();
  buyer->PrepareOffers();
  Expect(buyer, other, 0.9f);  // refusing (1.0) comes first
  buyer->SubmitOffers();
  EXPECT_EQ(refusing->Accepts(), 1);
  // The refusal is delivered by hand, without the seller's decision. It books 0.0, which takes the
  // expectation from 1.0 to (1.0 + 0.0) / 2 = 0.5.
  buyer->OfferRejected(refusing);
  EXPECT_EQ(buyer->GetTraderInfo(refusing)->expPayoff, 0.5f);
  // Next cycle: still eligible, ranked after the seller expected 0.9.
  refusing->AcceptOffers();
  // Clears the refused mark, which holds for one cycle only; from here the expectation alone ranks
  // the seller.
  buyer->PrepareOffers();
  buyer->SubmitOffers();
  EXPECT_EQ(buyer->GetTraderInfo(other)->offerStatus, 1);
  EXPECT_EQ(buyer->GetTraderInfo(refusing)->offerStatus, 0);
}

TEST_F(TradeBotTest, TradeBooksOwnPayoffAndPartnersMoveOnBothSides) {
  // The seller cooperates on a first meeting, the buyer defects.
  xchTradeBot* buyer = Add(1, 0, Genome({{1, 0x00}}));
  xchTradeBot* seller = Add(0, 1, Genome({{1, 0x01}}));
  Start();
  buyer->PrepareOffers();
  buyer->SubmitOffers();
  seller->AcceptOffers();
  // The seller runs the whole game: both bots choose a move and each books its own payoff with the
  // other's move.
  seller->PlayPD();
  EXPECT_EQ(sim.Trades(), 1);
  EXPECT_EQ(seller->Accepts(), 0);
  const TraderInfo* sellerView = seller->GetTraderInfo(buyer);
  const TraderInfo* buyerView = buyer->GetTraderInfo(seller);
  EXPECT_EQ(sellerView->lastPayoff, -2.0f);  // sucker
  EXPECT_EQ(buyerView->lastPayoff, 2.0f);    // temptation
  EXPECT_EQ(sellerView->numTrades, 1);
  EXPECT_EQ(const_cast<TraderInfo*>(sellerView)->tradeHistory[0], 0);  // the buyer's move
  EXPECT_EQ(const_cast<TraderInfo*>(buyerView)->tradeHistory[0], 1);   // the seller's move
}

TEST_F(TradeBotTest, HistoryCellsFollowTheTrades) {
  xchTradeBot* buyer = Add(1, 0);
  xchTradeBot* seller = Add(0, 1);
  Start();
  buyer->Buy(seller, 1.0f, 1);
  buyer->Buy(seller, 1.0f, 0);
  buyer->Buy(seller, 1.0f, 1);
  TraderInfo* info = buyer->GetTraderInfo(seller);
  // The trade count also tells how many history cells are filled.
  EXPECT_EQ(info->numTrades, 3);
  EXPECT_EQ(info->tradeHistory[0], 1);
  EXPECT_EQ(info->tradeHistory[1], 0);
  EXPECT_EQ(info->tradeHistory[2], 1);
}

TEST_F(TradeBotTest, ScoreIsTheTotalPerTradeCycleAndFitnessItsPowerOfTwo) {
  xchTradeBot* buyer = Add(1, 0);
  xchTradeBot* seller = Add(0, 1);
  Start();
  for (int i = 0; i < 10; ++i) buyer->Buy(seller, 3.0f, 1);
  EXPECT_EQ(buyer->CalcFitness(), 3.0f);
  // Fitness is 2 to the power of the score: 30 / 10 = 3 gives 8, and -10 / 10 = -1 gives 0.5, so a
  // loss still yields a positive fitness.
  EXPECT_EQ(buyer->GetFitness(), 8.0);
  for (int i = 0; i < 10; ++i) seller->Sell(buyer, -1.0f, 1);
  EXPECT_EQ(seller->CalcFitness(), -1.0f);
  EXPECT_EQ(seller->GetFitness(), 0.5);
  EXPECT_EQ(seller->CalcFitness(), -1.0f);  // again: the same
}

TEST_F(TradeBotTest, FitnessWithoutPayoffIsRefused) {
  xchTradeBot* bot = Add(1, 0);
  Start();
  EXPECT_EXIT(bot->CalcFitness(), testing::ExitedWithCode(3),
              "Assertion failed: _numTotalPayoffs > 0, file XCHBOT");
}

class TradeBotReportTest : public TradeBotTest {
 protected:
  // The report of a buyer that traded n times with one seller, whose moves
  // alternate between cooperation and defection.
  std::string ReportAfterTrades(int n) {
    xchTradeBot* buyer = Add(1, 0);
    xchTradeBot* seller = Add(0, 1);
    Start();
    // Each payoff equals the initial expectation of 1.0, so the expectation printed stays at 1.00
    // for any n.
    for (int i = 0; i < n; ++i) buyer->Buy(seller, 1.0f, i % 2 == 0 ? 1 : 0);
    testing::internal::CaptureStdout();
    buyer->Dump();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(TradeBotReportTest, HeaderAndRecordLayout) {
  std::string report = ReportAfterTrades(1);
  // The field "fit" shows the score, 1.00 / 10 cycles = 0.10, not the power of two stored as
  // fitness.
  const std::string header =
      "\n[PureBuyer 1]:sumTotPay=  +1.00; numTotPay=  1; numW=  0; fit= +0.10"
      "\nStored other bot info for this tradebot:\n"
      "list#;tag;sumPay;numPay;numRef;expUtility;numTrades;tradeHistory\n";
  EXPECT_EQ(report.substr(0, header.size()), header);
  // Seller expected 1.00 first, the bot's own record last.
  EXPECT_NE(report.find("  1    [PureSeller 2]   +1.00    1P   0R   1.00EU   1:c\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("  2     [PureBuyer 1]   +0.00    0P   0R  -1.00EU   0:\n"), std::string::npos)
      << report;
}

TEST_F(TradeBotReportTest, FourteenLettersOnTheFirstLineAndSixtyEightAfter) {
  std::string fourteen = ReportAfterTrades(14);
  EXPECT_NE(fourteen.find("  14:cdcdcdcdcdcdcd\n\n"), std::string::npos) << fourteen;
  // The list goes first, as it points at the bots. Clearing bots also restarts the IDs, so the
  // second report has the same names.
  traders.RemoveAll();
  bots.clear();
  quotas.clear();
  // 83 = 14 + 68 + 1: the first line and one continuation line are filled, and one letter spills
  // onto a third.
  std::string longer = ReportAfterTrades(83);
  std::string letters;
  for (int i = 0; i < 83; ++i) letters += i % 2 == 0 ? 'c' : 'd';
  const std::string expected = " 83:" + letters.substr(0, 14) + "\n" + letters.substr(14, 68) + "\n" +
                               letters.substr(82) + "\n";
  EXPECT_NE(longer.find(expected), std::string::npos) << longer;
  // Each full line is 68 characters wide.
  std::size_t start = longer.find(" 83:");
  // The columns before the letters take 54 characters, and 54 + 14 = 68, the width of a
  // continuation line.
  EXPECT_EQ(longer.find('\n', start) - longer.rfind('\n', start) - 1, 68u);
}

TEST_F(TradeBotReportTest, LinesWithRepeatedNumbersArePrintfs) {
  // Runs of records with the same numbers, broken by numbers that print
  // alike or almost alike; more lines than the report's buffer holds.
  xchTradeBot* buyer = Add(1, 0);
  for (int k = 0; k < 150; ++k) Add(0, 1);
  Start();
  // Dump computes the fitness, which needs at least one booked payoff. The numbers this leaves in
  // the record are overwritten below.
  buyer->Buy(bots[1].get(), 1.0f, 1);
  // Fetching 150 records exceeds the 32 the bot can note as changed, so the next sort has to read
  // all expectations again.
  for (int k = 0; k < 150; ++k) {
    TraderInfo* r = buyer->GetTraderInfo(bots[k + 1].get());
    // Seven records in a row share a run. The values need not agree with one another, since only
    // their printing is tested.
    const int run = k / 7;
    // 0.0 and -0.0 compare equal but print as +0.00 and -0.00, so equality of the numbers does not
    // prove equal text.
    r->sumPayoffs = run % 3 == 0 ? 0.0f : run % 3 == 1 ? -0.0f : 2.0f;
    r->numPayoffs = run % 4 == 3 ? 1 : 0;
    r->numRefusals = k % 11 == 5 ? 1 : 0;
    // Every fifth run lies a hair above its neighbours: a different float that prints the same two
    // decimals.
    r->expPayoff = 1.0f + (run % 5 == 4 ? 0.0000001f : 0.0f) - static_cast<float>(run / 5);
    r->numTrades = 0;
  }
  testing::internal::CaptureStdout();
  buyer->Dump();
  const std::string report = testing::internal::GetCapturedStdout();
  // Skips the 13 characters of the match, newline included, to the first record line.
  std::size_t at = report.find("tradeHistory\n") + 13;
  int lines = 0;
  for (std::size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = report.substr(at, end - at);
    // The name is right-aligned in 17 columns after the list number; searching for the bracket
    // drops the padding. The longest name here, "[PureSeller 151]", has 16 characters and fits.
    const std::string name = line.substr(4, 17).substr(line.substr(4, 17).find('['));
    xchTradeBot* about = nullptr;
    // Ties come out in shuffled order, so the name, not the position, tells which record a line
    // shows.
    for (const auto& bot : bots) about = bot->GetName() == name ? bot.get() : about;
    ASSERT_NE(about, nullptr) << line;
    const TraderInfo* r = buyer->GetTraderInfo(about);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%3d %17s %+7.2f %4dP %3dR %6.2fEU %3d:", lines + 1, name.c_str(),
                  static_cast<double>(r->sumPayoffs), r->numPayoffs, r->numRefusals,
                  static_cast<double>(r->expPayoff), r->numTrades);
    ASSERT_EQ(line, expected);
    ++lines;
  }
  // The 150 sellers and the buyer's own record.
  EXPECT_EQ(lines, 151);
}

TEST_F(TradeBotReportTest, PartnerShowsTheNameItWasGivenLast) {
  xchTradeBot* buyer = Add(1, 0);
  xchTradeBot* seller = Add(0, 1);
  Start();
  buyer->Buy(seller, 1.0f, 1);
  // Renamed after Start, because Init names the bot itself, and after the trade, so a name
  // remembered at either point would show up as the old one.
  seller->SetName("[Renamed 7]");
  testing::internal::CaptureStdout();
  buyer->Dump();
  const std::string report = testing::internal::GetCapturedStdout();
  EXPECT_NE(report.find("  1       [Renamed 7]   +1.00    1P   0R   1.00EU   1:c\n"), std::string::npos) << report;
}

}  // namespace
