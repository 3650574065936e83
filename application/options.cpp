/*
 * Turns the command line into Options in two stages: a parse that touches no files, then a check
 * against the file system. Both hand a problem back as text instead of printing it. The table of
 * data file rows drives the registration of the options as well as the comparison of the names, so
 * a new row reaches both. ParseOptions has to run first, since CheckFiles works on the names and
 * the configGiven flag it stored.
 */
#include "application/options.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "application/config.h"

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Gives an empty string when there is no near name, so callers can append the result
// unconditionally.
std::string DidYouMean(const std::string& closest) {
  return closest.empty() ? "" : "; did you mean " + Quoted(closest) + "?";
}

// The first argument the parser did not take, as an error.
std::string UnknownArgument(const CLI::App& app, const std::string& argument) {
  // With position 0, rfind tests the start of the text only, so this asks for a leading dash; a
  // stray word gets no suggestion.
  if (argument.rfind("-", 0) != 0) return "unexpected argument " + Quoted(argument);
  // Drops an attached value before the lookup: --metricz=a.csv is searched as --metricz. Without
  // an equals sign, npos keeps the whole argument.
  const std::string name = argument.substr(0, argument.find('='));
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) names.push_back(option->get_name());
  return "unknown option " + Quoted(name) + DidYouMean(ClosestName(name, names));
}

// "" when setting is a well-formed KEY=VALUE for one of the keys.
std::string CheckSetting(const std::string& setting, std::pair<std::string, std::string>* pair) {
  // The first equals sign splits, so a value may contain more of them: A=b=c gives key A and value
  // b=c.
  const std::size_t equals = setting.find('=');
  if (equals == std::string::npos) return "--set expects KEY=VALUE, not " + Quoted(setting);
  const std::string key = setting.substr(0, equals);
  const std::string value = setting.substr(equals + 1);
  const ConfigKey* known = FindConfigKey(key);
  if (known == nullptr) return "--set: unknown key " + Quoted(key) + DidYouMean(ClosestKey(key));
  const std::string problem = CheckValueText(*known, value);
  if (!problem.empty()) return "--set " + setting + ": " + key + " " + problem;
  *pair = {key, value};
  return "";
}

std::string Usage(const CLI::App& app) { return app.help(); }

}  // namespace

const std::vector<DataFileOption>& DataFileOptions() {
  static const std::vector<DataFileOption> files = {
      {"--metrics", "Write per-generation metrics to FILE (CSV)", &Options::metrics},
      {"--network", "Write the last generation's partner records to FILE (CSV)", &Options::network},
      {"--strategies", "Write the last generation's strategies, as behaviours, to FILE (CSV)",
       &Options::strategies},
      {"--traits", "Write every generation's behaviour traits to FILE (CSV)", &Options::traits},
      {"--trades", "Write every payoff booked, trade by trade, to FILE (CSV)", &Options::trades},
      {"--network-metrics", "Write per-generation measures of the trade network to FILE (CSV)",
       &Options::networkMetrics},
      {"--lineage", "Write every trader's id, parents, crossover and mutations to FILE (CSV)",
       &Options::lineage},
      {"--phylogeny", "Write every genome's ancestors and lifetime to FILE (CSV, ALife standard)",
       &Options::phylogeny},
      {"--market", "Write per-generation behaviour in trades and welfare to FILE (CSV)",
       &Options::market},
  };
  return files;
}

