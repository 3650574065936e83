// Runs an evolving market of trade bots, from configuration through matching, play and scoring to
// breeding. Init comes first and once; each generation then goes through InitGen, trade cycles of
// MatchTraders followed by Trade, AssessFitness, Dump and EvolveGen. The steps share three
// borrowed lists of traders, buyers and sellers: InitGen fills them, matching, play and fitness
// walk them, and EvolveGen empties them before breeding deletes the bots. Bots choose the moves
// and keep their own books, while the simulation turns each pair of moves into payoffs and passes
// these to both sides and to an optional sink.
#define EVO_MODULE "XCHSIM"
#include "application/xchsim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "application/xchbot.h"
#include "foundation/random.h"

namespace {

// count * percentage, formed exactly (a 16-bit integer times a float needs
// at most 40 bits), truncated toward zero and clamped to the 16-bit range.
// NaN (an infinite percentage of no traders) counts as no elite.
std::int16_t EliteCount(std::int16_t count, float percentage) {
  // The percentage is a fraction, with 1.0 meaning the whole population. Because the product is
  // exact, 10 * 0.7f stays just under 7, as 0.7f is slightly below 0.7, and truncates to 6; a
  // float product would round up to 7.
  double product = std::trunc(count * static_cast<double>(percentage));
  // Must come before the clamp: clamp lets NaN through, and converting NaN to an integer is
  // undefined.
  if (std::isnan(product)) return 0;
  return static_cast<std::int16_t>(std::clamp(product, -32768.0, 32767.0));
}

void PrintDateLine() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[25];
  FormatDateTime(local, date);
  std::printf("\nCurrent Date and Time: %s\n\n\n", date);
}

void ConfigurePopulation(xchPopulation& population, std::int16_t count, float mutationRate,
                         std::int16_t elite) {
  // A kind without traders is left unconfigured. Loops over its count then do nothing, but
  // SortByFitness and Breed are still called on its population.
  if (count <= 0) return;
  population.Init();
  population.SetMutationRate(mutationRate);
  population.SetElite(elite);
  population.SetSize(count);
}

// Member i of a population, checked.
xchTradeBot* Member(xchPopulation& population, std::int16_t i) {
  // The downcast is unchecked. It holds because the members of an xchPopulation come from its
  // GenPType, which builds trade bots; the assertion only catches null.
  auto* bot = static_cast<xchTradeBot*>(population.GetPType(i));
  EVO_ASSERT(bot);
  bot->AssertValid();
  return bot;
}

xchTradeBot* Bot(evoObject* element) { return static_cast<xchTradeBot*>(element); }

}  // namespace

// The remainders keep too large a weekday or month inside the name tables, but neither field may
// be negative. tm counts months from 0 and years from 1900, so tm_mon 11 with tm_year 126 prints
// as Dec and 2026.
void FormatDateTime(const std::tm& time, char* out) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Room for any field values; only a year beyond 9999 could make the text
  // longer than 24 characters, and it is then cut.
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %4d", kDays[time.tm_wday % 7],
                kMonths[time.tm_mon % 12], time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec,
                time.tm_year + 1900);
  std::snprintf(out, 25, "%.24s", text);
}

// The body runs before any member is destroyed, so the traders still exist while the lists let go
// of them.
xchSimulation::~xchSimulation() {
  _traders.RemoveAll();
  _buyers.RemoveAll();
  _sellers.RemoveAll();
}

