// Makes the breeding framework's genomes and bots; the allocations are nothrow, so a failed one
// yields null and stops at the assertion instead of throwing.
#define EVO_MODULE "XCHPOP"
#include "application/xchpop.h"

#include <new>

#include "application/xchbot.h"
#include "evolution/gtype.h"

evoGType* xchPopulation::GenGType() {
  auto* gtype = new (std::nothrow) evoHapGType;
  EVO_ASSERT(gtype);
  gtype->AssertValid();
  gtype->SetLength(static_cast<std::int16_t>(8 * xchTradeBot::FSMSize()));
  gtype->Randomize();
  return gtype;
}

evoPType* xchPopulation::GenPType(evoGType* dna) {
  auto* bot = new (std::nothrow) xchTradeBot(dna);
  EVO_ASSERT(bot);
  bot->AssertValid();
  return bot;
}
