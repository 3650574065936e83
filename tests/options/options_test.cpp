// The command-line options and data files of the real xch program: usage
// errors, reports that options leave unchanged, data files that agree with
// the report, and write errors that end in failure.
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// What one Run gave: status is the exit code, or 128 plus the signal number when a signal ended
// the shell, and -1 only until Run fills it. out and err are what the files of those names in the
// test's directory hold.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened reads as "", so a check that the file exists has to come from its
// content, such as its header line.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, before a following Run can read it. An existing file is replaced.
void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// The newline ends a line rather than separating two: "a\n\nb\n" gives "a", "" and "b", and ""
// gives no lines at all. Counts of rows rest on this.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A plain split at commas with no quoting, so it fits only files whose fields hold no comma. An
// empty line has no fields.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  // getline yields nothing after a final comma, so the empty last field is added here. "1,all,,"
  // is read as "1", "all" and "", and this makes it four fields; without it, rows ending in empty
  // columns would fail the checks of their field count.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// The report without its date line, which differs from run to run.
std::string Masked(const std::string& report) {
  std::string masked;
  for (const std::string& line : Lines(report)) {
    // rfind with position 0 only tests whether the line starts with the text. The date line is
    // replaced rather than dropped, so that its presence and place are still compared.
    masked += line.rfind("Current Date and Time: ", 0) == 0 ? "<date>" : line;
    masked += '\n';
  }
  return masked;
}

// The report without the last generation's per-trader section: the lines
// between its trade-cycle lines and its score summary.
std::string WithoutTraderSection(const std::string& report) {
  std::vector<std::string> lines = Lines(report);
  // With no "Generation #" line, last stays past the end, i > last never holds, and the report
  // comes back whole.
  std::size_t last = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("Generation #", 0) == 0) last = i;
  }
  std::string kept;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // The section opens at the first empty or '[' line after the last generation's heading, and
    // that line goes too. An empty or '[' line after the score lines would open it again and drop
    // what follows.
    if (i > last && !inSection && (line.empty() || line[0] == '[')) inSection = true;
    // Tested before the line is kept, so the first score line closes the section and is itself
    // part of the result.
    if (inSection && line.find(" scores... ") != std::string::npos) inSection = false;
    if (!inSection) kept += line + '\n';
  }
  return kept;
}

// Gives each test a directory of its own, named after the test, in which the program runs and
// leaves its files. Tests in separate processes therefore do not meet, but two runs of the same
// test at once would share the directory.
class XchTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) /
          ("xch_options_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left; an old xch.ini or data file
    // would otherwise change the outcome.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs xch in dir with the given arguments (shell words).
  Result Run(const std::string& args, const std::string& redirect = ">out 2>err") {
    // The program starts inside dir, so relative names and the default xch.ini are found there.
    // The paths are in single quotes and may hold spaces but no single quote; args is unquoted so
    // that the shell splits it into words. Input from /dev/null means that the program cannot wait
    // for a terminal.
    const std::string command = "cd '" + dir.string() + "' && '" XCH_BINARY "' " + args + " " +
                                redirect + " </dev/null";
    const int raw = std::system(command.c_str());
    Result r;
    // system returns a wait status, not an exit code. A shell reports a command killed by signal
    // 11 as 139, and a shell that is itself ended by that signal gives 128 + 11 = 139 here, so
    // both cases read the same.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // When redirect sends a stream elsewhere, its file is not written by this run: the result is
    // "" in a fresh directory, but an earlier run's text if the test has already made that file.
    r.out = fs::exists(dir / "out") ? Read(dir / "out") : "";
    r.err = fs::exists(dir / "err") ? Read(dir / "err") : "";
    return r;
  }

  void UseCase(const fs::path& caseDir) {
    // The previous case's settings must go first: a case without an xch.ini is meant to run on the
    // defaults, and copy_file by default refuses to replace an existing file.
    fs::remove(dir / "xch.ini");
    if (fs::exists(caseDir / "xch.ini")) fs::copy_file(caseDir / "xch.ini", dir / "xch.ini");
  }

  fs::path dir;
};

std::vector<fs::path> GoldenCases() {
  std::vector<fs::path> cases;
  for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
    if (entry.is_directory()) cases.push_back(entry.path());
  }
  // A directory iterator gives entries in no fixed order; sorting makes the cases run, and fail,
  // in the same order everywhere.
  std::sort(cases.begin(), cases.end());
  return cases;
}

TEST_F(XchTest, UsageErrorsSayWhatIsWrongAndChangeNothing) {
  Write(dir / "xch.ini", "GMax=1\n");
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--metric m.csv", "unknown option '--metric'; did you mean '--metrics'?"},
      {"--netwrk=n.csv", "unknown option '--netwrk'; did you mean '--network'?"},
      {"--no-trader-reprt", "unknown option '--no-trader-reprt'; did you mean '--no-trader-report'?"},
      {"--zzz", "unknown option '--zzz'"},
      {"extra", "unexpected argument 'extra'"},
      {"--metrics", "--metrics: 1 required FILE missing"},
      {"--config", "--config: 1 required FILE missing"},
      {"--config=", "--config: 1 required FILE missing"},
      {"--metrics=", "--metrics: 1 required FILE missing"},
      {"--config absent.ini", "cannot read 'absent.ini': No such file or directory"},
      {"--config .", "cannot read '.': it is a directory"},
      {"--set IMax", "--set expects KEY=VALUE, not 'IMax'"},
      {"--set Imax=20", "--set: unknown key 'Imax'; did you mean 'IMax'?"},
      {"--set Bogus=1", "--set: unknown key 'Bogus'"},
      {"--set IMax=20x", "--set IMax=20x: IMax expects an integer"},
      {"--set IMax=", "--set IMax=: IMax expects an integer"},
      {"--set IMax=40000", "--set IMax=40000: IMax expects an integer from -32768 to 32767"},
      {"--set Sucker=abc", "--set Sucker=abc: Sucker expects a decimal number"},
      {"--set Sucker=1e40", "--set Sucker=1e40: Sucker is beyond the range of a 32-bit real"},
      {"--metrics m.csv --network m.csv", "--metrics and --network name the same file 'm.csv'"},
      {"--network xch.ini", "--config and --network name the same file 'xch.ini'"},
      {"--metrics no/such/dir/m.csv", "cannot create 'no/such/dir/m.csv': No such file or directory"},
      {"--metrics m.csv --network no/such/n.csv", "cannot create 'no/such/n.csv': No such file or directory"},
      {"--strategies", "--strategies: 1 required FILE missing"},
      {"--strateges s.csv", "unknown option '--strateges'; did you mean '--strategies'?"},
      {"--network s.csv --strategies s.csv", "--network and --strategies name the same file 's.csv'"},
      {"--metrics m.csv --strategies no/such/s.csv", "cannot create 'no/such/s.csv': No such file or directory"},
      {"--traits", "--traits: 1 required FILE missing"},
      {"--trait t.csv", "unknown option '--trait'; did you mean '--traits'?"},
      {"--strategies t.csv --traits t.csv", "--strategies and --traits name the same file 't.csv'"},
      {"--metrics m.csv --traits no/such/t.csv", "cannot create 'no/such/t.csv': No such file or directory"},
      {"--trades", "--trades: 1 required FILE missing"},
      {"--network-metrics=", "--network-metrics: 1 required FILE missing"},
      {"--trade t.csv", "unknown option '--trade'; did you mean '--trades'?"},
      {"--network-metric x.csv", "unknown option '--network-metric'; did you mean '--network-metrics'?"},
      {"--trades m.csv --network-metrics m.csv", "--trades and --network-metrics name the same file 'm.csv'"},
      {"--metrics m.csv --trades no/such/t.csv", "cannot create 'no/such/t.csv': No such file or directory"},
      {"--metrics m.csv --network-metrics no/such/x.csv", "cannot create 'no/such/x.csv': No such file or directory"},
      {"--lineage", "--lineage: 1 required FILE missing"},
      {"--phylogeny=", "--phylogeny: 1 required FILE missing"},
      {"--lineag l.csv", "unknown option '--lineag'; did you mean '--lineage'?"},
      {"--phylogenie p.csv", "unknown option '--phylogenie'; did you mean '--phylogeny'?"},
      {"--lineage m.csv --phylogeny m.csv", "--lineage and --phylogeny name the same file 'm.csv'"},
      {"--traits m.csv --lineage m.csv", "--traits and --lineage name the same file 'm.csv'"},
      {"--metrics m.csv --phylogeny no/such/p.csv", "cannot create 'no/such/p.csv': No such file or directory"},
      {"--market", "--market: 1 required FILE missing"},
      {"--markets k.csv", "unknown option '--markets'; did you mean '--market'?"},
      {"--trades k.csv --market k.csv", "--trades and --market name the same file 'k.csv'"},
      {"--metrics m.csv --market no/such/k.csv", "cannot create 'no/such/k.csv': No such file or directory"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(r.err, "xch: " + std::string(c.message) + "\nTry 'xch --help'.\n") << c.args;
    EXPECT_FALSE(fs::exists(dir / "m.csv")) << c.args;
    EXPECT_EQ(Read(dir / "xch.ini"), "GMax=1\n") << c.args;
  }
}

