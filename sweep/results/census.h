// The census of a study's strategies: per point and kind of trader, how many
// traders of the last generation show each behaviour, over the point's runs
// (their strategies.csv, as `xch --strategies` writes it).
//
// A point and kind's rows of DIR/strategies.csv, after point,<grid keys>:
//   kind,<named behaviour>,traders,share  for each named behaviour that
//       occurs, in the order of NamedBehaviours() (application/behaviour.h);
//   kind,<machine>,traders,share  for the five most frequent other machines
//       (fewer if there are fewer), by their text form, the most frequent
//       first and ties in the order of the text, so that the table is the
//       same whatever order the runs were read in;
//   kind,other,traders,share  for all remaining other machines, if any.
// share is traders / all traders of the point and kind. There is no `all`
// row: buyers and sellers evolve apart, in different roles, so a census of
// the two together would mix populations that never compete.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sweep/io/csvtable.h"

// The columns of strategies.csv after the grid keys.
inline constexpr const char* kCensusColumns = "kind,behaviour,traders,share";

// How many other machines get rows of their own.
inline constexpr std::size_t kListedMachines = 5;

class StrategyCensus {
 public:
  explicit StrategyCensus(int points);

  // Counts the traders of one run of the point (1-based). Returns "" or one
  // line naming the file and line: a missing column, a kind that is no kind
  // of trader, a behaviour that is neither named nor other, an other
  // without its machine; file names the table there. REQUIRES: 1 <= point
  // <= points.
  std::string Add(const CsvTable& table, const std::string& file, int point);

  // The point's rows, each behind prefix (its point and grid values, ending
  // in a comma), kinds in the order the runs list them.
  std::string Rows(int point, const std::string& prefix) const;

 private:
  // The traders of one kind of a point.
  struct Tally {
    std::string kind;
    long long traders = 0;
    std::vector<long long> named;             // per named behaviour, in order
    std::map<std::string, long long> others;  // per other machine's text
  };

  std::vector<std::vector<Tally>> _points;  // per point, its kinds
};