Command ParseOptions(int argc, const char* const* argv, Options* options, std::string* text) {
  CLI::App app{
      "Runs one trading simulation: reads the configuration (./xch.ini unless --config names\n"
      "another file; missing means built-in defaults) and prints the report on standard output.",
      "xch"};
  // Unrecognised arguments are collected instead of thrown as a parse error, which lets
  // UnknownArgument word the message and suggest a name.
  app.allow_extras();
  app.set_help_flag("-h,--help", "Print this help and exit");
  bool version = false;
  std::vector<std::string> sets;
  auto* config = app.add_option("--config", options->config,
                                "Read FILE instead of ./xch.ini (it must exist)");
  config->type_name("FILE");
  // One value per --set: a vector option could otherwise also take the arguments that follow it.
  app.add_option("--set", sets, "Set one of the 24 keys, winning over the file (repeatable)")
      ->type_name("KEY=VALUE")
      ->allow_extra_args(false);
  // The member pointer binds each option straight to its field, which stays empty when the option
  // is not given.
  for (const DataFileOption& kind : DataFileOptions()) {
    app.add_option(kind.option, options->*kind.path, kind.help)->type_name("FILE");
  }
  bool noTraderReport = false;
  app.add_flag("--no-trader-report", noTraderReport,
               "Leave the last generation's per-trader section out of the report");
  app.add_flag("--version", version, "Print the version and exit");
  // CallForHelp derives from ParseError, so its handler has to stand first, or a request for help
  // would come back as a usage error.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    *text = Usage(app);
    return Command::kHelp;
  } catch (const CLI::ParseError& e) {
    *text = e.what();
    return Command::kUsageError;
  }
  // Tested before --version, so an unknown argument is an error even when the version is asked for
  // too.
  if (!app.remaining().empty()) {
    *text = UnknownArgument(app, app.remaining().front());
    return Command::kUsageError;
  }
  if (version) return Command::kVersion;
  // The name alone cannot tell: --config xch.ini equals the default but still counts as given.
  options->configGiven = config->count() > 0;
  options->traderReport = !noTraderReport;
  // Stops at the first bad setting, with its message in *text. A key given twice is stored twice,
  // in order.
  for (const std::string& setting : sets) {
    std::pair<std::string, std::string> pair;
    *text = CheckSetting(setting, &pair);
    if (!text->empty()) return Command::kUsageError;
    options->sets.push_back(pair);
  }
  return Command::kRun;
}

namespace {

// A file's identity, so that two names of one file are found out; false
// when the file does not exist (yet).
bool Identity(const std::string& path, std::pair<dev_t, ino_t>* id) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

// Compares each pair of names once and reports the first match, or "" without one. Equal text
// matches even when no such file exists; different names, such as a.csv and ./a.csv, match only
// when both exist with the same device and inode.
std::string SameFile(const std::vector<std::pair<const char*, const std::string*>>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      const std::string& a = *files[i].second;
      const std::string& b = *files[j].second;
      std::pair<dev_t, ino_t> idA, idB;
      const bool same = a == b || (Identity(a, &idA) && Identity(b, &idB) && idA == idB);
      if (same) return std::string(files[i].first) + " and " + files[j].first + " name the same file " + Quoted(b);
    }
  }
  return "";
}

}  // namespace

std::string CheckFiles(const Options& options) {
  if (options.configGiven) {
    struct stat st {};
    if (::stat(options.config.c_str(), &st) != 0) {
      return "cannot read " + Quoted(options.config) + ": " + std::strerror(errno);
    }
    // On POSIX systems opening a directory for reading can succeed and only the read fail, so
    // fopen below would not catch this.
    if (S_ISDIR(st.st_mode)) return "cannot read " + Quoted(options.config) + ": it is a directory";
    // Opened only to test the permission to read, which stat does not need.
    std::FILE* f = std::fopen(options.config.c_str(), "r");
    if (f == nullptr) return "cannot read " + Quoted(options.config) + ": " + std::strerror(errno);
    std::fclose(f);
  }
  std::vector<std::pair<const char*, const std::string*>> files;
  files.emplace_back("--config", &options.config);
  // Empty names are left out, or two files nobody asked for would compare as the same.
  for (const DataFileOption& kind : DataFileOptions()) {
    if (!(options.*kind.path).empty()) files.emplace_back(kind.option, &(options.*kind.path));
  }
  return SameFile(files);
}
