// evoPopulation: one generation of phenotypes of one kind, turned into the
// next generation by a genetic algorithm: rank by fitness, carry the elite
// over unchanged, fill the rest with children of roulette-wheel parents made
// by two-point crossover and bit mutation. An application derives from it
// and supplies the two factories.
//
// Ownership: the population owns its array and every phenotype in it (and
// through them their genotypes); the factories' results pass to it.
//
// Invariants the caller keeps: SetSize is called once, with a positive size;
// 0 <= elite <= size whenever Breed runs; 0 <= mutation rate < 1.
#pragma once

#include <cstdint>
#include <memory>

#include "evolution/gtype.h"
#include "evolution/ptype.h"
#include "foundation/evocore.h"

// One individual of the next generation as Breed made it. The parents
// belong to the generation being replaced, which is whole until Breed ends.
struct evoBirth {
  std::int16_t index = 0;  // in the next generation
  evoPType* child = nullptr;
  evoPType* parent1 = nullptr;  // an elite: the individual carried over
  evoPType* parent2 = nullptr;  // an elite: null
  const evoBreeding* breeding = nullptr;  // an elite: null
};

// Where a population tells how it made each individual of the next
// generation, in the order it makes them (the elite first, then the
// children, in index order), each right after it is made. A sink only
// reads: it must not draw nor change an individual.
class evoBreedingSink {
 public:
  virtual ~evoBreedingSink() = default;
  virtual void Born(const evoBirth& birth) = 0;
};

class evoPopulation : public evoObject {
 public:
  evoPopulation() = default;
  ~evoPopulation() override;

  // Ranks the generation, fittest first (ties in the random order of the
  // shuffle before the sort), and recomputes the statistics.
  virtual void SortByFitness();
  // Replaces the generation by the next one. Draws, in this order: the
  // ranking's shuffle if none was done since the last Breed; then per child
  // two DRand (parents), two IRand (crossover points) and, when the rate is
  // positive, the DRand of Mutate.
  virtual void Breed();
  // Creates size individuals, genotype first, numbered 0..size-1.
  virtual void SetSize(std::int16_t size);
  virtual std::int16_t GetSize() { return _size; }
  virtual void SetElite(std::int16_t elite);
  virtual std::int16_t GetElite() { return _elite; }
  virtual void SetMutationRate(double mrate);
  virtual double GetMutationRate() { return _mutationRate; }
  virtual evoGType* GenGType() = 0;
  virtual evoPType* GenPType(evoGType* gtype) = 0;
  // The individual at that rank (after sorting) or index; borrowed.
  virtual evoPType* GetPType(std::int16_t idx);
  virtual double GetMaxFitness() { return _maxFitness; }
  virtual double GetMinFitness() { return _minFitness; }
  virtual double GetAvgFitness() { return _avgFitness; }
  // Where Breed tells what it made; null (the default) tells no one, and
  // Breed then does exactly the work it does without a sink. Borrowed.
  void SetBreedingSink(evoBreedingSink* sink) { _breedingSink = sink; }

 private:
  using Generation = std::unique_ptr<evoPType*[]>;

  // Roulette wheel over the last ranking: the rank of the parent chosen.
  // With all fitnesses 0 the last-ranked individual wins.
  std::int16_t _ChooseParent();
  // Breed's work; with kTell, telling the sink every birth.
  template <bool kTell>
  void _Breed();
  void _DeleteGeneration();

  std::int16_t _size = 0;
  std::int16_t _elite = 1;
  std::int16_t _sorted = 0;
  Generation _ptypes;
  double _mutationRate = 0.01;
  double _totalFitness = 0.0;
  double _maxFitness = 0.0;
  double _minFitness = 1.7e308;
  double _avgFitness = 0.0;
  evoBreedingSink* _breedingSink = nullptr;
};

// The sort comparison of phenotype pointers: by descending fitness, each
// fitness rounded to a 32-bit float and compared with CompareFloats.
int compFitness(evoPType* const* a, evoPType* const* b);
