/*
 * Checks CSV quoting and number formatting against exact strings, and by reading random floats
 * back.
 */
#include "application/csv.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

TEST(CsvTest, FieldsAreQuotedOnlyWhereNeeded) {
  EXPECT_EQ(CsvField("PureBuyer 1"), "PureBuyer 1");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"c\""), "\"say \"\"c\"\"\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
}

TEST(CsvTest, RealsAreShortestAndReadBackExactly) {
  EXPECT_EQ(FormatReal(0.1f), "0.1");
  EXPECT_EQ(FormatReal(-2.0f), "-2");
  EXPECT_EQ(FormatReal(0.005f), "0.005");
  // Comparing the text matters here: -0 and 0 are equal as floats, so a read-back check would miss
  // a lost sign.
  EXPECT_EQ(FormatReal(-0.0f), "-0");
  EXPECT_EQ(FormatReal(std::numeric_limits<float>::infinity()), "inf");
  std::mt19937 random(7);
  // Random bit patterns, rather than random values, reach tiny, huge and subnormal floats alike;
  // the fixed seed repeats the same sequence.
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 100000; ++i) {
    const std::uint32_t b = bits(random);
    float value;
    static_assert(sizeof value == sizeof b);
    std::memcpy(&value, &b, sizeof value);
    // A NaN never equals itself, so it would fail the comparison below even when converted
    // properly.
    if (!std::isfinite(value)) continue;
    EXPECT_EQ(std::strtof(FormatReal(value).c_str(), nullptr), value) << FormatReal(value);
  }
}

TEST(CsvTest, DoublesAreShortest) {
  EXPECT_EQ(FormatDouble(0.5078125), "0.5078125");
  EXPECT_EQ(FormatDouble(1.0), "1");
  EXPECT_EQ(FormatDouble(0.1), "0.1");
  EXPECT_EQ(FormatDouble(std::ldexp(1.0, -63)), "1.0842021724855044e-19");
  // As many digits as reading back needs, no more.
  EXPECT_EQ(FormatDouble(128.0 / 191.0), "0.6701570680628273");
  EXPECT_EQ(std::strtod("0.6701570680628273", nullptr), 128.0 / 191.0);
}

}  // namespace
