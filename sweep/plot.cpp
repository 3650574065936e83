#include "sweep/plot.h"

#include <cstdio>

int PlotStudy(const std::filesystem::path& /*dir*/) {
  std::fputs("xch-sweep: plot is not built yet\n", stderr);
  return 1;
}
