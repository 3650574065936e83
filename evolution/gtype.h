// Genotypes: the heritable bit strings that phenotypes decode and that
// populations recombine and mutate. evoGType is the interface the framework
// breeds with; evoHapGType is its one concrete form, a single bit string.
//
// Bit numbering: bit i lies in byte i / 8 at bit position 7 - i % 8, so bit 0
// is the top bit (mask 0x80) of byte 0 and GetByte(k) holds bits 8k..8k+7
// with bit 8k on top. Decoders of byte-wise tables depend on this order.
//
// Internal calls go through the virtual bit operations (Randomize calls
// SetBit, Crossover GetBit/SetBit, ToggleBit GetBit/SetBit, Mutate
// ToggleBit), so a derived genotype that overrides them changes those too.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/evocore.h"

// What one crossover and the mutation after it did to a child, for whoever
// follows descent: the child took the block [from, to) from the genotype
// the crossover was called on and the rest from the other; mutations holds
// the positions the mutation inverted, ascending.
struct evoBreeding {
  std::int16_t from = 0;
  std::int16_t to = 0;
  std::vector<std::int16_t> mutations;
};

class evoGType : public evoObject {
 public:
  ~evoGType() override = default;

  virtual void SetLength(std::int16_t length) = 0;
  virtual std::int16_t GetLength() = 0;
  virtual void Randomize() = 0;
  virtual void Mutate(double mrate) = 0;
  // Returns a new child the caller owns.
  virtual evoGType* Crossover(evoGType* other) = 0;
  // Crossover and Mutate with the same draws and the same result, telling
  // *record what they did: the crossover sets the block and empties the
  // mutations, the mutation appends the positions it inverts.
  // REQUIRES: record is not null.
  virtual evoGType* RecordedCrossover(evoGType* other, evoBreeding* record) = 0;
  virtual void RecordedMutate(double mrate, evoBreeding* record) = 0;
};

class evoHapGType : public evoGType {
 public:
  evoHapGType() = default;
  evoHapGType(evoHapGType& parent);
  evoHapGType& operator=(const evoHapGType& rhs);
  ~evoHapGType() override = default;

  // Fixes the length once and allocates the (uncleared) storage.
  // REQUIRES: length > 0 and no length set yet.
  void SetLength(std::int16_t length) override;
  std::int16_t GetLength() override { return _bits; }
  // One IRand per bit, in ascending order: bit i = IRand() & 1.
  // REQUIRES: a length is set.
  void Randomize() override;
  // Inverts each bit but bit 0 with probability mrate, independently, found
  // by geometric skips: one DRand per inverted bit plus one that ends the
  // pass. Positions never wrap around: the pass also ends when a gap is not
  // finite (a draw of exactly 0.0, or a rate so small that ln(1 - mrate) is
  // 0) or reaches past the end. REQUIRES: 0 < mrate < 1.
  void Mutate(double mrate) override;
  // Two-point crossover: a copy of other with the block [x1, x2) of this
  // genotype's bits, x1 < x2 <= length - 1 from two draws in that order (the
  // block is never empty and never holds the last bit).
  // REQUIRES: other is an evoHapGType of the same length, at least 2 bits.
  evoGType* Crossover(evoGType* other) override;
  evoGType* RecordedCrossover(evoGType* other, evoBreeding* record) override;
  void RecordedMutate(double mrate, evoBreeding* record) override;

  virtual signed char GetByte(std::int16_t index);
  virtual std::int16_t GetBit(std::int16_t index);
  virtual void SetBit(std::int16_t index, std::int16_t on);
  virtual void ResetBit(std::int16_t index);
  virtual void ToggleBit(std::int16_t index);

 private:
  // The operations with and without their record, as two instances, so
  // that the unrecorded ones do exactly the work they always did.
  template <bool kRecord>
  evoGType* _Crossover(evoGType* other, evoBreeding* record);
  template <bool kRecord>
  void _Mutate(double mrate, evoBreeding* record);

  std::int16_t _bits = 0;
  std::int16_t _bytes = 0;
  std::unique_ptr<signed char[]> _dna;
};
