/*
 * Checks the cell world's grid bookkeeping, random placement, wrapped lookup, window mapping and
 * ownership through a minimal concrete world that exposes its cells and layout values. Markers
 * added to a world are deleted by its destructor, so they come from new unless a test removes them
 * first. The refusal tests run each offending call in a child process through EXPECT_EXIT and
 * expect exit code 3 and the assertion text, so the world in the test itself stays as it was.
 */
#include "worlds/celworld.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "foundation/random.h"

namespace {

// A thing that counts the user operations and reports its destruction.
class Marker : public evoThing {
 public:
  Marker() = default;
  explicit Marker(int* destroyed) : _destroyed(destroyed) {}
  // The counter must outlive the marker, since it is written during destruction; a null pointer
  // means nobody is counting.
  ~Marker() override {
    if (_destroyed != nullptr) ++*_destroyed;
  }
  void Select() override { ++selected; }
  void Edit() override { ++edited; }

  int selected = 0;
  int edited = 0;

 private:
  int* _destroyed = nullptr;
};

class GridWorld : public evoCellWorld {
 public:
  void ResolveAction(evoThing* /*thing*/, std::int16_t /*intent*/) override {}
  void Redraw(evoDC* /*dc*/) override {}

  // Takes the row first, so the cell of (x, y) is Cell(y, x). Indexes are not checked.
  evoThing* Cell(int row, int column) { return _cells[row][column]; }
  int Width() const { return _width; }
  int Side() const { return _side; }
  int OffX() const { return _offX; }
  int OffY() const { return _offY; }
};

// A 10 x 10 grid. Things it still holds at the end are deleted by it, so
// tests hand it things made with new.
class CellWorldTest : public testing::Test {
 protected:
  // SetSize works once per world, so tests that need another size build their own GridWorld.
  CellWorldTest() { world.SetSize(10); }

  // The returned pointer is only borrowed: the world deletes the marker while it is on the grid.
  Marker* Add(double x, double y) {
    auto* marker = new Marker;
    world.AddThing(marker, x, y);
    return marker;
  }

  GridWorld world;
};

// SetSize value-initialises its rows; a stray non-null entry would count as an occupant and be
// deleted by the destructor.
TEST(CellWorldSetSizeTest, EveryCellStartsEmpty) {
  GridWorld world;
  world.SetSize(5);
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 5; ++column) EXPECT_EQ(world.Cell(row, column), nullptr);
  }
}

TEST_F(CellWorldTest, AddThingOccupiesTheTruncatedCell) {
  // Column 2 comes from x = 2.7 and row 1 from y = 1.2; the thing itself keeps its fractions.
  Marker* t = Add(2.7, 1.2);
  EXPECT_EQ(world.Cell(1, 2), t);
  EXPECT_EQ(t->GetX(), 2.7);
  EXPECT_EQ(t->GetY(), 1.2);
  EXPECT_EQ(t->GetWorld(), &world);
  // Truncation toward zero: just left of column 0 is still column 0.
  Marker* edge = Add(-0.5, 9.99);
  EXPECT_EQ(world.Cell(9, 0), edge);
}

TEST_F(CellWorldTest, RemoveAndMoveKeepTheGridTrue) {
  Marker* t = Add(3, 4);
  // The step adds to the coordinates: (3, 4) becomes (4, 3), which is row 3, column 4.
  world.MoveThing(t, 1, -1, 1);
  EXPECT_EQ(world.Cell(4, 3), nullptr);
  EXPECT_EQ(world.Cell(3, 4), t);
  world.TurnThing(t, 90, 0);
  EXPECT_EQ(world.Cell(3, 4), t);
  // From here the marker belongs to no world; adding it again below gives it back an owner that
  // deletes it.
  world.RemoveThing(t);
  EXPECT_EQ(world.Cell(3, 4), nullptr);
  EXPECT_EQ(t->GetWorld(), nullptr);
  world.AddThing(t, 3, 4);  // the cell is free again
  EXPECT_EQ(world.Cell(4, 3), t);
}

