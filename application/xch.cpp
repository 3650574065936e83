// The program: one trading simulation, configured from xch.ini in the
// current directory, reported on standard output. Exit status 0 after a
// complete run, 3 after a failed check.
#define EVO_MODULE "XCH"
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>

#include "application/xchsim.h"
#include "foundation/evocore.h"

namespace {

void Run() {
  xchSimulation simulation;
  simulation.Init();
  // The limits are asked anew before every pass.
  for (std::int32_t g = 0; g < simulation.GMax(); ++g) {
    if (g > 0) simulation.EvolveGen();
    simulation.InitGen(static_cast<std::int16_t>(g));
    for (std::int32_t i = 0; i < simulation.IMax(); ++i) {
      simulation.MatchTraders();
      simulation.Trade(static_cast<std::int16_t>(i));
    }
    simulation.AssessFitness();
    simulation.Dump();
  }
}

}  // namespace

int main() {
  // A report runs to millions of lines: into a file or a pipe it goes in
  // large blocks. A terminal keeps its lines as they come.
  static char outputBuffer[1 << 18];
  if (isatty(fileno(stdout)) == 0) std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  try {
    Run();
  } catch (const std::bad_alloc&) {
    // The program allocates without exceptions; this only catches what the
    // standard library itself might still throw.
    EVO_ASSERT_TEXT(false, "memory");
  }
  return 0;
}
