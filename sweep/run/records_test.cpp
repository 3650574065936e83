#include "sweep/run/records.h"

#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "sweep/run/claim.h"
#include "sweep/run/dictionary.h"
#include "sweep/study/plan.h"
#include "sweep/run/runlog.h"
#include "tests/sweep/testutil.h"

namespace fs = std::filesystem;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

TEST(RunLogTest, ARecordHoldsAnyFilesWhateverTheyHold) {
  const Files cases[] = {
      {},
      {{"metrics.csv", "generation,kind\n1,all\n"}, {"empty.csv", ""}},
      // Contents that look like the frame: the end line is found by the
      // sizes, not by searching.
      {{"a b.txt", "end 3 00000000\n"}, {"x", "xch-run 4 ok 1\n\n"}, {"no-newline", "end"}},
  };
  for (const Files& files : cases) {
    const RunRecord record{3, true, files};
    std::uint32_t crc = 0, decodedCrc = 0;
    const std::string bytes = EncodeRecord(record, &crc);
    std::size_t text = 0;
    for (const auto& [name, content] : files) text += content.size();
    EXPECT_LE(bytes.size(), text + 60 + 32 * files.size()) << bytes;
    RunRecord decoded;
    ASSERT_EQ(DecodeRecord(bytes, &decoded, &decodedCrc), "") << bytes;
    EXPECT_EQ(decoded.run, 3);
    EXPECT_TRUE(decoded.failed);
    EXPECT_EQ(decoded.files, files);
    EXPECT_EQ(decodedCrc, crc);
  }
  // The checksum is zlib's CRC-32.
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
}

// A metrics table of the given generations, as a run writes it: text that
// compresses well.
std::string Metrics(int generations) {
  std::string text = "generation,kind,traders,avg_score,moves,cooperations\n";
  for (int g = 1; g <= generations; ++g) {
    for (const char* kind : {"PureBuyer", "PureSeller", "all"}) {
      text += std::to_string(g) + "," + kind + ",24," + std::to_string(1.5 + g * 0.01) + ",480," +
              std::to_string(200 + g) + "\n";
    }
  }
  return text;
}

TEST(RunLogTest, ARunsFilesAreStoredCompressedWhereThatIsSmaller) {
  const RunRecord record{7, false, {{"done", "ok\n"}, {"metrics.csv", Metrics(30)}, {"empty.csv", ""}}};
  std::uint32_t crc = 0;
  const std::string bytes = EncodeRecord(record, &crc);
  EXPECT_LT(bytes.size(), record.files[1].second.size() / 3) << bytes.size();
  // done is too short to gain, and is stored as it is; the metrics, a
  // table, by columns.
  EXPECT_NE(bytes.find("\n3 3 - done\n"), std::string::npos);
  EXPECT_NE(bytes.find(" c metrics.csv\n"), std::string::npos);
  StoredRecord stored;
  ASSERT_EQ(DecodeRecord(bytes, &stored, &crc), "");
  std::string text;
  EXPECT_EQ(stored.Text("metrics.csv", &text), "");
  EXPECT_EQ(text, record.files[1].second);
  EXPECT_EQ(stored.Text("traits.csv", &text), "the run did not write it");
}

TEST(RunLogTest, TheDictionariesStayAsRecordsWereWrittenWith) {
  // Records are read against the very text they were compressed with: an
  // edit to either would make every study written with it unreadable.
  EXPECT_EQ(RecordDictionary(1).size(), 32317u);
  EXPECT_EQ(Crc32(RecordDictionary(1)), 0x99e923e8u);
  EXPECT_EQ(RecordDictionary(2).size(), 35753u);
  EXPECT_EQ(Crc32(RecordDictionary(2)), 0xfbfc4a54u);
}

TEST(RunLogTest, RecordsOfTheUncompressedFormatAreReadAsTheyWere) {
  // A record as xch-sweep wrote them before compression, checksum and all.
  const std::string bytes =
      "xch-run 4 failed 2\n7 done\n11 metrics.csv\nfailed\ngeneration\n"
      "end 4 " + [] {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x",
                      Crc32("xch-run 4 failed 2\n7 done\n11 metrics.csv\nfailed\ngeneration\n"));
        return std::string(hex);
      }() + "\n";
  RunRecord decoded;
  std::uint32_t crc = 0;
  ASSERT_EQ(DecodeRecord(bytes, &decoded, &crc), "");
  EXPECT_EQ(decoded.run, 4);
  EXPECT_TRUE(decoded.failed);
  EXPECT_EQ(decoded.files, (std::vector<std::pair<std::string, std::string>>{
                               {"done", "failed\n"}, {"metrics.csv", "generation\n"}}));
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_NE(DecodeRecord(bytes.substr(0, cut), &decoded, &crc), "") << cut;
  }
}

