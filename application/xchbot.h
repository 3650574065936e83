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
// agent), its partner list and its wait list; the simulation it trades in is
// borrowed.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "application/tradehist.h"
#include "evolution/ptype.h"
#include "foundation/bitvecto.h"
#include "foundation/list.h"
#include "foundation/textout.h"

class xchSimulation;
class xchTradeBot;

// What a bot knows about one trader of the generation. Counts are 32 bits so
// that no long run wraps them. A bot holds one record for every trader of
// the generation, so the record is kept small (56 bytes): the machine state
// and a short history live inside it.
struct TraderInfo {
  xchTradeBot* trader = nullptr;
  float lastPayoff = 0.0f;  // the last payoff received in connection with it
  float sumPayoffs = 0.0f;
  std::int32_t numPayoffs = 0;
  std::int32_t numRefusals = 0;  // how often it, as a seller, refused this bot
  float expPayoff = 0.0f;        // the sort key of the partner list
  std::int32_t numTrades = 0;
  std::int16_t offerStatus = 0;  // this cycle: 0 none, 1 offered, 2 refused
  // This bot's machine state against it, the program's four state cells;
  // all 0 until the first move against it.
  std::array<signed char, 4> state{};
  // Whether it sells, as it did when this generation's offers began: a
  // trader's quotas hold for a generation, and the offers ask this of
  // every record they pass, which is cheaper here than from the trader.
  bool seller = false;
  TradeHistory tradeHistory;  // cell k: its move in the k-th trade
};

// An offer a seller holds: the buyer, and the seller's expected payoff from
// it as the seller's record of the buyer gave it when the offer arrived.
// Left uninitialised in a wait list until an offer fills it: a seller's
// offers are few, and the memory of the rest is then never touched.
struct Offer {
  xchTradeBot* trader;
  float expPayoff;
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
  void SetName(const char* name) override;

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
  // at its quota returns 0 without sorting (so without drawing). The same as
  // SortForOffers, then MakeOffers.
  virtual std::int32_t SubmitOffers();
  // The two halves of SubmitOffers: the sort of the partner list (none at
  // the quota), then the offers down the list as sorted. Another buyer's
  // offers change nothing either half reads (a seller that also buys only
  // reads its record of the buyer, and marks it to be read again), so the
  // buyers of an offer pass may all sort before any of them offers, with
  // the same draws and offers. REQUIRES for MakeOffers: SortForOffers since
  // the last change to this bot's records.
  virtual void SortForOffers();
  virtual std::int32_t MakeOffers();
  // SortForOffers of each of the count bots in turn, with the same draws;
  // their sorts run interleaved, each filling the others' waits.
  static void SortForOffers(xchTradeBot* const* bots, std::int32_t count);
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
  // The score CalcFitness returns, without storing anything: for observers.
  // REQUIRES: Init done.
  float Score() const;
  // Prints the bot's report; leaves its partner list sorted.
  virtual void Dump();
  // What Dump does apart from printing: the fitness and the sort, with the
  // same draws, so that a run that leaves the report out runs the same.
  // Returns the score.
  float PrepareReport();
  // The record of bot, or null; in constant time for a bot of the list the
  // bot was set up with. Records never move: the pointer stays valid until
  // the next Init. The next sort takes up any change of the record's
  // expected payoff.
  virtual TraderInfo* GetTraderInfo(xchTradeBot* bot);
  virtual std::int16_t IsBuyer() { return _maxOffers > 0 ? 1 : 0; }
  virtual std::int16_t IsSeller() { return _maxAccepts > 0 ? 1 : 0; }

