/* A stand-in for xch in benchmarks of xch-sweep: takes xch's arguments and
 * writes the files of a small run at once, so that what is timed is the
 * sweep's own work, not the simulation.
 *
 *   xch-standin --version
 *   xch-standin [--metrics F] [--network F] [--strategies F] [--OPTION F.csv]...
 *               [--no-trader-report] [--set KEY=VALUE]... [--config F]
 *
 * Each data file named is a copy of the file of the same name in
 * $XCH_STANDIN_TEMPLATES (written by a real small run; "a,b\n1,2\n" where
 * there is none); standard output gets report.txt from there. --set and
 * --config are taken and ignored (the configuration file is only read by
 * xch, never written). Before it ends it burns $XCH_STANDIN_CPU_MS
 * milliseconds of CPU time (default 0), and appends its own CPU time in
 * microseconds (user + system, from its exec on) as a line to
 * $XCH_STANDIN_RUSAGE, if set, so that a benchmark can tell the sweep's CPU
 * time from its runs'. Exits 2 on an argument it does not know. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static char buffer[1 << 16];

static void copy(const char *from, int to) {
  int in = open(from, O_RDONLY);
  ssize_t n;
  if (in < 0) { perror(from); exit(1); }
  while ((n = read(in, buffer, sizeof buffer)) > 0) {
    if (write(to, buffer, (size_t)n) != n) { perror("write"); exit(1); }
  }
  close(in);
}

static void data_file(const char *templates, const char *name) {
  char from[4096];
  int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) { perror(name); exit(1); }
  snprintf(from, sizeof from, "%s/%s", templates, name);
  if (access(from, R_OK) == 0) {
    copy(from, out);
  } else if (write(out, "a,b\n1,2\n", 8) != 8) {
    perror(name);
    exit(1);
  }
  close(out);
}

static double cpu_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
  const char *templates = getenv("XCH_STANDIN_TEMPLATES");
  const char *burn = getenv("XCH_STANDIN_CPU_MS");
  const char *usage = getenv("XCH_STANDIN_RUSAGE");
  char report[4096];
  if (argc == 2 && !strcmp(argv[1], "--version")) {
    puts("xch-standin 1.0 (bench)");
    return 0;
  }
  if (templates == NULL) templates = ".";
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--no-trader-report")) continue;
    if (!strncmp(argv[i], "--", 2) && i + 1 < argc) {
      if (strcmp(argv[i], "--set") != 0 && strcmp(argv[i], "--config") != 0) {
        data_file(templates, argv[i + 1]);
      }
      ++i;
      continue;
    }
    fprintf(stderr, "xch-standin: unknown argument %s\n", argv[i]);
    return 2;
  }
  snprintf(report, sizeof report, "%s/report.txt", templates);
  copy(report, 1);
  if (burn != NULL) {
    const double until = atof(burn);
    volatile unsigned spin = 0;
    while (cpu_ms() < until) for (int k = 0; k < 10000; ++k) spin += k;
  }
  if (usage != NULL) {
    struct rusage self;
    char line[64];
    int fd = open(usage, O_WRONLY | O_APPEND | O_CREAT, 0644);
    getrusage(RUSAGE_SELF, &self);
    const long us = (self.ru_utime.tv_sec + self.ru_stime.tv_sec) * 1000000L + self.ru_utime.tv_usec +
                    self.ru_stime.tv_usec;
    const int n = snprintf(line, sizeof line, "%ld\n", us);
    if (fd < 0 || write(fd, line, (size_t)n) != n) return 1;
    close(fd);
  }
  return 0;
}
