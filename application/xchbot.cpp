#define EVO_MODULE "XCHBOT"
#include "application/xchbot.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "application/xchsim.h"
#include "evolution/gtype.h"
#include "foundation/qsort.h"
#include "programs/fsm.h"

std::int16_t xchTradeBot::_Memory = 1;
std::int16_t xchTradeBot::_StateBits = 2;

int compTraderInfo(const TraderInfo* a, const TraderInfo* b) {
  return CompareFloats(a->expPayoff, b->expPayoff);
}

bool BelowZero(float expPayoff) { return CompareFloats(expPayoff, 0.0f) == 1; }

void xchTradeBot::SetMemory(std::int16_t m) {
  EVO_ASSERT(!(m < 0));
  _Memory = m;
}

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

std::int16_t xchTradeBot::FSMSize() {
  return static_cast<std::int16_t>(std::int32_t{1} << (_Memory + _StateBits));
}

xchTradeBot::xchTradeBot(evoGType* dna) : evoPType(dna) { InitProgram(); }

xchTradeBot::~xchTradeBot() = default;

void xchTradeBot::InitProgram() {
  const std::int16_t size = FSMSize();
  std::unique_ptr<std::int16_t[]> array(new (std::nothrow) std::int16_t[size]);
  EVO_ASSERT(array);
  auto* genome = static_cast<evoHapGType*>(GetGType());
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
  for (std::int16_t i = 0; i < _traderCount; ++i) {
    if (_traderList[i].trader == bot) return &_traderList[i];
  }
  return nullptr;
}

std::int16_t xchTradeBot::GetAction(xchTradeBot* bot) {
  constexpr int MAX = 32;  // capacity of the input buffer
  TraderInfo* info = GetTraderInfo(bot);
  EVO_ASSERT(info != 0);
  EVO_ASSERT(_Memory < MAX);
  std::int16_t input[MAX];
  for (std::int32_t i = 0; i < _Memory; ++i) {
    std::int32_t k = info->numTrades - 1 - i;
    input[i] = k < 0 ? 1 : info->tradeHistory[k];
  }
  evoProgram* program = GetProgram();
  program->SetState(info->state);
  std::int16_t move = program->Think(input, _Memory);
  program->GetState(info->state);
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
  _traderList.reset(new (std::nothrow) TraderInfo[_traderCount]);
  EVO_ASSERT(_traderList != 0);
  if (IsSeller()) {
    _waitList.reset(new (std::nothrow) TraderInfo[_traderCount]);
    EVO_ASSERT(_waitList != 0);
  }
  _sortKeys.reset(new (std::nothrow) SortKey[_traderCount]);
  EVO_ASSERT(_sortKeys != 0);
  traders.First();
  std::int16_t k = 0;
  while (evoObject* t = traders.Next()) {
    _traderList[k].trader = static_cast<xchTradeBot*>(t);
    _traderList[k].expPayoff = t == this ? -1.0f : sim->InitExpPayoff();
    ++k;
  }
  const char* kind = IsSeller() ? (IsBuyer() ? "BuyerSeller" : "PureSeller") : "PureBuyer";
  std::snprintf(_name, sizeof _name, "[%s %d]", kind, _id + 1);
}

void xchTradeBot::PrepareOffers() {
  for (std::int16_t i = 0; i < _traderCount; ++i) _traderList[i].offerStatus = 0;
  _offers = 0;
  _offersMade = 0;
}

std::int32_t xchTradeBot::SubmitOffers() {
  if (_offers == _maxOffers) return 0;
  _SortRecords(_traderList.get(), _traderCount);
  std::int32_t newOffers = 0;
  for (std::int16_t i = 0; i < _traderCount; ++i) {
    TraderInfo& r = _traderList[i];
    if (BelowZero(r.expPayoff)) break;
    EVO_ASSERT(_traderList[i].trader);
    if (r.trader->IsSeller() && r.offerStatus == 0) {
      r.trader->TakeOffer(this);
      r.offerStatus = 1;
      ++_offers;
      ++_offersMade;
      ++_counts.offers;
      ++newOffers;
    }
    if (_offers == _maxOffers) break;
  }
  return newOffers;
}

int xchTradeBot::_CompareKeys(const SortKey* a, const SortKey* b) {
  return CompareFloats(a->expPayoff, b->expPayoff);
}

