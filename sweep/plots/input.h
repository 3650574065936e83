// What every chart reads: the study's plan, its CSV tables read whole with
// errors that name the file and line, and the checks of their fields.
//
// A chart that finds its input at fault throws PlotError with one line (the
// file, the line, what is wrong); `xch-sweep plot` prints it and leaves
// DIR/plots as it was.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/run/records.h"
#include "sweep/results/runfiles.h"
#include "sweep/study/datafiles.h"

namespace plots {

// Ends plotting; the text is the error line without the program's prefix.
class PlotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A CSV file of the study read whole. Its records are one line each, so row
// i stands on line i + 2; errors name the file and the line.
struct Table {
  std::filesystem::path path;
  CsvTable csv;

  std::string Where(std::size_t row) const;
  // The index of the named column; throws when the header lacks it.
  std::size_t Column(const std::string& name) const;
};

Table LoadTable(const std::filesystem::path& path);

// A data file of one run, through RunFiles.
Table LoadRunTable(const RunFiles& files, int run, std::string_view name);

// The field as a whole number >= 0; throws otherwise.
long long WholeNumber(const Table& table, std::size_t row, std::size_t column);

// The field's text when it is a finite number; empty when the field is empty
// (a figure the collection could not compute, such as the interval of one
// run). Throws for anything else.
std::string RealOrEmpty(const Table& table, std::size_t row, std::size_t column);

struct Point {
  int number = 0;
  std::vector<std::string> values;  // one per grid key, as the plan writes them
  std::vector<int> runs;            // in plan order
};

struct Plan {
  std::vector<std::string> keys;
  std::vector<Point> points;         // points[i].number == i + 1
  std::map<int, std::string> seeds;  // RandomSeed of every run
  Recording recording;               // what the runs recorded

  bool Has(long long point) const {
    return point >= 1 && point <= static_cast<long long>(points.size());
  }
};

// DIR/plan.csv; throws when DIR is no study.
Plan ReadPlan(const std::filesystem::path& dir);

// The field as the number of a point of the plan; throws otherwise.
int PointNumber(const Plan& plan, const Table& table, std::size_t row, std::size_t column);

// `RefusalPayoff=-1.6 BuyerQuota=2`: a point by its grid values.
std::string Label(const Plan& plan, const Point& point);

// A point's tic label, one grid key a line, as a gnuplot string.
std::string TicLabel(const Plan& plan, const Point& point);

// The field as a kind of trader, or `all` where withAll; throws naming the
// file and line otherwise.
const std::string& KindField(const Table& table, std::size_t row, std::size_t column,
                             bool withAll);

// The kinds of trader in the order charts are drawn; `all` sums the others.
inline constexpr std::array<const char*, 4> kKinds = {"PureBuyer", "PureSeller", "BuyerSeller",
                                                      "all"};

bool IsKind(const std::string& kind);

// "PureBuyer traders", "all traders".
std::string KindTitle(const std::string& kind);

// What a chart is drawn from: the study directory, its plan and its runs'
// data files.
struct StudyData {
  std::filesystem::path dir;
  Plan plan;
  StudyRecords records;  // loaded
  RunFiles files;

  explicit StudyData(const std::filesystem::path& studyDir);

  // Whether the run is done without failure.
  bool CompletedOk(int run) const;

  // The point's first run that completed without failure, or 0.
  int FirstCompletedRun(const Point& point) const;
};

}  // namespace plots
