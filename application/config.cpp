// Holds the table of configuration keys with their types and defaults, and the code that looks up,
// suggests, checks and reads values by it. CheckValueText judges a value's text and returns an
// empty string when it is acceptable. Reading is separate: Int and Real do not call that check,
// they take an entry from _set first and otherwise ask the file, handing over the table's default.
#define EVO_MODULE "CONFIG"
#include "application/config.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "application/inifile.h"
#include "foundation/evocore.h"

namespace {

// Defaults of both types are stored as float. The integer ones are small whole numbers, so casting
// them to 16 bits in Int loses nothing.
constexpr ConfigKey kKeys[] = {
    {"MutationRate", KeyType::kReal, 0.005f},   {"ElitePercentPB", KeyType::kReal, 0.0f},
    {"ElitePercentPS", KeyType::kReal, 0.0f},   {"ElitePercentBS", KeyType::kReal, 0.0f},
    {"RandomSeed", KeyType::kInteger, 20},      {"FsmMemory", KeyType::kInteger, 1},
    {"FsmStates", KeyType::kInteger, 16},       {"GMax", KeyType::kInteger, 10},
    {"IMax", KeyType::kInteger, 10},            {"TraderCount", KeyType::kInteger, 9},
    {"PureBuyerCount", KeyType::kInteger, 3},   {"PureSellerCount", KeyType::kInteger, 3},
    {"BuySellCount", KeyType::kInteger, 3},     {"BuyerQuota", KeyType::kInteger, 1},
    {"SellerQuota", KeyType::kInteger, 1},      {"InitExpPayoff", KeyType::kReal, 1.0f},
    {"RefusalPayoff", KeyType::kReal, -1.0f},   {"WallflowerPayoff", KeyType::kReal, 0.0f},
    {"BothCoop", KeyType::kReal, 1.0f},         {"BothDefect", KeyType::kReal, -1.0f},
    {"Sucker", KeyType::kReal, -2.0f},          {"Temptation", KeyType::kReal, 2.0f},
    {"PrintGen", KeyType::kInteger, 2},         {"PrintIt", KeyType::kInteger, 3},
};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // std::tolower is undefined for negative values other than EOF, hence the step through unsigned
  // char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Levenshtein distance kept in a single row: after round i, row[j] is the distance between the
// first i letters of a and the first j of b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // At this point row[j] is still from the previous round, row[j - 1] already from this one,
      // and diagonal is the previous round's row[j - 1], saved before it was overwritten. So "gmx"
      // and "gmax" are 1 apart.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// Length of the run of digits beginning at from, which may equal the size and then gives 0.
std::size_t Digits(std::string_view text, std::size_t from) {
  std::size_t n = from;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n - from;
}

// Whether all of text is a decimal real: sign, digits, fraction, exponent.
bool IsDecimalReal(std::string_view text) {
  std::size_t n = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const std::size_t intDigits = Digits(text, n);
  n += intDigits;
  std::size_t fracDigits = 0;
  if (n < text.size() && text[n] == '.') {
    fracDigits = Digits(text, n + 1);
    n += 1 + fracDigits;
  }
  // One side of the point may be empty, not both: "5." and ".5" pass, "." and "+" fail.
  if (intDigits + fracDigits == 0) return false;
  if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
    ++n;
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) ++n;
    const std::size_t expDigits = Digits(text, n);
    if (expDigits == 0) return false;
    n += expDigits;
  }
  // Anything left over fails, as in "1.5x", where n stops at 3 of 4.
  return n == text.size();
}

const ConfigKey& Key(const char* name, KeyType type) {
  const ConfigKey* key = FindConfigKey(name);
  // An unknown name, or a key read as the wrong type, is a mistake in the calling code and not in
  // the user's input.
  EVO_ASSERT(key != nullptr && key->type == type);
  return *key;
}

}  // namespace

std::span<const ConfigKey> ConfigKeys() { return kKeys; }

// The match is exact, including case. The pointer leads into the constant table and stays valid.
const ConfigKey* FindConfigKey(std::string_view name) {
  for (const ConfigKey& key : kKeys) {
    if (name == key.name) return &key;
  }
  return nullptr;
}

std::string ClosestName(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string lower = Lower(name);
  std::string best;
  std::size_t bestDistance = 0;
  for (const std::string& candidate : candidates) {
    const std::size_t d = EditDistance(lower, Lower(candidate));
    // The strict comparison keeps the earlier candidate on a tie.
    if (best.empty() || d < bestDistance) {
      best = candidate;
      bestDistance = d;
    }
  }
  // Near enough: a third of the name may be wrong, but never all of it.
  const std::size_t allowed = std::max<std::size_t>(2, name.size() / 3);
  // A name of 12 letters may have 4 wrong, a short one 2. For a name of two letters a distance of
  // 2 is refused, since nothing of it would match.
  return bestDistance <= allowed && bestDistance < name.size() ? best : "";
}

std::string ClosestKey(std::string_view name) {
  std::vector<std::string> names;
  for (const ConfigKey& key : kKeys) names.emplace_back(key.name);
  return ClosestName(name, names);
}

std::string CheckValueText(const ConfigKey& key, std::string_view text) {
  if (key.type == KeyType::kInteger) {
    const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::size_t digits = Digits(text, sign);
    if (digits == 0 || sign + digits != text.size()) return "expects an integer";
    // Leading zeros and a '+' are fine; from_chars takes neither.
    std::size_t first = sign;
    while (first + 1 < text.size() && text[first] == '0') ++first;
    // Parsed without its sign: "-007" is read as 7. Only digits are left here, so the one possible
    // error is overflow.
    long magnitude = 0;
    auto result = std::from_chars(text.data() + first, text.data() + text.size(), magnitude);
    // The negative side reaches one further: "-32768" passes and "32768" does not.
    const long limit = text[0] == '-' ? 32768 : 32767;
    if (result.ec != std::errc() || magnitude > limit) {
      return "expects an integer from -32768 to 32767";
    }
    return "";
  }
  if (!IsDecimalReal(text)) return "expects a decimal number";
  // Well-formed text can still be too large: 1e39 exceeds the float maximum of about 3.4e38. The
  // conversion is the one Real applies to entries of _set. The copy supplies the terminating null
  // that a string_view need not have.
  if (!std::isfinite(ToFloat(ParseInitFloat(std::string(text).c_str())))) {
    return "is beyond the range of a 32-bit real";
  }
  return "";
}

// Key asserts the name and type first, even when _set holds a value.
std::int16_t RunConfig::Int(const char* key) const {
  const ConfigKey& k = Key(key, KeyType::kInteger);
  if (auto it = _set.find(key); it != _set.end()) return ParseInitInt(it->second.c_str());
  return GetInitInt(_file.c_str(), key, static_cast<std::int16_t>(k.defaultValue));
}

float RunConfig::Real(const char* key) const {
  const ConfigKey& k = Key(key, KeyType::kReal);
  if (auto it = _set.find(key); it != _set.end()) return ToFloat(ParseInitFloat(it->second.c_str()));
  return ToFloat(GetInitFloat(_file.c_str(), key, k.defaultValue));
}