TEST_F(XchTest, HelpAndVersionPrintAndSucceed) {
  Result help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, testing::HasSubstr("--set KEY=VALUE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--no-trader-report"));
  EXPECT_THAT(help.out, testing::HasSubstr("--strategies FILE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--traits FILE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--trades FILE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--network-metrics FILE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--lineage FILE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--phylogeny FILE"));
  EXPECT_THAT(help.out, testing::HasSubstr("--market FILE"));
  EXPECT_EQ(help.err, "");
  Result version = Run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.out, testing::MatchesRegex("xch [0-9]+\\.[0-9]+\\.[0-9]+ \\(git [^)]+\\)\n"));
}

TEST_F(XchTest, SetWinsOverTheFileAndConfigReadsAnotherFile) {
  Write(dir / "xch.ini", "GMax=5\nIMax=5\n");
  Write(dir / "other.ini", "GMax=1\nIMax=2\nRandomSeed=7\n");
  // The three files and options differ in each value, so the output shows which one won: GMax=1
  // comes from other.ini and not from xch.ini's 5, IMax=3 replaces its 2, and seed 9 its 7. Both
  // spellings, "--set KEY=VALUE" and "--set=KEY=VALUE", are used, the latter with a negative
  // value.
  Result r = Run("--config other.ini --set IMax=3 --set=Sucker=-3.5 --set RandomSeed=9");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_THAT(r.out, testing::HasSubstr("GMax=1, IMax=3\nrandSeed=9\n"));
  EXPECT_THAT(r.out, testing::HasSubstr("L=-3.50,"));
  // The same as the file line would be.
  Write(dir / "same.ini", "IMax 3\nSucker -3.5\nRandomSeed 9\nGMax=1\n");
  EXPECT_EQ(Masked(Run("--config same.ini").out), Masked(r.out));
  // Without --config: ./xch.ini, and a missing one means the defaults.
  EXPECT_THAT(Run("--set GMax=0").out, testing::HasSubstr("GMax=0, IMax=5\n"));
  fs::remove(dir / "xch.ini");
  EXPECT_THAT(Run("--set GMax=0").out, testing::HasSubstr("GMax=0, IMax=10\n"));
}

// The named behaviours: their minimal machine and their family.
struct Named {
  // The states from 0 on, separated by spaces: each is the move played there, then the next state
  // after the partner's c and, past the slash, after its d. "c0/1 d0/1" plays c in state 0, moves
  // to state 1 when the partner defects and returns when it cooperates.
  const char* machine;
  // The first move, then one sign each for p_cc, p_cd, p_dc and p_dd: 1 cooperates, 0 defects, '-'
  // has no value. "c11--" starts with c and never defects, so the two cases after its own d stay
  // open.
  const char* family;
};
// Keyed by the text of the behaviour column. The checks look names up with at, which throws for an
// unknown one, so a behaviour added to the program has to be added here too.
const std::map<std::string, Named> kNamed = {
    {"AllC", {"c0/0", "c11--"}},
    {"AllD", {"d0/0", "d--00"}},
    {"TitForTat", {"c0/1 d0/1", "c1010"}},
    {"SuspiciousTitForTat", {"d1/0 c1/0", "d1010"}},
    {"Grim", {"c0/1 d1/1", "c1000"}},
    {"WinStayLoseShift", {"c0/1 d1/0", "c1001"}},
    {"TitForTwoTats", {"c0/1 c0/2 d0/2", "c1110"}},
};

// The strategies file: one row per trader of the report's per-trader
// section, in its order, each row's machine of the size and, where named,
// the form the row says.
void ExpectStrategiesAgreeWithTheReport(const std::string& file, const std::string& report) {
  std::vector<std::string> traders;  // as the per-trader section names them
  for (const std::string& line : Lines(report)) {
    if (line.rfind("[", 0) == 0 && line.find("]:sumTotPay=") != std::string::npos) {
      // The name between the brackets: in "[PureBuyer 1]:sumTotPay=" the ']' is at index 12, so 11
      // characters are taken from index 1.
      traders.push_back(line.substr(1, line.find(']') - 1));
    }
  }
  const std::vector<std::string> rows = Lines(file);
  // Has to stop the function here, since the loop indexes traders by row number. ASSERT leaves
  // only this helper; the calling test goes on.
  ASSERT_EQ(rows.size(), traders.size() + 1);
  EXPECT_EQ(rows[0],
            "trader,kind,states,behaviour,moves_vs_AllC,moves_vs_AllD,moves_vs_TitForTat,machine");
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = Fields(rows[i]);
    ASSERT_EQ(f.size(), 8u) << rows[i];
    EXPECT_EQ(f[0], traders[i - 1]);
    EXPECT_EQ(f[1], f[0].substr(0, f[0].find(' ')));
    // States are separated by one space, so their number is the spaces plus one: "c0/1 d0/1" has
    // one space and two states.
    EXPECT_EQ(std::to_string(std::count(f[7].begin(), f[7].end(), ' ') + 1), f[2]) << rows[i];
    // "other" marks a machine without a name, for which kNamed has no entry to compare with.
    if (f[3] != "other") {
      EXPECT_EQ(f[7], kNamed.at(f[3]).machine) << rows[i];
    }
    for (int m = 4; m <= 6; ++m) EXPECT_THAT(f[m], testing::MatchesRegex("[cd]{10}")) << rows[i];
  }
}

