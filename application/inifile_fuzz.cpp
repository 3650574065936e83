// Fuzz target for the configuration reader (libFuzzer): the input bytes are
// the whole xch.ini, and every key is looked up the way the program's
// start-up does, with its defaults, so every path a file can drive the
// reader down runs under the address and undefined-behaviour checks. It also
// traps on results the reader promises never to give: a value text longer
// than a piece, a NaN (no text reads as one), or a conversion that differs
// from converting the value text by hand.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include <unistd.h>

#include "application/inifile.h"
#include "foundation/evocore.h"

namespace {

struct Real {
  const char* key;
  float def;
};
struct Integer {
  const char* key;
  std::int16_t def;
};

const Real kReals[] = {
    {"MutationRate", 0.005f},  {"ElitePercentPB", 0.0f},   {"ElitePercentPS", 0.0f},
    {"ElitePercentBS", 0.0f},  {"InitExpPayoff", 1.0f},    {"RefusalPayoff", -1.0f},
    {"WallflowerPayoff", 0.0f}, {"BothCoop", 1.0f},        {"BothDefect", -1.0f},
    {"Sucker", -2.0f},         {"Temptation", 2.0f},
};
const Integer kIntegers[] = {
    {"RandomSeed", 20},    {"FsmMemory", 1},       {"FsmStates", 16},     {"GMax", 10},
    {"IMax", 10},          {"TraderCount", 9},     {"PureBuyerCount", 3}, {"PureSellerCount", 3},
    {"BuySellCount", 3},   {"BuyerQuota", 1},      {"SellerQuota", 1},    {"PrintGen", 2},
    {"PrintIt", 3},
};
static_assert(std::size(kReals) + std::size(kIntegers) == 24);

// One file for the whole fuzzing process, removed when it ends.
std::string path;

void RemoveFile() { unlink(path.c_str()); }

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* dir = std::getenv("TMPDIR");
  path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/inifile_fuzz.XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) {
    std::perror("inifile_fuzz: mkstemp");
    std::exit(1);
  }
  close(fd);
  std::atexit(RemoveFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  const char* file = path.c_str();

  for (const Real& r : kReals) {
    const double value = GetInitFloat(file, r.key, r.def);
    Check(!std::isnan(value));
    (void)ToFloat(value);  // the program stores every real as a float
    const char* text = GetInitString(file, r.key, nullptr);
    char def[32];
    if (text == nullptr) {
      std::snprintf(def, sizeof def, "%f", static_cast<double>(r.def));
      text = def;
    }
    Check(std::strlen(text) < 80);
    // Bit for bit, so that -0 and 0 differ.
    const double again = ParseInitFloat(text);
    Check(std::memcmp(&value, &again, sizeof value) == 0);
  }
  for (const Integer& i : kIntegers) {
    const std::int16_t value = GetInitInt(file, i.key, i.def);
    const char* text = GetInitString(file, i.key, nullptr);
    if (text != nullptr) {
      Check(std::strlen(text) < 80);
      Check(value == ParseInitInt(text));
    } else {
      Check(value == i.def);
    }
  }
  return 0;
}
