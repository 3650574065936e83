/*
 * Pairs each data file of a run with its command-line flag; trades.csv comes last, and only when
 * the recording has trades set.
 */
#include "sweep/datafiles.h"

std::vector<DataFile> RunDataFiles(const Recording& recording) {
  std::vector<DataFile> files = {{"metrics.csv", "--metrics"},
                                 {"network.csv", "--network"},
                                 {"strategies.csv", "--strategies"},
                                 {"network-metrics.csv", "--network-metrics"},
                                 {"traits.csv", "--traits"}};
  if (recording.trades) files.push_back({"trades.csv", "--trades"});
  return files;
}
