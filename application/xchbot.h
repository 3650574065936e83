// The trader of the simulation and its record of every partner.
//
// xchTradeBot is a phenotype whose genome encodes a finite-state machine.
// Whenever the bot trades, the machine picks its prisoner's-dilemma move
// (1 cooperate, 0 defect) from the partner's last M moves and the state
// reached against that partner, so the bot runs one independent copy of its
// machine per partner. It chooses partners by the payoff it expects from
// them, books every payoff it receives, and computes its fitness at the end
// of the generation. A bot lives for one generation.
//
// Ownership: the bot owns its genome (as a phenotype), its machine (as an
// agent) and its two record arrays; the simulation it trades in is borrowed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "evolution/ptype.h"
#include "foundation/bitvecto.h"
#include "foundation/list.h"

class xchSimulation;
class xchTradeBot;

// What a bot knows about one trader of the generation. Counts are 32 bits so
// that no long run wraps them.
struct TraderInfo {
  xchTradeBot* trader = nullptr;
  float lastPayoff = 0.0f;  // the last payoff received in connection with it
  float sumPayoffs = 0.0f;
  std::int32_t numPayoffs = 0;
  std::int32_t numRefusals = 0;  // how often it, as a seller, refused this bot
  float expPayoff = 0.0f;        // the sort key of every record array
  evoBitVector tradeHistory;     // cell k: its move in the k-th trade
  std::int32_t numTrades = 0;
  std::int16_t offerStatus = 0;  // this cycle: 0 none, 1 offered, 2 refused
  evoBitVector state;            // this bot's machine state against it

  // Sorting exchanges records field by field, the vectors' blocks included.
  friend void swap(TraderInfo& a, TraderInfo& b) noexcept {
    using std::swap;
    swap(a.trader, b.trader);
    swap(a.lastPayoff, b.lastPayoff);
    swap(a.sumPayoffs, b.sumPayoffs);
    swap(a.numPayoffs, b.numPayoffs);
    swap(a.numRefusals, b.numRefusals);
    swap(a.expPayoff, b.expPayoff);
    swap(a.tradeHistory, b.tradeHistory);
    swap(a.numTrades, b.numTrades);
    swap(a.offerStatus, b.offerStatus);
    swap(a.state, b.state);
  }
};

// Sort comparison of records: highest expected payoff first, payoffs within
// 0.0001 equal (their order then comes from the shuffle before the sort).
int compTraderInfo(const TraderInfo* a, const TraderInfo* b);

// Whether an expected payoff is "below zero": below -0.0001. Exactly 0, or
// slightly negative down to -0.0001, is not.
bool BelowZero(float expPayoff);

// What a bot did in its generation, for the run's data files. Moves are its
// own prisoner's-dilemma moves, one per game as buyer or as seller.
struct TradeCounts {
  std::int32_t moves = 0;
  std::int32_t cooperations = 0;
  std::int32_t offers = 0;
  std::int32_t refusals = 0;  // its offers that were refused
};

class xchTradeBot : public evoPType {
 public:
  // Limits of the strategy size: the genome has 8 * 2^(M + S) bits, held in
  // a 16-bit length, so M + S is at most 11 (16384 bits).
  static constexpr int kMaxTableBits = 11;

  // M: how many of the partner's latest moves the machine sees.
  // REQUIRES: m >= 0.
  static void SetMemory(std::int16_t m);
  // S = the smallest b >= 0 with 2^b >= s (16 -> 4, 10 -> 4, 17 -> 5,
  // 1 -> 0). REQUIRES: s > 0, SetMemory done, and M + S <= 11.
  static void SetStates(std::int16_t s);
  // REQUIRES: b > 0.
  static void SetStateBits(std::int16_t b);
  // 2^(M + S): table entries, which is the genome length in bytes.
  static std::int16_t FSMSize();

  // Takes ownership of dna and decodes it into the machine at once.
  explicit xchTradeBot(evoGType* dna);
  ~xchTradeBot() override;

  void Look() override {}

  // Decodes the genome: byte i (genome bits 8i..8i+7, bit 8i on top) is
  // table entry i, sign-extended. REQUIRES: genome of 8 * FSMSize() bits.
  virtual void InitProgram();

