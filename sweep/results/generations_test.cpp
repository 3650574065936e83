/*
 * Checks the filter through Parse and Keeps: which of 12 generations each list keeps, and the form
 * of the error for lists that are refused.
 */
#include "sweep/results/generations.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(GenerationFilterTest, KeepsTheListedTheLastAndTheMultiples) {
  const struct {
    const char* list;
    std::vector<long long> kept;  // of generations 1 to 12, the last 12
  } cases[] = {
      {"last", {12}},
      {"3,7", {3, 7}},
      {"every 5", {5, 10}},
      {" 1 , every 4,last", {1, 4, 8, 12}},
      {"every 1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    GenerationFilter filter;
    ASSERT_EQ(GenerationFilter::Parse(c.list, &filter), "") << c.list;
    EXPECT_FALSE(filter.KeepsAll());
    std::vector<long long> kept;
    for (long long g = 1; g <= 12; ++g) {
      // Each generation is asked once, so 12 appears once for " 1 , every 4,last", though it is
      // both the last and a multiple of 4.
      if (filter.Keeps(g, 12)) kept.push_back(g);
    }
    EXPECT_EQ(kept, c.kept) << c.list;
  }
  EXPECT_TRUE(GenerationFilter().KeepsAll());
}

TEST(GenerationFilterTest, AnythingElseIsNamed) {
  for (const char* list : {"", "0", "-3", "last,", "every 0", "every", "everyone 3", "2.5", "first"}) {
    GenerationFilter filter;
    const std::string error = GenerationFilter::Parse(list, &filter);
    // rfind from position 0 can match only at the start, so this demands the prefix with the list
    // quoted back unchanged.
    EXPECT_EQ(error.rfind(std::string("--generations ") + list + ": \"", 0), 0u) << error;
    EXPECT_NE(error.find("\" is no generation from 1, last or every K (K from 1)"), std::string::npos) << error;
  }
}

}  // namespace
