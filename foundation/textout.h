// evoTextOut: text for a stdio stream, assembled with a few of printf's
// conversions and handed to the stream with fwrite. Each conversion gives
// exactly the bytes printf gives for it, at a small part of printf's cost:
// a report prints hundreds of thousands of numbers. The text collects in a
// buffer inside the object and goes to the stream when the buffer is full
// and at Flush (and destruction); the stream keeps all of its own behaviour,
// its buffering and its error state included. Text still in the object is
// lost if the program stops, so keep an object only around code that
// cannot stop it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

class evoTextOut {
 public:
  explicit evoTextOut(std::FILE* stream) : _stream(stream) {}
  ~evoTextOut() { Flush(); }
  evoTextOut(const evoTextOut&) = delete;
  evoTextOut& operator=(const evoTextOut&) = delete;

  // printf("%s", text) and printf("%c", c).
  evoTextOut& Text(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(kCapacity - _used)) return _Append(text);
    std::memcpy(_buffer + _used, text.data(), text.size());
    _used += static_cast<int>(text.size());
    return *this;
  }
  evoTextOut& Char(char c) {
    if (_used == kCapacity) Flush();
    _buffer[_used++] = c;
    return *this;
  }
  // printf("%*s", width, text): right-aligned, never cut.
  evoTextOut& Text(std::string_view text, int width);
  // printf("%*d", width, value).
  evoTextOut& Int(std::int32_t value, int width = 0) {
    // Counts in reports mostly have one to three digits.
    if (static_cast<std::uint32_t>(value) >= 1000 || width > kSlack / 2) return _WideInt(value, width);
    const auto v = static_cast<unsigned>(value);
    const int digits = v < 10 ? 1 : v < 100 ? 2 : 3;
    char* end = _Field(digits, width);
    end[-1] = static_cast<char>('0' + v % 10);
    if (digits > 1) end[-2] = static_cast<char>('0' + v / 10 % 10);
    if (digits > 2) end[-3] = static_cast<char>('0' + v / 100);
    return *this;
  }
  // printf("%*.*f", width, precision, value), or with plus
  // printf("%+*.*f", ...). REQUIRES: 0 <= precision <= 9.
  evoTextOut& Fixed(double value, int width, int precision, bool plus = false);

  // Hands the text collected so far to the stream.
  void Flush();

  // A place in the text, and a stretch of text kept to be written again:
  // text that recurs is formatted once, kept, and copied where it recurs.
  struct Place {
    std::uint32_t flushes;
    int used;
  };
  static constexpr int kKeptMax = 64;
  struct Kept {
    int length = 0;  // 0: nothing kept
    char text[kKeptMax] = {};
  };
  Place Here() const { return {_flushes, _used}; }
  // Keeps the text appended since place: nothing when it is longer than
  // kKeptMax bytes or some of it has gone to the stream already.
  void KeepSince(Place place, Kept& kept) const {
    const int length = _used - place.used;
    kept.length = place.flushes == _flushes && length <= kKeptMax ? length : 0;
    if (kept.length > 0) std::memcpy(kept.text, _buffer + place.used, static_cast<std::size_t>(kept.length));
  }
  // printf("%s", the kept text). The whole of kept.text is copied, a copy
  // of one fixed size, and what lies past its length is written over next.
  evoTextOut& Text(const Kept& kept) {
    if (kCapacity - _used < kept.length) Flush();
    std::memcpy(_buffer + _used, kept.text, sizeof kept.text);
    _used += kept.length;
    return *this;
  }

 private:
  // The text is flushed before it would pass kCapacity bytes; beyond them
  // kSlack bytes take the blanks that a conversion writes ahead of its
  // digits, in one fixed-size store.
  static constexpr int kCapacity = 4096;
  static constexpr int kSlack = 64;
  static_assert(kKeptMax <= kSlack, "a kept text is copied whole past the text");

  // Appends text however long, flushing as often as needed.
  evoTextOut& _Append(std::string_view text);
  // Appends count blanks.
  void _Pad(int count);
  // Appends a field of width columns or of length, whichever is more: the
  // blanks, then length bytes for the caller to fill, which end at the
  // place returned. REQUIRES: length <= kSlack / 2.
  char* _Field(int length, int width) {
    const int size = width > length ? width : length;
    if (size > kSlack / 2) return _WideField(length, width);
    if (kCapacity - _used < size) Flush();
    // Blanks over the whole field at once; the digits overwrite their part.
    static constexpr char kBlanks[kSlack / 2] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                                 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(_buffer + _used, kBlanks, sizeof kBlanks);
    _used += size;
    return _buffer + _used;
  }
  char* _WideField(int length, int width);
  evoTextOut& _WideInt(std::int32_t value, int width);

  std::FILE* _stream;
  int _used = 0;
  std::uint32_t _flushes = 0;  // Flushes that handed text to the stream
  char _buffer[kCapacity + kSlack];
};