TEST_F(CellWorldTest, PlaceRandomDrawsColumnRowThenHeading) {
  // Seeding fixes the draws: 24616 % 10 = 6 is the column, 2582 % 10 = 2 the row, and 32367 % 4 =
  // 3 gives 3 * 90 = 270.
  SIRand(20);  // IRand: 24616, 2582, 32367, 24300, 30287, ...
  Marker* t = new Marker;
  world.PlaceRandom(t);
  EXPECT_EQ(t->GetX(), 6.0);
  EXPECT_EQ(t->GetY(), 2.0);
  EXPECT_EQ(t->GetOrientation(), 270.0);
  EXPECT_EQ(world.Cell(2, 6), t);
  EXPECT_EQ(world.ThingCount(), 1);
}

TEST_F(CellWorldTest, PlaceRandomDrawsBothAgainOnAnOccupiedCell) {
  Add(6, 2);
  // Seeded after Add, so that the first draw is the one PlaceRandom makes for its column.
  SIRand(20);
  Marker* t = new Marker;
  world.PlaceRandom(t);
  // (6, 2) is taken; the next pair is 32367 % 10, 24300 % 10, then 30287 % 4.
  EXPECT_EQ(t->GetX(), 7.0);
  EXPECT_EQ(t->GetY(), 0.0);
  EXPECT_EQ(t->GetOrientation(), 270.0);
  EXPECT_EQ(IRand(), 9573);  // exactly five draws were used
}

TEST_F(CellWorldTest, WhatsAtLooksRelativeToTheThingAndWrapsOnce) {
  Marker* t = Add(0, 0);
  struct Case {
    double heading;
    double x, y;
    int column, row;
  } cases[] = {
      {0, 0, 1, 0, 9},    // one ahead: row -1
      {0, -1, 0, 9, 0},   // one to the left: column -1
      {0, 1, -1, 1, 1},   // right and behind
      {90, 0, 1, 1, 0},   // heading 90 faces increasing x
      {180, 0, 1, 0, 1},
      {0, 10, -19, 0, 9},  // within one grid size beyond the far edges
      {0, -10, 9, 0, 1},   // column exactly one grid size before the edge
  };
  // With t at (0, 0) and heading 0, the offset (10, -19) reaches column 10 and row 19, which wrap
  // to 0 and 9.
  for (const Case& c : cases) {
    world.TurnThing(t, c.heading, 0);
    auto* found = static_cast<evoThing*>(world.WhatsAt(c.x, c.y, t));
    // Finding t itself would mean the offset was ignored. The class and world checks that follow
    // identify the placeholder, whose position holds only until the next lookup of an empty cell.
    ASSERT_NE(found, t);
    EXPECT_EQ(found->ClassID(), 0);
    EXPECT_EQ(found->GetWorld(), nullptr);
    EXPECT_EQ(found->GetX(), c.column) << c.heading << " (" << c.x << "," << c.y << ")";
    EXPECT_EQ(found->GetY(), c.row) << c.heading << " (" << c.x << "," << c.y << ")";
  }
  world.TurnThing(t, 0, 0);
  EXPECT_EQ(world.WhatsAt(0, 0, t), t);
  Marker* ahead = Add(0, 9);
  EXPECT_EQ(world.WhatsAt(0, 1, t), ahead);
}

TEST_F(CellWorldTest, EmptyCellsShareOnePlaceholderAcrossWorlds) {
  Marker* t = Add(5, 5);
  evoObject* first = world.WhatsAt(1, 0, t);
  GridWorld other;
  other.SetSize(3);
  evoThing probe;
  // The first lookup left the placeholder at column 6; this one moves the same object to column 2,
  // so the earlier pointer sees the change.
  EXPECT_EQ(other.WhatsAt(2, 0, &probe), first);
  EXPECT_EQ(static_cast<evoThing*>(first)->GetX(), 2.0);
}

