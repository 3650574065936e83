/*
 * Compares the bytes evoTextOut sends to a stream with what the C library's own formatting gives
 * for the same values. One helper runs a callback on a fresh in-memory stream and returns what
 * arrived; another builds the expected string with vsnprintf. The tests feed both from a table of
 * difficult numbers crossed with field formats, then write several times the buffer's capacity to
 * exercise flushing and kept text.
 */
#include "foundation/textout.h"

#include <cfloat>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// What the writes make of a stream (one in memory).
std::string Written(const std::function<void(evoTextOut&)>& writes) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&text, &size);
  EXPECT_NE(stream, nullptr);
  {
    // The inner scope ends the object's life before fclose, so its destructor can still flush into
    // an open stream.
    evoTextOut out(stream);
    writes(out);
  }
  // open_memstream sets text and size only on a flush or close, so they are read after this. The
  // memory is then the caller's to free.
  std::fclose(stream);
  std::string result(text, size);
  std::free(text);
  return result;
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args, so the second pass needs its own copy.
  va_list again;
  va_copy(again, args);
  std::string text(static_cast<std::size_t>(std::vsnprintf(nullptr, 0, format, args)), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  va_end(args);
  return text;
}

// Widths 31, 32 and 33 lie around kSlack / 2, where a field moves from the single blank store to
// _WideField.
struct FixedFormat {
  int width;
  int precision;
  bool plus;
};

// Every real conversion of the reports, then other widths and precisions.
const FixedFormat kFixedFormats[] = {
    {7, 2, true}, {6, 2, false}, {7, 4, true}, {6, 3, false}, {5, 2, true}, {6, 3, true},
    {4, 2, false}, {0, 0, false}, {1, 1, true}, {3, 5, false}, {12, 6, true}, {20, 9, false},
    {31, 9, true}, {32, 1, false}, {33, 2, true}, {45, 4, false},
};

// Values where a formatter goes wrong: halfway cases exact in binary (k / 2^j)
// and the decimal ones that are not (x.xx5 as float and as double) with
// their neighbours, values that print as -0.00, the float range up to its
// limits, random floats of every exponent and random doubles, and the
// numbers a run prints (running means of payoffs).
std::vector<double> TableOfValues() {
  // 1.8e19 lies just below 2^64: it fits 64 bits at precision 0, but scaled by 10 it does not and
  // goes to snprintf.
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.5, 3.5, 0.125, 0.375, 2.675,
                                1.005, 1.015, 0.045, -0.001, -0.004, -0.005, -0.0049999,
                                -0.00005, -1e-10, -FLT_MIN, -FLT_TRUE_MIN, FLT_TRUE_MIN, DBL_MIN,
                                -DBL_TRUE_MIN, FLT_MAX, -FLT_MAX, 1e15, 1.8e19, 1e22, DBL_MAX,
                                INFINITY, -INFINITY, NAN, -NAN, 0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3};
  for (int j = 1; j <= 24; ++j) {
    // Odd k keeps the fraction in lowest terms. For example 5 / 2^3 = 0.625 is an exact tie at two
    // decimals and must print as 0.62, the even neighbour.
    for (int k = -41; k <= 41; k += 2) values.push_back(std::ldexp(k, -j));
  }
  for (int cents = -1000; cents <= 1000; ++cents) {
    for (int digits : {100, 1000, 10000}) {
      const double tie = (cents + 0.5) / digits;
      values.push_back(tie);
      values.push_back(static_cast<float>(tie));
      values.push_back(std::nextafter(tie, 0.0));
      // The float overload keeps the neighbour a float, so it still has few enough significant
      // bits for the quick path at up to four decimals.
      values.push_back(std::nextafter(static_cast<float>(tie), 1e9f));
    }
  }
  for (int e = -40; e <= 38; ++e) {
    values.push_back(std::pow(10.0, e));
    values.push_back(static_cast<float>(std::pow(10.0, e)));
  }
  for (int e = -150; e <= 128; ++e) values.push_back(std::ldexp(1.0, e));
  std::mt19937_64 g(7);
  for (int n = 0; n < 20000; ++n) {
    // Raw bit patterns also yield NaNs, infinities and subnormals.
    const auto bits = static_cast<std::uint32_t>(g());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    values.push_back(f);
    // A 53-bit integer times 2^-70 to 2^9 has more bits than a float, which exercises the integer
    // path and its fallback.
    values.push_back(std::ldexp(static_cast<double>(g() >> 11), static_cast<int>(g() % 80) - 70));
  }
  float mean = 1.0f;
  for (int n = 1; n < 400; ++n) {
    const float payoff = static_cast<float>(static_cast<int>(g() % 5) - 2);
    const float w = static_cast<float>(static_cast<double>(n) / (n + 1));
    mean = static_cast<float>(static_cast<double>(mean) * w + static_cast<double>(payoff) * (1.0 - w));
    values.push_back(mean);
    values.push_back(mean * n);
  }
  return values;
}

