#define EVO_MODULE "WORLD"
#include "worlds/world.h"

#include <cmath>

#include "worlds/xmatrix.h"

namespace {

// The heading in [0, 360), one turn at a time, so that headings within a turn
// or two of the range come out exactly as repeated additions give them.
double Normalised(double heading) {
  while (heading < 0) heading += 360.0;
  while (heading >= 360.0) heading -= 360.0;
  return heading;
}

}  // namespace

void evoWorld::_SetPosition(evoThing* thing, double x, double y) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  thing->__x = x;
  thing->__y = y;
}

void evoWorld::AddThing(evoThing* thing, double x, double y) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  _things.Append(thing);
  _SetPosition(thing, x, y);
  thing->SetWorld(this);
  Trace("AddThing(%p)\n", static_cast<void*>(thing));
}

void evoWorld::RemoveThing(evoThing* thing) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  EVO_ASSERT_TEXT(_things.Find(thing) == 1, "_things.Find (thing) == 1");
  _things.Remove(thing);
  thing->SetWorld(nullptr);
  EVO_ASSERT_TEXT(_things.Find(thing) == 0, "_things.Find (thing) == 0");
  Trace("RemoveThing(%p)\n", static_cast<void*>(thing));
}

void evoWorld::MoveThing(evoThing* thing, double x, double y, std::int16_t relative) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  RemoveThing(thing);
  if (relative) {
    AddThing(thing, thing->GetX() + x, thing->GetY() + y);
  } else {
    AddThing(thing, x, y);
  }
}

void evoWorld::TurnThing(evoThing* thing, double angle, std::int16_t relative) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  const double heading = relative ? thing->__orientation + angle : angle;
  EVO_ASSERT(std::fabs(heading) <= kMaxHeading);
  thing->__orientation = Normalised(heading);
}

void evoWorld::NextStep() {
  {
    // The passes run over a copy, so whatever ResolveAction does to the
    // thing list neither disturbs nor extends this step.
    evoList snapshot(_things);
    const std::int16_t count = snapshot.Count();
    snapshot.First();
    for (std::int16_t i = 0; i < count; ++i) {
      auto* thing = static_cast<evoThing*>(snapshot.Next());
      EVO_ASSERT(thing);
      thing->AssertValid();
      thing->Look();
    }
    snapshot.First();
    for (std::int16_t i = 0; i < count; ++i) {
      auto* thing = static_cast<evoThing*>(snapshot.Next());
      EVO_ASSERT(thing);
      thing->AssertValid();
      ResolveAction(thing, thing->GetIntent());
    }
    // The snapshot validates its things when it goes: it must go before the
    // death row is executed.
  }
  _ExecuteThings();
}

void evoWorld::DeleteThing(evoThing* thing) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  RemoveThing(thing);
  _deathRow.Append(thing);
  Trace("--- added %p to death row\n", static_cast<void*>(thing));
}

void evoWorld::_ExecuteThings() {
  const evoList* deathRow = &_deathRow;
  EVO_ASSERT_TEXT(deathRow, "&_deathRow");
  _deathRow.AssertValid();
  _deathRow.DeleteAll();
}

void evoWorld::XformPos(double x, double y, evoThing* thing, double& nx, double& ny) {
  EVO_ASSERT(thing);
  const double tx = thing->GetX();
  const double ty = thing->GetY();
  const double theta = thing->GetOrientation() * 3.141592653589793 / 180;
  EVO_ASSERT(RoundFits(tx + x));
  EVO_ASSERT(RoundFits(ty - y));
  const Point focus(Round(tx + x), Round(ty - y));
  XMatrix turn;
  turn.RotateAboutPoint(theta, tx, ty);
  const Point p = focus * turn;
  nx = p.x;
  ny = p.y;
}