// The traits file: per generation the report ran, one row per trader, in
// the order and of the kinds the strategies file and the metrics give; the
// last generation's rows as its strategies rows; each family as its values
// are written.
void ExpectTraitsAgreeWithTheRun(const std::string& file, const std::string& strategies,
                                 const std::string& metrics, const std::string& report) {
  std::int32_t generations = 0;
  for (const std::string& line : Lines(report)) generations += line.rfind("Generation #", 0) == 0;
  std::map<std::pair<std::string, std::string>, long long> kindCounts;  // generation, kind
  for (const std::string& line : Lines(metrics)) {
    const std::vector<std::string> f = Fields(line);
    // Skips the header and the "all" rows, leaving one count per generation and kind. As the maps
    // are compared whole at the end, a kind row with a count of 0 would have no counterpart among
    // the counted traits rows.
    if (f[0] != "generation" && f[1] != "all") kindCounts[{f[0], f[1]}] = std::stoll(f[2]);
  }
  std::vector<std::vector<std::string>> traders;  // the strategies rows
  for (const std::string& line : Lines(strategies)) traders.push_back(Fields(line));
  traders.erase(traders.begin());
  const std::vector<std::string> rows = Lines(file);
  ASSERT_EQ(rows.size(), 1 + generations * traders.size());
  EXPECT_EQ(rows[0], "generation,trader,kind,states,behaviour,family,first_move,coop_random,p_cc,"
                     "p_cd,p_dc,p_dd");
  std::map<std::pair<std::string, std::string>, long long> rowCounts;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> f = Fields(rows[i]);
    ASSERT_EQ(f.size(), 12u) << rows[i];
    // Rows run through all the traders of one generation before the next. With 9 traders, row 9
    // gives 1 + 8 / 9 = 1 and index 8, the last trader, and row 10 gives generation 2 and index 0.
    const std::size_t generation = 1 + (i - 1) / traders.size();
    const std::vector<std::string>& trader = traders[(i - 1) % traders.size()];
    EXPECT_EQ(f[0], std::to_string(generation));
    EXPECT_EQ(f[1], trader[0]) << rows[i];
    EXPECT_EQ(f[2], trader[1]) << rows[i];
    ++rowCounts[{f[0], f[2]}];
    // The strategies file describes the last generation alone. Names and kinds repeat in every
    // generation, but states, behaviour and first move can be compared only here.
    if (generation == static_cast<std::size_t>(generations)) {
      EXPECT_EQ(f[3], trader[2]) << rows[i];
      EXPECT_EQ(f[4], trader[3]) << rows[i];
      // Column 4 holds the ten moves against AllC, and its first letter is the move made before
      // anything is known of the partner.
      EXPECT_EQ(f[6], trader[4].substr(0, 1)) << rows[i];
    }
    std::string family = f[6];
    for (int p = 8; p < 12; ++p) {
      // An empty probability becomes '-', and one of exactly 0.5 counts as cooperating. First move
      // c with 1, 0, 1, 0 gives "c1010", the family listed for TitForTat.
      family += f[p].empty() ? '-' : std::strtod(f[p].c_str(), nullptr) >= 0.5 ? '1' : '0';
    }
    EXPECT_EQ(f[5], family) << rows[i];
    if (f[4] != "other") {
      EXPECT_EQ(f[5], kNamed.at(f[4]).family) << rows[i];
    }
  }
  EXPECT_EQ(rowCounts, kindCounts);
}

// One row of the payoff ledger.
struct Booked {
  int generation = 0;
  int cycle = 0;
  // What is filled depends on the event: a trade has all of them, a refusal has the role "buyer"
  // and a partner but no moves, and a wallflower row has only trader and event.
  std::string trader, role, partner, event, move, partnerMove;
  // Kept as a 32-bit float because the sums built from it must round exactly as the program's do.
  float payoff = 0.0f;
};

// The shortest text that reads back as the same float (or double), as the
// data files write reals.
template <typename Value>
std::string Real(Value value) {
  // The type of value decides the text: 0.1f gives "0.1", but the same number widened to double
  // gives "0.10000000149011612". The shortest form of a double takes at most 24 characters, so 32
  // are enough.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// "PureSeller 2" gives "PureSeller". The checks that group ledger rows by this need names whose
// first word is the kind used in the metrics.
std::string KindOf(const std::string& trader) { return trader.substr(0, trader.find(' ')); }

// The ledger's rows, each checked for the shape of its event; a game's two
// rows (the seller's, then the buyer's) checked against each other.
std::vector<Booked> ReadLedger(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  // ASSERT works only in functions returning void, so a failure is recorded with EXPECT and the
  // function then returns what it can.
  EXPECT_FALSE(lines.empty());
  if (lines.empty()) return {};
  EXPECT_EQ(lines[0], "generation,cycle,trader,role,partner,event,move,partner_move,payoff");
  std::vector<Booked> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i]);
    EXPECT_EQ(f.size(), 9u) << lines[i];
    // The failure is already recorded; the row is skipped because the next line reads all nine
    // fields.
    if (f.size() != 9) continue;
    Booked b{std::stoi(f[0]), std::stoi(f[1]), f[2], f[3], f[4], f[5], f[6], f[7], std::strtof(f[8].c_str(), nullptr)};
    EXPECT_EQ(Real(b.payoff), f[8]) << lines[i];
    if (b.event == "trade") {
      EXPECT_THAT(b.role, testing::AnyOf("seller", "buyer")) << lines[i];
      EXPECT_THAT(b.move + b.partnerMove, testing::MatchesRegex("[cd][cd]")) << lines[i];
    } else if (b.event == "refused") {
      // Joining the three texts checks them together: the result is "buyer" only if the role is
      // buyer and neither side has a move.
      EXPECT_EQ(b.role + b.move + b.partnerMove, "buyer") << lines[i];
    } else {
      EXPECT_EQ(b.event, "wallflower") << lines[i];
      EXPECT_EQ(b.role + b.partner + b.move + b.partnerMove, "") << lines[i];
    }
    if (b.event != "wallflower") {
      EXPECT_NE(b.partner, "") << lines[i];
    }
    if (!rows.empty()) {
      const Booked& a = rows.back();
      // Pairs compare by generation first and by cycle second, so (1, 3) may be followed by (2,
      // 1), but (2, 1) not by (1, 3).
      EXPECT_LE(std::make_pair(a.generation, a.cycle), std::make_pair(b.generation, b.cycle)) << lines[i];
      // A seller's row must be followed at once by its buyer's, which is the same game seen from
      // the other side: trader and partner change places, and so do the two moves. After any other
      // row, a buyer's trade row would have no seller's row to belong to.
      if (a.event == "trade" && a.role == "seller") {
        EXPECT_EQ(b.event + b.role, "tradebuyer") << lines[i];
        EXPECT_EQ(b.trader + b.partner + b.move + b.partnerMove, a.partner + a.trader + a.partnerMove + a.move)
            << lines[i];
      } else {
        EXPECT_NE(b.event + b.role, "tradebuyer") << lines[i];
      }
    }
    rows.push_back(b);
  }
  return rows;
}

