/*
 * Checks the key table and its name lookups, the strict check of value text, and where a run's
 * values come from. The table tests need no file. The RunConfigTest cases write a small
 * configuration file through their fixture, or name one that is absent, and then read typed values
 * through RunConfig.
 */
#include "application/config.h"

#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// Comparing addresses requires the lookup to return the table's own entry, not an equal copy. The
// set and the span must both count 24, so a repeated name fails.
TEST(ConfigKeysTest, TwentyFourDistinctKeysFoundByExactName) {
  std::set<std::string> names;
  for (const ConfigKey& key : ConfigKeys()) {
    names.insert(key.name);
    EXPECT_EQ(FindConfigKey(key.name), &key);
  }
  EXPECT_EQ(names.size(), 24u);
  EXPECT_EQ(ConfigKeys().size(), 24u);
  EXPECT_EQ(FindConfigKey("gmax"), nullptr);
}

// Case alone costs nothing, so gmax finds GMax. X is only three insertions from IMax, yet must
// give no suggestion.
TEST(ConfigKeysTest, ClosestKeyNamesWhatWasMeant) {
  struct Case {
    const char* typed;
    const char* meant;
  } cases[] = {
      {"gmax", "GMax"},           {"GMx", "GMax"},
      {"Imax", "IMax"},           {"MutationRat", "MutationRate"},
      {"RandomSed", "RandomSeed"}, {"BuyerQuta", "BuyerQuota"},
      {"BuySelCount", "BuySellCount"}, {"elitepercentbs", "ElitePercentBS"},
      {"Zebra", ""},              {"", ""},
      {"X", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ClosestKey(c.typed), c.meant) << c.typed;
}

// The reader would turn 70000 into 4464 and 12x into 12; here both are refused. 1e39 fails because
// the largest 32-bit float is about 3.4e38.
TEST(ConfigKeysTest, ValuesAreCheckedStrictlyForTheirType) {
  const ConfigKey& integer = *FindConfigKey("IMax");
  const ConfigKey& real = *FindConfigKey("MutationRate");
  struct Case {
    const ConfigKey& key;
    const char* text;
    bool ok;
  } cases[] = {
      {integer, "20", true},       {integer, "-32768", true},   {integer, "32767", true},
      {integer, "+7", true},       {integer, "007", true},      {integer, "32768", false},
      {integer, "-32769", false},  {integer, "70000", false},   {integer, "99999999999999999999", false},
      {integer, "12x", false},     {integer, "1.5", false},     {integer, "", false},
      {integer, "-", false},       {integer, "+-5", false},     {integer, " 5", false},
      {real, "0.01", true},        {real, "-1.5e-2", true},     {real, ".5", true},
      {real, "5.", true},          {real, "3", true},           {real, "+2E3", true},
      {real, "1e39", false},       {real, "-1e39", false},      {real, "inf", false},
      {real, "nan", false},        {real, "0x10", false},       {real, "1e", false},
      {real, ".", false},          {real, "", false},           {real, "1.5x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckValueText(c.key, c.text).empty(), c.ok) << c.key.name << " " << c.text;
  }
}

class RunConfigTest : public testing::Test {
 protected:
  void Write(const char* content) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(content, f);
    std::fclose(f);
  }
  // The test's name in the path keeps tests that run side by side off each other's files.
  std::string path = testing::TempDir() + "config_test_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
};

// IMax is 7 in the file but 20 once set. Setting it again after a lookup must still take effect,
// so an earlier result may not stick.
TEST_F(RunConfigTest, SetValuesWinOverTheFileWhichWinsOverDefaults) {
  Write("GMax=2\nIMax 7\nMutationRate=0.25\n");
  RunConfig config(path);
  config.Set("IMax", "20");
  config.Set("Sucker", "-3.5");
  EXPECT_EQ(config.Int("GMax"), 2);
  EXPECT_EQ(config.Int("IMax"), 20);
  EXPECT_EQ(config.Real("MutationRate"), 0.25f);
  EXPECT_EQ(config.Real("Sucker"), -3.5f);
  EXPECT_EQ(config.Int("TraderCount"), 9);
  EXPECT_EQ(config.Real("MutationRate"), 0.25f);
  config.Set("IMax", "-4");
  EXPECT_EQ(config.Int("IMax"), -4);
}

TEST_F(RunConfigTest, DefaultsWithoutAFileAreTheReportedOnes) {
  RunConfig config(path + ".absent");
  EXPECT_EQ(config.Real("MutationRate"), 0.005f);
  EXPECT_EQ(config.Int("RandomSeed"), 20);
  EXPECT_EQ(config.Int("FsmStates"), 16);
  EXPECT_EQ(config.Real("RefusalPayoff"), -1.0f);
  EXPECT_EQ(config.Int("PrintIt"), 3);
}

}  // namespace
