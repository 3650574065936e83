// Plays one trader's part in a simulation: it ranks partners by expected payoff, makes and answers
// offers, picks moves with a state machine decoded from its genome, and books what each event
// pays. Init builds one record per trader; a separate array of sort keys is ranked in place of the
// records. In a trade cycle PrepareOffers clears the offers, then sorting, MakeOffers and
// AcceptOffers can repeat while refusals free places, then come WallflowerCheck and PlayPD. Every
// booking changes the expectation that steers the next ranking, and GetTraderInfo notes the record
// so that its key is refreshed before the next sort.
#define EVO_MODULE "XCHBOT"
#include "application/xchbot.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "application/xchsim.h"
#include "evolution/gtype.h"
#include "foundation/qsort.h"
#include "foundation/rankedsort.h"
#include "foundation/textout.h"
#include "programs/fsm.h"

std::int16_t xchTradeBot::_Memory = 1;
std::int16_t xchTradeBot::_StateBits = 2;

namespace {

// Asks the memory for what p points to, ahead of its use.
inline void Prefetch(const void* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace

static_assert(sizeof(TraderInfo) <= 56, "a bot holds a record of every trader: keep it small");

int compTraderInfo(const TraderInfo* a, const TraderInfo* b) {
  return CompareFloats(a->expPayoff, b->expPayoff);
}

// The same comparison as compTraderInfo's, in which 1 puts the first value behind the second.
bool BelowZero(float expPayoff) { return CompareFloats(expPayoff, 0.0f) == 1; }

void xchTradeBot::SetMemory(std::int16_t m) {
  EVO_ASSERT(!(m < 0));
  _Memory = m;
}

// Rounds the number of states up to a power of two: s = 5 gives 3 bits, so 8 states, and s = 1
// gives 0 bits. The limit is checked against the memory length in force at this call.
void xchTradeBot::SetStates(std::int16_t s) {
  EVO_ASSERT(s > 0);
  std::int16_t bits = 0;
  while ((std::int32_t{1} << bits) < s) ++bits;
  _StateBits = bits;
  EVO_ASSERT(_Memory + _StateBits <= 11);
}

void xchTradeBot::SetStateBits(std::int16_t b) {
  EVO_ASSERT(b > 0);
  _StateBits = b;
}

// One entry per pair of state and remembered moves: memory 1 and 2 state bits give 2^3 = 8. At the
// limit of 11 bits the 2048 entries still fit 16 bits.
std::int16_t xchTradeBot::FSMSize() {
  return static_cast<std::int16_t>(std::int32_t{1} << (_Memory + _StateBits));
}

// The table size comes from the static settings, so these must match the genome before a bot is
// built.
xchTradeBot::xchTradeBot(evoGType* dna) : evoPType(dna) {
  InitProgram();
  _NoteListName();
}

void xchTradeBot::SetName(const char* name) {
  evoPType::SetName(name);
  _NoteListName();
}

void xchTradeBot::_NoteListName() {
  // "%17s": blanks before a name shorter than the field, none cut.
  constexpr int kWidth = 17;
  static_assert(kWidth + kNameSize <= evoTextOut::kKeptMax, "a name in its field fits a kept text");
  // Must run after each change of _name, since Dump prints only this copy. "[PureBuyer 3]" has 13
  // characters and gets 4 blanks in front; a name of 17 or more gets none.
  const int length = static_cast<int>(std::strlen(_name));
  const int blanks = length < kWidth ? kWidth - length : 0;
  std::memset(_listName.text, ' ', static_cast<std::size_t>(blanks));
  std::memcpy(_listName.text + blanks, _name, static_cast<std::size_t>(length));
  _listName.length = blanks + length;
}

xchTradeBot::~xchTradeBot() = default;

void xchTradeBot::InitProgram() {
  const std::int16_t size = FSMSize();
  std::unique_ptr<std::int16_t[]> array(new (std::nothrow) std::int16_t[size]);
  EVO_ASSERT(array);
  auto* genome = static_cast<evoHapGType*>(GetGType());
  // The genome's length is in bits and each table entry takes one byte, so a table of 8 entries
  // needs a genome of 64 bits.
  const std::int16_t len = static_cast<std::int16_t>(genome->GetLength() / 8);
  EVO_ASSERT(len == size);
  for (std::int16_t i = 0; i < len; ++i) array[i] = genome->GetByte(i);
  auto* rule = new (std::nothrow) evoFSM(_Memory, _StateBits, 1);
  EVO_ASSERT(rule);
  rule->AssertValid();
  rule->Init();
  rule->ReadArray(array.get(), len);
  SetProgram(rule);
}

TraderInfo* xchTradeBot::GetTraderInfo(xchTradeBot* bot) {
  // A bot's own list index serves as a first guess: lists filled from the same traders in the same
  // order hold it at the same place. The guess is checked against the record before use, and null
  // or an unknown bot gives null.
  std::int16_t k = bot != nullptr ? bot->_listIndex : -1;
  if (k < 0 || k >= _traderCount || _traderList[k].trader != bot) {
    // Only a bot set up with another list, or none, gets here.
    for (k = 0; k < _traderCount && _traderList[k].trader != bot; ++k) {
    }
    if (k == _traderCount) return nullptr;
  }
  // The caller may change the expected payoff.
  if (_staleCount < kStaleRoom) {
    // A record noted twice is harmless, as refreshing only copies its payoff again. When the room
    // runs out, all keys are refreshed instead.
    _stale[_staleCount++] = k;
  } else {
    _allStale = true;
  }
  return &_traderList[k];
}

std::int16_t xchTradeBot::GetAction(xchTradeBot* bot) {
  constexpr int MAX = 32;  // capacity of the input buffer
  TraderInfo* info = GetTraderInfo(bot);
  EVO_ASSERT(info != 0);
  EVO_ASSERT(_Memory < MAX);
  std::int16_t input[MAX];
  // The latest move comes first, and trades not yet made read as 1, a cooperation. With memory 3
  // after one trade the input is that trade's move, 1, 1.
  for (std::int32_t i = 0; i < _Memory; ++i) {
    std::int32_t k = info->numTrades - 1 - i;
    input[i] = k < 0 ? 1 : info->tradeHistory[k];
  }
  // One machine serves all partners, so its state is loaded from this partner's record and stored
  // back after the move. Without that, play with one partner would leak into play with another.
  for (int cell = 0; cell < 4; ++cell) _machineState[cell] = info->state[cell];
  evoProgram* program = GetProgram();
  program->SetState(_machineState);
  std::int16_t move = program->Think(input, _Memory);
  program->GetState(_machineState);
  for (int cell = 0; cell < 4; ++cell) info->state[cell] = _machineState[cell];
  ++_counts.moves;
  if (move > 0) ++_counts.cooperations;
  return move;
}

void xchTradeBot::Init(xchSimulation* sim, evoList& traders, std::int16_t maxOffers,
                       std::int16_t maxAccepts) {
  _sim = sim;
  _counts = TradeCounts{};
  _maxOffers = maxOffers;
  _maxAccepts = maxAccepts;
  _traderCount = traders.Count();
  // The order belongs to the partner list: the records are allocated only
  // when it could be, so that running out of memory for either stops with
  // the check of the list.
  _order.reset(new (std::nothrow) SortKey[_traderCount]);
  _traderList.reset(_order ? new (std::nothrow) TraderInfo[_traderCount] : nullptr);
  EVO_ASSERT(_traderList != 0);
  if (IsSeller()) {
    _waitList.reset(new (std::nothrow) Offer[_traderCount]);
    EVO_ASSERT(_waitList != 0);
  }
  _machineState[3] = 0;
  _listIndex = -1;
  traders.First();
  std::int16_t k = 0;
  while (evoObject* t = traders.Next()) {
    if (t == this && _listIndex < 0) _listIndex = k;
    _traderList[k].trader = static_cast<xchTradeBot*>(t);
    // The bot's own record starts below zero, so MakeOffers stops before it reaches it and the bot
    // makes itself no offer.
    _traderList[k].expPayoff = t == this ? -1.0f : sim->InitExpPayoff();
    // Slot names the record a key belongs to and travels with the key in a sort. Place is read by
    // record number instead: _order[k].place tells where the key of record k now stands.
    _order[k] = {_traderList[k].expPayoff, k, k};
    ++k;
  }
  _staleCount = 0;
  _allStale = false;
  _sellersNoted = false;
  const char* kind = IsSeller() ? (IsBuyer() ? "BuyerSeller" : "PureSeller") : "PureBuyer";
  std::snprintf(_name, sizeof _name, "[%s %d]", kind, _id + 1);
  _NoteListName();
}

void xchTradeBot::PrepareOffers() {
  // Status 0 means not asked in this cycle, 1 an offer made, 2 a refusal. Only 0 may get an offer,
  // so a seller that refused is left alone until the next call.
  for (std::int16_t i = 0; i < _traderCount; ++i) _traderList[i].offerStatus = 0;
  // Every trader of the generation has its quotas by the first offers.
  if (!_sellersNoted) {
    for (std::int16_t i = 0; i < _traderCount; ++i) _traderList[i].seller = _traderList[i].trader->IsSeller() != 0;
    _sellersNoted = true;
  }
  _offers = 0;
  _offersMade = 0;
}

std::int32_t xchTradeBot::SubmitOffers() {
  SortForOffers();
  return MakeOffers();
}

void xchTradeBot::SortForOffers() {
  if (_offers != _maxOffers) _SortPartners();
}

// Relies on the order left by SortForOffers, since it stops at the first partner below zero. With
// a quota of 2 and one offer refused, _offers is back at 1, and the next call makes one offer to
// the best seller not yet asked. A result of 0 means that nothing new was offered.
std::int32_t xchTradeBot::MakeOffers() {
  if (_offers == _maxOffers) return 0;
  std::int32_t newOffers = 0;
  for (std::int16_t i = 0; i < _traderCount; ++i) {
    TraderInfo& r = _Partner(i);
    if (BelowZero(r.expPayoff)) break;
    EVO_ASSERT_TEXT(r.trader, "_traderList[i].trader");
    if (r.offerStatus == 0 && r.seller) {
      r.trader->TakeOffer(this);
      r.offerStatus = 1;
      ++_offers;
      // Unlike _offers, this count does not go down on a refusal; WallflowerCheck depends on that.
      ++_offersMade;
      ++_counts.offers;
      ++newOffers;
    }
    if (_offers == _maxOffers) break;
  }
  return newOffers;
}

void xchTradeBot::_SortPartners() {
  _RefreshKeys();
  evoQSort(_order.get(), _traderCount, ByFloatMember<&SortKey::expPayoff>{});
  _KeepPlaces();
}

void xchTradeBot::SortForOffers(xchTradeBot* const* bots, std::int32_t count) {
  // In groups, each list's keys refreshed before the group's sorts and its
  // places kept after them.
  constexpr int kGroup = 16;
  SortKey* lists[kGroup];
  std::int16_t counts[kGroup];
  xchTradeBot* sorted[kGroup];
  for (std::int32_t first = 0; first < count; first += kGroup) {
    int group = 0;
    for (std::int32_t k = first; k < count && k < first + kGroup; ++k) {
      xchTradeBot* bot = bots[k];
      // A bot with its quota filled is passed over, as in the version for one bot, so a group may
      // hold fewer than 16 lists.
      if (bot->_offers == bot->_maxOffers) continue;
      bot->_RefreshKeys();
      lists[group] = bot->_order.get();
      counts[group] = bot->_traderCount;
      sorted[group++] = bot;
    }
    evoQSortEach(lists, counts, group, ByFloatMember<&SortKey::expPayoff>{});
    for (int k = 0; k < group; ++k) sorted[k]->_KeepPlaces();
  }
}

void xchTradeBot::_RefreshKeys() {
  SortKey* keys = _order.get();
  // With every key in doubt, the walk goes by key and finds the record through its slot; otherwise
  // it goes by noted record and finds the key through its place.
  if (_allStale) {
    for (std::int16_t i = 0; i < _traderCount; ++i) keys[i].expPayoff = _traderList[keys[i].slot].expPayoff;
  } else {
    for (std::int16_t n = 0; n < _staleCount; ++n) {
      const std::int16_t k = _stale[n];
      keys[keys[k].place].expPayoff = _traderList[k].expPayoff;
    }
  }
  // The notes end here, so a pointer got from GetTraderInfo before a sort must not be used to
  // change the payoff after it: the key would stay old.
  _staleCount = 0;
  _allStale = false;
  // The shuffle exchanges keys at random places: all are asked for at once.
  for (std::int16_t i = 0; i < _traderCount; i += 64 / sizeof(SortKey)) Prefetch(&keys[i]);
}

void xchTradeBot::_KeepPlaces() {
  SortKey* keys = _order.get();
  // The sort carried the place fields along with their keys, so they are all rewritten. Slots in
  // the order 2, 0, 1 give record 2 place 0, record 0 place 1 and record 1 place 2.
  for (std::int16_t i = 0; i < _traderCount; ++i) keys[keys[i].slot].place = i;
}

void xchTradeBot::TakeOffer(xchTradeBot* buyer) {
  EVO_ASSERT(_accepts < _traderCount);
  TraderInfo* info = GetTraderInfo(buyer);
  EVO_ASSERT(info != 0);
  _waitList[_accepts].trader = buyer;
  // The expectation is copied as it stands now, and AcceptOffers ranks by this copy.
  _waitList[_accepts].expPayoff = info->expPayoff;
  ++_accepts;
}

// Offers kept from earlier rounds are ranked again with the new ones, so a better late offer can
// push out an earlier one. With a quota of 2 and expectations 3, 1.4 and -0.5, the first two stay
// and the third is refused.
void xchTradeBot::AcceptOffers() {
  evoQSort(_waitList.get(), static_cast<std::int16_t>(_accepts), ByFloatMember<&Offer::expPayoff>{});
  const std::int32_t max = _accepts < _maxAccepts ? _accepts : _maxAccepts;
  std::int32_t i = 0;
  while (i < max && !BelowZero(_waitList[i].expPayoff)) ++i;
  std::int32_t refusals = 0;
  for (std::int32_t j = i; j < _accepts; ++j) {
    EVO_ASSERT_TEXT(_waitList[j].trader, "_waitList[i].trader");
    _waitList[j].trader->OfferRejected(this);
    ++refusals;
  }
  // The refused offers stand at the end of the sorted list, so lowering the count drops them.
  _accepts -= refusals;
}

void xchTradeBot::OfferRejected(xchTradeBot* seller) {
  TraderInfo* info = GetTraderInfo(seller);
  EVO_ASSERT(info != 0);
  const float payoff = _sim->RefusalPayoff();
  // Gives the buyer its place back, so that its next MakeOffers can try another seller.
  --_offers;
  _BookPayoff(info, payoff);
  if (BookingSink* sink = _sim->Bookings()) {
    sink->Book({Booking::Event::kRefused, false, 0, 0, this, seller, payoff});
  }
  ++info->numRefusals;
  ++_counts.refusals;
  info->offerStatus = 2;
  UpdateExp(info);
}

void xchTradeBot::_BookPayoff(TraderInfo* info, float payoff) {
  _sumTotalPayoffs += payoff;
  ++_numTotalPayoffs;
  info->lastPayoff = payoff;
  info->sumPayoffs += payoff;
  ++info->numPayoffs;
}

// Must run after the offers are settled and before PlayPD, which sets _accepts to 0. A bot whose
// offers were all refused is no wallflower, because _offersMade still counts them.
void xchTradeBot::WallflowerCheck() {
  if (_offersMade == 0 && _accepts == 0) {
    _sumTotalPayoffs += _sim->WallflowerPayoff();
    ++_numTotalPayoffs;
    ++_wallflowerCount;
    if (BookingSink* sink = _sim->Bookings()) {
      sink->Book({Booking::Event::kWallflower, false, 0, 0, this, nullptr, _sim->WallflowerPayoff()});
    }
  }
}

// Call it after _BookPayoff, as n must include the new payoff. The expectation is then the mean of
// the initial value and all payoffs so far: from 3, a payoff of -1 gives w = 1/2 and 1, and a
// payoff of 4 next gives w = 2/3 and 2.
void xchTradeBot::UpdateExp(TraderInfo* info) {
  const double n = info->numPayoffs;
  const float w = ToFloat(n / (n + 1));
  info->expPayoff = ToFloat(static_cast<double>(info->expPayoff) * w +
                            static_cast<double>(info->lastPayoff) * (1.0 - w));
}

void xchTradeBot::PlayPD() {
  EVO_ASSERT(_sim);
  _sim->AssertValid();
  for (std::int32_t i = 0; i < _accepts; ++i) _sim->MediateTrade(this, _waitList[i].trader);
  // Empties the wait list for the next cycle; PrepareOffers does not do it.
  _accepts = 0;
}

void xchTradeBot::Buy(xchTradeBot* seller, float payoff, std::int16_t action) {
  _BookTrade(GetTraderInfo(seller), payoff, action);
}

void xchTradeBot::Sell(xchTradeBot* buyer, float payoff, std::int16_t action) {
  _BookTrade(GetTraderInfo(buyer), payoff, action);
}

void xchTradeBot::_BookTrade(TraderInfo* info, float payoff, std::int16_t action) {
  EVO_ASSERT(info != 0);
  _BookPayoff(info, payoff);
  ++info->numTrades;
  info->tradeHistory[info->numTrades - 1] = static_cast<signed char>(action);
  UpdateExp(info);
}

// Divides by the number of trade cycles, not of payoffs, so a bot with several trades in a cycle
// can score above any single payoff.
float xchTradeBot::Score() const { return ToFloat(static_cast<double>(_sumTotalPayoffs) / _sim->IMax()); }

float xchTradeBot::CalcFitness() {
  EVO_ASSERT(_numTotalPayoffs > 0);
  const float score = Score();
  // A power of two keeps the fitness positive for a negative score, and one point more doubles it:
  // -1 gives 0.5, 1 gives 2. The caller gets the score itself.
  _fitness = std::pow(2.0, static_cast<double>(score));
  return score;
}

float xchTradeBot::PrepareReport() {
  const float score = CalcFitness();
  // Dump walks the partners in this order, so the ranking must take in the last bookings first.
  _SortPartners();
  return score;
}

void xchTradeBot::Dump() {
  const float score = PrepareReport();
  evoTextOut out(stdout);
  out.Char('\n').Text(GetName()).Text(":sumTotPay=").Fixed(_sumTotalPayoffs, 7, 2, true);
  out.Text("; numTotPay=").Int(_numTotalPayoffs, 3).Text("; numW=").Int(_wallflowerCount, 3);
  // The number after "fit=" is the score; the power of two stays in _fitness.
  out.Text("; fit=").Fixed(score, 6, 2, true);
  out.Text("\nStored other bot info for this tradebot:\nlist#;tag;");
  out.Text("sumPay;numPay;numRef;expUtility;numTrades;tradeHistory\n");
  // Most lines give the numbers of the line before (the records of traders
  // never met, at the initial expectation, stand together): the text of a
  // line's numbers is kept and written again while they repeat. The floats
  // are compared as bits: -0 prints apart from 0, and a NaN is equal to
  // itself only so.
  struct LineNumbers {
    std::uint32_t sumPayoffs;
    std::int32_t numPayoffs;
    std::int32_t numRefusals;
    std::uint32_t expPayoff;
    std::int32_t numTrades;
    bool operator==(const LineNumbers&) const = default;
  };
  LineNumbers repeated{};
  evoTextOut::Kept repeatText;
  for (std::int16_t i = 0; i < _traderCount; ++i) {
    // The records come in sorted order, at random places of a list too long
    // to stay at hand: each is asked for ahead, with its trader.
    constexpr std::int16_t kAhead = 16;
    // The record is fetched 32 lines ahead and its trader 16 ahead, because the trader's address
    // has to be read from the record.
    if (i + 2 * kAhead < _traderCount) {
      const TraderInfo* record = &_Partner(i + 2 * kAhead);
      Prefetch(record);
      Prefetch(reinterpret_cast<const char*>(record + 1) - 1);  // a record may span two lines
    }
    if (i + kAhead < _traderCount) {
      const xchTradeBot* ahead = _Partner(i + kAhead).trader;
      Prefetch(&ahead->_listName);
    }
    TraderInfo& r = _Partner(i);
    // "%3d %17s %+7.2f %4dP %3dR %6.2fEU %3d:", then the history.
    out.Int(i + 1, 3).Char(' ').Text(r.trader->_listName);
    const LineNumbers numbers{std::bit_cast<std::uint32_t>(r.sumPayoffs), r.numPayoffs, r.numRefusals,
                              std::bit_cast<std::uint32_t>(r.expPayoff), r.numTrades};
    // Before the first line no text is kept, and the zeroed numbers could equal those of a real
    // record; the length test rules that match out.
    if (repeatText.length > 0 && numbers == repeated) {
      out.Text(repeatText);
    } else {
      const evoTextOut::Place start = out.Here();
      out.Char(' ').Fixed(r.sumPayoffs, 7, 2, true).Char(' ').Int(r.numPayoffs, 4).Text("P ");
      out.Int(r.numRefusals, 3).Text("R ").Fixed(r.expPayoff, 6, 2).Text("EU ");
      out.Int(r.numTrades, 3).Char(':');
      out.KeepSince(start, repeatText);
      repeated = numbers;
    }
    for (std::int32_t j = 0; j < r.numTrades; ++j) {
      out.Char(r.tradeHistory[j] != 0 ? 'c' : 'd');
      // The text before the history takes 54 characters when no field overflows, so 14 moves fill
      // the first line to 68 and later lines hold 68 moves each. Breaks follow j = 13, 81, 149;
      // below 13 the remainder is negative, not 0.
      if ((j - 13) % 68 == 0) out.Char('\n');
    }
    out.Char('\n');
  }
}

// Prints records in array order, not ranked as in Dump.
void DumpList(TraderInfo* list, std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i) {
    std::printf("    list-> %3d %20s %f\n", i, list[i].trader->GetName(),
                static_cast<double>(list[i].expPayoff));
  }
}