  // Read-only views for reports and tests. TraderList holds the records in
  // the order of the list given to Init; Partner(i) is the record at place i
  // of the partner list as last sorted (before the first sort, record i).
  std::int16_t TraderCount() const { return _traderCount; }
  // Where the bot stands in the list of its last Init; -1 before.
  std::int16_t ListIndex() const { return _listIndex; }
  const TraderInfo* TraderList() const { return _traderList.get(); }
  const TraderInfo& Partner(std::int16_t i) const { return _traderList[_order[i].slot]; }
  std::int32_t Accepts() const { return _accepts; }
  // The offers held, the first Accepts() of the wait list.
  const Offer* WaitList() const { return _waitList.get(); }
  std::int32_t Offers() const { return _offers; }
  std::int32_t NumTotalPayoffs() const { return _numTotalPayoffs; }
  float SumTotalPayoffs() const { return _sumTotalPayoffs; }
  std::int32_t WallflowerCount() const { return _wallflowerCount; }
  const TradeCounts& Counts() const { return _counts; }

 private:
  static std::int16_t _Memory;
  static std::int16_t _StateBits;

  // The order of the partner list: a record's place in _traderList and its
  // expected payoff as the next sort is to see it. Between sorts, place of
  // the key at index k tells where record k stands in the order (it fills
  // the room the alignment leaves, and the sort scrambles it).
  struct SortKey {
    float expPayoff;
    std::int16_t slot;
    std::int16_t place;

    // Whole keys at a time: shuffles and sorts do little else, and a key
    // stored field by field stalls a load of the whole key soon after.
    friend void swap(SortKey& a, SortKey& b) noexcept {
      std::uint64_t x;
      std::uint64_t y;
      static_assert(sizeof(SortKey) == sizeof x);
      std::memcpy(&x, &a, sizeof x);
      std::memcpy(&y, &b, sizeof y);
      std::memcpy(&a, &y, sizeof y);
      std::memcpy(&b, &x, sizeof x);
    }
  };

  // Books a payoff received in connection with info's trader.
  void _BookPayoff(TraderInfo* info, float payoff);
  // Books a game with info's trader: the own payoff and the partner's move.
  // Buying and selling book alike; a buyer-seller books both roles into the
  // same record of a partner.
  void _BookTrade(TraderInfo* info, float payoff, std::int16_t action);
  // Shuffles and sorts the partner list, highest expected payoff first. The
  // records stay where they are: the keys take up the expected payoffs of
  // the records handed out since the last sort (the others have not
  // changed) and are shuffled and sorted themselves, which makes the same
  // draws and comparisons, and gives the same order, as sorting the records.
  void _SortPartners();
  // The halves of _SortPartners around the sort: the keys take up the
  // expected payoffs of the records handed out since the last sort; then
  // each record's place in the order is noted.
  void _RefreshKeys();
  void _KeepPlaces();
  // The record at place i of the sorted partner list.
  TraderInfo& _Partner(std::int16_t i) { return _traderList[_order[i].slot]; }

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
  // Where this bot stands in the list of its last Init, which is where every
  // bot set up with that list keeps its record of this one; -1 before.
  std::int16_t _listIndex = -1;
  // The partner list: the records, one per trader in the order of the list
  // given to Init, and their order by expected payoff.
  std::unique_ptr<TraderInfo[]> _traderList;
  std::unique_ptr<SortKey[]> _order;
  // The records GetTraderInfo handed out since the last sort, whose expected
  // payoffs the next sort reads again (all records, when more were handed
  // out than the room holds): reading every record at random would cost a
  // memory access each, as a list of hundreds of records is not kept at
  // hand.
  static constexpr int kStaleRoom = 32;
  std::array<std::int16_t, kStaleRoom> _stale{};
  std::int16_t _staleCount = 0;
  bool _allStale = false;
  bool _sellersNoted = false;  // the records' seller flags, once a generation
  // Only for a bot that sells: the offers received and not refused in this
  // trade cycle, the first _accepts in use. A buyer offers to a seller at
  // most once a cycle and never to itself, so it cannot overflow.
  std::unique_ptr<Offer[]> _waitList;
  // Hands a record's machine state to the program and back; its four cells
  // are allocated in Init, so that moves allocate nothing.
  evoBitVector _machineState;
  // The name as every other bot's report prints it, "%17s", kept with the
  // name: each report has a line of every trader.
  evoTextOut::Kept _listName;
  void _NoteListName();
};

// Debugging aid: one line per record of an array.
void DumpList(TraderInfo* list, std::int16_t count);
