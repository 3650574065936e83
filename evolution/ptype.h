// evoPType: an individual of an evolving population: an agent that owns a
// genotype, carries a fitness the application assigns after each
// generation's activity, and has a number and a short name.
#pragma once

#include <cstdint>
#include <memory>

#include "evolution/gtype.h"
#include "worlds/agent.h"

class evoPType : public evoAgent {
 public:
  // Takes ownership of gtype (neither validated nor copied).
  explicit evoPType(evoGType* gtype);
  // Deletes the genotype unless it was extracted.
  ~evoPType() override;

  void Look() override = 0;

  // The owned genotype, still owned by the phenotype.
  virtual evoGType* GetGType() { return _gtype.get(); }
  // Hands the genotype over to the caller; GetGType returns null afterwards.
  // A population keeps an elite genotype alive this way when it deletes the
  // phenotype that carried it.
  virtual evoGType* ExtractGType();
  virtual double GetFitness() { return _fitness; }
  virtual void SetID(std::int16_t id) { _id = id; }
  virtual std::int16_t GetID() { return _id; }
  virtual char* GetName() { return _name; }
  // Stores at most 31 characters, always terminated.
  virtual void SetName(const char* name);

 protected:
  static constexpr int kNameSize = 32;

  std::unique_ptr<evoGType> _gtype;
  // Written directly by derived classes; there is no setter.
  double _fitness = 0.0;
  std::int16_t _id = 0;
  char _name[kNameSize] = "nameless";
};
