#include "sweep/results/lineages.h"

#include <string>

#include <gtest/gtest.h>

namespace {

CsvTable Table(const std::string& text) {
  CsvTable table;
  EXPECT_EQ(ParseCsv(text, "t.csv", &table), "");
  return table;
}

// Three generations of three pure buyers and two pure sellers, every
// figure known:
//   buyers  gen 1: 1 A, 2 A, 3 B; gen 2: 1 A (elite), 4 C (3 x 3: C arises
//           from B), 5 B (1 x 3); gen 3: 1 A (elite), 6 C (4 x 5), 7 C
//           (5 x 5: C arises again).
//   sellers gen 1: 8 D, 9 D; gen 2: 10 D (8 x 9), 11 E (8 x 8: E arises from
//           D); gen 3: 12 E (11 x 10), 13 E (11 x 11). Their first-parent
//           lines meet in 11, of generation 2.
const char kTraits[] =
    "generation,trader,kind,family\n"
    "1,PureBuyer 1,PureBuyer,A\n1,PureBuyer 2,PureBuyer,A\n1,PureBuyer 3,PureBuyer,B\n"
    "1,PureSeller 1,PureSeller,D\n1,PureSeller 2,PureSeller,D\n"
    "2,PureBuyer 1,PureBuyer,A\n2,PureBuyer 2,PureBuyer,C\n2,PureBuyer 3,PureBuyer,B\n"
    "2,PureSeller 1,PureSeller,D\n2,PureSeller 2,PureSeller,E\n"
    "3,PureBuyer 1,PureBuyer,A\n3,PureBuyer 2,PureBuyer,C\n3,PureBuyer 3,PureBuyer,C\n"
    "3,PureSeller 1,PureSeller,E\n3,PureSeller 2,PureSeller,E\n";
const char kLineage[] =
    "generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,mutations\n"
    "1,PureBuyer 1,PureBuyer,1,,,0,,,\n1,PureBuyer 2,PureBuyer,2,,,0,,,\n1,PureBuyer 3,PureBuyer,3,,,0,,,\n"
    "1,PureSeller 1,PureSeller,8,,,0,,,\n1,PureSeller 2,PureSeller,9,,,0,,,\n"
    "2,PureBuyer 1,PureBuyer,1,,,1,,,\n2,PureBuyer 2,PureBuyer,4,3,3,0,1,5,\n"
    "2,PureBuyer 3,PureBuyer,5,1,3,0,1,5,\n"
    "2,PureSeller 1,PureSeller,10,8,9,0,1,5,\n2,PureSeller 2,PureSeller,11,8,8,0,1,5,7\n"
    "3,PureBuyer 1,PureBuyer,1,,,1,,,\n3,PureBuyer 2,PureBuyer,6,4,5,0,1,5,\n"
    "3,PureBuyer 3,PureBuyer,7,5,5,0,1,5,\n"
    "3,PureSeller 1,PureSeller,12,11,10,0,1,5,\n3,PureSeller 2,PureSeller,13,11,11,0,1,5,\n";

TEST(LineagesTest, OriginsArisingsAndCoalescenceOfAKnownRun) {
  const CsvTable traits = Table(kTraits), lineage = Table(kLineage);
  RunHistory history;
  ASSERT_EQ(ReadRunHistory(traits, "traits.csv", &lineage, "lineage.csv", &history), "");
  EXPECT_EQ(history.lastGeneration, 3);
  const auto& buyers = history.kinds[0].families;
  EXPECT_EQ(buyers.at("C").from, "B");
  EXPECT_EQ(buyers.at("A").from, "");
  EXPECT_EQ(history.kinds[1].families.at("E").from, "D");
  EXPECT_EQ(history.kinds[0].coalescence, std::nullopt);  // lines 1 and 3 never meet
  EXPECT_EQ(history.kinds[1].coalescence, 2);
  EXPECT_EQ(history.kinds[2].coalescence, std::nullopt);  // no buyer-sellers

  FamilyHistory table(1);
  table.Add(1, "7,1,x,", history);
  EXPECT_EQ(table.OriginRows(),
            "7,1,x,PureBuyer,A,1,1,0.6666666666666666,1,3,0\n"
            "7,1,x,PureBuyer,B,1,1,0.3333333333333333,1,2,0\n"
            "7,1,x,PureBuyer,C,2,2,0.6666666666666666,3,3,0\n"
            "7,1,x,PureSeller,D,1,1,1,1,2,1\n"
            "7,1,x,PureSeller,E,2,1,1,3,3,1\n");
}

// Two runs of a point: shares averaged over both, 0 where a run lacks a
// family; a family under kMinShare in every run joins `other`; a kind one
// run lacks counts the other run only.
TEST(LineagesTest, FamilyHistoryOverAPointsRuns) {
  RunHistory first, second;
  const CsvTable traits = Table(kTraits);
  ASSERT_EQ(ReadRunHistory(traits, "traits.csv", nullptr, "", &first), "");
  // 20 buyers of A and one of Z (1/21, under 0.05), in one generation.
  std::string text = "generation,trader,kind,family\n";
  for (int i = 1; i <= 21; ++i) {
    text += "1,PureBuyer " + std::to_string(i) + ",PureBuyer," + (i == 21 ? "Z" : "A") + "\n";
  }
  ASSERT_EQ(ReadRunHistory(Table(text), "traits.csv", nullptr, "", &second), "");
  EXPECT_FALSE(second.lineage);
  FamilyHistory table(1);
  table.Add(1, "1,1,", first);
  table.Add(1, "2,1,", second);
  EXPECT_EQ(table.OriginRows(), "");  // without lineage, no origins
  const std::string rows = table.HistoryRows(1, "1,x,", GenerationFilter());
  // Generation 1 of the buyers: A 2/3 and 20/21, B 1/3 and 0, C 0 and 0,
  // other (Z) 0 and 1/21.
  EXPECT_NE(rows.find("1,x,1,PureBuyer,A,2,0.8095238095238095,"), std::string::npos) << rows;
  EXPECT_NE(rows.find("1,x,1,PureBuyer,B,2,0.16666666666666666,"), std::string::npos) << rows;
  EXPECT_NE(rows.find("1,x,1,PureBuyer,C,2,0,0,0,0\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("1,x,1,PureBuyer,other,2,0.023809523809523808,"), std::string::npos) << rows;
  EXPECT_EQ(rows.find(",Z,"), std::string::npos) << rows;
  // Generation 2: only the first run has it; one value has no interval.
  EXPECT_NE(rows.find("1,x,2,PureBuyer,A,1,0.3333333333333333,,,1\n"), std::string::npos) << rows;
  EXPECT_NE(rows.find("1,x,3,PureSeller,E,1,1,,,1\n"), std::string::npos) << rows;
}

TEST(LineagesTest, BadFilesAreNamedByFileAndLine) {
  const CsvTable traits = Table(kTraits);
  struct Case {
    std::string lineage;
    const char* error;
  } cases[] = {
      {"generation,trader,id,parent1,parent2\n", "lineage.csv:1: no column elite"},
      {std::string(kLineage).substr(0, std::string(kLineage).rfind("3,PureSeller 2")),
       "lineage.csv: has 14 rows, traits.csv 15"},
      {std::string(kLineage).replace(std::string(kLineage).find("2,PureBuyer 2,PureBuyer,4,3,3"), 29,
                                     "2,PureBuyer 2,PureBuyer,4,3,9"),
       "lineage.csv:8: a parent that is no trader of its kind in generation 1"},
      {std::string(kLineage).replace(std::string(kLineage).find("2,PureBuyer 2,PureBuyer,4,3,3"), 29,
                                     "2,PureBuyer 2,PureBuyer,x,3,3"),
       "lineage.csv:8: an id or parent is no whole number from 1"},
      {std::string(kLineage).replace(std::string(kLineage).find("3,PureBuyer 2,"), 14, "3,PureBuyer 9,"),
       "lineage.csv:13: generation 3 and trader \"PureBuyer 9\" differ from traits.csv's on that line"},
  };
  for (const Case& c : cases) {
    const CsvTable lineage = Table(c.lineage);
    RunHistory history;
    EXPECT_EQ(ReadRunHistory(traits, "traits.csv", &lineage, "lineage.csv", &history), c.error);
  }
}

}  // namespace
