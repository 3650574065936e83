/*
 * Pins the exact text that the report's scripts and tables are made of, so a changed escape,
 * column order or number format fails here. The first tests cover escaping and the filling of
 * templates. The run table tests pass small CSV texts through the parser and the readers, then
 * through the Append functions, and compare the rows. Readers return an error text, empty on
 * success, so an ASSERT on "" guards the checks that read the result. The last test covers which
 * runs are sampled.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "sweep/report/jsfile.h"
#include "sweep/report/report.h"
#include "sweep/report/runtables.h"
#include "sweep/results/lineages.h"

namespace report {
namespace {

TEST(JsFile, TextSurvivesTheScriptsItIsWrappedIn) {
  // Inside a template literal a backtick, a backslash and "${" need a backslash before them; a "$"
  // with no brace, as in "$z", and a real newline pass through unchanged.
  EXPECT_EQ(TemplateLiteral("a,b\n`x`,${y},$z,\\n\n"), "a,b\n\\`x\\`,\\${y},$z,\\\\n\n");
  EXPECT_EQ(JsonString("say \"hi\"\n</script>\t\x01"),
            "\"say \\\"hi\\\"\\n\\u003c/script>\\t\\u0001\"");
  const std::string script = CsvScript("points", "The points.", "point,label\n1,a`b\n");
  EXPECT_NE(script.find("XCH.csv(\"points\", `point,label\n1,a\\`b\n`);"), std::string::npos);
}

TEST(JsFile, FillReplacesEachPlaceholderOnceAndRefusesUnfilledOnes) {
  // Three ways to stand in a template: "@T@" and "@K@" fill a whole quoted string, so the quotes
  // go with the placeholder and K can put a list there; @T@ inside a longer string takes the value
  // without its own quotes; a bare @N@ takes the value as it is.
  const std::string filled =
      Fill(R"({"t": "@T@", "sub": "of @T@!", "n": @N@, "k": "@K@"})",
           {{"T", JsonString("a \"b\" @N@")}, {"N", "3"}, {"K", "[\"x\", \"y\"]"}});
  // A value's own text is never scanned again.
  EXPECT_EQ(filled, R"({"t": "a \"b\" @N@", "sub": "of a \"b\" @N@!", "n": 3, "k": ["x", "y"]})");
  // A lone "@" in ordinary text is no placeholder and must neither be changed nor make Fill throw.
  EXPECT_EQ(Fill("<p>@X@</p> mail@example.org", {{"X", "<b>1</b>"}}), "<p><b>1</b></p> mail@example.org");
  // A placeholder with no value throws instead of reaching the page as text.
  EXPECT_THROW(Fill("\"@MISSING@\"", {}), std::logic_error);
  // Every template of the page exists.
  for (const char* name : {"page.html", "report.js", "charts/measure.vl.json", "charts/network.vl.json"}) {
    EXPECT_FALSE(Template(name).empty()) << name;
  }
}

// Two generations: a pair that plays twice and cooperates in three of its
// four moves, a refusal and a wallflower; in generation 2 another pair.
constexpr const char* kLedger =
    "generation,cycle,trader,role,partner,event,move,partner_move,payoff\n"
    "1,1,PureBuyer 2,buyer,PureSeller 10,trade,c,c,1\n"
    "1,1,PureSeller 10,seller,PureBuyer 2,trade,c,c,1\n"
    "1,2,PureBuyer 2,buyer,PureSeller 10,trade,d,c,1.4\n"
    "1,2,PureSeller 10,seller,PureBuyer 2,trade,c,d,-0.4\n"
    "1,2,PureBuyer 1,buyer,PureSeller 9,refused,,,-0.5\n"
    "1,2,PureSeller 3,seller,,wallflower,,,0\n"
    "2,1,PureBuyer 1,buyer,PureSeller 9,trade,d,d,0\n"
    "2,1,PureSeller 9,seller,PureBuyer 1,trade,d,d,0\n";

TEST(RunTables, NetworkKeepsEveryTraderInOnePlaceAndCountsGamesPerGeneration) {
  RunNetwork network;
  ASSERT_EQ(ReadNetwork(kLedger, "trades.csv", &network), "");
  // Buyers, then sellers, each by number (10 after 9): clockwise from the top.
  std::vector<std::string> names;
  for (const NetworkTrader& t : network.traders) names.push_back(t.name);
  // PureSeller 3 never trades but has its place through its own wallflower row. Comparing names as
  // text would put "PureSeller 10" before "PureSeller 9", which this order rules out.
  EXPECT_EQ(names, (std::vector<std::string>{"PureBuyer 1", "PureBuyer 2", "PureSeller 3",
                                             "PureSeller 9", "PureSeller 10"}));
  // The cosine of a rounded pi / 2 is not exactly 0, hence the tolerance.
  EXPECT_NEAR(network.traders[0].x, 0, 1e-12);
  EXPECT_NEAR(network.traders[0].y, 1, 1e-12);
  EXPECT_GT(network.traders[1].x, 0);  // clockwise
  EXPECT_EQ(network.generations, 2);
  // The refusal and the wallflower of generation 1 make no edge, so one edge is left for each
  // generation.
  ASSERT_EQ(network.edges.size(), 2u);
  const NetworkEdge& first = network.edges[0];
  EXPECT_EQ(first.generation, 1);
  EXPECT_EQ(first.a, 1);
  EXPECT_EQ(first.b, 4);
  // Four trade rows make two games, since both sides of a game have a row, but four moves, since
  // each row holds one trader's own move. The single d leaves three cooperations.
  EXPECT_EQ(first.games, 2);
  EXPECT_EQ(first.moves, 4);
  EXPECT_EQ(first.cooperations, 3);
  EXPECT_EQ(network.edges[1].generation, 2);
  EXPECT_EQ(network.edges[1].cooperations, 0);
  std::string edges, traders;
  AppendEdges(7, network, &edges);
  AppendTraders(7, network, &traders);
  // The columns are run, generation, the two traders' positions on the circle, games and
  // cooperations; the number of moves is not written.
  EXPECT_EQ(edges, "7,1,1,4,2,3\n7,2,0,3,1,0\n");
  EXPECT_EQ(traders.substr(0, traders.find('\n')), "7,7:0,PureBuyer 1,PureBuyer,1,0.0000,1.0000");
}

TEST(RunTables, LedgersAtFaultAreNamedWithTheirLine) {
  const std::string header = "generation,cycle,trader,role,partner,event,move,partner_move,payoff\n";
  const struct {
    std::string row, error;
  } cases[] = {
      {"x,1,PureBuyer 1,buyer,PureSeller 2,trade,c,c,1", "t.csv:2: generation \"x\" is not a whole number"},
      {"1,1,Buyer 1,buyer,PureSeller 2,trade,c,c,1", "t.csv:2: trader \"Buyer 1\" is not a trader name such as \"PureBuyer 1\""},
      {"1,1,PureBuyer 1,buyer,PureSeller,trade,c,c,1", "t.csv:2: partner \"PureSeller\" is not a trader name such as \"PureBuyer 1\""},
      {"1,1,PureBuyer 1,buyer,PureSeller 2,bought,c,c,1", "t.csv:2: event \"bought\" is not trade, refused or wallflower"},
      {"1,1,PureBuyer 1,buyer,PureSeller 2,trade,x,c,1", "t.csv:2: move \"x\" is not c or d"},
  };
  for (const auto& c : cases) {
    RunNetwork network;
    EXPECT_EQ(ReadNetwork(header + c.row + "\n", "t.csv", &network), c.error) << c.row;
  }
  RunNetwork network;
  // Partner, event and move are missing too: the first missing column in the reader's own order is
  // reported, without a line number because no row is at fault.
  EXPECT_EQ(ReadNetwork("generation,trader\n", "t.csv", &network), "t.csv: no column role");
}

TEST(RunTables, MullerBandsNestEachFamilyInItsOriginAndFoldTheSmallOnes) {
  // 4 buyers, all d0000 in generation 1; in generation 2 c1010 arises from
  // d0000 (a child of two d0000 traders); in generation 3 it holds 2.
  const std::string traits =
      "generation,trader,kind,family\n"
      "1,PureBuyer 1,PureBuyer,d0000\n1,PureBuyer 2,PureBuyer,d0000\n"
      "1,PureBuyer 3,PureBuyer,d0000\n1,PureBuyer 4,PureBuyer,d0000\n"
      "2,PureBuyer 1,PureBuyer,d0000\n2,PureBuyer 2,PureBuyer,c1010\n"
      "2,PureBuyer 3,PureBuyer,d0000\n2,PureBuyer 4,PureBuyer,d0000\n"
      "3,PureBuyer 1,PureBuyer,d0000\n3,PureBuyer 2,PureBuyer,c1010\n"
      "3,PureBuyer 3,PureBuyer,c1010\n3,PureBuyer 4,PureBuyer,d0000\n";
  // Ids 1 to 4 are the first generation, which has no parents. Id 5 is the first c1010 trader,
  // with the d0000 traders 2 and 3 as parents; ids 8 and 9 in generation 3 have 5 as a parent, so
  // c1010 passes on there and does not arise again.
  const std::string lineage =
      "generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,mutations\n"
      "1,PureBuyer 1,PureBuyer,1,,,0,,,\n1,PureBuyer 2,PureBuyer,2,,,0,,,\n"
      "1,PureBuyer 3,PureBuyer,3,,,0,,,\n1,PureBuyer 4,PureBuyer,4,,,0,,,\n"
      "2,PureBuyer 1,PureBuyer,1,,,1,,,\n2,PureBuyer 2,PureBuyer,5,2,3,0,1,5,\n"
      "2,PureBuyer 3,PureBuyer,6,3,4,0,1,5,\n2,PureBuyer 4,PureBuyer,7,4,1,0,1,5,\n"
      "3,PureBuyer 1,PureBuyer,1,,,1,,,\n3,PureBuyer 2,PureBuyer,8,5,5,0,1,5,\n"
      "3,PureBuyer 3,PureBuyer,9,5,6,0,1,5,\n3,PureBuyer 4,PureBuyer,10,6,7,0,1,5,\n";
  CsvTable t, l;
  ASSERT_EQ(ParseCsv(traits, "traits.csv", &t), "");
  ASSERT_EQ(ParseCsv(lineage, "lineage.csv", &l), "");
  RunHistory history;
  ASSERT_EQ(ReadRunHistory(t, "traits.csv", &l, "lineage.csv", &history), "");
  std::string csv;
  AppendRunMuller(7, history, 0.05, &csv);
  // d0000 halves around c1010's band; c1010 opens as a wedge in
  // generation 1, where it is absent.
  EXPECT_EQ(csv,
            "7,1,PureBuyer,c1010,d0000,0,0,0.5,0.5,0.5,0.5,2\n"
            "7,1,PureBuyer,d0000,generation 1,4,1,0,0.5,0.5,1,1\n"
            "7,2,PureBuyer,c1010,d0000,1,0.25,0.375,0.5,0.5,0.625,2\n"
            "7,2,PureBuyer,d0000,generation 1,3,0.75,0,0.375,0.625,1,1\n"
            "7,3,PureBuyer,c1010,d0000,2,0.5,0.25,0.5,0.5,0.75,2\n"
            "7,3,PureBuyer,d0000,generation 1,2,0.5,0,0.25,0.75,1,1\n");
  std::string origins;
  AppendRunOrigins(7, history, 0.05, &origins);
  // After run, kind and family come the first generation, the number of arisings, the peak share
  // and its generation, the last generation and the fixed flag. For c1010 the peak is 2 of 4 in
  // generation 3.
  EXPECT_EQ(origins,
            "7,PureBuyer,d0000,1,1,1,1,3,1\n"
            "7,PureBuyer,c1010,2,1,0.5,3,3,0\n");
  // Without a lineage every family is a root, stacked by first appearance.
  RunHistory flat;
  ASSERT_EQ(ReadRunHistory(t, "traits.csv", nullptr, "", &flat), "");
  csv.clear();
  AppendRunMuller(7, flat, 0.05, &csv);
  // As a root c1010 lies on top of d0000, from 0.75 to 1, and having no children its two halves
  // meet at 0.875.
  EXPECT_NE(csv.find("7,2,PureBuyer,c1010,unknown,1,0.25,0.75,0.875,0.875,1,2\n"), std::string::npos) << csv;
  origins.clear();
  AppendRunOrigins(7, flat, 0.05, &origins);
  // Without parents nothing is known about origins, so no rows are written at all.
  EXPECT_EQ(origins, "");
}

TEST(RunTables, MullerFoldsRareFamiliesIntoOtherAndNestsTheirChildrenInTheNearestNamedAncestor) {
  // 40 buyers: d0000 39 and c0000 1 (2.5 %: folded) in generation 1; in
  // generation 2 c1111 (a child of c0000 and d0000, first parent c0000)
  // holds 4; it nests in nothing named above c0000, so it is a root.
  std::string traits = "generation,trader,kind,family\n";
  std::string lineage =
      "generation,trader,kind,id,parent1,parent2,elite,crossover_from,crossover_to,mutations\n";
  // Ids run on across both generations, so the parents "1,2" in generation 2 are buyer 1, the only
  // c0000 trader, and buyer 2, a d0000 one.
  int id = 0;
  for (int i = 1; i <= 40; ++i) {
    traits += "1,PureBuyer " + std::to_string(i) + ",PureBuyer," + (i == 1 ? "c0000" : "d0000") + "\n";
    lineage += "1,PureBuyer " + std::to_string(i) + ",PureBuyer," + std::to_string(++id) + ",,,0,,,\n";
  }
  for (int i = 1; i <= 40; ++i) {
    traits += "2,PureBuyer " + std::to_string(i) + ",PureBuyer," + (i <= 4 ? "c1111" : "d0000") + "\n";
    lineage += "2,PureBuyer " + std::to_string(i) + ",PureBuyer," + std::to_string(++id) + "," +
               (i <= 4 ? "1,2" : "2,3") + ",0,1,5,\n";
  }
  CsvTable t, l;
  ASSERT_EQ(ParseCsv(traits, "traits.csv", &t), "");
  ASSERT_EQ(ParseCsv(lineage, "lineage.csv", &l), "");
  RunHistory history;
  ASSERT_EQ(ReadRunHistory(t, "traits.csv", &l, "lineage.csv", &history), "");
  std::string csv;
  AppendRunMuller(1, history, 0.05, &csv);
  // Roots d0000 then c1111, then other on top; c1111 says where it arose.
  EXPECT_NE(csv.find("1,2,PureBuyer,c1111,c0000,4,0.1,0.9,0.95,0.95,1,2\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1,1,PureBuyer,other,,1,0.025,0.975,0.9875,0.9875,1,3\n"), std::string::npos) << csv;
  // No family is folded in generation 2, yet other still has a row of height 0 there, which closes
  // its band one generation after its last.
  EXPECT_NE(csv.find("1,2,PureBuyer,other,,0,0,1,1,1,1,3\n"), std::string::npos) << csv;
}

TEST(Report, SampleRunsTakesWholeRoundsOfPointsOrSpreadsOverThem) {
  std::string rule;
  // Rounds decide which runs are chosen, but the result lists them point by point: 2 comes before
  // 5 although 5 belongs to an earlier round. A point without runs is passed over.
  EXPECT_EQ(SampleRuns({{1, 2}, {}, {5}}, 100, &rule), (std::vector<int>{1, 2, 5}));
  EXPECT_EQ(rule, "all 3 completed runs");
  // 6 points of 8 runs, 12 at most: the first two of each point.
  std::vector<std::vector<int>> points;
  for (int p = 0; p < 6; ++p) {
    points.emplace_back();
    for (int s = 1; s <= 8; ++s) points.back().push_back(8 * p + s);
  }
  std::vector<int> sample = SampleRuns(points, 12, &rule);
  EXPECT_EQ(sample, (std::vector<int>{1, 2, 9, 10, 17, 18, 25, 26, 33, 34, 41, 42}));
  EXPECT_EQ(rule, "12 of the 48 completed runs: the first 2 completed runs of each point");
  // A point with fewer runs takes what it has; 13 would not fit.
  points[0] = {1};
  // The first round takes 6 runs and the second 5, which makes 11. A third would add 5 more and
  // exceed 12, and a round is not taken in part.
  EXPECT_EQ(SampleRuns(points, 12, &rule).size(), 11u);
  // 250 points of one run, 100 at most: one point in every 3, 84 runs.
  points.clear();
  for (int p = 0; p < 250; ++p) points.push_back({p + 1});
  sample = SampleRuns(points, 100, &rule);
  // One point in every 2 would give 125 runs, too many; one in every 3 gives points 1, 4, 7 and so
  // on up to 250, which are 84.
  EXPECT_EQ(sample.size(), 84u);
  EXPECT_EQ(sample[1], 4);
  EXPECT_EQ(rule, "84 of the 250 completed runs: the first completed run of one point in every 3 "
                  "of those with one, from the first");
}

}  // namespace
}  // namespace report