TEST_F(CellWorldTest, ResizeFitsACentredSquareOfWholeCells) {
  struct Case {
    std::int16_t size, width, height;
    int cell, side, offX, offY;
  } cases[] = {
      {10, 640, 480, 48, 480, 80, 0},
      {7, 640, 480, 68, 476, 82, 2},
      {7, 480, 640, 68, 476, 2, 82},
      {10, 9, 100, 0, 0, 4, 50},
  };
  // For 7 cells in 640 x 480, 480 / 7 = 68, the side is 7 * 68 = 476, and the margins are 164 / 2
  // = 82 and 4 / 2 = 2. A window of 9 for 10 cells gives width 0, which Resize accepts.
  for (const Case& c : cases) {
    GridWorld w;
    w.SetSize(c.size);
    w.Resize(c.width, c.height);
    EXPECT_EQ(w.Width(), c.cell) << c.size << " " << c.width << "x" << c.height;
    EXPECT_EQ(w.Side(), c.side) << c.size << " " << c.width << "x" << c.height;
    EXPECT_EQ(w.OffX(), c.offX) << c.size << " " << c.width << "x" << c.height;
    EXPECT_EQ(w.OffY(), c.offY) << c.size << " " << c.width << "x" << c.height;
  }
}

TEST_F(CellWorldTest, WindowPositionsMapToCellsByTruncation) {
  world.Resize(640, 480);  // cells of 48, grid from x = 80
  Marker* corner = Add(0, 0);
  Marker* far = Add(9, 9);
  struct Case {
    std::int16_t xx, yy;
    Marker* selected;
  } cases[] = {
      {85, 5, corner},    // inside cell (0, 0)
      {33, 5, corner},    // -47 / 48 truncates to column 0
      {10, 10, nullptr},  // column -1
      {559, 479, far},    // the last pixel of the grid
      {560, 479, nullptr},  // column 10
      {85, 480, nullptr},   // row 10
      {200, 200, nullptr},  // an empty cell
  };
  for (const Case& c : cases) {
    // Selections add up over the cases, so each case compares against the counts taken just before
    // it.
    const int cornerBefore = corner->selected;
    const int farBefore = far->selected;
    world.UserSelect(c.xx, c.yy);
    EXPECT_EQ(corner->selected - cornerBefore, c.selected == corner ? 1 : 0) << c.xx << "," << c.yy;
    EXPECT_EQ(far->selected - farBefore, c.selected == far ? 1 : 0) << c.xx << "," << c.yy;
  }
  world.UserEdit(85, 5);
  world.UserEdit(10, 10);
  EXPECT_EQ(corner->edited, 1);
  EXPECT_EQ(far->edited, 0);
}

TEST(CellWorldLifetimeTest, DeletesTheThingsOnItsGridOnly) {
  int destroyed = 0;
  // The stack marker must leave the grid before this world dies, or the world would delete it. It
  // also reports to the counter, but only after the check has run.
  Marker removed(&destroyed);
  {
    GridWorld world;
    world.SetSize(4);
    world.AddThing(new Marker(&destroyed), 0, 0);
    world.AddThing(new Marker(&destroyed), 3, 3);
    world.AddThing(&removed, 1, 2);
    world.RemoveThing(&removed);
  }
  EXPECT_EQ(destroyed, 2);
}

using CellWorldDeathTest = CellWorldTest;

TEST_F(CellWorldDeathTest, OccupiedCellIsRefused) {
  Add(2.7, 1.2);
  Marker other;
  // Both positions truncate to row 1, column 2. The brackets are escaped because the expected text
  // is a regular expression.
  EXPECT_EXIT(world.AddThing(&other, 2.1, 1.9), testing::ExitedWithCode(3),
              "Assertion failed: _cells\\[i\\]\\[j\\] == 0, file CELWORLD");
}

TEST_F(CellWorldDeathTest, PositionOffTheGridIsRefused) {
  struct Case {
    double x, y;
    const char* text;
  } cases[] = {
      {-1, 0, "0 <= j && j < _size"},       {10, 0, "0 <= j && j < _size"},
      {NAN, 0, "0 <= j && j < _size"},      {1e300, 0, "0 <= j && j < _size"},
      {0, -1.5, "0 <= i && i < _size"},     {0, 10.0, "0 <= i && i < _size"},
      {0, -INFINITY, "0 <= i && i < _size"},
  };
  // NaN and -INFINITY become index -65536 and 1e300 becomes 65536. The row is checked first, so
  // the column cases keep y at 0.
  for (const Case& c : cases) {
    Marker t;
    EXPECT_EXIT(world.AddThing(&t, c.x, c.y), testing::ExitedWithCode(3),
                std::string("Assertion failed: ") + c.text + ", file CELWORLD")
        << c.x << "," << c.y;
  }
}

