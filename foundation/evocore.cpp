#define EVO_MODULE "EVOCORE"
#include "foundation/evocore.h"

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void evoFail(const char* expr, const char* module, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, module, line);
  std::fputs("Abnormal program termination\r\n", stderr);
  std::fflush(stderr);
  std::_Exit(3);
}

evoObject::evoObject() : _magic(kLive) {}

// A copy is a new live object; the marker is never copied from the source.
evoObject::evoObject(const evoObject&) : _magic(kLive) {}

evoObject& evoObject::operator=(const evoObject&) { return *this; }

evoObject::~evoObject() {
  // Always the base check: the derived parts are already gone.
  evoObject::AssertValid();
  // Volatile, so the store survives although the object's lifetime ends here
  // (compilers drop plain stores to a dying object).
  *const_cast<volatile std::int16_t*>(&_magic) = 0;
}

void evoObject::AssertValid() const { EVO_ASSERT_TEXT(_magic == kLive, "0"); }

int TraceOn = 0;

void Trace(const char* format, ...) {
  if (TraceOn == 0) return;
  char buffer[260];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::printf("Trace: %s\n", buffer);
}

std::int16_t Round(double x) {
  double r = x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
  if (std::isnan(r)) return 0;
  if (r >= INT16_MAX) return INT16_MAX;
  if (r <= INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(r);
}

float ToFloat(double x) {
  if (std::isnan(x) || std::fabs(x) <= FLT_MAX) return static_cast<float>(x);
  // Half a unit in the last place above the largest float: from there on
  // round-to-nearest-even gives infinity.
  const double halfway = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
  float magnitude = std::fabs(x) < halfway ? FLT_MAX : INFINITY;
  return x < 0 ? -magnitude : magnitude;
}
