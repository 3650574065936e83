// Fuzz target for the study-file reader (libFuzzer): the input bytes are the
// whole study file, given to ParseStudy as xch-sweep gives it a file, so every
// table and key the reader knows is driven by the input with no list of them
// here to keep up to date (the dictionary, study_fuzz.dict, names them to the
// fuzzer). It traps on what the reader promises never to give: an error that
// is not one line naming the file, a study left half-filled beside an error,
// or a study that xch could not run as written: a value xch.ini would not
// take, no seeds, more runs than a study may have, a sampled range that is
// empty or reaches 0 on a log scale, or a sampled value outside its range.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "application/config.h"
#include "application/inifile.h"
#include "foundation/evocore.h"
#include "sweep/study/study.h"

namespace {

const std::string kName = "study.toml";

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// One line, "study.toml:LINE: ..." or "study.toml: ...", of text a terminal
// shows as it is.
void CheckErrorLine(const std::string& error) {
  Check(error.starts_with(kName + ":") && error.size() > kName.size() + 2);
  for (const char c : error) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
}

// A value text as xch.ini gets it for the key.
const ConfigKey& CheckValue(const std::string& name, const std::string& text) {
  const ConfigKey* key = FindConfigKey(name);
  Check(key != nullptr && name != "RandomSeed");
  Check(CheckValueText(*key, text).empty());
  return *key;
}

// The sampled values at the ends and middle of a range stay within it.
void CheckRange(const RangeKey& range) {
  const ConfigKey* key = FindConfigKey(range.name);
  Check(key != nullptr && range.integer == (key->type == KeyType::kInteger));
  Check(range.min < range.max && (!range.log || (range.min > 0 && !range.integer)));
  for (const double u : {0.0, 0.25, 0.5, 1.0}) {
    const std::string text = SampledValue(range, u);
    CheckValue(range.name, text);
    // As xch stores it: a real as its 32-bit float.
    const float value = ToFloat(ParseInitFloat(text.c_str()));
    Check(value >= static_cast<float>(range.min) && value <= static_cast<float>(range.max));
  }
}

void CheckStudy(const Study& study) {
  Check(!study.seeds.empty());
  Check(study.RunCount() >= 1 && study.RunCount() <= kMaxRuns);
  for (const auto& [name, text] : study.base) CheckValue(name, text);
  for (const GridKey& key : study.grid) {
    Check(!key.values.empty());
    for (const std::string& text : key.values) CheckValue(key.name, text);
  }
  if (study.sampled) {
    Check(study.grid.empty() && !study.sample.ranges.empty() && study.sample.points >= 2);
    for (const RangeKey& range : study.sample.ranges) CheckRange(range);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Study study;
  const std::string error = ParseStudy(text, kName, &study);
  if (error.empty()) {
    CheckStudy(study);
  } else {
    CheckErrorLine(error);
    Check(study.base.empty() && study.grid.empty() && study.seeds.empty() && !study.sampled);
  }
  return 0;
}
