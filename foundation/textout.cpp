#include "foundation/textout.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// Writes the decimal digits of n, most significant first, to the end of the
// room before end; returns where they start.
char* DigitsBefore(char* end, std::uint64_t n) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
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

evoTextOut& evoTextOut::Text(const char* text) {
  _Append(text, std::strlen(text));
  return *this;
}

evoTextOut& evoTextOut::Text(const char* text, int width) {
  const std::size_t length = std::strlen(text);
  if (width > 0 && length < static_cast<std::size_t>(width)) _Pad(width - static_cast<int>(length));
  _Append(text, length);
  return *this;
}

evoTextOut& evoTextOut::Int(std::int32_t value, int width) {
  char text[16];
  char* end = text + sizeof text;
  const std::int64_t wide = value;
  char* start = DigitsBefore(end, static_cast<std::uint64_t>(wide < 0 ? -wide : wide));
  if (wide < 0) *--start = '-';
  const int length = static_cast<int>(end - start);
  if (width > length) _Pad(width - length);
  _Append(start, static_cast<std::size_t>(length));
  return *this;
}

evoTextOut& evoTextOut::Fixed(double value, int width, int precision, bool plus) {
  std::uint64_t scaled;
  if (!std::isfinite(value) || !ScaledAndRounded(value, precision, scaled)) {
    // Beyond the fast path: printf itself, into room for any double.
    char text[400];
    const int n = std::snprintf(text, sizeof text, plus ? "%+*.*f" : "%*.*f", width, precision, value);
    _Append(text, static_cast<std::size_t>(n));
    return *this;
  }
  char text[40];  // sign, 20 digits, point, 9 decimals
  char* end = text + sizeof text;
  char* start = end;
  if (precision > 0) {
    const std::uint64_t scale = kPowersOfTen[precision];
    std::uint64_t fraction = scaled % scale;
    for (int d = 0; d < precision; ++d) {
      *--start = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    *--start = '.';
    scaled /= scale;
  }
  start = DigitsBefore(start, scaled);
  // The sign is the sign bit's: -0.0 and negatives that round to 0 show "-".
  if (std::signbit(value)) {
    *--start = '-';
  } else if (plus) {
    *--start = '+';
  }
  const int length = static_cast<int>(end - start);
  if (width > length) _Pad(width - length);
  _Append(start, static_cast<std::size_t>(length));
  return *this;
}

void evoTextOut::Flush() {
  if (_used > 0) std::fwrite(_buffer, 1, static_cast<std::size_t>(_used), _stream);
  _used = 0;
}

void evoTextOut::_Append(const char* bytes, std::size_t n) {
  while (n > 0) {
    if (_used == kCapacity) Flush();
    const std::size_t room = static_cast<std::size_t>(kCapacity - _used);
    const std::size_t part = n < room ? n : room;
    std::memcpy(_buffer + _used, bytes, part);
    _used += static_cast<int>(part);
    bytes += part;
    n -= part;
  }
}

void evoTextOut::_Pad(int count) {
  while (count > 0) {
    if (_used == kCapacity) Flush();
    const int part = count < kCapacity - _used ? count : kCapacity - _used;
    std::memset(_buffer + _used, ' ', static_cast<std::size_t>(part));
    _used += part;
    count -= part;
  }
}
