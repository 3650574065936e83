#define EVO_MODULE "BEHAVIOUR"
#include "application/behaviour.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "application/traderkind.h"
#include "application/xchbot.h"
#include "programs/fsm.h"

TraderMachine MachineOf(const evoFSM& fsm) {
  TraderMachine m;
  m.memory = fsm.InputSize();
  m.stateBits = fsm.StateSize();
  EVO_ASSERT(fsm.TableSize() == std::int32_t{1} << (m.memory + m.stateBits));
  m.table.reserve(static_cast<std::size_t>(fsm.TableSize()));
  for (std::int32_t i = 0; i < fsm.TableSize(); ++i) m.table.push_back(fsm.Entry(i));
  return m;
}

TraderMachine MachineOf(const xchTradeBot& bot) {
  const auto* fsm = dynamic_cast<const evoFSM*>(bot.GetProgram());
  EVO_ASSERT(fsm);
  return MachineOf(*fsm);
}

Behaviour BehaviourOf(const TraderMachine& machine) {
  const int m = machine.memory;
  const std::int32_t histories = std::int32_t{1} << m;
  const std::int32_t size = histories << machine.stateBits;
  const std::uint32_t stateMask = (1u << machine.stateBits) - 1u;
  EVO_ASSERT(static_cast<std::int32_t>(machine.table.size()) == size);
  // The partner's latest move enters as the top history bit; the oldest
  // one drops out at the bottom. Without memory there is no history.
  const std::int32_t latestC = m > 0 ? histories >> 1 : 0;
  Behaviour b;
  b.states.resize(static_cast<std::size_t>(size));
  for (std::int32_t i = 0; i < size; ++i) {
    // Read exactly as the machine steps: unsigned, the next state from bit M
    // on, so that with M = 0 the move bit is also the low state bit.
    const auto value = static_cast<std::uint16_t>(machine.table[static_cast<std::size_t>(i)]);
    const auto next = static_cast<std::int32_t>((value >> m) & stateMask);
    const std::int32_t history = i & (histories - 1);
    Behaviour::State& s = b.states[static_cast<std::size_t>(i)];
    s.cooperates = (value & 1u) != 0;
    s.onC = next * histories + (latestC | history >> 1);
    s.onD = next * histories + (history >> 1);
  }
  b.start = histories - 1;  // state 0, every earlier move a cooperation
  return b;
}

namespace {

// The states reachable from the start, breadth-first (c before d).
std::vector<std::int32_t> Reachable(const Behaviour& b, std::vector<std::int32_t>& position) {
  position.assign(b.states.size(), -1);
  std::vector<std::int32_t> order{b.start};
  position[static_cast<std::size_t>(b.start)] = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Behaviour::State& s = b.states[static_cast<std::size_t>(order[k])];
    for (std::int32_t next : {s.onC, s.onD}) {
      if (position[static_cast<std::size_t>(next)] >= 0) continue;
      position[static_cast<std::size_t>(next)] = static_cast<std::int32_t>(order.size());
      order.push_back(next);
    }
  }
  return order;
}

}  // namespace

Behaviour Minimal(const Behaviour& b) {
  EVO_ASSERT(b.start >= 0 && b.start < static_cast<std::int32_t>(b.states.size()));
  std::vector<std::int32_t> position;
  const std::vector<std::int32_t> order = Reachable(b, position);
  const std::size_t n = order.size();
  auto state = [&](std::size_t k) -> const Behaviour::State& {
    return b.states[static_cast<std::size_t>(order[k])];
  };
  auto at = [&](std::int32_t original) {
    return static_cast<std::size_t>(position[static_cast<std::size_t>(original)]);
  };

  // Moore's refinement: states first split by their move, then by the
  // classes of their two successors, until no class splits any more. Each
  // round only splits, so an unchanged count means an unchanged partition.
  // A round sorts the states by their key (class, class after c, class
  // after d) packed into one integer and numbers the distinct keys: no
  // allocation per key, which made a map of keys most of the cost.
  constexpr int kClassBits = 21;
  EVO_ASSERT(n < std::size_t{1} << kClassBits);
  std::vector<std::int32_t> cls(n);
  for (std::size_t k = 0; k < n; ++k) cls[k] = state(k).cooperates ? 1 : 0;
  std::size_t count = 0;
  std::vector<std::pair<std::uint64_t, std::size_t>> keys(n);  // key, state
  for (;;) {
    for (std::size_t k = 0; k < n; ++k) {
      const auto onC = static_cast<std::uint64_t>(cls[at(state(k).onC)]);
      const auto onD = static_cast<std::uint64_t>(cls[at(state(k).onD)]);
      const auto own = static_cast<std::uint64_t>(cls[k]);
      keys[k] = {own << (2 * kClassBits) | onC << kClassBits | onD, k};
    }
    std::sort(keys.begin(), keys.end());
    std::int32_t id = -1;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == 0 || keys[i].first != keys[i - 1].first) ++id;
      cls[keys[i].second] = id;
    }
    const bool stable = static_cast<std::size_t>(id) + 1 == count;
    count = static_cast<std::size_t>(id) + 1;
    if (stable) break;
  }

  // Canonical numbering of the classes: breadth-first from the start's.
  std::vector<std::size_t> member(count, n);
  for (std::size_t k = 0; k < n; ++k) {
    if (member[static_cast<std::size_t>(cls[k])] == n) member[static_cast<std::size_t>(cls[k])] = k;
  }
  std::vector<std::int32_t> number(count, -1);
  std::vector<std::int32_t> byNumber{cls[0]};
  number[static_cast<std::size_t>(cls[0])] = 0;
  for (std::size_t k = 0; k < byNumber.size(); ++k) {
    const Behaviour::State& s = state(member[static_cast<std::size_t>(byNumber[k])]);
    for (std::int32_t next : {cls[at(s.onC)], cls[at(s.onD)]}) {
      if (number[static_cast<std::size_t>(next)] >= 0) continue;
      number[static_cast<std::size_t>(next)] = static_cast<std::int32_t>(byNumber.size());
      byNumber.push_back(next);
    }
  }
  Behaviour minimal;
  minimal.states.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const Behaviour::State& s = state(member[static_cast<std::size_t>(byNumber[k])]);
    minimal.states[k] = {s.cooperates, number[static_cast<std::size_t>(cls[at(s.onC)])],
                         number[static_cast<std::size_t>(cls[at(s.onD)])]};
  }
  return minimal;
}