// Fills fields (a CSV line's) keyed by their first two: generation and kind.
std::map<std::pair<int, std::string>, std::vector<std::string>> ByGenerationAndKind(
    const std::vector<std::string>& lines) {
  std::map<std::pair<int, std::string>, std::vector<std::string>> rows;
  // Starts after the header. Should a key occur twice, the later row stays.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f = Fields(lines[i]);
    rows[{std::stoi(f[0]), f[1]}] = f;
  }
  return rows;
}

// Per generation and kind, the ledger gives the metrics: the traders (each
// books at least one payoff a cycle), their moves, cooperations, refusals and
// wallflower cycles, and the score range, each score the trader's payoffs
// added in order as 32-bit floats and divided by the cycles.
void ExpectLedgerAgreesWithMetrics(const std::vector<Booked>& ledger, const std::vector<std::string>& metrics,
                                   int cycles) {
  struct Figures {
    std::map<std::string, float> sums;  // per trader
    long long moves = 0, cooperations = 0, refusals = 0, wallflowers = 0;
  };
  std::map<std::pair<int, std::string>, Figures> derived;
  for (const Booked& b : ledger) {
    // Each ledger row counts twice, for its trader's kind and for "all". Since a game has a row
    // for each side, moves counts both players: one game adds 2 to the moves of "all".
    for (const std::string& kind : {KindOf(b.trader), std::string("all")}) {
      Figures& f = derived[{b.generation, kind}];
      // The addition must stay in float and in ledger order. Summing in double or in another order
      // can round differently, and the lowest and highest scores are compared exactly below.
      f.sums[b.trader] += b.payoff;
      f.moves += b.event == "trade";
      f.cooperations += b.event == "trade" && b.move == "c";
      f.refusals += b.event == "refused";
      f.wallflowers += b.event == "wallflower";
    }
  }
  const auto rows = ByGenerationAndKind(metrics);
  // Equal sizes here, and every derived key found in the loop below, together mean that the two
  // sides have the same generations and kinds.
  EXPECT_EQ(rows.size(), derived.size());
  // Every trader books at least one payoff in every cycle.
  std::map<std::pair<int, int>, std::set<std::string>> booking;  // per generation and cycle
  for (const Booked& b : ledger) booking[{b.generation, b.cycle}].insert(b.trader);
  const auto generations = static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const auto& row) { return row.first.second == "all"; }));
  // Only cycles with at least one row get an entry, so a cycle without rows shows up as a lower
  // count: 2 generations of 3 cycles must give 6 entries.
  EXPECT_EQ(booking.size(), generations * static_cast<std::size_t>(cycles));
  for (const auto& [when, traders] : booking) {
    EXPECT_EQ(std::to_string(traders.size()), rows.at({when.first, "all"})[2]) << "cycle " << when.second;
  }
  for (const auto& [key, f] : derived) {
    SCOPED_TRACE("generation " + std::to_string(key.first) + " " + key.second);
    ASSERT_EQ(rows.count(key), 1u);
    const std::vector<std::string>& row = rows.at(key);
    EXPECT_EQ(row[2], std::to_string(f.sums.size()));
    float low = INFINITY, high = -INFINITY;
    double total = 0.0;
    for (const auto& [trader, sum] : f.sums) {
      // The float sum is divided as a double and then rounded to float, which gives the score to
      // the last bit. The average adds these scores in order of name, not in the report's order,
      // so it alone is compared with a tolerance.
      const float score = static_cast<float>(static_cast<double>(sum) / cycles);
      low = std::min(low, score);
      high = std::max(high, score);
      total += score;
    }
    EXPECT_EQ(std::strtof(row[3].c_str(), nullptr), low);
    EXPECT_EQ(std::strtof(row[4].c_str(), nullptr), high);
    EXPECT_NEAR(std::strtod(row[5].c_str(), nullptr), total / static_cast<double>(f.sums.size()), 1e-6);
    EXPECT_EQ(row[6], std::to_string(f.moves));
    EXPECT_EQ(row[7], std::to_string(f.cooperations));
    EXPECT_EQ(row[10], std::to_string(f.refusals));
    EXPECT_EQ(row[11], std::to_string(f.wallflowers));
  }
}

// The last generation's ledger rows of a trader with one partner are the
// trader's record of it: the payoffs (their float sum and number), the
// refusals, and the games, whose partner moves spell the history; and all
// of a trader's rows give the report's sumTotPay and numTotPay.
void ExpectLedgerAgreesWithRecords(const std::vector<Booked>& ledger, const std::vector<std::string>& network,
                                   const std::string& report) {
  // Needs a ledger with at least one row; the caller returns early when there is none.
  const int last = ledger.back().generation;
  struct Record {
    float sum = 0.0f;
    int payoffs = 0, refusals = 0;
    std::string history;
  };
  std::map<std::pair<std::string, std::string>, Record> records;
  std::map<std::string, Record> traders;
  for (const Booked& b : ledger) {
    if (b.generation != last) continue;
    traders[b.trader].sum += b.payoff;
    ++traders[b.trader].payoffs;
    // A wallflower payoff comes from no partner, so it counts in the trader's total but in no
    // partner record.
    if (b.event == "wallflower") continue;
    Record& r = records[{b.trader, b.partner}];
    r.sum += b.payoff;
    ++r.payoffs;
    r.refusals += b.event == "refused";
    if (b.event == "trade") r.history += b.partnerMove;
  }
  std::size_t found = 0;
  for (std::size_t i = 1; i < network.size(); ++i) {
    const std::vector<std::string> f = Fields(network[i]);
    const auto it = records.find({f[0], f[1]});
    // A pair may stand in the network file without having met in the last generation; its record
    // must then be all zeros with an empty history.
    const Record r = it != records.end() ? it->second : Record{};
    found += it != records.end();
    EXPECT_EQ(f[2] + ' ' + f[3] + ' ' + f[4] + ' ' + f[6] + ' ' + f[8],
              Real(r.sum) + ' ' + std::to_string(r.payoffs) + ' ' + std::to_string(r.refusals) + ' ' +
                  std::to_string(r.history.size()) + ' ' + r.history)
        << network[i];
  }
  // The loop checks each network row against the ledger; this checks the other way, that no pair
  // of the ledger lacks a network row.
  EXPECT_EQ(found, records.size());
  for (const auto& [trader, r] : traders) {
    char line[200];
    // The report's own format, sign and padding included: a sum of 12.5 over 7 payoffs gives
    // "sumTotPay= +12.50; numTotPay=  7;".
    std::snprintf(line, sizeof line, "[%s]:sumTotPay=%+7.2f; numTotPay=%3d;", trader.c_str(),
                  static_cast<double>(r.sum), r.payoffs);
    EXPECT_THAT(report, testing::HasSubstr(line));
  }
}

// A mean or share field: empty over nothing, else part / whole (up to the
// order of a sum) in the shortest text that reads back as the same double.
void ExpectShare(const std::string& field, double part, double whole, const std::string& row) {
  if (whole <= 0) {
    EXPECT_EQ(field, "") << row;
    return;
  }
  const double value = std::strtod(field.c_str(), nullptr);
  // Equal up to a few units in the last place, since the program may add the parts in another
  // order. The next check is on the text itself: 1 / 3 must be written as "0.3333333333333333".
  EXPECT_DOUBLE_EQ(value, part / whole) << row;
  EXPECT_EQ(Real(value), field) << row;
}

