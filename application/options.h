// The command line of xch. Every option is opt-in: without arguments the
// program reads ./xch.ini and prints its report, as it always has.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Options {
  std::string config = "xch.ini";
  bool configGiven = false;  // a named file must exist; ./xch.ini need not
  std::vector<std::pair<std::string, std::string>> sets;  // KEY, VALUE in command-line order
  std::string metrics;     // empty: not written
  std::string network;
  std::string strategies;
  std::string traits;
  std::string trades;
  std::string networkMetrics;
  std::string lineage;
  std::string phylogeny;
  std::string market;
  bool traderReport = true;
};

// A data file the command line can ask for: its option, its line in --help
// and the field of Options that keeps its name (empty: not written). In the
// order of the help text, of the checks of the names and of the observers'
// hooks.
struct DataFileOption {
  const char* option;  // "--metrics"
  const char* help;
  std::string Options::*path;
};
const std::vector<DataFileOption>& DataFileOptions();

enum class Command { kRun, kHelp, kVersion, kUsageError };

// Parses argv into options. kHelp leaves the usage text in *text, a usage
// error one line saying what is wrong (without the program name). The
// values of --set are checked against the key table; files are not touched.
Command ParseOptions(int argc, const char* const* argv, Options* options, std::string* text);

// Checks what the parse cannot: that a named configuration file can be
// read, and that no two files of the run are the same file (an output file
// would otherwise overwrite the configuration, or another output). "" when
// all is well, else the usage error.
std::string CheckFiles(const Options& options);
