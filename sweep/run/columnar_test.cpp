/*
 * Checks that the two conversions undo each other: TableToColumns turns a table into its column
 * form and ColumnsToTable must give back the same bytes. One test pins the exact layout, two check
 * round trips on chosen and on generated tables, and the last feeds malformed input that must be
 * refused. A change to both directions at once could keep the round trips passing, so only the
 * layout test holds the stored order in place.
 */
#include "sweep/run/columnar.h"

#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(ColumnarTest, KeepsTheKindColumnInRowOrderAndTheOthersByKinds) {
  const std::string table =
      "generation,kind,avg\n"
      "1,PureBuyer,-1.5\n"
      "1,PureSeller,0.25\n"
      "1,all,-0.5\n"
      "2,PureBuyer,-1.25\n"
      "2,PureSeller,\n"
      "2,all,-0.625\n";
  std::string columns;
  ASSERT_TRUE(TableToColumns(table, &columns));
  // PureBuyer, PureSeller and all get the numbers 0, 1 and 2, so their rows start at places 0, 2
  // and 4 and the row order becomes 0, 3, 1, 4, 2, 5. That is why the generations read 1, 2, 1, 2,
  // 1, 2. The empty avg of the second PureSeller row stays as an empty line, since dropping it
  // would shift every later value.
  EXPECT_EQ(columns,
            "generation,kind,avg\n"
            "1\n2\n1\n2\n1\n2\n"
            "PureBuyer\nPureSeller\nall\nPureBuyer\nPureSeller\nall\n"
            "-1.5\n-1.25\n0.25\n\n-0.5\n-0.625\n");
  std::string back;
  ASSERT_TRUE(ColumnsToTable(columns, &back));
  EXPECT_EQ(back, table);
}

TEST(ColumnarTest, TablesComeBackAsTheyWere) {
  for (const std::string table : {
           "a,b\n",                                      // a header alone
           "a,b\n1,2\n3,4\n",                            // no kind column: rows in order
           "trader,kind\nB 1,B\nS 1,S\nB 2,B\n",         // kinds that come back
           "x,kind,kind\n1,a,b\n2,b,a\n",                // the first kind column counts
           "a,\"b,c\"\n,\"1,2\"\n,,\n",                  // quoted commas and empty fields alike
           "a,b\r\n1,2\r\n",                             // line ends of another system
       }) {
    std::string columns, back;
    ASSERT_TRUE(TableToColumns(table, &columns)) << table;
    // Each field keeps its bytes and its one separator, a comma or a line end, becomes one line
    // end, so the length can't change.
    EXPECT_EQ(columns.size(), table.size()) << table;
    ASSERT_TRUE(ColumnsToTable(columns, &back)) << table;
    EXPECT_EQ(back, table);
  }
}

TEST(ColumnarTest, RandomTablesComeBackAsTheyWere) {
  // The fixed seed makes every run draw the same tables, so a failing trial can be repeated.
  std::mt19937 random(7);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int trial = 0; trial < 300; ++trial) {
    // kindAt may equal fields, which leaves the table without a kind column, and rows may be 0,
    // which leaves a header alone.
    const int fields = 2 + pick(5), kindAt = pick(fields + 1), rows = pick(40);
    std::string table;
    for (int f = 0; f < fields; ++f) table += (f ? "," : "") + (f == kindAt ? std::string("kind") : "h" + std::to_string(f));
    table += '\n';
    for (int r = 0; r < rows; ++r) {
      for (int f = 0; f < fields; ++f) {
        table += f ? "," : "";
        // Only four kinds over up to 39 rows makes them recur out of order; the other fields are
        // zero to two letters long, so empty ones are common.
        table += f == kindAt ? "k" + std::to_string(pick(4)) : std::string(static_cast<std::size_t>(pick(3)), 'v');
      }
      table += '\n';
    }
    std::string columns, back, again;
    ASSERT_TRUE(TableToColumns(table, &columns)) << table;
    ASSERT_TRUE(ColumnsToTable(columns, &back)) << columns;
    ASSERT_EQ(back, table);
    // Any column form that reads is the form of the table it reads as.
    ASSERT_TRUE(TableToColumns(back, &again));
    ASSERT_EQ(again, columns);
  }
}

TEST(ColumnarTest, RefusesWhatIsNotATableOrAColumnForm) {
  // In order: empty text, two texts without a final line end, a single column, a row with a field
  // too many, a blank line (which counts as one field), and a row with a field too few.
  for (const char* text : {"", "a,b", "a,b\n1,2", "a\n1\n", "a,b\n1,2,3\n", "a,b\n\n1,2\n", "a,b\n1\n"}) {
    // The preset value shows that a refusal leaves the output as it was, even when earlier rows
    // were good.
    std::string columns = "untouched";
    EXPECT_FALSE(TableToColumns(text, &columns)) << text;
    EXPECT_EQ(columns, "untouched");
  }
  std::string table;
  // In order: empty text, three values that don't fill two columns, a comma inside a value, a
  // single column, and a missing final line end.
  for (const char* columns : {"", "a,b\n1\n2\n3\n", "a,b\n1,2\n3\n", "a\n1\n", "a,b\n1\n2"}) {
    EXPECT_FALSE(ColumnsToTable(columns, &table)) << columns;
  }
}

}  // namespace
