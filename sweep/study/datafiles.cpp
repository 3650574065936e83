#define EVO_MODULE "DATAFILES"
#include "sweep/study/datafiles.h"

#include "foundation/evocore.h"

namespace {

std::size_t RowOf(std::string_view key) {
  const RunDataFile* file = FindRunDataFile(key);
  EVO_ASSERT(file != nullptr);
  return static_cast<std::size_t>(file - kRunDataFiles);
}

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

std::string DataFileName(std::string_view key) { return kRunDataFiles[RowOf(key)].name; }
