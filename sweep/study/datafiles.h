// The data files every run of a study writes, and the xch option that writes
// each: the one list that the runner (which options xch gets, which files a
// complete run must have left) and the readers of a run's files share.
//
// Every run writes metrics.csv, network.csv, strategies.csv,
// network-metrics.csv and traits.csv; market.csv unless the study's [record]
// table says `market = false` (collect classifies the runs from it);
// trades.csv (the payoff ledger, which grows with traders x cycles x
// generations) only when [record] asks for it with `trades = true`;
// lineage.csv (every trader's id and parents, which collect follows
// families through) unless [record] says `lineage = false`, in a grid
// study, and in a sampled design or a search only where it says
// `lineage = true`.
#pragma once

#include <string>
#include <vector>

// What a study records of its runs beyond the files every run writes: the
// study file's [record] table.
struct Recording {
  bool trades = false;  // the payoff ledger, trades.csv
  bool lineage = false;  // lineage.csv; the study reader sets it per kind of study
  bool market = true;   // behaviour in trades and welfare, market.csv

  bool operator==(const Recording&) const = default;
};

struct RunDataFile {
  std::string name;    // in the run's files, "metrics.csv"
  std::string option;  // of xch, "--metrics"
};

// The files in a fixed order: those of every run first, then the recorded
// ones.
std::vector<RunDataFile> RunDataFiles(const Recording& recording);
