// Implements how a phenotype takes and gives up its genotype and stores its name.
#define EVO_MODULE "PTYPE"
#include "evolution/ptype.h"

#include <cstring>

evoPType::evoPType(evoGType* gtype) : _gtype(gtype) {}

evoPType::~evoPType() = default;

evoGType* evoPType::ExtractGType() { return _gtype.release(); }

void evoPType::SetName(const char* name) {
  // strncpy writes no terminator when the name fills the whole count, so the last byte is set
  // separately.
  std::strncpy(_name, name, kNameSize - 1);
  _name[kNameSize - 1] = '\0';
}
