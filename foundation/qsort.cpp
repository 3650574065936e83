#include "foundation/qsort.h"

namespace evo_qsort_detail {

namespace {

constexpr std::array<std::uint32_t, 32768> Reciprocals() {
  std::array<std::uint32_t, 32768> table{};
  for (std::uint32_t d = 2; d < 32768; ++d) {
    table[d] = static_cast<std::uint32_t>((std::uint64_t{1} << 32) / d + 1);
  }
  return table;
}

}  // namespace

// Computed by the compiler.
constinit const std::array<std::uint32_t, 32768> kReciprocals = Reciprocals();

}  // namespace evo_qsort_detail
