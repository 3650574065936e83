// The data files a run can write, one row each, and which of them a study
// records: the one table that the study file's [record] keys, the runner
// (which options xch gets, which files a complete run must have left) and
// the readers of a run's files (collect, analyze, plot) share. A new data
// file is a new row.
//
// A study records its metrics always. The other files are recorded by
// default where the study's kind uses them: a grid study's collect and plot
// read every file but the payoff ledger (which grows with traders x cycles x
// generations); a sampled design and a search are analyzed from their
// metrics, so they record only those unless their [record] table asks for
// more (the measures of network-metrics.csv, traits.csv and market.csv that
// analyze --measure reads, class:NAME among them, lineage.csv that collect
// follows families through): their runs are many and each file a run
// records multiplies the study's size. A search or replication also
// records the file of each measure it reads.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct RunDataFile {
  const char* key;     // in [record]: "network_metrics"
  const char* name;    // among the run's files: "network-metrics.csv"
  const char* option;  // of xch: "--network-metrics"
  bool inGrid;         // recorded by default in a grid study
  bool inSampled;      // recorded by default in a sampled design
};

// Every data file, in the order a run's record lists them; metrics first.
inline constexpr RunDataFile kRunDataFiles[] = {
    {"metrics", "metrics.csv", "--metrics", true, true},
    {"network", "network.csv", "--network", true, false},
    {"strategies", "strategies.csv", "--strategies", true, false},
    {"network_metrics", "network-metrics.csv", "--network-metrics", true, false},
    {"traits", "traits.csv", "--traits", true, false},
    {"market", "market.csv", "--market", true, false},
    {"trades", "trades.csv", "--trades", false, false},
    {"lineage", "lineage.csv", "--lineage", true, false},
};
inline constexpr std::size_t kRunDataFileCount = std::size(kRunDataFiles);

// The row of a [record] key, or nullptr.
const RunDataFile* FindRunDataFile(std::string_view key);

// What a study records of its runs: its [record] table over the defaults of
// its kind.
struct Recording {
  std::array<bool, kRunDataFileCount> on;  // per row of kRunDataFiles

  // A grid study's defaults (a directory planned by hand, without
  // study.toml, is read as one).
  Recording() : Recording(false) {}
  // The defaults of a grid study, or of a sampled design or a search.
  explicit Recording(bool sampled);

  // Whether the file of the key (a row's key, "traits") is recorded.
  // REQUIRES: key names a row.
  bool Has(std::string_view key) const;
  void Set(std::string_view key, bool recorded);

  bool operator==(const Recording&) const = default;
};

// The recorded files, in the order of kRunDataFiles.
std::vector<RunDataFile> RunDataFiles(const Recording& recording);

// The [record] key of the file a run's value of a measure is read from (the
// names of analyze --measure): metrics for coop_rate and avg_score, market
// for class:NAME, and the file collect reads each measure of measures.csv
// from; nullptr for a name no file gives.
const char* RecordKeyOfMeasure(std::string_view measure);

// The file name of a key's row ("traits.csv"). REQUIRES: key names a row.
std::string DataFileName(std::string_view key);
