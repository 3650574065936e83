/*
 * Only prints to standard error that slurm is unavailable and returns exit status 1, writing no
 * file.
 */
#include "sweep/slurm.h"

#include <cstdio>

int WriteSlurmJob(const std::filesystem::path& /*dir*/, int /*tasks*/,
                  const std::vector<std::string>& /*sbatchOptions*/,
                  const std::filesystem::path& /*sweep*/) {
  std::fputs("xch-sweep: slurm is not built yet\n", stderr);
  return 1;
}