  // Sets the bot up for a generation: keeps sim, makes one record for every
  // trader in traders (itself included, with expectation -1.0 so that it is
  // never offered to), takes the quotas (buying when maxOffers > 0, selling
  // when maxAccepts > 0) and names itself after its kind and number.
  virtual void Init(xchSimulation* sim, evoList& traders, std::int16_t maxOffers,
                    std::int16_t maxAccepts);
  // Clears the offers of the previous trade cycle.
  virtual void PrepareOffers();
  // Offers to the best sellers not yet offered to in this cycle, down to
  // the first below zero, until the quota is full; returns how many. A bot
  // at its quota returns 0 without sorting (so without drawing).
  virtual std::int32_t SubmitOffers();
  // On a seller: holds buyer's offer in the wait list.
  virtual void TakeOffer(xchTradeBot* buyer);
  // On a seller: keeps the best offers up to the quota, none below zero,
  // and refuses the rest.
  virtual void AcceptOffers();
  // On a buyer: books the refusal payoff from seller and frees the offer.
  virtual void OfferRejected(xchTradeBot* seller);
  // On a seller: plays every accepted buyer, in wait-list order, then
  // empties the wait list.
  virtual void PlayPD();
  // The move against bot; advances the machine state kept for bot. Moves
  // before the first trade count as cooperation.
  virtual std::int16_t GetAction(xchTradeBot* bot);
  // Book one game: the own payoff and the partner's move.
  virtual void Buy(xchTradeBot* seller, float payoff, std::int16_t action);
  virtual void Sell(xchTradeBot* buyer, float payoff, std::int16_t action);
  // Pays the wallflower payoff when the bot neither offered nor accepted.
  virtual void WallflowerCheck();
  // Moves info->expPayoff toward info->lastPayoff: the running mean of the
  // initial expectation and all payoffs received from that trader.
  virtual void UpdateExp(TraderInfo* info);
  // Score = total payoff / trade cycles per generation (a float); stores the
  // fitness 2^score and returns the score. REQUIRES: a payoff booked.
  virtual float CalcFitness();
  // Prints the bot's report; leaves its partner list sorted.
  virtual void Dump();
  // What Dump does apart from printing: the fitness and the sort, with the
  // same draws, so that a run that leaves the report out runs the same.
  // Returns the score.
  float PrepareReport();
  // The record of bot, or null. Valid only until the next sort of the list.
  virtual TraderInfo* GetTraderInfo(xchTradeBot* bot);
  virtual std::int16_t IsBuyer() { return _maxOffers > 0 ? 1 : 0; }
  virtual std::int16_t IsSeller() { return _maxAccepts > 0 ? 1 : 0; }

  // Read-only views for reports and tests.
  std::int16_t TraderCount() const { return _traderCount; }
  const TraderInfo* TraderList() const { return _traderList.get(); }
  std::int32_t Accepts() const { return _accepts; }
  const TraderInfo* WaitList() const { return _waitList.get(); }
  std::int32_t Offers() const { return _offers; }
  std::int32_t NumTotalPayoffs() const { return _numTotalPayoffs; }
  float SumTotalPayoffs() const { return _sumTotalPayoffs; }
  std::int32_t WallflowerCount() const { return _wallflowerCount; }
  const TradeCounts& Counts() const { return _counts; }

 private:
  static std::int16_t _Memory;
  static std::int16_t _StateBits;

  // What the sorts order: a record's expected payoff and its position.
  struct SortKey {
    float expPayoff;
    std::int16_t index;
  };
  static int _CompareKeys(const SortKey* a, const SortKey* b);

  // Books a payoff received in connection with info's trader.
  void _BookPayoff(TraderInfo* info, float payoff);
  // Books a game with info's trader: the own payoff and the partner's move.
  // Buying and selling book alike; a buyer-seller books both roles into the
  // same record of a partner.
  void _BookTrade(TraderInfo* info, float payoff, std::int16_t action);
  // Shuffles and sorts the first count records of list, highest expected
  // payoff first. The shuffle and the sort run on small keys, and the
  // records are then moved once into the order the keys took: the same
  // draws and the same comparisons give the same order as sorting the
  // records themselves, at a fraction of the cost of exchanging records.
  void _SortRecords(TraderInfo* list, std::int16_t count);

  xchSimulation* _sim = nullptr;
  std::int16_t _maxOffers = 0;
  std::int16_t _maxAccepts = 0;
  std::int16_t _traderCount = 0;
  std::int16_t _action = 1;
  std::int32_t _offers = 0;
  std::int32_t _offersMade = 0;
  std::int32_t _accepts = 0;
  std::int32_t _wallflowerCount = 0;
  std::int32_t _numTotalPayoffs = 0;
  float _sumTotalPayoffs = 0.0f;
  TradeCounts _counts;
  std::unique_ptr<TraderInfo[]> _traderList;
  // Only for a bot that sells: the offers received and not refused in this
  // trade cycle, the first _accepts records in use. A buyer offers to a
  // seller at most once a cycle and never to itself, so it cannot overflow.
  std::unique_ptr<TraderInfo[]> _waitList;
  // Room for the keys of a sort of the partner list.
  std::unique_ptr<SortKey[]> _sortKeys;
};

// Debugging aid: one line per record of an array.
void DumpList(TraderInfo* list, std::int16_t count);
