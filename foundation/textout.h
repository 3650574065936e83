// evoTextOut: text for a stdio stream, assembled with a few of printf's
// conversions and handed to the stream with fwrite. Each conversion gives
// exactly the bytes printf gives for it, at a small part of printf's cost:
// a report prints hundreds of thousands of numbers. The text collects in a
// buffer inside the object and goes to the stream when the buffer is full
// and at Flush (and destruction); the stream keeps all of its own behaviour,
// its buffering and its error state included. Keep an object to the
// assembly of a line or two, so that nothing waits in it while code that
// may stop the program runs.
#pragma once

#include <cstdint>
#include <cstdio>

class evoTextOut {
 public:
  explicit evoTextOut(std::FILE* stream) : _stream(stream) {}
  ~evoTextOut() { Flush(); }
  evoTextOut(const evoTextOut&) = delete;
  evoTextOut& operator=(const evoTextOut&) = delete;

  // printf("%s", text) and printf("%c", c).
  evoTextOut& Text(const char* text);
  evoTextOut& Char(char c) {
    if (_used == kCapacity) Flush();
    _buffer[_used++] = c;
    return *this;
  }
  // printf("%*s", width, text): right-aligned, never cut.
  evoTextOut& Text(const char* text, int width);
  // printf("%*d", width, value).
  evoTextOut& Int(std::int32_t value, int width = 0);
  // printf("%*.*f", width, precision, value), or with plus
  // printf("%+*.*f", ...). REQUIRES: 0 <= precision <= 9.
  evoTextOut& Fixed(double value, int width, int precision, bool plus = false);

  // Hands the text collected so far to the stream.
  void Flush();

 private:
  static constexpr int kCapacity = 4096;
  // Room for n more bytes. REQUIRES: n <= kCapacity.
  void _Reserve(int n) {
    if (kCapacity - _used < n) Flush();
  }
  // Appends n bytes, flushing as often as needed.
  void _Append(const char* bytes, std::size_t n);
  // Appends count blanks.
  void _Pad(int count);

  std::FILE* _stream;
  int _used = 0;
  char _buffer[kCapacity];
};
