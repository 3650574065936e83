// A trader's name and kind as every data file writes them.
#pragma once

#include <cstdint>
#include <string>

class xchTradeBot;

// A trader's name as every data file gives it: the report's name without
// its brackets ("PureBuyer 3"), as a CSV field.
std::string TraderName(xchTradeBot* bot);

// The kinds of trader, in the order of the populations.
enum class TraderKind : std::uint8_t { kPureBuyer, kPureSeller, kBuyerSeller };
// The bot's kind, from its quotas (as its name gives it). REQUIRES: bot
// initialised.
TraderKind KindOf(xchTradeBot& bot);
// The kind as the data files write it: "PureBuyer", "PureSeller",
// "BuyerSeller".
const char* KindName(TraderKind kind);
