// The program: one trading simulation, configured from ./xch.ini (or the
// file and values the command line names) and reported on standard output.
// Exit status 0 after a complete run, 1 when the report or a data file could
// not be written, 2 on a usage error (before anything is read or printed),
// 3 after a failed check.
#define EVO_MODULE "XCH"
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "application/runobservers.h"
#include "application/options.h"
#include "application/xchsim.h"
#include "foundation/evocore.h"
#include "revision.h"

namespace {

int UsageError(const std::string& what) {
  std::fprintf(stderr, "xch: %s\nTry 'xch --help'.\n", what.c_str());
  return 2;
}

int WriteError(const std::string& what) {
  std::fprintf(stderr, "xch: %s\n", what.c_str());
  return 1;
}

// Hands the report written so far to the system. False, with the reason,
// when any of it was lost (a full disk, an I/O error).
bool FlushReport(std::string* error) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  *error = std::string("cannot write the report: ") + std::strerror(errno != 0 ? errno : EIO);
  return false;
}

// Text the program prints instead of running (help, version).
int PrintText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  std::string error;
  return FlushReport(&error) ? 0 : WriteError(error);
}

// The run; its exit status (a failed check ends the program on its own).
int Run(const Options& options, RunObservers& observers) {
  RunConfig config(options.config);
  for (const auto& [key, value] : options.sets) config.Set(key, value);
  xchSimulation simulation;
  simulation.Configure(config);
  simulation.SetTraderReport(options.traderReport);
  std::string error;
  if (!observers.OnStart(simulation, &error)) return WriteError(error);
  simulation.Init();
  if (!FlushReport(&error)) return WriteError(error);
  // The limits are asked anew before every pass.
  for (std::int32_t g = 0; g < simulation.GMax(); ++g) {
    if (g > 0) simulation.EvolveGen();
    simulation.InitGen(static_cast<std::int16_t>(g));
    for (std::int32_t i = 0; i < simulation.IMax(); ++i) {
      simulation.MatchTraders();
      simulation.Trade(static_cast<std::int16_t>(i));
      if (!observers.OnTradeCycle(simulation, g + 1, i + 1, &error)) return WriteError(error);
    }
    simulation.AssessFitness();
    simulation.Dump();
    // A generation's data go out together with its report lines, so a run
    // stopped later keeps every generation it completed.
    if (!FlushReport(&error)) return WriteError(error);
    if (!observers.OnGeneration(simulation, g + 1, &error)) return WriteError(error);
  }
  if (!observers.OnEnd(simulation, &error)) return WriteError(error);
  return 0;
}

// The program's work, apart from the last resort below.
int Main(int argc, char** argv) {
  Options options;
  std::string text;
  switch (ParseOptions(argc, argv, &options, &text)) {
    case Command::kHelp:
      return PrintText(text);
    case Command::kVersion:
      return PrintText("xch " XCH_VERSION " (git " XCH_REVISION ")\n");
    case Command::kUsageError:
      return UsageError(text);
    case Command::kRun:
      break;
  }
  if (std::string problem = CheckFiles(options); !problem.empty()) return UsageError(problem);
  RunObservers observers;
  if (std::string problem; !observers.Open(options, &problem)) return UsageError(problem);
  return Run(options, observers);
}

}  // namespace

int main(int argc, char** argv) {
  // A report runs to millions of lines: into a file or a pipe it goes in
  // large blocks. A terminal keeps its lines as they come.
  static char outputBuffer[1 << 18];
  if (isatty(fileno(stdout)) == 0) std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // The program allocates its simulation without exceptions; this only
    // catches what the standard library and the option parser may throw.
    EVO_ASSERT_TEXT(false, "memory");
  }
  return 0;
}