// The network measures of every generation, derived from the ledger's games
// and the metrics' trader counts: one row per metrics row, in its order.
void ExpectNetworkMeasuresAgreeWithLedger(const std::vector<Booked>& ledger,
                                          const std::vector<std::string>& metrics,
                                          const std::vector<std::string>& measures) {
  ASSERT_FALSE(measures.empty());
  EXPECT_EQ(measures[0],
            "generation,kind,traders,trading,partners_mean,partners_max,loyalty_mean,repeat_rate,"
            "pairs,density,components,largest_component");
  // Rows are matched by position from here on, so both files must have the same length.
  ASSERT_EQ(measures.size(), metrics.size());
  // Per generation, every trader's partners game by game.
  std::map<int, std::map<std::string, std::vector<std::string>>> games;
  for (const Booked& b : ledger) {
    // A game has a row for each side, so it enters the lists of both traders, each in the order
    // played.
    if (b.event == "trade") games[b.generation][b.trader].push_back(b.partner);
  }
  // Filled by the kind rows and used by the "all" row, which therefore has to come last in its
  // generation.
  std::map<std::string, long long> traders;  // of the generation, per kind
  for (std::size_t i = 1; i < measures.size(); ++i) {
    const std::vector<std::string> m = Fields(metrics[i]);
    const std::vector<std::string> f = Fields(measures[i]);
    ASSERT_EQ(f.size(), 12u) << measures[i];
    ASSERT_EQ(f[0] + f[1] + ',' + f[2], m[0] + m[1] + ',' + m[2]) << measures[i];
    const bool whole = f[1] == "all";
    const auto& played = games[std::stoi(f[0])];
    long long trading = 0, partners = 0, partnersMax = 0, repeats = 0, later = 0;
    double loyalty = 0.0;
    std::set<std::pair<std::string, std::string>> pairs;
    std::map<std::string, std::string> parent;  // union-find over the traders that played
    // Follows parents up to a trader that is its own parent. Each trader that played must first be
    // entered as its own parent, as done below before any pair is joined.
    std::function<std::string(const std::string&)> root = [&](const std::string& t) {
      return parent[t] == t ? t : root(parent[t]);
    };
    for (const auto& [trader, partnerOf] : played) {
      if (!whole && KindOf(trader) != f[1]) continue;
      std::map<std::string, long long> count;
      for (std::size_t k = 0; k < partnerOf.size(); ++k) {
        ++count[partnerOf[k]];
        // Counts games with the same partner as the game just before. Partners A, A, B give 1
        // repeat out of the 2 games that have a predecessor, which is what later adds up.
        if (k > 0) repeats += partnerOf[k] == partnerOf[k - 1];
        // minmax puts the two names in order, so the pair is the same whichever side it is seen
        // from and is counted once.
        pairs.insert(std::minmax(trader, partnerOf[k]));
      }
      ++trading;
      partners += static_cast<long long>(count.size());
      partnersMax = std::max(partnersMax, static_cast<long long>(count.size()));
      long long most = 0;
      for (const auto& [partner, n] : count) most = std::max(most, n);
      // The share of a trader's games played with its most frequent partner. A seller with one
      // game for each of three buyers has 1/3 and each buyer has 1, so the mean over the four is
      // 0.8333.
      loyalty += static_cast<double>(most) / static_cast<double>(partnerOf.size());
      later += static_cast<long long>(partnerOf.size()) - 1;
    }
    const long long n = std::stoll(f[2]);
    traders[f[1]] = n;
    EXPECT_EQ(f[3], std::to_string(trading)) << measures[i];
    // The mean number of partners is taken over all traders, idle ones included, while loyalty is
    // taken over those that traded. Without games the first is therefore 0 and the second empty.
    ExpectShare(f[4], partners, n, measures[i]);
    EXPECT_EQ(f[5], n > 0 ? std::to_string(partnersMax) : "") << measures[i];
    ExpectShare(f[6], loyalty, trading, measures[i]);
    ExpectShare(f[7], repeats, later, measures[i]);
    if (!whole) {
      EXPECT_EQ(f[8] + f[9] + f[10] + f[11], "") << measures[i];
      continue;
    }
    auto possibleAmong = [](long long k) { return k * (k - 1) / 2; };
    // Two pure buyers cannot trade with each other, nor can two pure sellers, so those pairs are
    // taken off. For 3 buyers and 1 seller, 6 - 3 - 0 = 3 pairs are possible; for 2 and 2, 6 - 1 -
    // 1 = 4. A kind without a row counts as 0.
    const long long possible = possibleAmong(n) - possibleAmong(traders["PureBuyer"]) -
                               possibleAmong(traders["PureSeller"]);
    EXPECT_EQ(f[8], std::to_string(pairs.size())) << measures[i];
    ExpectShare(f[9], static_cast<double>(pairs.size()), static_cast<double>(possible), measures[i]);
    for (const auto& [trader, partnerOf] : played) parent[trader] = trader;
    // Joining the two roots for each pair that traded leaves one root per connected group.
    for (const auto& [a, b] : pairs) parent[root(a)] = root(b);
    std::map<std::string, long long> sizes;
    for (const auto& [trader, partnerOf] : played) ++sizes[root(trader)];
    // A trader without games is a group of one, so the largest group is at least 1 as soon as
    // anybody was idle. With 9 traders and no games there are 0 + 9 - 0 = 9 groups, and the
    // largest holds 1/9 of the traders.
    long long largest = n > trading ? 1 : 0;
    for (const auto& [top, size] : sizes) largest = std::max(largest, size);
    EXPECT_EQ(f[10], std::to_string(static_cast<long long>(sizes.size()) + n - trading)) << measures[i];
    ExpectShare(f[11], static_cast<double>(largest), static_cast<double>(n), measures[i]);
    // The next generation starts afresh; a kind missing there would otherwise keep its old count
    // and distort the possible pairs.
    traders.clear();
  }
}

const char kMarketHeader[] =
    "generation,kind,traders,games,cc,cd,dc,dd,trade_payoff,refusal_payoff,wallflower_payoff,"
    "wallflower_cycles,isolated,score_mean,score_sd,seller_gain,efficiency";

// The most games a trade cycle can hold, by the smallest cut of the flow of
// buyers to sellers under their quotas: with p of the pure buyers and x of
// the buyer-sellers on the source's side, every other buyer's quota is cut,
// and each seller cuts the smaller of its quota and its pairs with those
// buyers (a buyer-seller has none with itself).
long long MostGames(long long pureBuyers, long long pureSellers, long long buyerSellers, long long buyerQuota,
                    long long sellerQuota) {
  const long long a = std::max(0LL, buyerQuota), c = std::max(0LL, sellerQuota);
  long long best = -1;
  for (long long p = 0; p <= pureBuyers; ++p) {
    for (long long x = 0; x <= buyerSellers; ++x) {
      const long long cut = a * (pureBuyers - p + buyerSellers - x) + pureSellers * std::min(c, p + x) +
                            x * std::min(c, p + x - 1) + (buyerSellers - x) * std::min(c, p + x);
      if (best < 0 || cut < best) best = cut;
    }
  }
  return best;
}