void xchSimulation::Init() {
  const float mutationRate = _config.Real("MutationRate");
  const float elitePercentPB = _config.Real("ElitePercentPB");
  const float elitePercentPS = _config.Real("ElitePercentPS");
  const float elitePercentBS = _config.Real("ElitePercentBS");
  const std::int16_t seed = _config.Int("RandomSeed");
  const std::int16_t fsmMemory = _config.Int("FsmMemory");
  const std::int16_t fsmStates = _config.Int("FsmStates");

  // Seeding comes before the populations are configured, because their genomes are random. A draw
  // made ahead of it would not be governed by the configured seed.
  SIRand(seed);

  _gmax = _config.Int("GMax");
  _imax = _config.Int("IMax");
  _traderCount = _config.Int("TraderCount");
  _pureBuyerCount = _config.Int("PureBuyerCount");
  _pureSellerCount = _config.Int("PureSellerCount");
  _buysellCount = _config.Int("BuySellCount");

  // The sum is formed as int and narrowed to 16 bits before the comparison: 20000 + 20000 + 0 is
  // 40000, which wraps to -25536.
  EVO_ASSERT_TEXT(static_cast<std::int16_t>(_pureBuyerCount + _pureSellerCount + _buysellCount) ==
                      _traderCount,
                  "(_pureBuyerCount+_pureSellerCount+_buysellCount)==_traderCount");

  const std::int16_t eliteCountPB = EliteCount(_pureBuyerCount, elitePercentPB);
  const std::int16_t eliteCountPS = EliteCount(_pureSellerCount, elitePercentPS);
  const std::int16_t eliteCountBS = EliteCount(_buysellCount, elitePercentBS);

  _buyerCount = static_cast<std::int16_t>(_pureBuyerCount + _buysellCount);
  _sellerCount = static_cast<std::int16_t>(_pureSellerCount + _buysellCount);

  _buyerQuota = _config.Int("BuyerQuota");
  _sellerQuota = _config.Int("SellerQuota");
  _initExpPayoff = _config.Real("InitExpPayoff");
  _refusalPayoff = _config.Real("RefusalPayoff");
  _wallflowerPayoff = _config.Real("WallflowerPayoff");
  _bothCoop = _config.Real("BothCoop");
  _bothDefect = _config.Real("BothDefect");
  _sucker = _config.Real("Sucker");
  _temptation = _config.Real("Temptation");
  _printGen = _config.Int("PrintGen");
  _printIt = _config.Int("PrintIt");
  _trades = 0;

  // Memory and states fix the genome length through FSMSize, so both must be set before
  // ConfigurePopulation gives a population its size.
  xchTradeBot::SetMemory(fsmMemory);
  xchTradeBot::SetStates(fsmStates);

  // The report is printed ahead of the elite and cycle checks, so the values that fail one of them
  // are already on screen when the assertion stops the run.
  PrintDateLine();
  std::printf("GMax=%d, IMax=%d\n", _gmax, _imax);
  std::printf("randSeed=%d\n", seed);
  std::printf("mutation rate=%6.3f\n", static_cast<double>(mutationRate));
  std::printf("TraderCount ");
  std::printf("Total=%3d:  PureBuyer=%2d,    PureSeller=%2d,   BuyerSeller=%2d\n", _traderCount,
              _pureBuyerCount, _pureSellerCount, _buysellCount);
  std::printf("ElitePercents:");
  std::printf("          ElitePerPB=%4.2f, ElitePerPS=%4.2f, ElitePerBS=%4.2f\n",
              static_cast<double>(elitePercentPB), static_cast<double>(elitePercentPS),
              static_cast<double>(elitePercentBS));
  std::printf("EliteCounts:  ");
  std::printf("          EliteCntPB=%d,    EliteCntPS=%d,    EliteCntBS=%d\n", eliteCountPB,
              eliteCountPS, eliteCountBS);
  std::printf("BuyerQuota=%d,  SellerQuota=%d\n", _buyerQuota, _sellerQuota);
  std::printf("InitExpPayoff=%+5.2f\n", static_cast<double>(_initExpPayoff));
  std::printf("H=%+5.2f, C=%+5.2f, D=%+5.2f, L=%+5.2f, R=%+6.3f, W=%+6.3f\n",
              static_cast<double>(_temptation), static_cast<double>(_bothCoop),
              static_cast<double>(_bothDefect), static_cast<double>(_sucker),
              static_cast<double>(_refusalPayoff), static_cast<double>(_wallflowerPayoff));
  std::printf("FsmStates=%d\n", fsmStates);
  std::printf("FsmMemory=%d\n\n", fsmMemory);

  // Clamped only now, so the report shows the configured value. With -4 traders and a percentage
  // of 0.5 the elite count is already -2 and the check below fails; with a percentage of 0 the run
  // goes on without buyer-sellers.
  if (_buysellCount < 0) _buysellCount = 0;

  // This also rejects a negative trader count, since no elite count can be at least 0 and at most
  // a negative number.
  EVO_ASSERT_TEXT(0 <= eliteCountPB && eliteCountPB <= _pureBuyerCount,
                  "_pureBuyerCount >= _eliteCountPB >= 0");
  EVO_ASSERT_TEXT(0 <= eliteCountPS && eliteCountPS <= _pureSellerCount,
                  "_pureSellerCount >= _eliteCountPS >= 0");
  EVO_ASSERT_TEXT(0 <= eliteCountBS && eliteCountBS <= _buysellCount,
                  "_buysellCount >= _eliteCountBS >= 0");
  // Fitness averages over the trade cycles, so a run of generations needs
  // at least one cycle in each.
  if (_gmax > 0) EVO_ASSERT(_imax > 0);

  ConfigurePopulation(_pureBuyPopulation, _pureBuyerCount, mutationRate, eliteCountPB);
  ConfigurePopulation(_pureSellPopulation, _pureSellerCount, mutationRate, eliteCountPS);
  ConfigurePopulation(_buysellPopulation, _buysellCount, mutationRate, eliteCountBS);
}