const std::vector<NamedBehaviour>& NamedBehaviours() {
  static const std::vector<NamedBehaviour> named{
      {"AllC", {{{true, 0, 0}}, 0}},
      {"AllD", {{{false, 0, 0}}, 0}},
      {"TitForTat", {{{true, 0, 1}, {false, 0, 1}}, 0}},
      {"SuspiciousTitForTat", {{{false, 1, 0}, {true, 1, 0}}, 0}},
      {"Grim", {{{true, 0, 1}, {false, 1, 1}}, 0}},
      // The own and the partner's last move were equal in state 0.
      {"WinStayLoseShift", {{{true, 0, 1}, {false, 1, 0}}, 0}},
      // State k: the partner's last k moves were defections (2 = two or more).
      {"TitForTwoTats", {{{true, 0, 1}, {true, 0, 2}, {false, 0, 2}}, 0}},
  };
  return named;
}

const char* NameOf(const Behaviour& minimal) {
  for (const NamedBehaviour& n : NamedBehaviours()) {
    if (n.machine == minimal) return n.name;
  }
  return "other";
}

const Behaviour& Named(const char* name) {
  for (const NamedBehaviour& n : NamedBehaviours()) {
    if (std::strcmp(n.name, name) == 0) return n.machine;
  }
  EVO_ASSERT_TEXT(false, "a named behaviour");
  return NamedBehaviours().front().machine;
}

std::string MovesAgainst(const Behaviour& trader, const Behaviour& partner, int trades) {
  std::string moves;
  std::int32_t mine = trader.start;
  std::int32_t his = partner.start;
  for (int t = 0; t < trades; ++t) {
    const Behaviour::State& a = trader.states[static_cast<std::size_t>(mine)];
    const Behaviour::State& b = partner.states[static_cast<std::size_t>(his)];
    moves += a.cooperates ? 'c' : 'd';
    mine = b.cooperates ? a.onC : a.onD;
    his = a.cooperates ? b.onC : b.onD;
  }
  return moves;
}

std::string MachineText(const Behaviour& b) {
  std::string text;
  for (const Behaviour::State& s : b.states) {
    if (!text.empty()) text += ' ';
    text += s.cooperates ? 'c' : 'd';
    text += std::to_string(s.onC);
    text += '/';
    text += std::to_string(s.onD);
  }
  return text;
}

namespace {

constexpr int kShownMoves = 10;

}  // namespace

std::string StrategiesHeader() {
  return "trader,kind,states,behaviour,moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine\n";
}

std::string TraderColumns(xchTradeBot& bot, const Behaviour& minimal) {
  return TraderName(&bot) + ',' + KindName(KindOf(bot)) + ',' + std::to_string(minimal.states.size()) + ',' +
         NameOf(minimal);
}

std::string StrategyRow(xchTradeBot& bot) {
  const Behaviour minimal = Minimal(BehaviourOf(MachineOf(bot)));
  return TraderColumns(bot, minimal) + ',' + MovesAgainst(minimal, Named("AllC"), kShownMoves) + ',' +
         MovesAgainst(minimal, Named("AllD"), kShownMoves) + ',' +
         MovesAgainst(minimal, Named("TitForTat"), kShownMoves) + ',' + MachineText(minimal) + '\n';
}