void xchTradeBot::_SortRecords(TraderInfo* list, std::int16_t count) {
  SortKey* keys = _sortKeys.get();
  for (std::int16_t i = 0; i < count; ++i) keys[i] = {list[i].expPayoff, i};
  evoQSort(keys, count, _CompareKeys);
  // Position k now wants the record at keys[k].index; follow each cycle of
  // that permutation once, marking the positions filled.
  constexpr std::int16_t kPlaced = -1;
  for (std::int16_t start = 0; start < count; ++start) {
    if (keys[start].index == kPlaced) continue;
    std::int16_t to = start;
    for (std::int16_t from = keys[to].index; from != start; from = keys[to].index) {
      using std::swap;
      swap(list[to], list[from]);
      keys[to].index = kPlaced;
      to = from;
    }
    keys[to].index = kPlaced;
  }
}

void xchTradeBot::TakeOffer(xchTradeBot* buyer) {
  EVO_ASSERT(_accepts < _traderCount);
  TraderInfo* info = GetTraderInfo(buyer);
  EVO_ASSERT(info != 0);
  _waitList[_accepts].trader = buyer;
  _waitList[_accepts].expPayoff = info->expPayoff;
  ++_accepts;
}

void xchTradeBot::AcceptOffers() {
  _SortRecords(_waitList.get(), static_cast<std::int16_t>(_accepts));
  const std::int32_t max = _accepts < _maxAccepts ? _accepts : _maxAccepts;
  std::int32_t i = 0;
  while (i < max && !BelowZero(_waitList[i].expPayoff)) ++i;
  std::int32_t refusals = 0;
  for (std::int32_t j = i; j < _accepts; ++j) {
    EVO_ASSERT_TEXT(_waitList[j].trader, "_waitList[i].trader");
    _waitList[j].trader->OfferRejected(this);
    ++refusals;
  }
  _accepts -= refusals;
}

void xchTradeBot::OfferRejected(xchTradeBot* seller) {
  TraderInfo* info = GetTraderInfo(seller);
  EVO_ASSERT(info != 0);
  const float payoff = _sim->RefusalPayoff();
  --_offers;
  _BookPayoff(info, payoff);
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

void xchTradeBot::WallflowerCheck() {
  if (_offersMade == 0 && _accepts == 0) {
    _sumTotalPayoffs += _sim->WallflowerPayoff();
    ++_numTotalPayoffs;
    ++_wallflowerCount;
  }
}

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

float xchTradeBot::CalcFitness() {
  EVO_ASSERT(_numTotalPayoffs > 0);
  const float score = ToFloat(static_cast<double>(_sumTotalPayoffs) / _sim->IMax());
  _fitness = std::pow(2.0, static_cast<double>(score));
  return score;
}

float xchTradeBot::PrepareReport() {
  const float score = CalcFitness();
  _SortRecords(_traderList.get(), _traderCount);
  return score;
}

void xchTradeBot::Dump() {
  const float score = PrepareReport();
  std::printf("\n%s:sumTotPay=%+7.2f; numTotPay=%3d; numW=%3d; fit=%+6.2f", GetName(),
              static_cast<double>(_sumTotalPayoffs), _numTotalPayoffs, _wallflowerCount,
              static_cast<double>(score));
  std::printf("\nStored other bot info for this tradebot:\nlist#;tag;");
  std::printf("sumPay;numPay;numRef;expUtility;numTrades;tradeHistory\n");
  for (std::int16_t i = 0; i < _traderCount; ++i) {
    TraderInfo& r = _traderList[i];
    std::printf("%3d %17s %+7.2f %4dP %3dR %6.2fEU %3d:", i + 1, r.trader->GetName(),
                static_cast<double>(r.sumPayoffs), r.numPayoffs, r.numRefusals,
                static_cast<double>(r.expPayoff), r.numTrades);
    for (std::int32_t j = 0; j < r.numTrades; ++j) {
      std::printf("%s", r.tradeHistory[j] != 0 ? "c" : "d");
      if ((j - 13) % 68 == 0) std::printf("\n");
    }
    std::printf("\n");
  }
}

void DumpList(TraderInfo* list, std::int16_t count) {
  for (std::int16_t i = 0; i < count; ++i) {
    std::printf("    list-> %3d %20s %f\n", i, list[i].trader->GetName(),
                static_cast<double>(list[i].expPayoff));
  }
}
