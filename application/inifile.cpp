#define EVO_MODULE "INIFILE"
#include "application/inifile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/evocore.h"

namespace {

constexpr int kLineBuffer = 80;  // 79 characters and the terminating NUL

char value[kLineBuffer];

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Copies the next word of text (from *pos) into word; false when there is
// none. A word cannot be longer than the piece it comes from, so it fits.
bool NextWord(const char* text, std::size_t* pos, char* word) {
  std::size_t i = *pos;
  while (text[i] != '\0' && IsBlank(text[i])) ++i;
  if (text[i] == '\0') return false;
  std::size_t start = i;
  while (text[i] != '\0' && !IsBlank(text[i])) ++i;
  std::memcpy(word, text + start, i - start);
  word[i - start] = '\0';
  *pos = i;
  return true;
}

// Whether the piece is an occurrence of key; if so its value text is left
// in value. The piece ends at its first NUL, as a C string does.
bool ParsePiece(char* piece, const char* key) {
  if (char* equals = std::strchr(piece, '=')) *equals = ' ';
  char keyWord[kLineBuffer];
  char valueWord[kLineBuffer];
  std::size_t pos = 0;
  if (!NextWord(piece, &pos, keyWord) || !NextWord(piece, &pos, valueWord)) return false;
  if (std::strcmp(keyWord, key) != 0) return false;
  std::memcpy(value, valueWord, sizeof value);
  return true;
}

}  // namespace

const char* GetInitString(const char* file, const char* key, const char* def) {
  std::FILE* f = std::fopen(file, "r");
  if (f == nullptr) return def;
  const char* result = def;
  char piece[kLineBuffer];
  while (std::fgets(piece, sizeof piece, f) != nullptr) {
    if (ParsePiece(piece, key)) {
      result = value;
      break;
    }
  }
  std::fclose(f);
  return result;
}

std::int16_t ParseInitInt(const char* text) {
  while (IsBlank(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '+' || *text == '-') ++text;
  std::uint32_t magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) magnitude = magnitude * 10u + static_cast<std::uint32_t>(*text - '0');
  std::uint32_t result = negative ? 0u - magnitude : magnitude;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(result));
}

namespace {

// Length of the leading decimal digits of text.
std::size_t Digits(const char* text) {
  std::size_t n = 0;
  while (text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// Length of the longest prefix of text that is a decimal real number
// (optional sign, digits, optional fraction, optional exponent); 0 if none.
std::size_t NumberLength(const char* text) {
  std::size_t n = (*text == '+' || *text == '-') ? 1 : 0;
  std::size_t intDigits = Digits(text + n);
  n += intDigits;
  std::size_t fracDigits = 0;
  if (text[n] == '.') {
    fracDigits = Digits(text + n + 1);
    if (intDigits + fracDigits > 0) n += 1 + fracDigits;
  }
  if (intDigits + fracDigits == 0) return 0;
  if (text[n] == 'e' || text[n] == 'E') {
    std::size_t e = n + 1;
    if (text[e] == '+' || text[e] == '-') ++e;
    std::size_t expDigits = Digits(text + e);
    if (expDigits > 0) n = e + expDigits;
  }
  return n;
}

}  // namespace

double ParseInitFloat(const char* text) {
  while (IsBlank(*text)) ++text;
  std::size_t length = NumberLength(text);
  if (length == 0) return 0.0;
  // Only the plain decimal prefix reaches strtod, which converts it with
  // correct rounding (to an infinity when the exponent is too large); the
  // other forms it knows (inf, nan, hexadecimal) never get to it.
  char small[kLineBuffer];
  std::unique_ptr<char[]> large;
  char* number = small;
  if (length >= sizeof small) {
    large.reset(new (std::nothrow) char[length + 1]);
    EVO_ASSERT(large);
    number = large.get();
  }
  std::memcpy(number, text, length);
  number[length] = '\0';
  return std::strtod(number, nullptr);
}

std::int16_t GetInitInt(const char* file, const char* key, std::int16_t def) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", def);
  return ParseInitInt(GetInitString(file, key, text));
}

double GetInitFloat(const char* file, const char* key, float def) {
  char text[32];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(def));
  return ParseInitFloat(GetInitString(file, key, text));
}
