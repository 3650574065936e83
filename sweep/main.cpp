// xch-sweep: plans a study of many xch runs, runs it on this machine's cores
// or as a Slurm job array, collects the runs' data files and plots them.
// Exit status 0 on success, 1 when runs failed or the work could not be
// done, 2 on a usage error (the command line, a study file or a study
// directory that cannot be used, no xch to run).
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sweep/results/analyze.h"
#include "sweep/run/claim.h"
#include "sweep/results/collect.h"
#include "sweep/study/plan.h"
#include "sweep/plots/plot.h"
#include "sweep/report/report.h"
#include "sweep/run/pool.h"
#include "sweep/run/slurm.h"
#include "sweep/run/status.h"
#include "sweep/results/runmeasure.h"
#include "sweep/search/replicate.h"
#include "sweep/search/rounds.h"
#include "sweep/study/study.h"
#include "revision.h"

namespace fs = std::filesystem;

namespace {

int Usage(const std::string& message) {
  std::fprintf(stderr, "xch-sweep: %s\n", message.c_str());
  return 2;
}

// "1 seed", "8 seeds".
std::string Counted(long long count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// "I/K" with 1 <= I <= K.
bool ParseShard(const std::string& text, int* index, int* count) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  const char* end = text.data() + text.size();
  // from_chars takes no leading blank or plus sign and says where it stopped, so comparing a with
  // the slash and b with the end refuses trailing text. "2/8" gives 2 and 8; "2/8x", "/8", "0/8"
  // and "9/8" are refused. The numbers are compared only after both conversions succeeded, and on
  // a refusal the outputs may already hold new values.
  auto [a, ea] = std::from_chars(text.data(), text.data() + slash, *index);
  auto [b, eb] = std::from_chars(text.data() + slash + 1, end, *count);
  return ea == std::errc() && eb == std::errc() && a == text.data() + slash && b == end &&
         *index >= 1 && *index <= *count;
}

int Plan(const std::string& studyFile, const std::string& dir) {
  Study study;
  std::string text;
  // The study and its measures are checked before WritePlan runs, so a study file with an error
  // leaves dir as it was. CheckMeasures needs the study that ReadStudy filled.
  if (std::string error = ReadStudy(studyFile, &study, &text); !error.empty()) return Usage(error);
  if (std::string error = CheckMeasures(study, studyFile); !error.empty()) return Usage(error);
  bool unchanged = false;
  // The exit status below hangs on the wording of the error: one that begins with "cannot " gives
  // 1, any other 2. Rewording an error line in WritePlan can therefore change what a calling
  // script sees.
  if (std::string error = WritePlan(study, text, dir, &unchanged); !error.empty()) {
    std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
    // A directory holding something else is the user's to sort out; a
    // failed write is the machine's.
    return error.starts_with("cannot ") ? 1 : 2;
  }
  const std::string runs = Counted(study.RunCount(), "run");
  if (unchanged) {
    std::printf("%s already holds this study: %s, nothing changed\n", dir.c_str(), runs.c_str());
  } else {
    std::printf("%s: planned %s%s (%s, %s each)\n", dir.c_str(), study.InRounds() ? "round 1: " : "",
                runs.c_str(), Counted(study.PointCount(), "point").c_str(),
                Counted(static_cast<long long>(study.FirstSeeds()), "seed").c_str());
  }
  return 0;
}

// The seeds and reached columns of a study replicated to a precision; false
// for any other study.
bool PrecisionColumns(const std::string& dir, PointColumns* columns, std::string* error) {
  Study study;
  StudyPlan plan;
  // False alone is no failure: Collect goes on to look at error, and with that empty it collects
  // the study without the extra columns. A searched study leaves here too, although it has a
  // method.
  const std::unique_ptr<RoundMethod> method = LatestMethod(dir, &study, &plan, error);
  if (method == nullptr || study.searched) return false;
  columns->header = ",seeds,reached";
  // The fields stand in the order PrecisionOf gives the points and begin with a comma like the
  // header: 12 seeds with the precision reached make ",12,1".
  for (const PointPrecision& point : PrecisionOf(*method)) {
    columns->fields.push_back("," + std::to_string(point.seeds) + "," + (point.reached ? "1" : "0"));
  }
  return true;
}

int Collect(const std::string& dir, CollectOptions options) {
  std::string note;
  PointColumns columns;
  std::string error;
  // options is this function's own copy, and extra points at the local columns, which live until
  // the function returns. From here each step runs only while error is empty, so the round tables
  // are not written after a failed collection.
  if (PrecisionColumns(dir, &columns, &error)) options.extra = &columns;
  if (error.empty()) error = CollectStudy(dir, options, &note);
  // A search's own tables, from what it has taken so far.
  if (error.empty()) error = WriteRoundTables(dir);
  if (error.empty()) {
    // One line per note: what was collected, then each table left out.
    for (std::size_t at = 0, end = 0; at <= note.size(); at = end + 1) {
      // The last note has no line end behind it, where find gives npos; min turns that into the
      // end of the text. "a\nb" gives at 0 and end 1, then at 2 and end 3, and at 4 the loop
      // stops.
      end = std::min(note.find('\n', at), note.size());
      std::fprintf(stderr, "xch-sweep: %s\n", note.substr(at, end - at).c_str());
    }
    return 0;
  }
  std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
  // The status is read from the error's text: a directory that is not a study counts as a usage
  // error, anything else as work that failed. The phrase must stay as it is wherever that error is
  // worded.
  return error.find(" is not a study") != std::string::npos ? 2 : 1;
}

// The default number of Slurm tasks: ten, or one per run for smaller studies.
int DefaultTasks(const std::string& dir) {
  StudyPlan plan;
  // A plan that cannot be read gives ten here instead of an error. Otherwise a plan of 4 runs
  // gives 4 tasks and one of 250 gives 10.
  if (!LoadPlan(dir, &plan).empty()) return 10;
  return std::min<int>(10, static_cast<int>(plan.runs.size()));
}

// The chart library lies in share/xch/vega beside the binary (the build
// tree) or above it (an install).
int Report(const std::string& dir, const fs::path& self) {
  StudyPlan plan;
  if (std::string error = LoadPlan(dir, &plan); !error.empty()) return Usage(error);
  // For a binary /opt/xch/bin/xch-sweep the candidates are /opt/xch/bin/share/xch/vega, then
  // /opt/xch/share/xch/vega. self has to include the binary's directory, or both would be sought
  // relative to the current directory.
  const fs::path bin = self.parent_path();
  const std::vector<fs::path> candidates = {bin / "share/xch/vega", bin.parent_path() / "share/xch/vega"};
  report::ReportOptions options;
  options.vega = report::FindVega(candidates);
  options.version = XCH_VERSION " (git " XCH_REVISION ")";
  if (options.vega.empty()) {
    std::fprintf(stderr, "xch-sweep: the chart library (vega.min.js, vega-lite.min.js, vega-embed.min.js) "
                 "is in neither %s nor %s: configure the build again with npm installed "
                 "(./install-deps test installs it)\n",
                 candidates[0].c_str(), candidates[1].c_str());
    return 1;
  }
  return report::ReportStudy(dir, options);
}

}  // namespace