TEST(RunLogTest, AChangedOrCutRecordOrIndexLineIsNoRecord) {
  // Files stored as they are, and compressed.
  const RunRecord records[] = {
      {12, false, {{"metrics.csv", "generation\n1\n"}, {"report.txt", "Generation #1\n"}}},
      {12, false, {{"done", "ok\n"}, {"metrics.csv", Metrics(8)}, {"traits.csv", Metrics(4)}}},
  };
  std::uint32_t crc = 0;
  for (const RunRecord& record : records) {
    const std::string bytes = EncodeRecord(record, &crc);
    RunRecord decoded;
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
      EXPECT_NE(DecodeRecord(bytes.substr(0, cut), &decoded, &crc), "") << cut;
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      for (const char flip : {0x01, 0x04, 0x40}) {
        std::string changed = bytes;
        changed[at] ^= flip;
        EXPECT_NE(DecodeRecord(changed, &decoded, &crc), "") << at;
      }
    }
  }
  const std::string line = EncodeIndexLine({12, true, 4096, 123, 0xdeadbeef});
  IndexEntry entry;
  ASSERT_TRUE(DecodeIndexLine(line.substr(0, line.size() - 1), &entry));
  EXPECT_EQ(entry.run, 12);
  EXPECT_TRUE(entry.failed);
  EXPECT_EQ(entry.offset, 4096u);
  EXPECT_EQ(entry.length, 123u);
  EXPECT_EQ(entry.crc, 0xdeadbeefu);
  const std::string next = EncodeIndexLine({13, false, 4219, 99, 0x12345678});
  for (std::size_t cut = 0; cut + 1 < line.size(); ++cut) {
    EXPECT_FALSE(DecodeIndexLine(line.substr(0, cut), &entry)) << cut;
    // A torn line that the next one continued.
    if (cut > 0) {
      EXPECT_FALSE(DecodeIndexLine(line.substr(0, cut) + next.substr(0, next.size() - 1), &entry)) << cut;
    }
  }
}

// A study of 6 runs in a scratch directory, in the logs layout.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = sweep_test::MakeScratchDir("records_test") / "study";
    fs::create_directories(LogsDir(_dir));
    fs::create_directories(ClaimsDir(_dir));
  }
  void TearDown() override { fs::remove_all(_dir.parent_path()); }

  StudyRecords Loaded() {
    StudyRecords records(_dir, 6);
    EXPECT_EQ(records.Load(), "");
    return records;
  }

  // The states of runs 1 to 6.
  static std::vector<RunState> States(const StudyRecords& records) {
    std::vector<RunState> states;
    for (int run = 1; run <= 6; ++run) states.push_back(records.StateOf(run));
    return states;
  }

  // The only log's files.
  fs::path LogFile(const char* extension) {
    for (const auto& entry : fs::directory_iterator(LogsDir(_dir))) {
      if (entry.path().extension() == extension) return entry.path();
    }
    return {};
  }

  fs::path _dir;
};