TEST_F(CellWorldDeathTest, LookupBeyondOneWrapIsRefused) {
  Marker* t = Add(0, 0);
  // Eleven ahead is row -11, and one wrap gives only -1. Likewise column 20 becomes 10 and column
  // -11 becomes -1, each just outside.
  EXPECT_EXIT(world.WhatsAt(0, 11, t), testing::ExitedWithCode(3),
              "Assertion failed: 0 <= i && i < _size, file CELWORLD");
  EXPECT_EXIT(world.WhatsAt(20, 0, t), testing::ExitedWithCode(3),
              "Assertion failed: 0 <= j && j < _size, file CELWORLD");
  EXPECT_EXIT(world.WhatsAt(-11, 0, t), testing::ExitedWithCode(3),
              "Assertion failed: 0 <= j && j < _size, file CELWORLD");
}

TEST_F(CellWorldDeathTest, RemovingAThingTheGridDoesNotHoldIsRefused) {
  Add(0, 0);
  Marker outside;  // at (0, 0), but not in the world
  // Cell (0, 0) is occupied, but by the other marker, so the identity check is what fails.
  EXPECT_EXIT(world.RemoveThing(&outside), testing::ExitedWithCode(3),
              "Assertion failed: _cells\\[y\\]\\[x\\] == thing, file CELWORLD");
  EXPECT_EXIT(world.RemoveThing(nullptr), testing::ExitedWithCode(3),
              "Assertion failed: thing, file CELWORLD");
}

TEST_F(CellWorldDeathTest, FullGridIsRefusedBeforeAnyDraw) {
  GridWorld small;
  small.SetSize(1);
  small.AddThing(new Marker, 0, 0);
  Marker t;
  // The single cell is taken, so _free is 0; without the check the search for an empty cell would
  // never end.
  EXPECT_EXIT(small.PlaceRandom(&t), testing::ExitedWithCode(3),
              "Assertion failed: _free > 0, file CELWORLD");
}

TEST(CellWorldUsageDeathTest, OperationsBeforeTheirSetUpAreRefused) {
  GridWorld world;
  Marker t;
  EXPECT_EXIT(world.PlaceRandom(&t), testing::ExitedWithCode(3),
              "Assertion failed: _size > 0, file CELWORLD");
  EXPECT_EXIT(world.Resize(640, 480), testing::ExitedWithCode(3),
              "Assertion failed: _size > 0, file CELWORLD");
  // With _size still 0 no index can satisfy the range check, so the row assertion stops the lookup
  // before _cells is read.
  EXPECT_EXIT(world.WhatsAt(0, 0, &t), testing::ExitedWithCode(3),
              "Assertion failed: 0 <= i && i < _size, file CELWORLD");
  // This call and the Resize below run in the test process itself, so each moves the set-up one
  // stage on for the checks after it.
  world.SetSize(10);
  EXPECT_EXIT(world.UserSelect(0, 0), testing::ExitedWithCode(3),
              "Assertion failed: _width > 0, file CELWORLD");
  world.Resize(9, 9);  // cells narrower than one window unit
  EXPECT_EXIT(world.UserEdit(0, 0), testing::ExitedWithCode(3),
              "Assertion failed: _width > 0, file CELWORLD");
  EXPECT_EXIT(world.SetSize(10), testing::ExitedWithCode(3),
              "Assertion failed: _cells == 0, file CELWORLD");
  // Needs a fresh world, because on one that has a grid the _cells check would fail first.
  EXPECT_EXIT(GridWorld().SetSize(-1), testing::ExitedWithCode(3),
              "Assertion failed: sz >= 0, file CELWORLD");
}

}  // namespace