// The most the trade payoffs of a generation could be, from the report's
// start-up lines: cycles x the most games a cycle holds x the largest sum
// of a game's two payoffs.
double TradeBound(const std::string& report, int cycles) {
  int pureBuyers = 0, pureSellers = 0, buyerSellers = 0, buyerQuota = 0, sellerQuota = 0;
  double temptation = 0, bothCoop = 0, bothDefect = 0, sucker = 0;
  EXPECT_EQ(std::sscanf(report.c_str() + report.find("TraderCount Total="),
                        "TraderCount Total=%*d: PureBuyer=%d, PureSeller=%d, BuyerSeller=%d", &pureBuyers,
                        &pureSellers, &buyerSellers),
            3);
  EXPECT_EQ(std::sscanf(report.c_str() + report.find("BuyerQuota="), "BuyerQuota=%d, SellerQuota=%d",
                        &buyerQuota, &sellerQuota),
            2);
  EXPECT_EQ(std::sscanf(report.c_str() + report.find("\nH="), "\nH=%lf, C=%lf, D=%lf, L=%lf", &temptation,
                        &bothCoop, &bothDefect, &sucker),
            4);
  const double best = std::max({2 * bothCoop, sucker + temptation, 2 * bothDefect});
  return cycles * static_cast<double>(MostGames(pureBuyers, pureSellers, buyerSellers, buyerQuota, sellerQuota)) *
         best;
}

// The market rows of every generation from the ledger: one per metrics row,
// in its order, with its traders; the games, their outcomes and the payoffs
// of each event (summed in booking order as doubles, so exactly), the
// wallflower cycles and the traders that were wallflowers in every cycle;
// the mean and spread of the scores; the sellers' gain; and the efficiency
// against the bound of the configuration the report shows.
void ExpectMarketAgreesWithLedger(const std::vector<Booked>& ledger, const std::vector<std::string>& metrics,
                                  const std::vector<std::string>& market, const std::string& report, int cycles) {
  ASSERT_FALSE(market.empty());
  EXPECT_EQ(market[0], kMarketHeader);
  ASSERT_EQ(market.size(), metrics.size());
  struct Figures {
    std::map<std::string, float> sums;  // per trader
    std::map<std::string, int> wallflowerCycles;  // per trader
    long long games = 0;
    std::map<std::string, long long> outcomes;  // "cc", "cd", "dc", "dd"
    double trade = 0, refusal = 0, wallflower = 0, sellers = 0, buyers = 0;
  };
  std::map<std::pair<int, std::string>, Figures> derived;
  for (const Booked& b : ledger) {
    for (const std::string& kind : {KindOf(b.trader), std::string("all")}) {
      Figures& f = derived[{b.generation, kind}];
      f.sums[b.trader] += b.payoff;
      if (b.event == "trade") {
        ++f.games;
        ++f.outcomes[b.move + b.partnerMove];
        f.trade += b.payoff;
        (b.role == "seller" ? f.sellers : f.buyers) += b.payoff;
      } else if (b.event == "refused") {
        f.refusal += b.payoff;
      } else {
        f.wallflower += b.payoff;
        ++f.wallflowerCycles[b.trader];
      }
    }
  }
  const double bound = TradeBound(report, cycles);
  for (std::size_t i = 1; i < market.size(); ++i) {
    const std::vector<std::string> m = Fields(metrics[i]);
    const std::vector<std::string> f = Fields(market[i]);
    ASSERT_EQ(f.size(), 17u) << market[i];
    ASSERT_EQ(f[0] + ',' + f[1] + ',' + f[2], m[0] + ',' + m[1] + ',' + m[2]) << market[i];
    Figures& d = derived[{std::stoi(f[0]), f[1]}];
    long long isolated = 0;
    for (const auto& [trader, n] : d.wallflowerCycles) isolated += n == cycles;
    EXPECT_EQ(f[3] + ' ' + f[4] + ' ' + f[5] + ' ' + f[6] + ' ' + f[7],
              std::to_string(d.games) + ' ' + std::to_string(d.outcomes["cc"]) + ' ' +
                  std::to_string(d.outcomes["cd"]) + ' ' + std::to_string(d.outcomes["dc"]) + ' ' +
                  std::to_string(d.outcomes["dd"]))
        << market[i];
    EXPECT_EQ(f[8] + ' ' + f[9] + ' ' + f[10], Real(d.trade) + ' ' + Real(d.refusal) + ' ' + Real(d.wallflower))
        << market[i];
    EXPECT_EQ(f[11] + ' ' + f[12], m[11] + ' ' + std::to_string(isolated)) << market[i];
    EXPECT_EQ(f[3] + ' ' + std::to_string(std::stoll(f[4]) + std::stoll(f[5])), m[6] + ' ' + m[7]) << market[i];
    // The scores: as the metrics' average, and spread as the ledger's.
    const double traders = std::stod(f[2]);
    double total = 0, squares = 0;
    for (const auto& [trader, sum] : d.sums) total += static_cast<float>(static_cast<double>(sum) / cycles);
    for (const auto& [trader, sum] : d.sums) {
      const double deviation = static_cast<float>(static_cast<double>(sum) / cycles) - total / traders;
      squares += deviation * deviation;
    }
    EXPECT_NEAR(std::stod(f[13]), std::stod(m[5]), 1e-6) << market[i];
    EXPECT_NEAR(std::stod(f[13]), total / traders, 1e-12) << market[i];
    EXPECT_NEAR(std::stod(f[14]), std::sqrt(squares / traders), 1e-9) << market[i];
    if (f[1] != "all") {
      EXPECT_EQ(f[15] + f[16], "") << market[i];
      continue;
    }
    const double games = static_cast<double>(d.games / 2);
    EXPECT_EQ(f[15], games > 0 ? Real(d.sellers / games - d.buyers / games) : "") << market[i];
    ExpectShare(f[16], d.trade, bound, market[i]);
  }
}

// The payoff ledger (t.csv), the network measures (x.csv) and the market
// (mk.csv) of a run in dir against its metrics (m.csv), partner records
// (n.csv) and report.
void ExpectDataFilesAgree(const fs::path& dir, const std::string& report) {
  const std::vector<Booked> ledger = ReadLedger(Read(dir / "t.csv"));
  const std::vector<std::string> metrics = Lines(Read(dir / "m.csv"));
  ExpectNetworkMeasuresAgreeWithLedger(ledger, metrics, Lines(Read(dir / "x.csv")));
  if (ledger.empty()) return;
  int generations = 0, cycles = 0;
  ASSERT_EQ(std::sscanf(report.c_str() + report.find("GMax="), "GMax=%d, IMax=%d", &generations, &cycles), 2);
  ExpectLedgerAgreesWithMetrics(ledger, metrics, cycles);
  ExpectLedgerAgreesWithRecords(ledger, Lines(Read(dir / "n.csv")), report);
  ExpectMarketAgreesWithLedger(ledger, metrics, Lines(Read(dir / "mk.csv")), report, cycles);
}

