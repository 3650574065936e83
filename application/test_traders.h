// Test aid: the traders of one generation, built from genomes a test
// chooses, outside any simulation run.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "application/behaviour.h"
#include "application/xchbot.h"
#include "application/xchsim.h"
#include "evolution/gtype.h"
#include "foundation/draw_counter.h"
#include "foundation/list.h"

// Bots of one generation, the list emptied before the bots die.
struct Generation {
  ~Generation() { traders.RemoveAll(); }
  xchTradeBot* Add(evoHapGType* genome) {
    bots.push_back(std::make_unique<xchTradeBot>(genome));
    bots.back()->SetID(0);
    traders.Append(bots.back().get());
    return bots.back().get();
  }
  // Initialises the bots with their (buyer, seller) quotas, in order.
  void Start(std::vector<std::pair<std::int16_t, std::int16_t>> quotas) {
    for (std::size_t i = 0; i < bots.size(); ++i)
      bots[i]->Init(&sim, traders, quotas[i].first, quotas[i].second);
  }

  xchSimulation sim;
  std::vector<std::unique_ptr<xchTradeBot>> bots;
  evoList traders;
};

// A genome for the current settings: the given table bytes (the rest 0), or
// random bytes.
inline evoHapGType* Genome(std::vector<unsigned char> bytes) {
  auto* g = new evoHapGType;
  g->SetLength(static_cast<std::int16_t>(8 * xchTradeBot::FSMSize()));
  bytes.resize(static_cast<std::size_t>(xchTradeBot::FSMSize()), 0);
  for (std::int16_t i = 0; i < g->GetLength(); ++i) {
    g->SetBit(i, bytes[static_cast<std::size_t>(i / 8)] >> (7 - i % 8) & 1);
  }
  return g;
}
inline evoHapGType* RandomGenome(std::mt19937& rng) {
  std::vector<unsigned char> bytes(static_cast<std::size_t>(xchTradeBot::FSMSize()));
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(rng());
  return Genome(bytes);
}

// A machine of FsmMemory m and state bits s with random table entries,
// their bytes sign-extended as a genome gives them: one draw per entry.
template <typename Rng>
TraderMachine RandomMachineOf(Rng& rng, int m, int s) {
  TraderMachine t{static_cast<std::int16_t>(m), static_cast<std::int16_t>(s), {}};
  for (int i = 0; i < 1 << (m + s); ++i) t.table.push_back(static_cast<signed char>(rng()));
  return t;
}

// A data file's header and one row per trader of three traders of known
// behaviour: a pure buyer that copies the partner's last move (TitForTat),
// a pure seller that always defects (AllD) and a buyer-seller that plays c,
// d, c, ... whatever the partner does. Sets FsmMemory 1 and FsmStates 16
// (table entry 2s + x: byte bit 0 the move, bits 1..4 the next state), the
// settings the tests of bots restore. *draws: the random draws the rows made.
template <typename Row>
std::string KnownTradersFile(const std::string& header, Row row, int* draws) {
  xchTradeBot::SetMemory(1);
  xchTradeBot::SetStates(16);
  Generation gen;
  gen.Add(Genome({0x00, 0x01}));
  gen.Add(Genome({}));
  gen.Add(Genome({0x03, 0x03, 0x00, 0x00}));
  gen.Start({{1, 0}, {0, 1}, {1, 1}});
  std::string file;
  *draws = CountDraws([&] {
    file = header;
    for (auto& bot : gen.bots) file += row(*bot);
  });
  return file;
}
