#include "foundation/textout.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// "00" to "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

template <typename Unsigned>
int DigitCount(Unsigned n) {
  int digits = 1;
  for (; n >= 10000; n /= 10000) digits += 4;
  return digits + (n >= 10) + (n >= 100) + (n >= 1000);
}

// Writes the count lowest decimal digits of n, most significant first, to
// the count places before end; returns where they start.
template <typename Unsigned>
char* DigitsBefore(char* end, Unsigned n, int count) {
  for (int d = 0; d < count; ++d) {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return end;
}

// |value| * 10^precision rounded to an integer exactly as printf rounds:
// the double's exact binary value, halfway cases to even. False when the
// result or a step on the way would not fit 64 bits (huge magnitudes, and
// values with more significant bits than a float carries but many decimals
// or tiny magnitudes), which the caller then leaves to printf.
bool ScaledAndRounded(double value, int precision, std::uint64_t& result) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const double magnitude = std::fabs(value);
  if (precision <= 4 && magnitude < 1e9 && (bits & 0x1fffffff) == 0) {
    // At most 24 significant bits, as every float has: times 10^4 (14 bits)
    // the product is exact, below 2^52, and adding and taking away 2^52
    // rounds it to an integer, halfway cases to even, as printf does in the
    // default rounding, which the program never changes.
    const double scaled = magnitude * static_cast<double>(kPowersOfTen[precision]);
    result = static_cast<std::uint64_t>(static_cast<std::int64_t>((scaled + 0x1p52) - 0x1p52));
    return true;
  }
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;  // |value| = m * 2^e
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m == 0) {
    result = 0;
    return true;
  }
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;
  const std::uint64_t scale = kPowersOfTen[precision];
  if (m > UINT64_MAX / scale) return false;
  const std::uint64_t x = m * scale;  // |value| * 10^precision = x * 2^e
  if (e >= 0) {
    if (e >= 64 || x > (UINT64_MAX >> e)) return false;
    result = x << e;
    return true;
  }
  const int k = -e;
  if (k >= 64) return false;
  const std::uint64_t whole = x >> k;
  const std::uint64_t rest = x & ((std::uint64_t{1} << k) - 1);
  const std::uint64_t half = std::uint64_t{1} << (k - 1);
  result = whole + (rest > half || (rest == half && (whole & 1) != 0) ? 1 : 0);
  return true;
}

}  // namespace

evoTextOut& evoTextOut::Text(std::string_view text, int width) {
  if (text.size() <= kSlack / 2) {
    const int length = static_cast<int>(text.size());
    std::memcpy(_Field(length, width) - length, text.data(), text.size());
    return *this;
  }
  if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
    _Pad(width - static_cast<int>(text.size()));
  }
  return Text(text);
}

evoTextOut& evoTextOut::_WideInt(std::int32_t value, int width) {
  const bool negative = value < 0;
  const std::uint32_t magnitude = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int digits = DigitCount(magnitude);
  char* start = DigitsBefore(_Field(digits + (negative ? 1 : 0), width), magnitude, digits);
  if (negative) start[-1] = '-';
  return *this;
}

evoTextOut& evoTextOut::Fixed(double value, int width, int precision, bool plus) {
  std::uint64_t scaled;
  if (!std::isfinite(value) || !ScaledAndRounded(value, precision, scaled)) {
    // Beyond the fast path: printf itself, into room for any double.
    char text[400];
    const int n = std::snprintf(text, sizeof text, plus ? "%+*.*f" : "%*.*f", width, precision, value);
    return _Append(std::string_view(text, static_cast<std::size_t>(n)));
  }
  // Constant divisors for the reports' precisions: the compiler multiplies
  // instead of dividing.
  const std::uint64_t scale = kPowersOfTen[precision];
  const std::uint64_t whole = precision == 2 ? scaled / 100 : precision == 4 ? scaled / 10000 : scaled / scale;
  const std::uint64_t fraction = scaled - whole * scale;
  const int wholeDigits = whole < 10 ? 1 : DigitCount(whole);
  // The sign is the sign bit's: -0.0 and negatives that round to 0 show "-".
  const char sign = std::signbit(value) ? '-' : plus ? '+' : '\0';
  char* end = _Field((sign != '\0' ? 1 : 0) + wholeDigits + (precision > 0 ? 1 + precision : 0), width);
  if (precision == 2) {  // the reports' most common form
    end -= 2;
    std::memcpy(end, &kPairs[2 * fraction], 2);
  } else if (precision > 0) {
    // 32-bit arithmetic where it suffices, the faster.
    end = fraction <= UINT32_MAX ? DigitsBefore(end, static_cast<std::uint32_t>(fraction), precision)
                                 : DigitsBefore(end, fraction, precision);
  }
  if (precision > 0) *--end = '.';
  if (whole < 10) {
    *--end = static_cast<char>('0' + whole);
  } else {
    end = whole <= UINT32_MAX ? DigitsBefore(end, static_cast<std::uint32_t>(whole), wholeDigits)
                              : DigitsBefore(end, whole, wholeDigits);
  }
  if (sign != '\0') *--end = sign;
  return *this;
}

void evoTextOut::Flush() {
  if (_used == 0) return;
  std::fwrite(_buffer, 1, static_cast<std::size_t>(_used), _stream);
  _used = 0;
  ++_flushes;
}

evoTextOut& evoTextOut::_Append(std::string_view text) {
  while (!text.empty()) {
    if (_used == kCapacity) Flush();
    const std::size_t part = std::min(text.size(), static_cast<std::size_t>(kCapacity - _used));
    std::memcpy(_buffer + _used, text.data(), part);
    _used += static_cast<int>(part);
    text.remove_prefix(part);
  }
  return *this;
}

void evoTextOut::_Pad(int count) {
  while (count > 0) {
    if (_used == kCapacity) Flush();
    const int part = std::min(count, kCapacity - _used);
    std::memset(_buffer + _used, ' ', static_cast<std::size_t>(part));
    _used += part;
    count -= part;
  }
}

char* evoTextOut::_WideField(int length, int width) {
  _Pad(width - length);
  if (kCapacity - _used < length) Flush();
  _used += length;
  return _buffer + _used;
}
