// The payoff ledger (--trades): one row per payoff a trader books, in the
// order the run books them: a refusal when matching books it, a wallflower
// payment when the wallflower check books it, a game's two payoffs as the
// game books them, the seller's first.
//
// A ledger grows with traders x trade cycles x generations. Its rows gather
// in memory and go to the file, flushed, at the end of every generation, or
// at the end of a trade cycle once they fill a chunk. Each write of rows is
// flushed at once, so the file always ends with a whole row, even when a
// failed check ends the run without flushing any buffer (the rows gathered
// since the last write are then lost).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "application/observer.h"
#include "application/xchsim.h"

// The ledger file's header line.
std::string LedgerHeader();

// The first two fields of a ledger row, with their commas: generation and
// trade cycle (1-based).
std::string LedgerWhen(std::int32_t generation, std::int32_t cycle);

// Appends to *rows the ledger row of booking: when (LedgerWhen), then the
// names of the trader and its partner as the row gives them (TraderName;
// partner unused for a wallflower payment).
void AppendLedgerRow(std::string_view when, const Booking& booking, std::string_view trader,
                     std::string_view partner, std::string* rows);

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
  // Writes and flushes the rows gathered. False as DataFile::Flush.
  bool _WriteRows(std::string* error);
  // trader's name, made once a generation. REQUIRES: _names sized to the
  // generation's traders.
  const std::string& _Name(xchTradeBot* trader);

  std::string _when = LedgerWhen(1, 1);  // of the bookings to come
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string _rows;  // gathered since the last write
  std::vector<std::string> _names;  // by place in the trader list; "" not yet made
};
