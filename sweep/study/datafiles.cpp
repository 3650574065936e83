#include "sweep/study/datafiles.h"

std::vector<RunDataFile> RunDataFiles(const Recording& recording) {
  std::vector<RunDataFile> files = {{"metrics.csv", "--metrics"},
                                 {"network.csv", "--network"},
                                 {"strategies.csv", "--strategies"},
                                 {"network-metrics.csv", "--network-metrics"},
                                 {"traits.csv", "--traits"}};
  if (recording.market) files.push_back({"market.csv", "--market"});
  if (recording.trades) files.push_back({"trades.csv", "--trades"});
  if (recording.lineage) files.push_back({"lineage.csv", "--lineage"});
  return files;
}