TEST_F(RecordsTest, RunsAreDoneOnceRecordedAndTheirFilesReadBack) {
  RunLog log(LogsDir(_dir));
  StudyRecords records(_dir, 6);
  ASSERT_EQ(records.Load(), "");
  EXPECT_FALSE(records.IsDone(2));
  EXPECT_TRUE(fs::is_empty(LogsDir(_dir)));  // a log is made with its first record

  sweep_test::Record(log, 2, "", {{"metrics.csv", "generation\n1\n"}});
  sweep_test::Record(log, 5, "failed\nAssertion failed: x, file POP, line 1\n", {{"stderr.txt", "boom"}});
  // Another worker's log, read when the records are loaded again.
  RunLog other(LogsDir(_dir));
  sweep_test::Record(other, 3, "", {});
  std::string error;
  ASSERT_EQ(TakeClaim(records.ClaimOf(4), &error), ClaimResult::kTaken);
  ASSERT_EQ(records.Load(), "");
  using enum RunState;
  EXPECT_EQ(States(records), (std::vector<RunState>{kPending, kDone, kDone, kRunning, kFailed, kPending}));
  EXPECT_EQ(records.Claimed(), std::vector<int>{4});
  bool failed = true;
  EXPECT_TRUE(records.IsDone(2, &failed));
  EXPECT_FALSE(failed);
  EXPECT_EQ(records.Failure(5), "Assertion failed: x, file POP, line 1");

  std::string text;
  EXPECT_EQ(records.ReadFile(2, "metrics.csv", &text), "");
  EXPECT_EQ(text, "generation\n1\n");
  EXPECT_TRUE(records.HasFile(2, "metrics.csv"));
  EXPECT_FALSE(records.HasFile(2, "network.csv"));
  const std::string where = records.Where(2, "network.csv");
  EXPECT_EQ(where.rfind((LogsDir(_dir) / "").string(), 0), 0u) << where;
  EXPECT_TRUE(where.ends_with(".runs:run 2:network.csv")) << where;
  EXPECT_EQ(records.ReadFile(2, "network.csv", &text), "cannot read " + where + ": the run did not write it");
  // Two logs of two workers, each two files.
  EXPECT_EQ(std::distance(fs::directory_iterator(LogsDir(_dir)), fs::directory_iterator()), 4);
}

TEST_F(RecordsTest, AWorkerKilledWhileWritingLeavesNoRecord) {
  RunLog log(LogsDir(_dir));
  sweep_test::Record(log, 1, "", {{"metrics.csv", "generation\n1\n"}});
  sweep_test::Record(log, 4, "", {{"metrics.csv", "generation\n2\n"}});
  const fs::path index = LogFile(".index"), runs = LogFile(".runs");
  const std::string fullIndex = sweep_test::ReadText(index), fullRuns = sweep_test::ReadText(runs);
  const std::size_t firstLine = fullIndex.find('\n') + 1, firstRecord = fullRuns.size() / 2;
  // Killed anywhere in the second record or its index line.
  for (std::size_t cut = firstLine; cut < fullIndex.size(); ++cut) {
    sweep_test::WriteText(index, fullIndex.substr(0, cut));
    const StudyRecords records = Loaded();
    EXPECT_TRUE(records.IsDone(1));
    EXPECT_FALSE(records.IsDone(4)) << "index cut at " << cut;
  }
  for (std::size_t cut = firstRecord; cut < fullRuns.size(); cut += 7) {
    sweep_test::WriteText(index, fullIndex.substr(0, firstLine));
    sweep_test::WriteText(runs, fullRuns.substr(0, cut));
    EXPECT_FALSE(Loaded().IsDone(4)) << "record cut at " << cut;
  }
  // A record damaged after it was indexed is named when read, not misread.
  std::string damaged = fullRuns;
  damaged[damaged.size() - 20] ^= 1;
  sweep_test::WriteText(runs, damaged);
  sweep_test::WriteText(index, fullIndex);
  std::string text;
  const std::string error = Loaded().ReadFile(4, "metrics.csv", &text);
  EXPECT_NE(error.find(":run 4: the record is damaged: "), std::string::npos) << error;
}

TEST_F(RecordsTest, ATornIndexLineStaysUnreadUntilItsWriterGoesOn) {
  RunLog log(LogsDir(_dir));
  sweep_test::Record(log, 1, "", {});
  const fs::path index = LogFile(".index");
  const std::string line = sweep_test::ReadText(index);
  std::string torn = line;
  torn[2] ^= 1;  // a complete line with a wrong checksum
  sweep_test::WriteText(index, torn);
  StudyRecords records(_dir, 6);
  ASSERT_EQ(records.Load(), "");
  EXPECT_FALSE(records.IsDone(1));
  // Still the last line: it may yet be completed, so it is read again.
  sweep_test::WriteText(index, line);
  ASSERT_EQ(records.Load(), "");
  EXPECT_TRUE(records.IsDone(1));
}

