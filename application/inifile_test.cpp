#include "application/inifile.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public testing::Test {
 protected:
  void Write(const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  std::string Lookup(const char* key) { return GetInitString(path.c_str(), key, "<default>"); }

  // A file of each test's own: ctest runs the tests side by side.
  std::string path = testing::TempDir() + "inifile_test_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
};

TEST_F(IniFileTest, FileFormat) {
  struct Case {
    std::string file;
    const char* key;
    std::string value;
  } cases[] = {
      {"GMax=5\n", "GMax", "5"},
      {"GMax = 5\n", "GMax", "5"},
      {"GMax =5\n", "GMax", "5"},
      {"GMax 5\n", "GMax", "5"},
      {"  \t GMax\t5 trailing words\n", "GMax", "5"},
      {"GMax=2=3\n", "GMax", "2=3"},          // only the first "=" is a blank
      {"GMax = = 5\n", "GMax", "="},
      {"GMax=2\nGMax=5\n", "GMax", "2"},      // first occurrence wins
      {"gmax=2\n", "GMax", "<default>"},      // case matters
      {"GMaxx=2\n", "GMax", "<default>"},
      {"[section]\n; GMax=9\nGMax=4\n", "GMax", "4"},
      {"GMax=3\r\nIMax=4\r\n", "GMax", "3"},  // CRLF line ends
      {"GMax=3\r\nIMax=4\r\n", "IMax", "4"},
      {"GMax\n", "GMax", "<default>"},        // a key without a value is no occurrence
      {"GMax=\nGMax=6\n", "GMax", "6"},
      {"IMax=7\nGMax=\n", "GMax", "<default>"},  // and never hands back another key's value
      {"", "GMax", "<default>"},
      {"GMax", "GMax", "<default>"},
      {"GMax 8", "GMax", "8"},                // no line end at the end of the file
      {std::string("GMax\0=9\nGMax=1\n", 15), "GMax", "1"},  // a NUL ends the line's text
      // A piece holds at most 79 characters; the rest reads as the next line.
      {std::string(79, 'x') + "GMax=4\n", "GMax", "4"},
      {std::string(78, 'x') + "GMax=4\n", "GMax", "<default>"},
      {"GMax=" + std::string(70, '1') + "2\n", "GMax", std::string(70, '1') + "2"},
      {"GMax=" + std::string(74, '1') + "234\n", "GMax", std::string(74, '1')},
  };
  for (const Case& c : cases) {
    Write(c.file);
    EXPECT_EQ(Lookup(c.key), c.value) << "file: " << c.file;
  }
}

TEST_F(IniFileTest, MissingFileGivesTheDefaultPointerItself) {
  const char* def = "default";
  EXPECT_EQ(GetInitString("/nonexistent/xch.ini", "GMax", def), def);
  EXPECT_EQ(GetInitInt("/nonexistent/xch.ini", "GMax", -7), -7);
  EXPECT_EQ(GetInitFloat("/nonexistent/xch.ini", "Rate", 0.005f), 0.005);
}

TEST_F(IniFileTest, DefaultsPassThroughTheTextConversion) {
  Write("");
  // A real default keeps six decimals, so the float nearest 0.005 comes
  // back as the double 0.005.
  EXPECT_EQ(GetInitFloat(path.c_str(), "MutationRate", 0.005f), 0.005);
  EXPECT_EQ(GetInitFloat(path.c_str(), "Small", 1e-7f), 0.0);
  EXPECT_EQ(GetInitFloat(path.c_str(), "Refusal", -1.0f), -1.0);
  EXPECT_EQ(GetInitInt(path.c_str(), "Seed", -32768), -32768);
}

TEST(ParseInitIntTest, DecimalPrefixWrappingToSixteenBits) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"12", 12},      {"12x", 12},     {"x12", 0},        {"", 0},          {"-", 0},
      {"+7", 7},       {"-7", -7},      {" \t 5", 5},      {"70000", 4464},  {"-70000", -4464},
      {"32767", 32767}, {"32768", -32768}, {"65535", -1},  {"4294967301", 5},  // 2^32 + 5
      {"99999999999999999999", -1},  // wraps modulo 2^32 digit by digit
      {"1.9", 1},      {"--1", 0},      {"0x10", 0},       {"1e3", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInitInt(c.text), c.value) << c.text;
}

TEST(ParseInitFloatTest, PlainDecimalFormsOnly) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"0.5", 0.5},     {".5", 0.5},      {"5.", 5.0},         {"-1e2", -100.0},
      {"+.5e1", 5.0},   {"1.5e-3x", 0.0015}, {"1e", 1.0},      {"1e+", 1.0},
      {"2E2", 200.0},   {" \t3", 3.0},    {".", 0.0},          {"e5", 0.0},
      {"inf", 0.0},     {"-inf", 0.0},    {"nan", 0.0},        {"infinity", 0.0},
      {"0x10", 0.0},    {"0x1p3", 0.0},   {"1,5", 1.0},        {"", 0.0},
      {"0.7", 0.7},     {"-.25", -0.25},  {"12abc", 12.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseInitFloat(c.text), c.value) << c.text;
  EXPECT_EQ(ParseInitFloat("1e999"), INFINITY);
  EXPECT_EQ(ParseInitFloat("-1e999"), -INFINITY);
  EXPECT_TRUE(std::signbit(ParseInitFloat("-0")));
  EXPECT_EQ(ParseInitFloat(("1" + std::string(300, '0') + "e-300").c_str()), 1.0);
}

}  // namespace
