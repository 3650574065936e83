/*
 * Drives evoWorld through LogWorld and reads the order of a step from one shared log. Actors write
 * their looks and their destruction, the world writes each resolution, and the tests compare the
 * whole vector. One action can be hooked to one actor's resolution, which lets a test change the
 * thing list in the middle of a step. The death tests run a forbidden call and expect the
 * assertion text and exit code 3.
 */
#include "worlds/world.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A thing that writes "look <name>" into a shared log and reports its
// destruction.
class Actor : public evoThing {
 public:
  Actor(std::string name, std::vector<std::string>* log, std::int16_t intent = 0)
      : _name(std::move(name)), _log(log), _intent(intent) {}
  // Writes to the log even at teardown, so the log must outlive the actor.
  ~Actor() override { _log->push_back("delete " + _name); }

  void Look() override { _log->push_back("look " + _name); }
  std::int16_t GetIntent() override { return _intent; }
  const std::string& Name() const { return _name; }

 private:
  std::string _name;
  std::vector<std::string>* _log;
  std::int16_t _intent;
};

// A world that logs "resolve <name> <intent> <in world?>" and then runs the
// action the test gave for that thing.
class LogWorld : public evoWorld {
 public:
  explicit LogWorld(std::vector<std::string>* log) : _log(log) {}

  void ResolveAction(evoThing* thing, std::int16_t intent) override {
    // The cast is unchecked, so only Actors may be in a LogWorld when it steps.
    auto* actor = static_cast<Actor*>(thing);
    // The world pointer is read at resolution time: a thing deleted earlier in the same pass has a
    // null world by now and logs "out".
    _log->push_back("resolve " + actor->Name() + " " + std::to_string(intent) +
                    (thing->GetWorld() == this ? " in" : " out"));
    // Runs after the line above is logged, so whatever the action logs follows its actor's entry.
    if (action && actor == actor_) action();
  }
  void PlaceRandom(evoThing* /*thing*/) override {}
  evoObject* WhatsAt(double /*x*/, double /*y*/, evoThing* /*thing*/) override { return nullptr; }
  void Redraw(evoDC* /*dc*/) override {}
  void Resize(std::int16_t /*width*/, std::int16_t /*height*/) override {}

  // Runs action when actor is resolved.
  void When(Actor* actor, std::function<void()> act) {
    actor_ = actor;
    action = std::move(act);
  }

  std::vector<evoThing*> Order() {
    std::vector<evoThing*> out;
    // Walks the world's own list and so moves its cursor; the loop ends when Next answers null.
    _things.First();
    while (evoObject* o = _things.Next()) out.push_back(static_cast<evoThing*>(o));
    return out;
  }

 private:
  std::vector<std::string>* _log;
  Actor* actor_ = nullptr;
  std::function<void()> action;
};

class WorldTest : public testing::Test {
 protected:
  // Declared first and so destroyed last, because the actors' destructors still append to it.
  std::vector<std::string> log;
  // Declared before the world, so the world (which validates its things when
  // it goes) is destroyed first.
  Actor a{"A", &log, 1};
  Actor b{"B", &log, 2};
  Actor c{"C", &log, 3};
  LogWorld world{&log};
};

TEST_F(WorldTest, AddThingPlacesTheThingInTheWorld) {
  EXPECT_EQ(world.ThingCount(), 0);
  world.AddThing(&a, 3.0, 4.0);
  EXPECT_EQ(a.GetX(), 3.0);
  EXPECT_EQ(a.GetY(), 4.0);
  EXPECT_EQ(a.GetWorld(), &world);
  EXPECT_EQ(world.ThingCount(), 1);
}

TEST_F(WorldTest, RemoveThingKeepsPositionAndHeading) {
  world.AddThing(&a, 3.0, 4.0);
  world.TurnThing(&a, 90, 0);
  world.RemoveThing(&a);
  EXPECT_EQ(a.GetWorld(), nullptr);
  EXPECT_EQ(world.ThingCount(), 0);
  EXPECT_EQ(a.GetX(), 3.0);
  EXPECT_EQ(a.GetOrientation(), 90.0);
}

TEST_F(WorldTest, TurnThingNormalisesIntoOneTurn) {
  // Each case sets start absolutely, then applies angle. From 90, a relative -720 gives -630, and
  // two added turns bring it back to 90. 360 lies just outside the half-open range and becomes 0,
  // while 359.5 is left alone. -0.0 is not below 0, so it stays and compares equal to 0.
  struct Case {
    double start;
    double angle;
    std::int16_t relative;
    double heading;
  } cases[] = {
      {0, -90, 0, 270}, {0, 450, 0, 90},  {350, 20, 1, 10}, {0, 360, 0, 0},
      {10, -10, 1, 0},  {90, -720, 1, 90}, {0, 359.5, 0, 359.5}, {0, -0.0, 0, 0},
  };
  world.AddThing(&a, 0, 0);
  for (const Case& k : cases) {
    world.TurnThing(&a, k.start, 0);
    world.TurnThing(&a, k.angle, k.relative);
    EXPECT_EQ(a.GetOrientation(), k.heading) << k.start << " " << k.angle << " " << k.relative;
  }
}

