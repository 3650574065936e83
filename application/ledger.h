// The payoff ledger (--trades): one row per payoff a trader books, in the
// order the run books them: a refusal when matching books it, a wallflower
// payment when the wallflower check books it, a game's two payoffs as the
// game books them, the seller's first.
//
// A ledger grows with traders x trade cycles x generations, so its rows
// gather in memory and go to the file a trade cycle at a time; the file is
// flushed at the end of every generation, so a run stopped later keeps
// every generation it completed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "application/observer.h"
#include "application/xchsim.h"

// The ledger file's header line.
std::string LedgerHeader();

// Appends to *rows the ledger row of booking in trade cycle `cycle` of
// generation `generation` (1-based), with the names of the trader and its
// partner as the row gives them (TraderName; partner unused for a
// wallflower payment).
void AppendLedgerRow(std::int32_t generation, std::int32_t cycle, const Booking& booking,
                     const std::string& trader, const std::string& partner, std::string* rows);

class LedgerObserver : public RunObserver, public BookingSink {
 public:
  bool OnStart(xchSimulation& simulation, std::string* error) override;
  bool OnTradeCycle(xchSimulation& simulation, std::int32_t generation, std::int32_t cycle,
                    std::string* error) override;
  bool OnGeneration(xchSimulation& simulation, std::int32_t generation, std::string* error) override;
  BookingSink* Bookings() override { return this; }
  // A booking of the trade cycle after the last one OnTradeCycle saw.
  void Book(const Booking& booking) override;

 private:
  // trader's name, made once a generation. REQUIRES: _names sized to the
  // generation's traders.
  const std::string& _Name(xchTradeBot* trader);

  std::int32_t _generation = 1;
  std::int32_t _cycle = 1;
  std::string _rows;  // the current trade cycle's
  std::vector<std::string> _names;  // by place in the trader list; "" not yet made
};
