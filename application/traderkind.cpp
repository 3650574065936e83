/*
 * Turns a trading bot into the two texts the data files need: its name without brackets, and its
 * kind, worked out from the bot's seller and buyer tests.
 */
#include "application/traderkind.h"

#include <string_view>

#include "application/csv.h"
#include "application/xchbot.h"

std::string TraderName(xchTradeBot* bot) {
  std::string_view name = bot->GetName();
  // The size test comes first because front and back need a non-empty name.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  return CsvField(name);
}

TraderKind KindOf(xchTradeBot& bot) {
  if (!bot.IsSeller()) return TraderKind::kPureBuyer;
  return bot.IsBuyer() ? TraderKind::kBuyerSeller : TraderKind::kPureSeller;
}

const char* KindName(TraderKind kind) {
  switch (kind) {
    case TraderKind::kPureBuyer:
      return "PureBuyer";
    case TraderKind::kPureSeller:
      return "PureSeller";
    case TraderKind::kBuyerSeller:
      return "BuyerSeller";
  }
  return "";
}
