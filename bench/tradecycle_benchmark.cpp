// Speed of a trade cycle for populations of 30 to 2001 traders, a third of
// each kind, and the growth fitted to it. Matching re-sorts a buyer's partner
// list, one record per trader, whenever the buyer is refused and offers
// again, and the offer passes of a cycle grow in number with the traders.
// Every size is timed over the first eight cycles of its generation, so that
// all are measured in the same state of their simulation.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "application/xchsim.h"

namespace {

// Writes an xch.ini for traders traders into a fresh directory and makes it
// the current one.
void ConfigureIn(int traders) {
  char dir[] = "/tmp/xch_benchmarkXXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  std::FILE* f = std::fopen("xch.ini", "w");
  if (f == nullptr) std::abort();
  const int third = traders / 3;
  std::fprintf(f, "TraderCount=%d\nPureBuyerCount=%d\nPureSellerCount=%d\nBuySellCount=%d\n",
               traders, third, third, traders - 2 * third);
  std::fprintf(f, "BuyerQuota=2\nSellerQuota=2\nGMax=1\nIMax=1\nPrintGen=0\n");
  std::fclose(f);
}

void BM_TradeCycle(benchmark::State& state) {
  const int traders = static_cast<int>(state.range(0));
  ConfigureIn(traders);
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
  state.SetComplexityN(traders);
}

BENCHMARK(BM_TradeCycle)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(2001)
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