TEST_F(RecordsTest, IndexesReadOnManyThreadsGiveWhatOneThreadReads) {
  // Two workers' indexes of 30,000 runs by turns, in pieces for the threads:
  // a torn line amid one, a run recorded twice (the first log read counts),
  // and a torn last line, read once its writer completes it.
  constexpr int kRuns = 30000;
  std::string first, second = EncodeIndexLine({1, true, 5, 5, 5});  // run 1 again
  for (int run = 1; run <= kRuns; ++run) {
    std::string line = EncodeIndexLine({run, run % 7 == 0, 100u * static_cast<unsigned>(run), 90, 1});
    if (run == 12345) line[3] ^= 1;
    (run % 2 ? first : second) += line;
  }
  std::string torn = second;
  torn[torn.size() - 5] ^= 1;  // run 30000's line, the last
  sweep_test::WriteText(LogsDir(_dir) / "a.index", first);
  sweep_test::WriteText(LogsDir(_dir) / "b.index", torn);
  StudyRecords one(_dir, kRuns), many(_dir, kRuns);
  ASSERT_EQ(one.Load(1), "");
  ASSERT_EQ(many.Load(8), "");
  for (const bool completed : {false, true}) {
    for (int run = 1; run <= kRuns; ++run) {
      bool failed = false;
      const bool done = run != 12345 && (run != kRuns || completed);
      ASSERT_EQ(one.IsDone(run, &failed), done) << run;
      EXPECT_EQ(failed, done && run % 7 == 0) << run;
      ASSERT_EQ(many.IsDone(run, &failed), done) << run;
      EXPECT_EQ(failed, done && run % 7 == 0) << run;
      EXPECT_EQ(many.Where(run, "x"), one.Where(run, "x")) << run;
    }
    EXPECT_TRUE(many.Where(1, "x").ends_with("a.runs:run 1:x"));
    sweep_test::WriteText(LogsDir(_dir) / "b.index", second);
    ASSERT_EQ(one.Load(1), "");
    ASSERT_EQ(many.Load(8), "");
  }
}

TEST_F(RecordsTest, AFullDiskLeavesTheLogAsItWas) {
  RunLog log(LogsDir(_dir));
  sweep_test::Record(log, 1, "", {});
  const std::string before = sweep_test::ReadText(LogFile(".runs"));
  // A file size limit: the record does not fit.
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = before.size() + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // Bytes that do not compress, so that the record stays larger than the room.
  std::string noise(1000, '\0');
  std::uint32_t state = 1;
  for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  const std::string error = log.Append({2, false, {{"metrics.csv", noise}}});
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, SIG_DFL);
  EXPECT_EQ(error, "cannot write " + LogFile(".runs").string() + ": File too large");
  EXPECT_EQ(sweep_test::ReadText(LogFile(".runs")), before);
  EXPECT_FALSE(Loaded().IsDone(2));
  // And it goes on once there is room.
  sweep_test::Record(log, 2, "", {});
  EXPECT_TRUE(Loaded().IsDone(2));
}

TEST_F(RecordsTest, StudiesOfRunDirectoriesAreReadAsTheyWere) {
  fs::remove_all(LogsDir(_dir));
  for (int run = 1; run <= 6; ++run) sweep_test::WriteText(RunDir(_dir, run) / "xch.ini", "GMax=2\n");
  sweep_test::WriteText(RunDir(_dir, 1) / "done", "ok\n");
  sweep_test::WriteText(RunDir(_dir, 1) / "metrics.csv", "generation\n");
  sweep_test::WriteText(RunDir(_dir, 2) / "done", "failed\nxch ended by signal 11 (Segmentation fault)\n");
  ASSERT_EQ(LayoutOf(_dir), Layout::kRunDirs);
  const StudyRecords records = Loaded();
  using enum RunState;
  EXPECT_EQ(States(records), (std::vector<RunState>{kDone, kFailed, kPending, kPending, kPending, kPending}));
  EXPECT_EQ(records.Failure(2), "xch ended by signal 11 (Segmentation fault)");
  std::string text;
  EXPECT_EQ(records.ReadFile(1, "metrics.csv", &text), "");
  EXPECT_EQ(text, "generation\n");
  EXPECT_EQ(records.Where(1, "metrics.csv"), (RunDir(_dir, 1) / "metrics.csv").string());
  EXPECT_FALSE(records.HasFile(1, "strategies.csv"));
}

}  // namespace