void xchSimulation::InitGen(std::int16_t g) {
  // Leftover entries would list traders twice or point at bots that breeding has deleted.
  EVO_ASSERT(_traders.IsEmpty());
  EVO_ASSERT(_buyers.IsEmpty());
  EVO_ASSERT(_sellers.IsEmpty());
  _curGen = g;
  std::printf("\nGeneration #%3d\n", g + 1);
  _ListTraders();
}

// With 2 pure buyers, 3 pure sellers and 4 buyer-sellers, _traders gets 9 entries, _buyers 6 and
// _sellers 7. A pure trader gets a quota of 0 for the side it does not play.
void xchSimulation::_ListTraders() {
  for (std::int16_t i = 0; i < _pureBuyerCount; ++i) _traders.Append(Member(_pureBuyPopulation, i));
  for (std::int16_t i = 0; i < _pureSellerCount; ++i) _traders.Append(Member(_pureSellPopulation, i));
  for (std::int16_t i = 0; i < _buysellCount; ++i) _traders.Append(Member(_buysellPopulation, i));
  // Every trader's partner table needs the complete list, hence a second walk.
  for (std::int16_t i = 0; i < _pureBuyerCount; ++i) {
    xchTradeBot* bot = Member(_pureBuyPopulation, i);
    _buyers.Append(bot);
    bot->Init(this, _traders, _buyerQuota, 0);
  }
  for (std::int16_t i = 0; i < _pureSellerCount; ++i) {
    xchTradeBot* bot = Member(_pureSellPopulation, i);
    _sellers.Append(bot);
    bot->Init(this, _traders, 0, _sellerQuota);
  }
  // A buyer-seller is one bot in both lists, so it is initialised once, with both quotas.
  for (std::int16_t i = 0; i < _buysellCount; ++i) {
    xchTradeBot* bot = Member(_buysellPopulation, i);
    _buyers.Append(bot);
    _sellers.Append(bot);
    bot->Init(this, _traders, _buyerQuota, _sellerQuota);
  }
}

