// Core of the framework: the object base with its live marker, the one
// assertion facility every check of the system goes through, tracing, and
// the numeric helpers whose exact rounding the simulations depend on.
#pragma once

#include <cstdint>

// Ends the program after a failed check: flushes standard output (so a report
// already printed is never lost), writes
//   "Assertion failed: <expr>, file <module>, line <line>\n"
//   "Abnormal program termination\r\n"
// to standard error and exits with status 3 without running exit handlers.
[[noreturn]] void evoFail(const char* expr, const char* module, int line);

// Every .cpp that checks defines EVO_MODULE (its module name, "LIST", ...)
// before using these. EVO_ASSERT reports the condition's own text;
// EVO_ASSERT_TEXT reports a given text where the diagnostic users know
// differs from the code that decides it.
#define EVO_ASSERT_TEXT(cond, text) \
  ((cond) ? static_cast<void>(0) : evoFail(text, EVO_MODULE, __LINE__))
#define EVO_ASSERT(cond) EVO_ASSERT_TEXT(cond, #cond)

// Common base of every framework object that takes part in validity checks.
// The marker is set by the constructor and cleared by the destructor, so a
// destroyed (but not yet reused) or overwritten object fails AssertValid.
class evoObject {
 public:
  evoObject();
  evoObject(const evoObject&);
  evoObject& operator=(const evoObject&);
  virtual ~evoObject();

  // Fails the check "0" when the live marker is not set.
  virtual void AssertValid() const;

 private:
  static constexpr std::int16_t kLive = 0x666;
  std::int16_t _magic;
};

// Tracing switch; 0 at start and never set by the program itself.
extern int TraceOn;

// When TraceOn is non-zero, prints "Trace: <message>\n" to standard output.
// REQUIRES: the formatted message fits in 259 characters (longer ones are cut).
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Rounds half away from zero to a 16-bit integer: 2.5 -> 3, -2.5 -> -3.
// Results beyond the 16-bit range saturate and NaN gives 0, so that no input
// makes the conversion undefined; the framework's callers stay in range.
std::int16_t Round(double x);

// Tolerant comparison for sorts that put larger values first: 1 when lhs is
// below rhs by more than 0.0001, -1 when above by more, 0 otherwise. Both the
// difference and the tolerance are 32-bit floats, which decides cases near
// the tolerance (CompareFloats(1.0, 1.0001) is 1, (2.0, 2.0001) is 0).
// FloatsBefore and FloatsAfter are CompareFloats(lhs, rhs) < 0 and > 0 as
// one float comparison each, for the inner loops of sorts.
inline bool FloatsBefore(float lhs, float rhs) { return lhs - rhs > 0.0001f; }
inline bool FloatsAfter(float lhs, float rhs) { return lhs - rhs < -0.0001f; }
inline int CompareFloats(float lhs, float rhs) {
  if (FloatsAfter(lhs, rhs)) return 1;
  if (FloatsBefore(lhs, rhs)) return -1;
  return 0;
}

// Rounds a double to the nearest 32-bit float, as IEEE arithmetic does, also
// where the value lies beyond the float range (it becomes an infinity then,
// or the largest float when it is within half a unit of it). A plain cast
// would be undefined for such values.
float ToFloat(double x);
