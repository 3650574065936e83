// Resolves keys to rows of kRunDataFiles and turns a Recording's flags into a list of files. RowOf
// gives one index that serves both the table and Recording::on, so flags and rows must keep the
// same order. Measures are looked up through a second table that leads back to a file's key.
#define EVO_MODULE "DATAFILES"
#include "sweep/study/datafiles.h"

#include "foundation/evocore.h"

namespace {

// The subtraction is valid because FindRunDataFile returns a pointer into kRunDataFiles itself:
// "traits" gives 4. Has, Set and DataFileName all pass through here, so an unknown key is the
// caller's error.
std::size_t RowOf(std::string_view key) {
  const RunDataFile* file = FindRunDataFile(key);
  EVO_ASSERT(file != nullptr);
  return static_cast<std::size_t>(file - kRunDataFiles);
}

// The measures each file gives, by the names analyze gives them.
struct MeasuresOfFile {
  const char* key;
  std::vector<std::string_view> measures;
};
// List a measure under one file only, since the lookup returns the first match, and spell each key
// as in kRunDataFiles.
const MeasuresOfFile kMeasuresOfFiles[] = {
    {"metrics", {"coop_rate", "avg_score"}},
    {"network_metrics",
     {"traders", "trading", "partners_mean", "partners_max", "loyalty_mean", "repeat_rate", "pairs", "density",
      "components", "largest_component"}},
    {"traits", {"coop_random", "p_cc", "p_cd", "p_dc", "p_dd", "states"}},
    {"lineage", {"coalescence"}},
    {"market",
     {"cc_share", "cd_share", "dc_share", "dd_share", "trade_payoff", "refusal_payoff", "wallflower_payoff",
      "wallflower_share", "isolated_share", "score_mean", "score_sd", "seller_gain", "efficiency"}},
};

}  // namespace

const RunDataFile* FindRunDataFile(std::string_view key) {
  for (const RunDataFile& file : kRunDataFiles) {
    if (key == file.key) return &file;
  }
  return nullptr;
}

Recording::Recording(bool sampled) {
  for (std::size_t i = 0; i < kRunDataFileCount; ++i) {
    on[i] = sampled ? kRunDataFiles[i].inSampled : kRunDataFiles[i].inGrid;
  }
}

bool Recording::Has(std::string_view key) const { return on[RowOf(key)]; }

void Recording::Set(std::string_view key, bool recorded) { on[RowOf(key)] = recorded; }

std::vector<RunDataFile> RunDataFiles(const Recording& recording) {
  std::vector<RunDataFile> files;
  for (std::size_t i = 0; i < kRunDataFileCount; ++i) {
    if (recording.on[i]) files.push_back(kRunDataFiles[i]);
  }
  return files;
}

const char* RecordKeyOfMeasure(std::string_view measure) {
  // Class names are open-ended, so the prefix alone decides and the name after the colon is not
  // checked.
  if (measure.starts_with("class:")) return "market";
  for (const MeasuresOfFile& file : kMeasuresOfFiles) {
    for (std::string_view name : file.measures) {
      if (measure == name) return file.key;
    }
  }
  return nullptr;
}

std::string DataFileName(std::string_view key) { return kRunDataFiles[RowOf(key)].name; }
