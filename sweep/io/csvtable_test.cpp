/*
 * Checks the CSV reader against lines produced by CsvLine and against malformed text, comparing
 * error messages word for word, including the line number.
 */
#include "sweep/io/csvtable.h"

#include <gtest/gtest.h>

namespace {

TEST(CsvTableTest, ReadsWhatCsvFieldWrites) {
  CsvTable table;
  // The header ends in CRLF and the rows in LF, so both line endings are read in one text.
  const std::string text = "name,note\r\n" + CsvLine({"PureBuyer 1", "a,b"}) +
                           CsvLine({"say \"c\"", "two\nlines"}) + CsvLine({"", ""});
  ASSERT_EQ(ParseCsv(text, "t.csv", &table), "");
  EXPECT_EQ(table.header, (std::vector<std::string>{"name", "note"}));
  ASSERT_EQ(table.rows.size(), 3u);
  EXPECT_EQ(table.rows[0], (std::vector<std::string>{"PureBuyer 1", "a,b"}));
  EXPECT_EQ(table.rows[1], (std::vector<std::string>{"say \"c\"", "two\nlines"}));
  EXPECT_EQ(table.rows[2], (std::vector<std::string>{"", ""}));
  // Each row's text as it stands, for copying it unchanged.
  EXPECT_EQ(table.lines[0], "PureBuyer 1,\"a,b\"");
  EXPECT_EQ(table.lines[1], "\"say \"\"c\"\"\",\"two\nlines\"");
  EXPECT_EQ(table.Column("note"), 1u);
  EXPECT_EQ(table.Column("none"), std::string::npos);
}

TEST(CsvTableTest, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "t.csv: empty, expected a header line"},
      {"a,b\n1,2\n3\n", "t.csv:3: 1 fields where the header has 2"},
      {"a,b\n1,2\n3,\"4\n5,6\n", "t.csv:3: a quoted field is not closed"},
      {"a,b\n\"1\n2\",3\n\n", "t.csv:4: 1 fields where the header has 2"},
  };
  for (const Case& c : cases) {
    CsvTable table;
    EXPECT_EQ(ParseCsv(c.text, "t.csv", &table), c.error) << c.text;
  }
}

}  // namespace
