// evoWorld: the abstract container in which things live and act. It keeps
// the things in acting order, places, moves, turns and removes them, runs
// one step (every thing looks, then every intent is resolved) and defers the
// deletion of things that die during a step to the end of that step.
//
// Ownership: the things in the world are borrowed (destroying the world does
// not delete them); things on the death row are owned and deleted when the
// death row is executed. A thing is in at most one world, at most once.
// Destroying the world destroys both lists, which validate their elements:
// every thing still in the world or on the death row must be alive then.
//
// Every operation that takes a thing checks it ("thing", then AssertValid),
// and operations that use other world operations call them through the
// virtual table, so a derived world's AddThing and RemoveThing take part in
// MoveThing and DeleteThing.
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
  // A turn's resulting heading, before it is brought into [0, 360), must lie
  // within this many degrees of 0 (a hundred turns): the normalisation adds
  // or subtracts one turn at a time and would never end for a huge or
  // infinite angle.
  static constexpr double kMaxHeading = 36000.0;

  evoWorld() = default;
  ~evoWorld() override = default;

  virtual void Init() {}
  // Appends thing to the acting order, puts it at (x, y) and makes this its
  // world. Does not check whether it is already in this or another world
  // (a duplicate is caught when it is removed).
  virtual void AddThing(evoThing* thing, double x, double y);
  // Takes thing out; the caller owns it again and it keeps its position and
  // heading. REQUIRES: thing is in the world exactly once. Ends any pass
  // over the thing list in progress (its cursor becomes null).
  virtual void RemoveThing(evoThing* thing);
  // Takes thing out and puts it on the death row: it stays alive until the
  // end of the current (or, between steps, the next) step.
  virtual void DeleteThing(evoThing* thing);
  virtual std::int16_t ThingCount() { return _things.Count(); }
  // One step over a snapshot of the acting order: every thing looks, then
  // every thing's intent is resolved, then the death row is executed. A
  // thing added during the step acts from the next step on; one removed or
  // deleted during the step is still resolved if it comes later (with no
  // world), and is deleted only after the second pass.
  virtual void NextStep();
  virtual void ResolveAction(evoThing* thing, std::int16_t intent) = 0;
  virtual void PlaceRandom(evoThing* thing) = 0;
  // Removes and re-adds thing at (x, y), or offset by (x, y) when relative
  // is non-zero; the heading is unchanged and the thing acts last from now.
  virtual void MoveThing(evoThing* thing, double x, double y, std::int16_t relative);
  // Sets the heading to angle degrees, or turns by angle when relative is
  // non-zero, and brings it into [0, 360). The thing keeps its place in the
  // acting order. REQUIRES: the heading before normalising is within
  // kMaxHeading of 0 (NaN is refused too).
  virtual void TurnThing(evoThing* thing, double angle, std::int16_t relative);
  virtual evoObject* WhatsAt(double x, double y, evoThing* thing) = 0;
  // World coordinates of the position x to the right of thing and y ahead
  // of it. The world's y axis grows downward, heading 0 faces decreasing y
  // and headings grow clockwise (90 faces increasing x). The result is a
  // whole point: the position is rounded to a Point, turned about the thing
  // and rounded again. REQUIRES: thing non-null (it is not validated), and
  // the positions round into the 16-bit range of a Point (RoundFits).
  virtual void XformPos(double x, double y, evoThing* thing, double& nx, double& ny);
  virtual void Redraw(evoDC* dc) = 0;
  virtual void Resize(std::int16_t width, std::int16_t height) = 0;
  virtual void UserSelect(std::int16_t /*x*/, std::int16_t /*y*/) {}
  virtual void UserEdit(std::int16_t /*x*/, std::int16_t /*y*/) {}

 protected:
  // Writes the coordinates only (no list or world change).
  void _SetPosition(evoThing* thing, double x, double y);
  // Deletes every thing on the death row.
  void _ExecuteThings();

  evoList _things;
  evoList _deathRow;
};
