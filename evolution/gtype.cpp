#define EVO_MODULE "GTYPE"
#include "evolution/gtype.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/random.h"

namespace {

constexpr unsigned Mask(std::int16_t index) { return 0x80u >> (index % 8); }

// One geometric gap: ceil(ln(DRand()) / denom). A gap that is not a finite
// number of at least 1 (a draw of 0.0, or a rate outside (0, 1)) is taken as
// infinite, so that every pass ends. A rate too small to change 1.0 - rate
// leaves denom 0, and no position is ever reached; the draw is still made.
double NextGap(double denom) {
  const double draw = DRand();
  if (denom == 0.0) return INFINITY;
  double gap = std::ceil(std::log(draw) / denom);
  return std::isfinite(gap) && gap >= 1.0 ? gap : INFINITY;
}

}  // namespace

evoHapGType::evoHapGType(evoHapGType& parent) : evoGType() { *this = parent; }

evoHapGType& evoHapGType::operator=(const evoHapGType& rhs) {
  if (&rhs == this) return *this;
  if (_bytes != rhs._bytes) {
    _dna.reset(new (std::nothrow) signed char[rhs._bytes]);
    EVO_ASSERT(_dna);
  }
  _bits = rhs._bits;
  _bytes = rhs._bytes;
  if (_bytes > 0) std::memcpy(_dna.get(), rhs._dna.get(), _bytes);
  return *this;
}

void evoHapGType::SetLength(std::int16_t length) {
  EVO_ASSERT(length > 0);
  EVO_ASSERT(_dna == 0);
  _bits = length;
  _bytes = static_cast<std::int16_t>((length - 1) / 8 + 1);
  _dna.reset(new (std::nothrow) signed char[_bytes]());
  EVO_ASSERT(_dna);
}

void evoHapGType::Randomize() {
  EVO_ASSERT(_dna != 0);
  for (std::int16_t i = 0; i < _bits; ++i) SetBit(i, static_cast<std::int16_t>(IRand() & 1));
}

signed char evoHapGType::GetByte(std::int16_t index) {
  EVO_ASSERT(index >= 0);
  EVO_ASSERT(index < _bytes);
  return _dna[index];
}

std::int16_t evoHapGType::GetBit(std::int16_t index) {
  EVO_ASSERT(index >= 0);
  EVO_ASSERT(index < _bits);
  return (static_cast<unsigned char>(_dna[index / 8]) & Mask(index)) ? 1 : 0;
}

void evoHapGType::SetBit(std::int16_t index, std::int16_t on) {
  EVO_ASSERT(index >= 0);
  EVO_ASSERT(index < _bits);
  auto byte = static_cast<unsigned char>(_dna[index / 8]);
  byte = static_cast<unsigned char>(on ? byte | Mask(index) : byte & ~Mask(index));
  _dna[index / 8] = static_cast<signed char>(byte);
}

void evoHapGType::ResetBit(std::int16_t index) { SetBit(index, 0); }

void evoHapGType::ToggleBit(std::int16_t index) {
  EVO_ASSERT(index >= 0);
  EVO_ASSERT(index < _bits);
  SetBit(index, GetBit(index) ? 0 : 1);
}

template <bool kRecord>
void evoHapGType::_Mutate(double mrate, evoBreeding* record) {
  const double denom = std::log(1.0 - mrate);
  // Gaps are at least 1, so the first position is the first gap itself and
  // bit 0 is never inverted.
  for (double next = NextGap(denom); next < _bits; next += NextGap(denom)) {
    const auto position = static_cast<std::int16_t>(next);
    ToggleBit(position);
    if constexpr (kRecord) record->mutations.push_back(position);
  }
}

void evoHapGType::Mutate(double mrate) { _Mutate<false>(mrate, nullptr); }

void evoHapGType::RecordedMutate(double mrate, evoBreeding* record) {
  _Mutate<true>(mrate, record);
}

template <bool kRecord>
evoGType* evoHapGType::_Crossover(evoGType* other, evoBreeding* record) {
  // A single bit leaves no room for a block; the draw below would divide by 0.
  EVO_ASSERT(_bits > 1);
  auto* kid = new (std::nothrow) evoHapGType(*static_cast<evoHapGType*>(other));
  EVO_ASSERT(kid);
  std::int16_t x1 = static_cast<std::int16_t>(IRand() % _bits);
  std::int16_t x2 = static_cast<std::int16_t>(IRand() % (_bits - 1));
  if (x2 >= x1) {
    ++x2;
  } else {
    std::swap(x1, x2);
  }
  for (std::int16_t i = x1; i < x2; ++i) kid->SetBit(i, GetBit(i));
  if constexpr (kRecord) {
    record->from = x1;
    record->to = x2;
    record->mutations.clear();
  }
  return kid;
}

evoGType* evoHapGType::Crossover(evoGType* other) { return _Crossover<false>(other, nullptr); }

evoGType* evoHapGType::RecordedCrossover(evoGType* other, evoBreeding* record) {
  return _Crossover<true>(other, record);
}
