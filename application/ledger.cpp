/*
 * Turns the payoffs a run books into CSV rows and hands them to the output file in blocks. Book
 * formats a row at once with the generation and cycle prefix kept in _when, and the rows pile up
 * in _rows. The cycle and generation hooks advance that prefix for the bookings still to come, so
 * they must run after the bookings of the period they close.
 */
#include "application/ledger.h"

#include "application/csv.h"
#include "application/traderkind.h"
#include "application/xchbot.h"

std::string LedgerHeader() { return "generation,cycle,trader,role,partner,event,move,partner_move,payoff\n"; }

namespace {

char Move(std::int16_t move) { return move > 0 ? 'c' : 'd'; }

}  // namespace

std::string LedgerWhen(std::int32_t generation, std::int32_t cycle) {
  return std::to_string(generation) + ',' + std::to_string(cycle) + ',';
}

void AppendLedgerRow(std::string_view when, const Booking& booking, std::string_view trader,
                     std::string_view partner, std::string* rows) {
  std::string& row = *rows;
  row += when;
  row += trader;
  // Each case fills the role, partner, event and two move fields and ends on the comma before the
  // payoff, so the row has nine fields in all three: a wallflower row leaves role, partner and
  // both moves empty.
  switch (booking.event) {
    case Booking::Event::kTrade:
      row += booking.sold ? ",seller," : ",buyer,";
      row += partner;
      row += ",trade,";
      row += Move(booking.move);
      row += ',';
      row += Move(booking.partnerMove);
      row += ',';
      break;
    case Booking::Event::kRefused:
      row += ",buyer,";
      row += partner;
      row += ",refused,,,";
      break;
    case Booking::Event::kWallflower:
      row += ",,,wallflower,,,";
      break;
  }
  AppendReal(booking.payoff, &row);
  row += '\n';
}

bool LedgerObserver::OnStart(xchSimulation&, std::string* error) {
  return WriteOut(LedgerHeader(), error);
}

const std::string& LedgerObserver::_Name(xchTradeBot* trader) {
  std::string& name = _names[static_cast<std::size_t>(trader->ListIndex())];
  if (name.empty()) name = TraderName(trader);
  return name;
}

void LedgerObserver::Book(const Booking& booking) {
  // Sized before any name is looked up: a name handed out must not move.
  if (_names.empty()) _names.resize(static_cast<std::size_t>(booking.trader->TraderCount()));
  static const std::string kNone;
  const std::string& partner = booking.partner != nullptr ? _Name(booking.partner) : kNone;
  AppendLedgerRow(_when, booking, _Name(booking.trader), partner, &_rows);
}

bool LedgerObserver::_WriteRows(std::string* error) {
  const bool written = WriteOut(_rows, error);
  _rows.clear();
  return written;
}

bool LedgerObserver::OnTradeCycle(xchSimulation&, std::int32_t generation, std::int32_t cycle,
                                  std::string* error) {
  _when = LedgerWhen(generation, cycle + 1);
  // Below kChunk, 2^20 bytes, the short circuit reports success and touches no file.
  return _rows.size() < kChunk || _WriteRows(error);
}

bool LedgerObserver::OnGeneration(xchSimulation&, std::int32_t generation, std::string* error) {
  _when = LedgerWhen(generation + 1, 1);
  // Clearing makes the next Book size _names again for the new generation's traders.
  _names.clear();
  return _WriteRows(error);
}
