/*
 * Turns a generation's trades into CSV rows of network measures. Book passes each sale to AddGame,
 * which records the game for both traders and extends or opens a run for each. At the end of the
 * generation Measure groups the runs by trader, counts partners, joins components and adds the
 * figures up per kind and overall; the rows are then formatted, the network cleared and the text
 * written. Traders are known by list position throughout, so the kinds from PopulationKinds must
 * stand in the same order as ListIndex.
 */
#include "application/tradenet.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "application/csv.h"
#include "application/xchbot.h"

// All four are emptied together: lastRun in a trader points into _runs, and _parent and _size run
// parallel to _traders.
void TradeNetwork::Clear() {
  _traders.clear();
  _runs.clear();
  _parent.clear();
  _size.clear();
}

// A new trader starts as its own root with size 1. Nothing happens when the vectors are already
// long enough.
void TradeNetwork::_Grow(std::int32_t traders) {
  for (auto k = static_cast<std::int32_t>(_traders.size()); k < traders; ++k) {
    _traders.emplace_back();
    _parent.push_back(k);
    _size.push_back(1);
  }
}

std::int32_t TradeNetwork::_Root(std::int32_t trader) const {
  // Joined by size, so a tree is at most log2(traders) deep.
  while (_parent[trader] != trader) trader = _parent[trader];
  return trader;
}

void TradeNetwork::_Play(std::int32_t trader, std::int32_t partner) {
  Trader& t = _traders[trader];
  ++t.games;
  // lastPartner starts at -1, which no partner equals, so a first game opens a run. Partners 1, 1,
  // 2, 1 give runs of 2, 1 and 1 games and one repeat.
  if (t.lastPartner == partner) {
    ++t.repeats;
    ++_runs[t.lastRun].games;
    return;
  }
  t.lastPartner = partner;
  // An index is kept because the runs of all traders interleave in _runs, so a trader's latest run
  // need not be the last entry, and push_back may move the entries.
  t.lastRun = static_cast<std::int32_t>(_runs.size());
  _runs.push_back({static_cast<std::uint32_t>(trader) << 16 | static_cast<std::uint32_t>(partner), 1});
}

void TradeNetwork::AddGame(std::int32_t seller, std::int32_t buyer) {
  // Must come before both _Play calls, which index _traders unchecked.
  if (std::max(seller, buyer) >= static_cast<std::int32_t>(_traders.size())) _Grow(std::max(seller, buyer) + 1);
  _Play(seller, buyer);
  _Play(buyer, seller);
}

void TradeNetwork::_Join(std::int32_t a, std::int32_t b) {
  a = _Root(a);
  b = _Root(b);
  // Without this return a root would be added to its own size.
  if (a == b) return;
  if (_size[a] < _size[b]) std::swap(a, b);
  _parent[b] = a;
  // Only a root's size is kept current; Measure reads no other.
  _size[a] += _size[b];
}

namespace {

// What the rows add up, per trader.
struct TraderFigures {
  std::int32_t partners = 0;
  std::int32_t mostWithOne = 0;  // games with its most frequent partner
};

// Sums of one row's traders.
struct Tally {
  std::int32_t traders = 0;
  std::int32_t trading = 0;
  std::int64_t partners = 0;
  std::int32_t partnersMax = 0;
  double loyalty = 0.0;
  std::int64_t repeats = 0;
  std::int64_t laterGames = 0;  // games after a trader's first

  // A value whose divisor is 0 stays empty instead of becoming 0. Loyalty is a mean over trading
  // traders, each weighing the same, while the repeat rate pools games, so busy traders weigh
  // more. The whole-network fields are left for Measure to set.
  NetworkMeasures Row(const char* kind) const {
    NetworkMeasures row;
    row.kind = kind;
    row.traders = traders;
    row.trading = trading;
    if (traders > 0) {
      row.partnersMean = static_cast<double>(partners) / traders;
      row.partnersMax = partnersMax;
    }
    if (trading > 0) row.loyaltyMean = loyalty / trading;
    if (laterGames > 0) row.repeatRate = static_cast<double>(repeats) / static_cast<double>(laterGames);
    return row;
  }
};

}  // namespace