// Every golden case: the options leave the report as it is; the metrics
// repeat the report's score lines; the network's records add up to the last
// generation's metrics.
TEST_F(XchTest, GoldenCasesReportTheSameAndTheirDataAgree) {
  for (const fs::path& caseDir : GoldenCases()) {
    SCOPED_TRACE(caseDir.filename().string());
    UseCase(caseDir);
    const Result plain = Run("");
    const std::string config = fs::exists(dir / "xch.ini") ? "--config xch.ini " : "";
    const Result all = Run(config +
                           "--metrics m.csv --network n.csv --strategies s.csv --trades t.csv "
                           "--network-metrics x.csv --traits tr.csv --lineage l.csv --phylogeny p.csv "
                           "--market mk.csv");
    EXPECT_EQ(Masked(all.out), Masked(plain.out));
    EXPECT_EQ(all.err, plain.err);
    EXPECT_EQ(all.status, plain.status);
    const Result brief = Run(
        "--no-trader-report --metrics m2.csv --network n2.csv --strategies s2.csv --trades t2.csv "
        "--network-metrics x2.csv --traits tr2.csv --lineage l2.csv --phylogeny p2.csv "
        "--market mk2.csv");
    EXPECT_EQ(Masked(brief.out), WithoutTraderSection(Masked(plain.out)));
    EXPECT_EQ(brief.status, plain.status);
    EXPECT_EQ(Read(dir / "m.csv"), Read(dir / "m2.csv"));
    EXPECT_EQ(Read(dir / "n.csv"), Read(dir / "n2.csv"));
    EXPECT_EQ(Read(dir / "s.csv"), Read(dir / "s2.csv"));
    EXPECT_EQ(Read(dir / "t.csv"), Read(dir / "t2.csv"));
    EXPECT_EQ(Read(dir / "x.csv"), Read(dir / "x2.csv"));
    EXPECT_EQ(Read(dir / "tr.csv"), Read(dir / "tr2.csv"));
    EXPECT_EQ(Read(dir / "l.csv"), Read(dir / "l2.csv"));
    EXPECT_EQ(Read(dir / "p.csv"), Read(dir / "p2.csv"));
    EXPECT_EQ(Read(dir / "mk.csv"), Read(dir / "mk2.csv"));
    ExpectDataFilesAgree(dir, plain.out);

    // Score lines, generation by generation, as the report prints them.
    std::vector<std::string> reported;
    for (const std::string& line : Lines(plain.out)) {
      if (line.find(" scores... ") != std::string::npos) reported.push_back(line);
    }
    const std::vector<std::string> metrics = Lines(Read(dir / "m.csv"));
    ASSERT_FALSE(metrics.empty());
    EXPECT_EQ(metrics[0],
              "generation,kind,traders,min_score,max_score,avg_score,moves,cooperations,"
              "defections,offers,refusals,wallflowers");
    ASSERT_EQ(metrics.size() - 1, reported.size());
    const std::map<std::string, std::string> label = {{"PureBuyer", "    PureBuyer scores...   "},
                                                      {"PureSeller", "    PureSeller scores...  "},
                                                      {"BuyerSeller", "    BuyerSeller scores... "},
                                                      {"all", "    all fitness scores... "}};
    std::map<std::string, std::vector<std::string>> last;  // kind -> the last generation's row
    for (std::size_t i = 1; i < metrics.size(); ++i) {
      const std::vector<std::string> f = Fields(metrics[i]);
      ASSERT_EQ(f.size(), 12u) << metrics[i];
      char line[200];
      std::snprintf(line, sizeof line, "%smin: %+7.4f max: %+7.4f avg: %+7.4f",
                    label.at(f[1]).c_str(), std::strtod(f[3].c_str(), nullptr),
                    std::strtod(f[4].c_str(), nullptr), std::strtod(f[5].c_str(), nullptr));
      EXPECT_EQ(line, reported[i - 1]);
      EXPECT_EQ(std::stoll(f[7]) + std::stoll(f[8]), std::stoll(f[6]));
      last[f[1]] = f;
    }
    if (plain.status != 0) {
      EXPECT_EQ(metrics.size(), 1u);
      EXPECT_EQ(Lines(Read(dir / "tr.csv")).size(), 1u);
      EXPECT_EQ(Lines(Read(dir / "l.csv")).size(), 1u);
      EXPECT_EQ(Lines(Read(dir / "p.csv")).size(), 1u);
      EXPECT_EQ(Lines(Read(dir / "mk.csv")), std::vector<std::string>{kMarketHeader});
      continue;
    }
    const std::vector<std::string> network = Lines(Read(dir / "n.csv"));
    if (last.empty()) {  // no generation ran
      EXPECT_EQ(Lines(Read(dir / "tr.csv")).size(), 1u);
      EXPECT_EQ(Read(dir / "l.csv").substr(0, 11), "generation,");
      EXPECT_EQ(Read(dir / "p.csv"), "id,ancestor_list,origin_time,destruction_time,kind,family\n");
      EXPECT_EQ(Lines(Read(dir / "mk.csv")), std::vector<std::string>{kMarketHeader});
      continue;
    }
    EXPECT_EQ(network.at(0),
              "trader,partner,sum_payoff,payoffs,refusals,expected_payoff,trades,cooperations,history");
    std::map<std::string, long long> trades, cooperations;  // per kind and "all"
    for (std::size_t i = 1; i < network.size(); ++i) {
      const std::vector<std::string> f = Fields(network[i]);
      ASSERT_EQ(f.size(), 9u) << network[i];
      EXPECT_NE(f[0], f[1]);
      EXPECT_EQ(f[8].size(), std::stoul(f[6]));
      EXPECT_EQ(std::count(f[8].begin(), f[8].end(), 'c'), std::stol(f[7]));
      const std::string kind = f[0].substr(0, f[0].find(' '));
      trades[kind] += std::stoll(f[6]);
      trades["all"] += std::stoll(f[6]);
      cooperations["all"] += std::stoll(f[7]);
    }
    for (const auto& [kind, row] : last) EXPECT_EQ(std::stoll(row[6]), trades[kind]) << kind;
    EXPECT_EQ(std::stoll(last["all"][7]), cooperations["all"]);
    ExpectStrategiesAgreeWithTheReport(Read(dir / "s.csv"), plain.out);
    ExpectTraitsAgreeWithTheRun(Read(dir / "tr.csv"), Read(dir / "s.csv"), Read(dir / "m.csv"),
                                plain.out);
  }
}

