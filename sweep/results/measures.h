// The long table of a study's measures, DIR/measures.csv: per point,
// generation, kind and measure, the mean over the point's runs of each run's
// own value, with its spread and 95 % interval (Student's t, sweep/results/stats.h).
//
// Its rows, after point,<grid keys>:
//   generation,kind,measure,runs,mean,sd,ci_low,ci_high
// runs counts the runs that have a value (a run whose field is empty, such
// as the loyalty of a kind none of whose traders traded, is left out);
// without one the four figures are empty, with one the last three.
//
// Measures, in this order within a point, generation and kind:
//   from each run's network-metrics.csv, its field of the generation and
//   kind: traders, trading, partners_mean, partners_max, loyalty_mean,
//   repeat_rate, and for kind all only: pairs, density, components,
//   largest_component;
//   from each run's traits.csv, the mean over the run's traders of the
//   generation and kind: coop_random, p_cc, p_cd, p_dc, p_dd (traders with
//   an empty p left out of that p's mean), states. There is no kind all
//   here: buyers and sellers evolve apart, as in the census;
//   from each run's lineage.csv, in its last generation only: coalescence
//   (sweep/results/lineages.h), runs counting the runs whose lines meet;
//   from each run's market.csv, its row of the generation and kind:
//   cc_share, cd_share, dc_share, dd_share (the count over games),
//   trade_payoff, refusal_payoff, wallflower_payoff (the sum over traders x
//   IMax: per trader and cycle), wallflower_share (wallflower_cycles over
//   traders x IMax), isolated_share (isolated over traders), score_mean,
//   score_sd, and for kind all only seller_gain and efficiency; a share of
//   no games or no traders, or an empty field, gives the run no value.
// Rows stand point by point (plan order), then by generation, then kind in
// the order PureBuyer, PureSeller, BuyerSeller, all, then measure as above.
// A point, generation and kind has the network rows when some run lists it
// in its network-metrics.csv, the trait rows when some run has traders of
// the kind in that generation, the market rows when some run lists it in
// its market.csv.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sweep/io/csvtable.h"
#include "sweep/results/generations.h"

// The columns of measures.csv after the grid keys.
inline constexpr const char* kMeasureColumns =
    "generation,kind,measure,runs,mean,sd,ci_low,ci_high";

class MeasureTable {
 public:
  explicit MeasureTable(int points);

  // Adds the generations that generations keeps of one run's
  // network-metrics.csv (table, named file in errors) to its point
  // (1-based). Returns "" or one line naming the file and line: a missing
  // column, a generation that is no whole number from 1, a kind that is
  // none, a field that is neither empty nor a number (every row checked,
  // whatever is kept). Calls for different points may run at once.
  std::string AddNetwork(const CsvTable& table, const std::string& file, int point,
                         const GenerationFilter& generations = {});

  // Adds one run's traits.csv the same way; the same errors, and a kind
  // that is no kind of trader (all has no traits).
  std::string AddTraits(const CsvTable& table, const std::string& file, int point,
                        const GenerationFilter& generations = {});

  // Adds one run's coalescence of a kind (0 PureBuyer ... 2 BuyerSeller) in
  // its last generation; none where the lines do not meet.
  void AddCoalescence(int point, long long generation, int kind, std::optional<long long> value);

  // Adds one run's market.csv of cycles trade cycles a generation the same
  // way; the same errors.
  std::string AddMarket(const CsvTable& table, const std::string& file, int point, double cycles);

  // The point's rows, each behind prefix (its point and grid values, ending
  // in a comma).
  std::string Rows(int point, const std::string& prefix) const;

  // The rows of distributions.csv (sweep/results/outcomes.h) of the point's
  // generation and kind, one per measure of its rows here, each behind lead
  // (prefix, generation and kind, ending in a comma); "" when it has none.
  std::string DistributionRows(int point, const std::string& lead, long long generation,
                               const std::string& kind) const;

  static constexpr std::size_t kMeasures = 30;

  // The measures' names, in the order above.
  static std::vector<std::string> Names();
  // The run's file that gives the measure (network-metrics.csv, traits.csv,
  // lineage.csv or market.csv), as the study's [record] table knows it; ""
  // for a name that is none of Names().
  static std::string FileOf(const std::string& measure);

  // The point's values of the measure in the generation and kind, one per
  // run that has one; null when no run of the point gives the measure there.
  const std::vector<double>* Values(int point, long long generation, const std::string& kind,
                                    const std::string& measure) const;


 private:
  // The values of one generation and kind of a point, per measure.
  struct Cell {
    bool network = false, traits = false, lineage = false, market = false;
    std::array<std::vector<double>, kMeasures> values;
  };
  // Whether the cell of kind (its index) has a row for measure m.
  static bool Wanted(const Cell& cell, std::size_t m, int kind);
  using Key = std::pair<long long, int>;  // generation, kind's index

  std::vector<std::map<Key, Cell>> _points;
};
