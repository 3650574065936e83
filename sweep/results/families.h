// The census of a study's behaviour families: per point and kind of trader,
// how many traders of the last generation belong to each family (the
// `family` of traits.csv: first move and the four memory-one responses,
// `c1010` for TitForTat), over the point's runs.
//
// A point's rows of DIR/families.csv, after point,<grid keys>:
//   kind,family,traders,share
// kinds in the order PureBuyer, PureSeller, BuyerSeller; within a kind
// every family that occurs, the most frequent first, ties in the order of
// their text; share is traders / all traders of the point and kind. Each
// run counts its own last generation (the largest in its traits.csv).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "sweep/io/csvtable.h"

// The columns of families.csv after the grid keys.
inline constexpr const char* kFamilyColumns = "kind,family,traders,share";

class FamilyCensus {
 public:
  explicit FamilyCensus(int points);

  // Counts the last generation's traders of one run's traits.csv (table,
  // named file in errors) for the point (1-based). Returns "" or one line
  // naming the file and line: a missing column, a generation that is no
  // whole number from 1, a kind that is no kind of trader, an empty family.
  std::string Add(const CsvTable& table, const std::string& file, int point);

  // The point's rows, each behind prefix (ending in a comma).
  std::string Rows(int point, const std::string& prefix) const;

 private:
  // Per kind of trader, the traders of each family.
  std::vector<std::array<std::map<std::string, long long>, 3>> _points;
};
