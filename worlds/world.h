// evoWorld: the abstract container in which things live and act. It keeps
// the things in acting order, places, moves, turns and removes them, runs
// one step (every thing looks, then every intent is resolved) and defers the
// deletion of things that die during a step to the end of that step.
//
// Ownership: the things in the world are borrowed (destroying the world does
// not delete them); things on the death row are owned and deleted when the
// death row is executed. A thing is in at most one world, at most once.
#pragma once

#include <cstdint>

#include "foundation/evocore.h"
#include "foundation/list.h"
#include "worlds/thing.h"

// The drawing context Redraw receives. The framework only names it; a world
// that draws defines what it holds.
class evoDC;

class evoWorld : public evoObject {
 public:
  evoWorld() = default;
  ~evoWorld() override = default;

  virtual void Init() {}
  virtual void AddThing(evoThing* thing, double x, double y);
  virtual void RemoveThing(evoThing* thing);
  virtual void DeleteThing(evoThing* thing);
  virtual std::int16_t ThingCount() { return _things.Count(); }
  virtual void NextStep();
  virtual void ResolveAction(evoThing* thing, std::int16_t intent) = 0;
  virtual void PlaceRandom(evoThing* thing) = 0;
  virtual void MoveThing(evoThing* thing, double x, double y, std::int16_t relative);
  virtual void TurnThing(evoThing* thing, double angle, std::int16_t relative);
  virtual evoObject* WhatsAt(double x, double y, evoThing* thing) = 0;
  virtual void XformPos(double x, double y, evoThing* thing, double& nx, double& ny);
  virtual void Redraw(evoDC* dc) = 0;
  virtual void Resize(std::int16_t width, std::int16_t height) = 0;
  virtual void UserSelect(std::int16_t /*x*/, std::int16_t /*y*/) {}
  virtual void UserEdit(std::int16_t /*x*/, std::int16_t /*y*/) {}

 protected:
  void _SetPosition(evoThing* thing, double x, double y);
  void _ExecuteThings();

  evoList _things;
  evoList _deathRow;
};