// In each pass all buyers offer before any seller accepts, so a seller weighs the offers of the
// whole pass together. The loop ends only when a full pass yields no offer, so MakeOffers must
// eventually return 0 for every buyer.
void xchSimulation::MatchTraders() {
  // Rebuilt every cycle because SortForOffers takes a plain array. Pointers left from an earlier
  // generation are dropped here before anything uses them.
  _buyerBots.clear();
  _buyers.First();
  while (evoObject* t = _buyers.Next()) {
    Bot(t)->PrepareOffers();
    _buyerBots.push_back(Bot(t));
  }
  for (;;) {
    // Every buyer sorts, then every buyer offers: sorts made together keep
    // the processor busier than one at a time.
    xchTradeBot::SortForOffers(_buyerBots.data(), static_cast<std::int32_t>(_buyerBots.size()));
    std::int32_t offers = 0;
    _buyers.First();
    while (evoObject* t = _buyers.Next()) offers += Bot(t)->MakeOffers();
    if (offers == 0) break;
    _sellers.First();
    while (evoObject* t = _sellers.Next()) Bot(t)->AcceptOffers();
  }
  _traders.First();
  while (evoObject* t = _traders.Next()) Bot(t)->WallflowerCheck();
}

void xchSimulation::Trade(std::int16_t cycle) {
  _curEnv = cycle;
  _trades = 0;
  // Walking the sellers alone reaches each game once, since a game has exactly one seller even
  // when buyer-sellers take part.
  _sellers.First();
  while (evoObject* t = _sellers.Next()) Bot(t)->PlayPD();
  // Differences in 32 bits: a print setting of 0 or less must never print,
  // whatever its magnitude.
  const std::int32_t firstPrintedGen = std::int32_t{GMax()} - _printGen;
  const std::int32_t firstPrintedCycle = std::int32_t{IMax()} - _printIt;
  // Both limits are zero-based. With GMax 50 and PrintGen 2 the first printed generation is 48, so
  // the last two print, headed #49 and #50. With PrintGen 0 the limit is 50, which the last index,
  // 49, never reaches.
  if (_curGen >= firstPrintedGen && _curEnv >= firstPrintedCycle) {
    std::printf("   Trade cycle #%4d:", cycle + 1);
    std::printf("   Total trades = %3d\n", _trades);
  }
}

// A move of 0 or below is a defection. A cooperator facing a defector gets _sucker, and the
// defector, asked with the arguments swapped, gets _temptation.
float xchSimulation::DilemmaPayoff(std::int16_t mine, std::int16_t his) {
  if (mine > 0) return his > 0 ? _bothCoop : _sucker;
  return his > 0 ? _temptation : _bothDefect;
}

void xchSimulation::MediateTrade(xchTradeBot* seller, xchTradeBot* buyer) {
  EVO_ASSERT(seller);
  seller->AssertValid();
  EVO_ASSERT(buyer);
  buyer->AssertValid();
  // Both moves are fetched before either side books the game, so neither choice can depend on its
  // outcome.
  const std::int16_t sellerAction = seller->GetAction(buyer);
  const std::int16_t buyerAction = buyer->GetAction(seller);
  const float sellerPayoff = DilemmaPayoff(sellerAction, buyerAction);
  const float buyerPayoff = DilemmaPayoff(buyerAction, sellerAction);
  seller->Sell(buyer, sellerPayoff, buyerAction);
  if (_bookings != nullptr) {
    // The fields are filled by position, so this depends on their order in Booking. The buyer's
    // row below swaps the moves and the bots.
    _bookings->Book({Booking::Event::kTrade, true, sellerAction, buyerAction, seller, buyer, sellerPayoff});
  }
  buyer->Buy(seller, buyerPayoff, sellerAction);
  if (_bookings != nullptr) {
    _bookings->Book({Booking::Event::kTrade, false, buyerAction, sellerAction, buyer, seller, buyerPayoff});
  }
  // Counted once per game, although a sink receives two rows for it.
  ++_trades;
}

void xchSimulation::AssessFitness() {
  const bool finalGeneration = std::int32_t{GMax()} - 1 == _curGen;
  _traders.First();
  while (evoObject* t = _traders.Next()) {
    Bot(t)->CalcFitness();
    if (finalGeneration) {
      if (_traderReport) {
        Bot(t)->Dump();
      } else {
        Bot(t)->PrepareReport();
      }
    }
  }
  // Ranking compares fitness, so it waits until the loop has computed it for every trader.
  _pureBuyPopulation.SortByFitness();
  _pureSellPopulation.SortByFitness();
  _buysellPopulation.SortByFitness();
}