// Markets whose trade networks are known: every generation's measures as
// the structure dictates, and the data files agreeing among themselves.
TEST_F(XchTest, NetworkMeasuresOfKnownMarkets) {
  const std::string positive = "BothCoop=1\nBothDefect=1\nSucker=1\nTemptation=1\n";
  struct Case {
    const char* name;
    std::string ini;
    std::string rows;  // of the network measures, after the header
  } cases[] = {
      {"a star: one seller takes the offers of three buyers",
       "GMax=2\nIMax=1\nTraderCount=4\nPureBuyerCount=3\nPureSellerCount=1\nBuySellCount=0\n"
       "SellerQuota=3\n" + positive,
       "1,PureBuyer,3,3,1,1,1,,,,,\n"
       "1,PureSeller,1,1,3,3,0.3333333333333333,0,,,,\n"
       "1,all,4,4,1.5,3,0.8333333333333334,0,3,1,1,1\n"
       "2,PureBuyer,3,3,1,1,1,,,,,\n"
       "2,PureSeller,1,1,3,3,0.3333333333333333,0,,,,\n"
       "2,all,4,4,1.5,3,0.8333333333333334,0,3,1,1,1\n"},
      // A refused buyer expects less than nothing of that seller, a served
      // one more of its own than of the other.
      {"two separate pairs",
       "GMax=1\nIMax=3\nTraderCount=4\nPureBuyerCount=2\nPureSellerCount=2\nBuySellCount=0\n"
       "InitExpPayoff=0\n" + positive,
       "1,PureBuyer,2,2,1,1,1,1,,,,\n"
       "1,PureSeller,2,2,1,1,1,1,,,,\n"
       "1,all,4,4,1,1,1,1,2,0.5,2,0.5\n"},
      {"two buyer-sellers trading in both roles",
       "GMax=1\nIMax=2\nTraderCount=2\nPureBuyerCount=0\nPureSellerCount=0\nBuySellCount=2\n" + positive,
       "1,BuyerSeller,2,2,1,1,1,1,,,,\n"
       "1,all,2,2,1,1,1,1,1,1,1,1\n"},
      {"a generation without games: nobody expects anything of anyone",
       "GMax=1\nIMax=2\nInitExpPayoff=-1\n",
       "1,PureBuyer,3,0,0,0,,,,,,\n"
       "1,PureSeller,3,0,0,0,,,,,,\n"
       "1,BuyerSeller,3,0,0,0,,,,,,\n"
       "1,all,9,0,0,0,,,0,0,9,0.1111111111111111\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir / "xch.ini", c.ini);
    const Result r = Run("--metrics m.csv --network n.csv --trades t.csv --network-metrics x.csv --market mk.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string measures = Read(dir / "x.csv");
    EXPECT_EQ(measures.substr(measures.find('\n') + 1), c.rows);
    ExpectDataFilesAgree(dir, r.out);
  }
}

// Markets whose welfare is known: every generation's market rows as the
// structure and the payoffs dictate (the moves, which the strategies
// decide, shown as *), and the data files agreeing among themselves.
TEST_F(XchTest, MarketsOfKnownWelfare) {
  const std::string positive = "BothCoop=1\nBothDefect=1\nSucker=1\nTemptation=1\n";
  struct Case {
    const char* name;
    std::string ini;
    std::string rows;  // of the market, after the header
  } cases[] = {
      {"one seller takes the offers of three buyers: every game the market can hold",
       "GMax=2\nIMax=1\nTraderCount=4\nPureBuyerCount=3\nPureSellerCount=1\nBuySellCount=0\n"
       "SellerQuota=3\n" + positive,
       "1,PureBuyer,3,3,*,*,*,*,3,0,0,0,0,1,0,,\n"
       "1,PureSeller,1,3,*,*,*,*,3,0,0,0,0,3,0,,\n"
       "1,all,4,6,*,*,*,*,6,0,0,0,0,1.5,0.8660254037844386,0,1\n"
       "2,PureBuyer,3,3,*,*,*,*,3,0,0,0,0,1,0,,\n"
       "2,PureSeller,1,3,*,*,*,*,3,0,0,0,0,3,0,,\n"
       "2,all,4,6,*,*,*,*,6,0,0,0,0,1.5,0.8660254037844386,0,1\n"},
      {"two buyer-sellers play each other in both roles, the most the bound allows",
       "GMax=1\nIMax=2\nTraderCount=2\nPureBuyerCount=0\nPureSellerCount=0\nBuySellCount=2\n" + positive,
       "1,BuyerSeller,2,8,*,*,*,*,8,0,0,0,0,2,0,,\n"
       "1,all,2,8,*,*,*,*,8,0,0,0,0,2,0,0,1\n"},
      {"nobody expects anything of anyone: every trader isolated",
       "GMax=1\nIMax=2\nInitExpPayoff=-1\nWallflowerPayoff=-0.5\n",
       "1,PureBuyer,3,0,*,*,*,*,0,0,-3,6,3,-0.5,0,,\n"
       "1,PureSeller,3,0,*,*,*,*,0,0,-3,6,3,-0.5,0,,\n"
       "1,BuyerSeller,3,0,*,*,*,*,0,0,-3,6,3,-0.5,0,,\n"
       "1,all,9,0,*,*,*,*,0,0,-9,18,9,-0.5,0,,0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(dir / "xch.ini", c.ini);
    const Result r = Run("--metrics m.csv --network n.csv --trades t.csv --network-metrics x.csv --market mk.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string rows;
    for (const std::string& line : Lines(Read(dir / "mk.csv"))) {
      std::vector<std::string> f = Fields(line);
      if (f[0] == "generation") continue;
      std::fill(f.begin() + 4, f.begin() + 8, "*");
      for (std::size_t k = 0; k < f.size(); ++k) {
        if (k > 0) rows += ',';
        rows += f[k];
      }
      rows += '\n';
    }
    EXPECT_EQ(rows, c.rows);
    ExpectDataFilesAgree(dir, r.out);
  }
}

// A quota of 0 names the traders by their quotas, not by their population
// (here two of them "PureSeller 2"); the network measures' kind rows stay
// those of the populations, as the metrics'.
TEST_F(XchTest, NetworkMeasuresKeepTheKindsOfThePopulations) {
  Write(dir / "xch.ini", "GMax=2\nIMax=2\nBuyerQuota=0\n");
  const Result r = Run("--metrics m.csv --network-metrics x.csv");
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_THAT(r.out, testing::HasSubstr("[PureSeller 2]"));
  const std::vector<std::string> metrics = Lines(Read(dir / "m.csv"));
  const std::vector<std::string> measures = Lines(Read(dir / "x.csv"));
  ASSERT_EQ(measures.size(), metrics.size());
  for (std::size_t i = 1; i < measures.size(); ++i) {
    const std::vector<std::string> m = Fields(metrics[i]);
    const std::vector<std::string> f = Fields(measures[i]);
    // Only generation, kind and number of traders are compared. The checks that derive kinds from
    // traders' names are not used here, as those names do not follow the populations.
    EXPECT_EQ(f[0] + ',' + f[1] + ',' + f[2], m[0] + ',' + m[1] + ',' + m[2]) << measures[i];
  }
}

TEST_F(XchTest, WriteErrorsFail) {
  Write(dir / "xch.ini", "GMax=2\nIMax=2\n");
  Result report = Run("", ">/dev/full 2>err");
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, "xch: cannot write the report: No space left on device\n");
  for (const char* option :
       {"--metrics", "--network", "--strategies", "--traits", "--trades", "--network-metrics", "--lineage",
        "--phylogeny", "--market"}) {
    Result r = Run(std::string(option) + " /dev/full");
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(r.err, "xch: cannot write '/dev/full': No space left on device\n") << option;
  }
  EXPECT_TRUE(fs::exists("/dev/full"));
  // A closed pipe ends the program by its signal, as it ends any other.
  const std::string piped = "cd '" + dir.string() + "' && { '" XCH_BINARY
                            "' --set GMax=3000 2>err; echo $? >status; } | head -c 1 >/dev/null";
  ASSERT_EQ(std::system(piped.c_str()), 0);
  EXPECT_EQ(Read(dir / "status"), "141\n");
}

}  // namespace
