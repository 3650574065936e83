#define EVO_MODULE "QSORT"
#include "foundation/qsort.h"

#include "foundation/random.h"

std::uint16_t ShuffleTarget(std::uint16_t i, std::uint16_t n) {
  auto r = static_cast<std::uint16_t>(IRand());
  return static_cast<std::uint16_t>(i + r % static_cast<std::uint16_t>(n - i));
}