// avgScore is left alone because averages of groups of different size cannot be added; Dump
// derives the overall one from the summed scores.
void KindSummary::Add(const KindSummary& part) {
  traders += part.traders;
  minScore = std::min(minScore, part.minScore);
  maxScore = std::max(maxScore, part.maxScore);
  moves += part.moves;
  cooperations += part.cooperations;
  offers += part.offers;
  refusals += part.refusals;
  wallflowers += part.wallflowers;
}

// The format must take exactly three doubles: minimum, maximum and average. A kind without traders
// prints nothing and adds no summary line.
void xchSimulation::_DumpKind(const char* kind, const char* format, xchPopulation& population,
                              std::int16_t count, KindSummary& all, double& total) {
  if (count <= 0) return;
  KindSummary line;
  line.kind = kind;
  line.traders = count;
  double kindTotal = 0.0;
  for (std::int16_t i = 0; i < count; ++i) {
    xchTradeBot* bot = Member(population, i);
    double s = bot->CalcFitness();
    line.minScore = std::min(line.minScore, s);
    line.maxScore = std::max(line.maxScore, s);
    kindTotal += s;
    const TradeCounts& counts = bot->Counts();
    line.moves += counts.moves;
    line.cooperations += counts.cooperations;
    line.offers += counts.offers;
    line.refusals += counts.refusals;
    line.wallflowers += bot->WallflowerCount();
  }
  line.avgScore = kindTotal / count;
  std::printf(format, line.minScore, line.maxScore, line.avgScore);
  // The raw sum is passed on so that the overall average weighs kinds by size: 2 traders averaging
  // 1.0 and 6 averaging 2.0 give 14 / 8 = 1.75, not 1.5.
  total += kindTotal;
  all.Add(line);
  _summary.push_back(line);
}

void xchSimulation::Dump() {
  _summary.clear();
  KindSummary all;
  all.kind = "all";
  double total = 0.0;
  _DumpKind("PureBuyer", "    PureBuyer scores...   min: %+7.4f max: %+7.4f avg: %+7.4f\n",
            _pureBuyPopulation, _pureBuyerCount, all, total);
  _DumpKind("PureSeller", "    PureSeller scores...  min: %+7.4f max: %+7.4f avg: %+7.4f\n",
            _pureSellPopulation, _pureSellerCount, all, total);
  _DumpKind("BuyerSeller", "    BuyerSeller scores... min: %+7.4f max: %+7.4f avg: %+7.4f\n",
            _buysellPopulation, _buysellCount, all, total);
  // A run without traders has no average; it shows 0.0 rather than dividing by 0.
  all.avgScore = _traderCount != 0 ? total / _traderCount : 0.0;
  std::printf("    all fitness scores... min: %+7.4f max: %+7.4f avg: %+7.4f\n", all.minScore,
              all.maxScore, all.avgScore);
  // Appended last because each _DumpKind call has already pushed its own line, which keeps "all"
  // at the end.
  _summary.push_back(all);
}

// One sink serves all three populations, so it must stay valid for as long as any of them may
// breed.
void xchSimulation::SetBreedingSink(evoBreedingSink* sink) {
  _pureBuyPopulation.SetBreedingSink(sink);
  _pureSellPopulation.SetBreedingSink(sink);
  _buysellPopulation.SetBreedingSink(sink);
}

void xchSimulation::EvolveGen() {
  // Breeding deletes the traders, which the lists must no longer hold.
  _traders.RemoveAll();
  _buyers.RemoveAll();
  _sellers.RemoveAll();
  // Each kind breeds within its own population, so pure buyers, pure sellers and buyer-sellers
  // evolve separately. The lists stay empty until the next InitGen.
  _pureBuyPopulation.Breed();
  _pureSellPopulation.Breed();
  _buysellPopulation.Breed();
}
