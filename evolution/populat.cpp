// Keeps one generation as an array of owned phenotypes and replaces it with the next. SetSize
// fills the array through the two factories; after the caller has set fitnesses, SortByFitness
// ranks it and computes the total that the roulette wheel in _ChooseParent spins over. _Breed
// ranks first if that was not done, builds the new array beside the old one, and then swaps it in.
// Until the swap, elite genotypes are referenced from both generations.
#define EVO_MODULE "POPULAT"
#include "evolution/populat.h"

#include <algorithm>
#include <new>

#include "foundation/qsort.h"
#include "foundation/random.h"

evoPopulation::~evoPopulation() { _DeleteGeneration(); }

void evoPopulation::_DeleteGeneration() {
  if (!_ptypes) return;
  for (std::int16_t i = 0; i < _size; ++i) delete _ptypes[i];
  _ptypes.reset();
}

// The array starts with null slots, so deleting a generation does not meet an unset pointer.
void evoPopulation::SetSize(std::int16_t size) {
  EVO_ASSERT(size > 0);
  EVO_ASSERT(_ptypes == 0);
  _size = size;
  _ptypes.reset(new (std::nothrow) evoPType*[size]());
  EVO_ASSERT(_ptypes);
  for (std::int16_t i = 0; i < size; ++i) {
    _ptypes[i] = GenPType(GenGType());
    _ptypes[i]->SetID(i);
  }
}

void evoPopulation::SetElite(std::int16_t elite) {
  EVO_ASSERT(elite >= 0);
  _elite = elite;
}

// Zero is allowed although Mutate needs a positive rate, because _Breed skips the mutation then.
void evoPopulation::SetMutationRate(double mrate) {
  EVO_ASSERT(mrate >= 0.0);
  EVO_ASSERT(mrate < 1.0);
  _mutationRate = mrate;
}

evoPType* evoPopulation::GetPType(std::int16_t idx) {
  EVO_ASSERT(idx >= 0);
  EVO_ASSERT(idx < _size);
  return _ptypes[idx];
}

// Returns 1 when b is fitter, which puts the fittest first.
int compFitness(evoPType* const* a, evoPType* const* b) {
  evoPType* p1 = *a;
  EVO_ASSERT(p1);
  p1->AssertValid();
  evoPType* p2 = *b;
  EVO_ASSERT(p2);
  p2->AssertValid();
  return CompareFloats(ToFloat(p1->GetFitness()), ToFloat(p2->GetFitness()));
}

void evoPopulation::SortByFitness() {
  if (_size == 0) return;
  evoQSort(_ptypes.get(), _size, compFitness);
  _totalFitness = 0.0;
  // The maximum starts at 0.0, not at the lowest double, so a generation of
  // negative fitnesses reports 0.0.
  _maxFitness = 0.0;
  _minFitness = 1.7e308;
  for (std::int16_t i = 0; i < _size; ++i) {
    double f = _ptypes[i]->GetFitness();
    _totalFitness += f;
    if (_maxFitness < f) _maxFitness = f;
    if (_minFitness > f) _minFitness = f;
  }
  _avgFitness = _totalFitness / _size;
  _sorted = 1;
  Trace("%f %f %f %f\n", _minFitness, _maxFitness, _totalFitness, _avgFitness);
}

// Walks the ranks until the running sum passes the drawn point. With fitnesses 9 and 1, a draw of
// 0.95 gives x = 9.5; the sums are 9 and 10, so rank 1 is chosen. The fitnesses must not have
// changed since the total was computed.
std::int16_t evoPopulation::_ChooseParent() {
  double x = _totalFitness * DRand();
  double sum = 0.0;
  for (std::int16_t i = 0; i < _size; ++i) {
    sum += _ptypes[i]->GetFitness();
    if (sum > x) return i;
  }
  return static_cast<std::int16_t>(_size - 1);
}

void evoPopulation::Breed() {
  if (_breedingSink == nullptr) {
    _Breed<false>();
  } else {
    _Breed<true>();
  }
}

template <bool kTell>
void evoPopulation::_Breed() {
  if (_size == 0) return;
  if (_sorted == 0) SortByFitness();
  Generation nextGen(new (std::nothrow) evoPType*[_size]());
  EVO_ASSERT(nextGen);
  // An elite beyond the size is outside the contract; it is capped so that
  // no individual is read past the end.
  const std::int16_t elite = std::min(_elite, _size);
  for (std::int16_t i = 0; i < elite; ++i) {
    // The new phenotype takes the same genotype object, not a copy.
    nextGen[i] = GenPType(_ptypes[i]->GetGType());
    nextGen[i]->SetID(i);
    if constexpr (kTell) _breedingSink->Born({i, nextGen[i], _ptypes[i], nullptr, nullptr});
  }
  // One record serves all children: the crossover overwrites it each time, so a sink that wants to
  // keep it must copy it.
  [[maybe_unused]] evoBreeding breeding;
  for (std::int16_t i = elite; i < _size; ++i) {
    // The two spins are independent, so both may choose the same individual. The first parent
    // gives the block, the second the rest.
    const std::int16_t r1 = _ChooseParent();
    const std::int16_t r2 = _ChooseParent();
    evoGType* p1 = _ptypes[r1]->GetGType();
    evoGType* p2 = _ptypes[r2]->GetGType();
    evoGType* kid;
    if constexpr (kTell) {
      kid = p1->RecordedCrossover(p2, &breeding);
      if (_mutationRate > 0) kid->RecordedMutate(_mutationRate, &breeding);
    } else {
      kid = p1->Crossover(p2);
      if (_mutationRate > 0) kid->Mutate(_mutationRate);
    }
    nextGen[i] = GenPType(kid);
    nextGen[i]->SetID(i);
    if constexpr (kTell) _breedingSink->Born({i, nextGen[i], _ptypes[r1], _ptypes[r2], &breeding});
  }
  // The elite genotypes now belong to the new phenotypes.
  for (std::int16_t i = 0; i < elite; ++i) _ptypes[i]->ExtractGType();
  // Must follow the extraction above, or the elite genotypes would be deleted along with their old
  // phenotypes.
  _DeleteGeneration();
  _ptypes = std::move(nextGen);
  _sorted = 0;
}