int main(int argc, char** argv) {
  // A write beyond a file size limit fails with EFBIG and is reported, rather
  // than ending the program.
  ::signal(SIGXFSZ, SIG_IGN);

  CLI::App app{"xch-sweep: plans, runs, collects and plots a study of many xch runs over "
               "parameters and seeds. All of a study's state is in its directory DIR.",
               "xch-sweep"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "xch-sweep " XCH_VERSION " (git " XCH_REVISION ")",
                       "Print the version and exit");
  std::string studyFile, dir;

  CLI::App* plan = app.add_subcommand("plan", "Plan the study of STUDY (TOML) into DIR");
  plan->add_option("STUDY", studyFile, "The study file")->required();
  plan->add_option("DIR", dir, "The study directory (new or empty)")->required();

  PoolOptions pool;
  std::string shard;
  CLI::App* run = app.add_subcommand("run", "Run every run of DIR that is not done yet");
  run->add_option("DIR", dir, "The study directory")->required();
  run->add_option("-j,--jobs", pool.jobs, "Runs at a time (default: the number of CPUs)")
      ->type_name("N");
  run->add_option("--shard", shard, "Only the runs whose number is I modulo K (1 <= I <= K)")
      ->type_name("I/K");
  run->add_flag("--full-report", pool.fullReport, "Keep the traders' part of each report too");
  run->add_flag("--keep-runs", pool.keepRuns,
                "Keep every run's directory (DIR/runs/<run>) beside its record, for debugging");
  run->add_option("--xch", pool.xch,
                  "The xch to run (default: the one beside xch-sweep, else the one on PATH)")
      ->type_name("PATH");

  CLI::App* status = app.add_subcommand("status", "Count DIR's runs by state; list failed runs");
  status->add_option("DIR", dir, "The study directory")->required();

  int showRun = 0;
  std::string showFile;
  CLI::App* show = app.add_subcommand(
      "show", "Print run RUN's keys, or with FILE that file of the done run (e.g. metrics.csv)");
  show->add_option("DIR", dir, "The study directory")->required();
  show->add_option("RUN", showRun, "The run's number")->required();
  show->add_option("FILE", showFile, "done, version.txt, report.txt, stderr.txt or a data file");

  CollectOptions collecting;
  std::string generations;
  CLI::App* collect = app.add_subcommand(
      "collect",
      "Write DIR/results.csv, summary.csv, strategies.csv, measures.csv, families.csv, family-history.csv, "
      "origins.csv, outcomes.csv and distributions.csv");
  collect->add_option("DIR", dir, "The study directory")->required();
  collect->add_flag("--partial", collecting.partial,
                    "Collect the runs done so far, although some are not");
  collect->add_option("-j,--jobs", collecting.jobs,
                      "Threads that read the records (default: the number of CPUs)")
      ->type_name("N");
  collect->add_option("--generations", generations,
                      "Only these generations in results.csv, summary.csv, measures.csv, outcomes.csv, "
                      "family-history.csv and distributions.csv: "
                      "a list of G, last and every K (default: every generation)")
      ->type_name("LIST");

  CLI::App* plot = app.add_subcommand(
      "plot", "Plot the collected tables, the trade networks and the traits into DIR/plots");
  plot->add_option("DIR", dir, "The study directory")->required();

  CLI::App* reportPage = app.add_subcommand(
      "report", "Write DIR/report/index.html: the whole study on one page for a browser");
  reportPage->add_option("DIR", dir, "The study directory")->required();

  AnalyzeOptions analysis;
  CLI::App* analyze = app.add_subcommand(
      "analyze", "Write DIR/sensitivity.csv: how much each key of the study moves a measure");
  analyze->add_option("DIR", dir, "The study directory (collected)")->required();
  analyze->add_option("--measure", analysis.measure, "coop_rate (default), avg_score, a measure of DIR/measures.csv or class:NAME (share of runs in a class)")->type_name("M");
  analyze->add_option("--kind", analysis.kind,
                      "Traders: all (default), PureBuyer, PureSeller or BuyerSeller")
      ->type_name("K");
  analyze->add_option("--generation", analysis.generation, "The generation (default: the last)")
      ->type_name("G");

  int tasks = 0;
  std::vector<std::string> sbatchOptions;
  CLI::App* slurm = app.add_subcommand(
      "slurm", "Write DIR/study.sbatch, a Slurm job array of shards, and print how to submit it");
  slurm->add_option("DIR", dir, "The study directory")->required();
  slurm->add_option("--tasks", tasks, "Array tasks, one shard each (default: 10, at most one per run)")
      ->type_name("K");
  slurm->add_option("SBATCH-OPTIONS", sbatchOptions, "sbatch options, after --");

  // The first word is looked at before CLI11 parses, so that an absent or unknown command gets a
  // message listing the commands. A word starting with a dash, such as --help, is left to the
  // parser. The filter that accepts everything makes get_subcommands return the defined commands
  // instead of those parsed so far.
  const std::string first = argc > 1 ? argv[1] : "";
  const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
  const bool known = std::any_of(commands.begin(), commands.end(),
                                 [&](const CLI::App* command) { return command->get_name() == first; });
  if (argc == 1 || (!first.starts_with("-") && !known)) {
    return Usage((argc == 1 ? std::string("a command is needed") : "unknown command " + first) +
                 ": plan, run, status, show, collect, analyze, plot, report or slurm (see xch-sweep --help)");
  }
  // CLI11 reports help and version requests as exceptions too, and their types derive from
  // ParseError. They must be caught ahead of it, or --help would end with status 2 instead of
  // printing the help.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    return Usage(e.what());
  }
  // count tells a typed 0 from one that was never given: -j 0 is refused, while a default of 0 in
  // PoolOptions passes. A negative number is refused either way.
  if (pool.jobs < 0 || (run->count("--jobs") > 0 && pool.jobs == 0)) {
    return Usage("-j " + std::to_string(pool.jobs) + ": expected at least 1");
  }
  if (slurm->count("--tasks") > 0 && tasks < 1) {
    return Usage("--tasks " + std::to_string(tasks) + ": expected at least 1");
  }

  // A bad value fails every command alike, whether it judges claims or not.
  if (std::string error = TimeClaimsFromEnvironment(); !error.empty()) return Usage(error);

  if (*plan) return Plan(studyFile, dir);
  if (*run) {
    if (!shard.empty() && !ParseShard(shard, &pool.shardIndex, &pool.shardCount)) {
      return Usage("--shard " + shard + ": expected I/K with 1 <= I <= K");
    }
    Study study;
    std::string text;
    // A study file that cannot be read is RunStudy's to report.
    if (ReadStudy(fs::path(dir) / "study.toml", &study, &text).empty() && study.InRounds()) {
      // RunStudy gets the address of this local, so rounds has to live until it returns. A study
      // without rounds takes the two-argument call below.
      StudyRounds rounds(dir, study);
      return RunStudy(dir, pool, &rounds);
    }
    return RunStudy(dir, pool);
  }
  if (*status) {
    const int shown = ShowStatus(dir);
    if (shown != 0) return shown;
    if (std::string error = PrintRoundStatus(dir); !error.empty()) {
      std::fprintf(stderr, "xch-sweep: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (*show) return ShowRun(dir, showRun, showFile);
  if (*collect) {
    if (collect->count("--jobs") > 0 && collecting.jobs < 1) {
      return Usage("-j " + std::to_string(collecting.jobs) + ": expected at least 1");
    }
    // Asked by count and not by whether the text is empty, so that an empty list typed on the
    // command line reaches the parser instead of passing for no list.
    if (collect->count("--generations") > 0) {
      if (std::string error = GenerationFilter::Parse(generations, &collecting.generations);
          !error.empty()) {
        return Usage(error);
      }
    }
    return Collect(dir, collecting);
  }
  if (*analyze) {
    // Generations count from 1; -1 stands for the last one only inside.
    if (analyze->count("--generation") > 0 && analysis.generation < 1) {
      return Usage("--generation " + std::to_string(analysis.generation) + ": expected at least 1");
    }
    return AnalyzeStudy(dir, analysis);
  }
  if (*plot) {
    StudyPlan study;
    // PlotStudy gives 1 for the errors it reports, so the plan is loaded here first to give 2 for
    // a directory that is not a study. The loaded plan itself is not used further.
    if (std::string error = LoadPlan(dir, &study); !error.empty()) return Usage(error);
    return PlotStudy(dir);
  }
  std::error_code ec;
  // /proc/self/exe names the running binary even when the shell found it through PATH and argv[0]
  // is a bare name. If the link cannot be read, argv[0] made absolute stands in. Only report and
  // slurm are left at this point, and a command that is not report must be slurm.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (*reportPage) return Report(dir, ec ? fs::absolute(argv[0]) : self);
  return WriteSlurmJob(dir, tasks > 0 ? tasks : DefaultTasks(dir), sbatchOptions,
                       ec ? fs::absolute(argv[0]) : self);
}
