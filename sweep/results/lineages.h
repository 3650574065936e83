// The history of behaviour families in a study's runs: how each family's
// share of its kind went over the generations (from traits.csv), where and
// how often it arose and whether it took over its kind, and how far back the
// last generation's traders share an ancestor (from lineage.csv beside it).
//
// A family arises in a generation when a child of that family has no parent
// of the same family (each parent's family as it was in the generation
// before), and once in generation 1 for every family present there; it is
// present while at least one trader of its kind has it; it is fixed when it
// held at least kFixedShare of its kind in some generation. A family that
// first appears in a generation after the first arose from the family of the
// first parent of its first child in that generation (in list order): the
// family it is drawn inside in a Muller plot; a family of generation 1 arose
// from none.
//
// Coalescence, per kind: the latest generation in which the first-parent
// lines of all the last generation's traders of the kind meet in one
// trader. A line goes from a child to its parent1; an elite trader is its
// own line back. None where the lines do not meet by generation 1.
//
// The collected tables, after point,<grid keys> (family-history.csv) or
// run,point,<grid keys> (origins.csv):
//   family-history.csv: generation,kind,family,runs,share_mean,ci_low,
//     ci_high,runs_present, for the families that reach kMinShare in some
//     generation of some run of the point (the rest as one family `other`);
//     the share's mean and 95 % interval over the point's runs that have the
//     kind in that generation, 0 where a run lacks the family; runs_present
//     the runs that hold it. Rows by generation, kind (PureBuyer,
//     PureSeller, BuyerSeller), then family (by text, `other` last).
//   origins.csv: kind,family,first_generation,arisings,peak_share,
//     peak_generation,last_generation,fixed, a row for every family the
//     run's kind ever held, by kind, then first generation, then text;
//     peak_generation the first generation of the peak.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/results/generations.h"

inline constexpr double kMinShare = 0.05;
inline constexpr double kFixedShare = 0.9;

inline constexpr const char* kFamilyHistoryColumns =
    "generation,kind,family,runs,share_mean,ci_low,ci_high,runs_present";
inline constexpr const char* kOriginColumns =
    "kind,family,first_generation,arisings,peak_share,peak_generation,last_generation,fixed";

// One family of one kind in one run.
struct FamilyOrigin {
  long long first = 0, last = 0;  // generations it was present in, first and last
  long long arisings = 0;
  double peakShare = 0;
  long long peakGeneration = 0;
  bool fixed = false;
  std::string from;  // the family it first arose from; "" for one of generation 1
};

// One run's families, kind by kind (PureBuyer, PureSeller, BuyerSeller).
struct RunHistory {
  struct Kind {
    // Per generation, the traders of the kind and of each of its families.
    std::map<long long, long long> traders;
    std::map<long long, std::map<std::string, long long>> counts;
    std::map<std::string, FamilyOrigin> families;  // by family
    std::optional<long long> coalescence;
  };
  std::array<Kind, 3> kinds;
  bool lineage = false;  // arisings, origins and coalescence known
  long long lastGeneration = 0;
};

// Reads a run's traits.csv and, when given, its lineage.csv (rows in the
// same order: the same generation and trader row by row). Returns "" or one
// line naming the file and line at fault: a missing column, a generation
// that is no whole number from 1, a kind that is no kind of trader, an empty
// family, an id or parent that is no whole number from 1, a parent that is
// no trader of the child's kind in the generation before, rows that differ in generation or
// trader, or a different number of rows.
std::string ReadRunHistory(const CsvTable& traits, const std::string& traitsFile,
                           const CsvTable* lineage, const std::string& lineageFile,
                           RunHistory* history);

// The family-history and origins tables of a study, run by run.
class FamilyHistory {
 public:
  explicit FamilyHistory(int points);

  // Adds a run's history to its point (1-based); prefix is the run's
  // origins.csv prefix (run,point,<grid keys>,).
  void Add(int point, const std::string& runPrefix, RunHistory history);

  // The point's family-history.csv rows, each behind prefix, of the
  // generations that some run of the point keeps by the filter (the
  // families named as over every generation).
  std::string HistoryRows(int point, const std::string& prefix, const GenerationFilter& generations) const;
  // Every added run's origins.csv rows, in the order added.
  const std::string& OriginRows() const { return _origins; }

 private:
  std::vector<std::vector<RunHistory>> _points;
  std::string _origins;
};