TEST(TextOutTest, FixedIsPrintfsFixed) {
  for (double v : TableOfValues()) {
    for (const FixedFormat& f : kFixedFormats) {
      const std::string expected =
          f.plus ? Printf("%+*.*f", f.width, f.precision, v) : Printf("%*.*f", f.width, f.precision, v);
      // Comparing strings lets NaN match too, and %a in the message identifies the exact double.
      ASSERT_EQ(Written([&](evoTextOut& out) { out.Fixed(v, f.width, f.precision, f.plus); }), expected)
          << "value " << Printf("%a", v) << ", width " << f.width << ", precision " << f.precision
          << (f.plus ? ", +" : "");
    }
  }
}

TEST(TextOutTest, IntAndTextArePrintfs) {
  // 999 and 1000 straddle the inline path's limit; negatives become large when cast to unsigned
  // and so take _WideInt.
  std::vector<std::int32_t> ints = {INT32_MIN, INT32_MIN + 1, -100000, -1000, -999, -100, -99, -10,
                                    -9, -1, 0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 32767,
                                    32768, INT32_MAX};
  for (std::int32_t v : ints) {
    for (int width : {0, 1, 2, 3, 4, 6, 12, 32, 33, 40}) {
      ASSERT_EQ(Written([&](evoTextOut& out) { out.Int(v, width); }), Printf("%*d", width, v))
          << v << " in " << width;
    }
  }
  for (const char* text : {"", "c", "[PureBuyer 1]", "[BuyerSeller 32767]", "a name longer than its field"}) {
    for (int width : {0, 5, 17, 20}) {
      EXPECT_EQ(Written([&](evoTextOut& out) { out.Text(text, width); }), Printf("%*s", width, text));
    }
    EXPECT_EQ(Written([&](evoTextOut& out) { out.Text(text); }), Printf("%s", text));
  }
}

TEST(TextOutTest, TextLongerThanTheBufferArrivesWhole) {
  std::string expected;
  const std::string written = Written([&](evoTextOut& out) {
    for (int n = 0; n < 3000; ++n) {
      out.Int(n, 5).Char(n % 68 == 13 ? '\n' : 'c').Fixed(n / 7.0, 9, 3, true);
      expected += Printf("%5d%c%+9.3f", n, n % 68 == 13 ? '\n' : 'c', n / 7.0);
    }
    // The field exceeds the 4096-byte buffer, so flushes fall within its blanks.
    out.Text("tail", 5000);
    expected += Printf("%5000s", "tail");
  });
  EXPECT_EQ(written, expected);
}

TEST(TextOutTest, KeptTextIsWrittenAgainAsItWas) {
  evoTextOut::Kept numbers, spilled, tooLong;
  std::string expected = "before ";
  const std::string written = Written([&](evoTextOut& out) {
    out.Text("before ");
    const evoTextOut::Place start = out.Here();
    out.Int(42, 4).Fixed(-0.0, 6, 2, true).Char(':');
    out.KeepSince(start, numbers);
    expected += "  42 -0.00:";
    // Again and again, over the ends of the buffer.
    for (int n = 0; n < 1000; ++n) {
      // Each round adds 11 + 5 = 16 bytes, so the buffer fills repeatedly, at times with the kept
      // text ending exactly at its capacity.
      out.Text(numbers).Int(n, 5);
      expected += "  42 -0.00:" + Printf("%5d", n);
    }
    // Not when some of it went to the stream, or when it is too long.
    const evoTextOut::Place filled = out.Here();
    // 6000 bytes force a flush, so the flush count no longer matches the one in filled.
    for (int n = 0; n < 1000; ++n) out.Text("filler");
    out.KeepSince(filled, spilled);
    const evoTextOut::Place wide = out.Here();
    // One byte over the limit, so length alone rules it out.
    out.Text("tail", evoTextOut::kKeptMax + 1);
    out.KeepSince(wide, tooLong);
    for (int n = 0; n < 1000; ++n) expected += "filler";
    expected += Printf("%*s", evoTextOut::kKeptMax + 1, "tail");
  });
  EXPECT_EQ(numbers.length, 11);
  EXPECT_EQ(spilled.length, 0);
  EXPECT_EQ(tooLong.length, 0);
  EXPECT_EQ(written, expected);
}

}  // namespace
