// xch-sweep: plans, runs, collects and plots a study of xch runs.
#include <cstdio>

int main() {
  std::fputs("xch-sweep: not built yet\n", stderr);
  return 2;
}
