// evoThing: anything a world can hold: a position, a heading in degrees and
// a back pointer to its world, plus the hooks through which a world runs a
// step (Look, then GetIntent) and a user interface selects or edits it.
// evoNothing is the placeholder a cell world answers for an empty cell.
#pragma once

#include <cstdint>

#include "foundation/evocore.h"

class evoWorld;

class evoThing : public evoObject {
 public:
  evoThing() = default;
  // Does not take the thing out of its world: whoever deletes a thing
  // directly removes it from its world first.
  ~evoThing() override;

  // Names the concrete kind for code that must tell kinds apart; 0 for every
  // framework class.
  virtual std::int16_t ClassID() { return 0; }
  virtual void Look() {}
  virtual std::int16_t GetIntent() { return 0; }
  virtual void Select() {}
  virtual void Edit() {}

  void SetWorld(evoWorld* world) { _world = world; }
  evoWorld* GetWorld() const { return _world; }
  double GetX() const { return __x; }
  double GetY() const { return __y; }
  double GetOrientation() const { return __orientation; }

 private:
  // The world writes position and heading directly; things have no setters.
  friend class evoWorld;

  evoWorld* _world = nullptr;
  double __x = 0.0;
  double __y = 0.0;
  double __orientation = 0.0;
};

class evoNothing : public evoThing {
 public:
  ~evoNothing() override;
  std::int16_t ClassID() override { return 0; }
};
