#include "application/ledger.h"

#include "application/csv.h"
#include "application/datafiles.h"
#include "application/xchbot.h"

std::string LedgerHeader() { return "generation,cycle,trader,role,partner,event,move,partner_move,payoff\n"; }

namespace {

char Move(std::int16_t move) { return move > 0 ? 'c' : 'd'; }

}  // namespace

void AppendLedgerRow(std::int32_t generation, std::int32_t cycle, const Booking& booking,
                     const std::string& trader, const std::string& partner, std::string* rows) {
  std::string& row = *rows;
  row += std::to_string(generation);
  row += ',';
  row += std::to_string(cycle);
  row += ',';
  row += trader;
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
  row += FormatReal(booking.payoff);
  row += '\n';
}

bool LedgerObserver::OnStart(xchSimulation&, std::string* error) {
  File().Write(LedgerHeader());
  return File().Flush(error);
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
  AppendLedgerRow(_generation, _cycle, booking, _Name(booking.trader), partner, &_rows);
}

bool LedgerObserver::OnTradeCycle(xchSimulation&, std::int32_t generation, std::int32_t cycle,
                                  std::string*) {
  File().Write(_rows);
  _rows.clear();
  _generation = generation;
  _cycle = cycle + 1;
  return true;
}

bool LedgerObserver::OnGeneration(xchSimulation&, std::int32_t generation, std::string* error) {
  _generation = generation + 1;
  _cycle = 1;
  _names.clear();
  return File().Flush(error);
}
