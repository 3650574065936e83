/*
 * Checks that the pieces join back into the text with whole lines and the minimum size in each but
 * the last, and that the threads work on each index exactly once.
 */
#include "sweep/io/lines.h"

#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(LinesTest, PiecesAreWholeLinesThatMakeUpTheTextInOrder) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += std::to_string(i) + ",x\n";
  const struct {
    std::string text;
    std::size_t count, minBytes;
  } cases[] = {
      {"", 4, 1},
      {"no line end", 4, 1},
      {"a\nb\nc\n", 8, 1},
      {"a\n\n\nlong line without end", 3, 1},
      {lines, 7, 1},
      {lines, 7, 1 << 16},  // too small to share out: one piece
      {lines + "cut", 16, 100},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> pieces = LinePieces(c.text, c.count, c.minBytes);
    ASSERT_GE(pieces.size(), 1u);
    EXPECT_LE(pieces.size(), c.count);
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      joined += pieces[i];
      if (i + 1 < pieces.size()) {
        EXPECT_TRUE(pieces[i].ends_with('\n')) << i;
        EXPECT_GE(pieces[i].size(), c.minBytes) << i;
      }
    }
    EXPECT_EQ(joined, c.text);
    // The 5000 lines are 33,890 bytes, so seven pieces make a step of 4841; a cut goes past it by
    // less than one line, which leaves enough text for the seventh.
    if (c.text == lines && c.minBytes == 1) EXPECT_EQ(pieces.size(), c.count);
  }
  EXPECT_EQ(LinePieces(lines, 7, 1 << 16).size(), 1u);
}

TEST(LinesTest, EveryPieceIsWorkedOnOnce) {
  for (const int jobs : {1, 3, 16}) {
    std::vector<std::atomic<int>> calls(100);
    ForEachPiece(calls.size(), jobs, [&](std::size_t i) { ++calls[i]; });
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], 1) << i << " on " << jobs;
  }
  // With no pieces the work must not be called at all, not even by the calling thread.
  ForEachPiece(0, 4, [](std::size_t) { ADD_FAILURE(); });
}

}  // namespace