std::vector<NetworkMeasures> TradeNetwork::Measure(const std::vector<TraderKind>& kinds) {
  const auto n = static_cast<std::int32_t>(kinds.size());
  std::vector<TraderFigures> figures(kinds.size());
  // The runs, trader by trader (a counting sort: linear, where a sort by key
  // cost a run a comparison per doubling), and the games with each partner
  // added up over the trader's runs in a count per trader that the next
  // trader finds cleared again.
  std::vector<std::int32_t> first(kinds.size() + 1, 0);
  // Counted one place up, so that after the running sum trader k's runs fill first[k] up to
  // first[k + 1]. Run counts 2, 0, 3 give first = 0, 2, 2, 5.
  for (const Run& run : _runs) ++first[(run.key >> 16) + 1];
  for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  std::vector<Run> byTrader(_runs.size());
  // A copy that advances as runs are placed, since first is still needed for the bounds below.
  std::vector<std::int32_t> next(first.begin(), first.end() - 1);
  for (const Run& run : _runs) byTrader[next[run.key >> 16]++] = run;
  std::vector<std::int32_t> withPartner(kinds.size(), 0);
  for (std::int32_t k = 0; k < n; ++k) {
    TraderFigures& f = figures[k];
    for (std::int32_t i = first[k]; i < first[k + 1]; ++i) {
      const auto partner = static_cast<std::int32_t>(byTrader[i].key & 0xffff);
      std::int32_t& games = withPartner[partner];
      // A run has at least one game, so a zero count means this partner is new to trader k. Coming
      // back to a partner later adds games but no partner.
      if (games == 0) {
        ++f.partners;
        if (k < partner) _Join(k, partner);  // each edge once, from its lower end
      }
      games += byTrader[i].games;
      f.mostWithOne = std::max(f.mostWithOne, games);
    }
    // Resets only the entries this trader touched, so the clearing costs no more than its runs,
    // not a pass over all traders.
    for (std::int32_t i = first[k]; i < first[k + 1]; ++i) withPartner[byTrader[i].key & 0xffff] = 0;
  }
  std::array<Tally, 3> byKind{};
  Tally all;
  for (std::int32_t k = 0; k < n; ++k) {
    // _traders reaches only to the highest trader that played; those beyond it count as having no
    // games.
    const Trader played = k < static_cast<std::int32_t>(_traders.size()) ? _traders[k] : Trader{};
    for (Tally* tally : {&byKind[static_cast<int>(kinds[k])], &all}) {
      ++tally->traders;
      tally->partners += figures[k].partners;
      tally->partnersMax = std::max(tally->partnersMax, figures[k].partners);
      if (played.games > 0) {
        ++tally->trading;
        // A trader with 3 of its 4 games with one partner adds 0.75.
        tally->loyalty += static_cast<double>(figures[k].mostWithOne) / played.games;
        tally->repeats += played.repeats;
        tally->laterGames += played.games - 1;
      }
    }
  }
  std::vector<NetworkMeasures> rows;
  for (std::size_t kind = 0; kind < byKind.size(); ++kind) {
    if (byKind[kind].traders > 0) rows.push_back(byKind[kind].Row(KindName(static_cast<TraderKind>(kind))));
  }
  NetworkMeasures whole = all.Row("all");
  // Every trader's partners count each edge from both of its ends.
  whole.pairs = all.partners / 2;
  // Two pure buyers, or two pure sellers, cannot trade.
  auto pairsOf = [](std::int64_t m) { return m * (m - 1) / 2; };
  auto among = [&](TraderKind kind) { return pairsOf(byKind[static_cast<int>(kind)].traders); };
  // Three pure buyers and one pure seller make 6 pairs, less 3 among the buyers: 3 possible.
  const std::int64_t possible =
      pairsOf(n) - among(TraderKind::kPureBuyer) - among(TraderKind::kPureSeller);
  if (possible > 0) whole.density = static_cast<double>(*whole.pairs) / static_cast<double>(possible);
  std::int32_t components = 0;
  std::int32_t largest = 0;
  for (std::int32_t k = 0; k < n; ++k) {
    const bool joined = k < static_cast<std::int32_t>(_parent.size());
    // Counting roots counts components. A trader beyond _parent never played and is a component of
    // size 1.
    if (joined && _parent[k] != k) continue;  // not a root
    ++components;
    largest = std::max(largest, joined ? _size[k] : 1);
  }
  whole.components = components;
  if (n > 0) whole.largestComponent = static_cast<double>(largest) / n;
  rows.push_back(whole);
  return rows;
}

std::vector<TraderKind> PopulationKinds(const std::vector<KindSummary>& summary) {
  constexpr TraderKind kKinds[] = {TraderKind::kPureBuyer, TraderKind::kPureSeller,
                                   TraderKind::kBuyerSeller};
  std::vector<TraderKind> kinds;
  for (const KindSummary& line : summary) {
    for (TraderKind kind : kKinds) {
      // A summary line whose name matches none of the three kinds adds no traders.
      if (std::strcmp(line.kind, KindName(kind)) != 0) continue;
      kinds.insert(kinds.end(), static_cast<std::size_t>(line.traders), kind);
    }
  }
  return kinds;
}

// The columns must keep the order in which NetworkMetricsRows writes its fields.
std::string NetworkMetricsHeader() {
  return "generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,repeat_rate,"
         "pairs,density,components,largest_component\n";
}

namespace {

// The shortest text that reads back as the same double; empty for none.
std::string Field(const std::optional<double>& value) { return value ? FormatDouble(*value) : ""; }

// For the integer fields; an optional double prefers the plain overload above. A held 0 prints as
// "0", so it stays distinct from an empty field.
template <typename Int>
std::string Field(const std::optional<Int>& value) {
  return value ? std::to_string(*value) : "";
}

}  // namespace

std::string NetworkMetricsRows(std::int32_t generation, const std::vector<NetworkMeasures>& rows) {
  std::string text;
  for (const NetworkMeasures& r : rows) {
    text += std::to_string(generation) + ',' + r.kind + ',' + std::to_string(r.traders) + ',' +
            std::to_string(r.trading) + ',' + Field(r.partnersMean) + ',' + Field(r.partnersMax) +
            ',' + Field(r.loyaltyMean) + ',' + Field(r.repeatRate) + ',' + Field(r.pairs) + ',' +
            Field(r.density) + ',' + Field(r.components) + ',' + Field(r.largestComponent) + '\n';
  }
  return text;
}

bool NetworkMetricsObserver::OnStart(xchSimulation&, std::string* error) {
  return WriteOut(NetworkMetricsHeader(), error);
}

void NetworkMetricsObserver::Book(const Booking& booking) {
  if (booking.event == Booking::Event::kTrade && booking.sold) {
    // With sold set, booking.trader is the seller and so goes first.
    _network.AddGame(booking.trader->ListIndex(), booking.partner->ListIndex());
  }
}

bool NetworkMetricsObserver::OnGeneration(xchSimulation& simulation, std::int32_t generation,
                                          std::string* error) {
  const std::string rows =
      NetworkMetricsRows(generation, _network.Measure(PopulationKinds(simulation.Summary())));
  // Cleared before the write, so the next generation starts empty even if writing fails.
  _network.Clear();
  return WriteOut(rows, error);
}
