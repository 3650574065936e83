#include "sweep/run/progress.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::seconds;

TEST(ProgressTest, TimeLeftFollowsThisWorkersPace) {
  Progress progress(stderr, false, 12, 2, 1);
  const Progress::Clock::time_point start = Progress::Clock::now();
  // Runs found done elsewhere say nothing of this worker's pace.
  progress.RunDone(false, false);
  EXPECT_EQ(progress.Line(start).rfind("xch-sweep: 3/12 done, 1 failed, 0:00 elapsed"), 0u);
  EXPECT_EQ(progress.Line(start).find("left"), std::string::npos);
  // Two runs in 20 seconds, seven to go: 70 seconds.
  progress.RunDone(false, true);
  progress.RunDone(true, true);
  EXPECT_EQ(progress.Line(start + seconds(20)),
            "xch-sweep: 5/12 done, 2 failed, 0:20 elapsed, about 1:10 left");
}

TEST(ProgressTest, Durations) {
  EXPECT_EQ(Duration(seconds(7)), "0:07");
  EXPECT_EQ(Duration(seconds(754)), "12:34");
  EXPECT_EQ(Duration(seconds(3723)), "1:02:03");
}

}  // namespace
