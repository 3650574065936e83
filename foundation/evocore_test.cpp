/*
 * Checks the framework core: the output and exit status of a failed check, the live marker,
 * rounding, the tolerant comparison, narrowing to float and tracing. Checks that end the program
 * run inside EXPECT_EXIT, in a child process whose status and standard error are matched by the
 * parent.
 */
#include "foundation/evocore.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#define EVO_MODULE "EVOCORE"

TEST(AssertionDeathTest, ReportsTextModuleAndLineThenExitsWithThree) {
  EXPECT_EXIT(EVO_ASSERT_TEXT(1 + 1 == 3, "two is two"), testing::ExitedWithCode(3),
              "^Assertion failed: two is two, file EVOCORE, line [0-9]+\n"
              "Abnormal program termination\r\n$");
}

TEST(AssertionDeathTest, FlushesStandardOutputFirst) {
  std::string path = testing::TempDir() + "evocore_flush.txt";
  EXPECT_EXIT(
      {
        if (std::freopen(path.c_str(), "w", stdout) == nullptr) std::_Exit(1);
        std::printf("report line\n");  // fully buffered: a file, not a terminal
        EVO_ASSERT(false);
      },
      testing::ExitedWithCode(3), "Assertion failed: false");
  // The redirection happened in the child, so the parent's standard output is untouched. The line
  // reaches the file through the flush in evoFail, since std::_Exit does not promise to flush
  // buffers.
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  EXPECT_STREQ(line, "report line\n");
}

TEST(AssertionDeathTest, RunsNoExitHandlers) {
  // The pattern is anchored at both ends, so a line written by the handler after the second
  // message line would break the match.
  EXPECT_EXIT(
      {
        std::atexit([] { std::fputs("handler ran\n", stderr); });
        EVO_ASSERT(false);
      },
      testing::ExitedWithCode(3), "^Assertion failed: false, file EVOCORE, line [0-9]+\nAbnormal program termination\r\n$");
}

TEST(EvoObjectDeathTest, DestroyedObjectFailsItsCheck) {
#ifdef XCH_SANITIZED
  GTEST_SKIP() << "checking a destroyed object is what the sanitizers forbid";
#endif
  // The buffer outlives the object, so the cleared marker can still be read after the explicit
  // destructor call.
  alignas(evoObject) unsigned char storage[sizeof(evoObject)];
  evoObject* object = new (storage) evoObject;
  object->AssertValid();
  object->~evoObject();
  EXPECT_EXIT(object->AssertValid(), testing::ExitedWithCode(3), "Assertion failed: 0, file EVOCORE");
}

TEST(RoundTest, HalfAwayFromZero) {
  struct Case {
    double in;
    int out;
  } cases[] = {{2.5, 3}, {-2.5, -3}, {-0.4, 0}, {1.49, 1}, {0.5, 1}, {-0.5, -1}, {0.0, 0},
               {32767.4, 32767}, {1e9, 32767}, {-1e9, -32768}, {NAN, 0}};
  for (const Case& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
}

TEST(CompareFloatsTest, ToleranceIsDecidedInSinglePrecision) {
  EXPECT_EQ(CompareFloats(1.0f, 1.001f), 1);
  EXPECT_EQ(CompareFloats(1.001f, 1.0f), -1);
  EXPECT_EQ(CompareFloats(1.0f, 1.0001f), 1);  // float difference -0.000100017
  EXPECT_EQ(CompareFloats(2.0f, 2.0001f), 0);  // 2.0001f lies only 0.0000999 above
  EXPECT_EQ(CompareFloats(1.0f, 1.00005f), 0);
  EXPECT_EQ(CompareFloats(-0.00005f, 0.0f), 0);
  EXPECT_EQ(CompareFloats(-0.0002f, 0.0f), 1);
  EXPECT_EQ(CompareFloats(NAN, 0.0f), 0);
}

TEST(ToFloatTest, RoundsToNearestAndOverflowsToInfinity) {
  EXPECT_EQ(ToFloat(0.1), 0.1f);
  EXPECT_EQ(ToFloat(-1e300), -INFINITY);
  EXPECT_EQ(ToFloat(1e39), INFINITY);
  // The excess, about 3.4e29, is below half a unit (2^103, about 1.0e31), so the value rounds back
  // to the largest float.
  EXPECT_EQ(ToFloat(static_cast<double>(FLT_MAX) * (1 + 1e-9)), FLT_MAX);
  // Exactly halfway already gives infinity, because ToFloat compares with a strict less-than.
  EXPECT_EQ(ToFloat(static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103)), INFINITY);
  EXPECT_TRUE(std::isnan(ToFloat(NAN)));
}

TEST(TraceTest, SilentUnlessSwitchedOn) {
  testing::internal::CaptureStdout();
  Trace("%d\n", 1);
  TraceOn = 1;
  Trace("%f %f\n", 1.0, 2.0);
  // The switch is global; left at 1 it would make later Trace calls in this process print.
  TraceOn = 0;
  // One newline comes from the format and the second from Trace itself.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Trace: 1.000000 2.000000\n\n");
}
