// Speed of the trade cycles for growing populations: matching re-sorts
// every buyer's partner table in every offer pass, so the cost of a cycle
// grows with the square of the number of traders (times a logarithm).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "application/xchsim.h"

namespace {

// Writes an xch.ini for kind traders of each kind into a fresh directory
// and makes it the current one.
void ConfigureIn(int perKind) {
  char dir[] = "/tmp/xch_benchmarkXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  std::FILE* f = std::fopen("xch.ini", "w");
  std::fprintf(f, "TraderCount=%d\nPureBuyerCount=%d\nPureSellerCount=%d\nBuySellCount=%d\n",
               3 * perKind, perKind, perKind, perKind);
  std::fprintf(f, "BuyerQuota=2\nSellerQuota=2\nGMax=1\nIMax=1\nPrintGen=0\n");
  std::fclose(f);
}

void BM_TradeCycle(benchmark::State& state) {
  ConfigureIn(static_cast<int>(state.range(0)));
  xchSimulation sim;
  // The start-up report and the generation line are not the benchmark's.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  sim.Init();
  sim.InitGen(0);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::int16_t cycle = 0;
  for (auto _ : state) {
    sim.MatchTraders();
    sim.Trade(cycle++);
  }
  state.SetComplexityN(3 * state.range(0));
}

BENCHMARK(BM_TradeCycle)->Arg(10)->Arg(30)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