TEST_F(WorldTest, MoveThingGoesToTheEndOfTheActingOrder) {
  world.AddThing(&a, 3, 4);
  world.AddThing(&b, 0, 0);
  world.TurnThing(&a, 45, 0);
  // RemoveThing leaves the coordinates in place, so the offset is added to the old position: (3,
  // 4) plus (1, -1) is (4, 3).
  world.MoveThing(&a, 1, -1, 1);
  EXPECT_EQ(a.GetX(), 4.0);
  EXPECT_EQ(a.GetY(), 3.0);
  EXPECT_EQ(a.GetOrientation(), 45.0);
  EXPECT_EQ(world.Order(), (std::vector<evoThing*>{&b, &a}));
  world.MoveThing(&b, 7, 8, 0);
  EXPECT_EQ(b.GetX(), 7.0);
  EXPECT_EQ(b.GetY(), 8.0);
  EXPECT_EQ(world.Order(), (std::vector<evoThing*>{&a, &b}));
}

TEST_F(WorldTest, MoveThingTracesTheRemovalThenTheAddition) {
  world.AddThing(&a, 0, 0);
  testing::internal::CaptureStdout();
  // TraceOn is global: it is set for the move alone, so AddThing above prints nothing, and reset
  // so that later tests stay quiet.
  TraceOn = 1;
  world.MoveThing(&a, 1, 1, 0);
  TraceOn = 0;
  char expected[128];
  // The world's format strings end in one newline each; the second newline and the prefix come
  // from Trace.
  std::snprintf(expected, sizeof expected, "Trace: RemoveThing(%p)\n\nTrace: AddThing(%p)\n\n",
                static_cast<void*>(&a), static_cast<void*>(&a));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST_F(WorldTest, XformPosTurnsWithTheHeading) {
  // At heading 90, one step ahead starts as the point (10, 9) and turns about (10, 10) into (11,
  // 10). The last two cases pin the rounding, which applies to the sum and not to the offset: 10 -
  // 2.5 = 7.5 gives 8, where rounding -2.5 to -3 first would give 7. Likewise 10 + 2.5 = 12.5
  // gives 13.
  struct Case {
    double heading;
    double x, y;
    double nx, ny;
  } cases[] = {
      {0, 0, 1, 10, 9},   {0, 1, 0, 11, 10},   {90, 0, 1, 11, 10},  {90, 1, 0, 10, 11},
      {180, 0, 1, 10, 11}, {270, 0, 1, 9, 10}, {0, 0.5, 0, 11, 10}, {0, -2.5, -2.5, 8, 13},
  };
  world.AddThing(&a, 10, 10);
  for (const Case& k : cases) {
    world.TurnThing(&a, k.heading, 0);
    double nx = -1;
    double ny = -1;
    world.XformPos(k.x, k.y, &a, nx, ny);
    EXPECT_EQ(nx, k.nx) << k.heading << " (" << k.x << "," << k.y << ")";
    EXPECT_EQ(ny, k.ny) << k.heading << " (" << k.x << "," << k.y << ")";
  }
}

TEST_F(WorldTest, EmptyWorldStepsWithoutEffect) {
  world.NextStep();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(world.ThingCount(), 0);
}

TEST_F(WorldTest, EveryThingLooksBeforeAnyIntentIsResolved) {
  // All three share (0, 0): evoWorld itself does not check whether a position is taken.
  world.AddThing(&a, 0, 0);
  world.AddThing(&b, 0, 0);
  world.AddThing(&c, 0, 0);
  world.NextStep();
  EXPECT_EQ(log, (std::vector<std::string>{"look A", "look B", "look C", "resolve A 1 in",
                                           "resolve B 2 in", "resolve C 3 in"}));
}

TEST_F(WorldTest, ThingDeletedByAnEarlierOneStillResolvesThenDies) {
  // Allocated with new because the death row deletes what it holds; the fixture's actors are
  // members and must not go there.
  auto* victim = new Actor("V", &log, 7);
  world.AddThing(&a, 0, 0);
  world.AddThing(victim, 0, 0);
  world.AddThing(&c, 0, 0);
  world.When(&a, [&] {
    world.DeleteThing(victim);
    // The count is already 2 here, so the victim leaves the list at once although it is destroyed
    // only after the second pass.
    log.push_back("count " + std::to_string(world.ThingCount()));
  });
  world.NextStep();
  EXPECT_EQ(log, (std::vector<std::string>{"look A", "look V", "look C", "resolve A 1 in",
                                           "count 2", "resolve V 7 out", "resolve C 3 in",
                                           "delete V"}));
  EXPECT_EQ(world.Order(), (std::vector<evoThing*>{&a, &c}));
}

TEST_F(WorldTest, ThingAddedDuringAStepActsFromTheNextStep) {
  world.AddThing(&a, 0, 0);
  world.When(&a, [&] { world.AddThing(&b, 0, 0); });
  world.NextStep();
  EXPECT_EQ(log, (std::vector<std::string>{"look A", "resolve A 1 in"}));
  // Without this, resolving A again would add B a second time.
  world.When(nullptr, nullptr);
  log.clear();
  world.NextStep();
  EXPECT_EQ(log, (std::vector<std::string>{"look A", "look B", "resolve A 1 in", "resolve B 2 in"}));
}

TEST_F(WorldTest, ThingDeletedBetweenStepsDiesAtTheEndOfTheNextStep) {
  auto* victim = new Actor("V", &log);
  world.AddThing(&a, 0, 0);
  world.AddThing(victim, 0, 0);
  // The victim is now off the acting list, so the next step's snapshot lacks it: it neither looks
  // nor resolves, and only the closing execution reaches it.
  world.DeleteThing(victim);
  EXPECT_TRUE(log.empty());
  world.NextStep();
  EXPECT_EQ(log, (std::vector<std::string>{"look A", "resolve A 1 in", "delete V"}));
}

using WorldDeathTest = WorldTest;

TEST_F(WorldDeathTest, RemovingAThingNotInTheWorldStops) {
  EXPECT_EXIT(world.RemoveThing(&a), testing::ExitedWithCode(3),
              "Assertion failed: _things.Find \\(thing\\) == 1, file WORLD");
}

TEST_F(WorldDeathTest, DeletingTheSameThingTwiceStops) {
  auto* victim = new Actor("V", &log);
  world.AddThing(victim, 0, 0);
  world.DeleteThing(victim);
  // The first DeleteThing already took the victim out of the list, so the second fails in
  // RemoveThing before it can reach the death row again.
  EXPECT_EXIT(world.DeleteThing(victim), testing::ExitedWithCode(3),
              "Assertion failed: _things.Find \\(thing\\) == 1, file WORLD");
  // EXPECT_EXIT ran its statement in a child process, so here the victim is still on the death row
  // once, and this step frees it.
  world.NextStep();
}

TEST_F(WorldDeathTest, ThingAddedTwiceIsCaughtWhenRemoved) {
  world.AddThing(&a, 0, 0);
  // The list now holds A twice. RemoveThing's first check passes, one entry goes, and the check
  // after the removal still finds the other.
  world.AddThing(&a, 1, 1);
  EXPECT_EXIT(world.RemoveThing(&a), testing::ExitedWithCode(3),
              "Assertion failed: _things.Find \\(thing\\) == 0, file WORLD");
}

TEST_F(WorldDeathTest, NullThingStops) {
  EXPECT_EXIT(world.AddThing(nullptr, 0, 0), testing::ExitedWithCode(3),
              "Assertion failed: thing, file WORLD");
  EXPECT_EXIT(world.TurnThing(nullptr, 0, 0), testing::ExitedWithCode(3),
              "Assertion failed: thing, file WORLD");
  EXPECT_EXIT(world.MoveThing(nullptr, 0, 0, 0), testing::ExitedWithCode(3),
              "Assertion failed: thing, file WORLD");
  EXPECT_EXIT(world.DeleteThing(nullptr), testing::ExitedWithCode(3),
              "Assertion failed: thing, file WORLD");
}

TEST_F(WorldDeathTest, HugeOrUndefinedTurnStops) {
  world.AddThing(&a, 0, 0);
  // Exactly the limit is accepted: -36000 plus a hundred turns is 0.
  world.TurnThing(&a, -evoWorld::kMaxHeading, 0);
  EXPECT_EQ(a.GetOrientation(), 0.0);
  // Subtracting 360 changes neither 1e300 nor infinity, so normalising them would never end. NaN
  // fails because every ordered comparison with it is false.
  for (double angle : {evoWorld::kMaxHeading + 360, 1e300, double{INFINITY}, double{NAN}}) {
    EXPECT_EXIT(world.TurnThing(&a, angle, 0), testing::ExitedWithCode(3),
                "Assertion failed: std::fabs\\(heading\\) <= kMaxHeading, file WORLD")
        << angle;
  }
}

TEST_F(WorldDeathTest, XformPosBeyondAPointStops) {
  // 32000 fits a Point by itself, but 32000 + 1000 does not. In the second call x passes and 0 -
  // 40000 falls below the range.
  world.AddThing(&a, 32000, 0);
  double nx = 0;
  double ny = 0;
  EXPECT_EXIT(world.XformPos(1000, 0, &a, nx, ny), testing::ExitedWithCode(3),
              "Assertion failed: RoundFits\\(tx \\+ x\\), file WORLD");
  EXPECT_EXIT(world.XformPos(0, 40000, &a, nx, ny), testing::ExitedWithCode(3),
              "Assertion failed: RoundFits\\(ty - y\\), file WORLD");
}

}  // namespace
