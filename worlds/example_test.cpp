// The framework as a whole: a small pasture on a cell world in which
// grazers, each thinking with a neural network, look at the cell ahead,
// intend to move into it or to turn, and are moved by the world; a wolf
// eats the grazer ahead of it. An evoSimulation owns the world and steps it.

#include <vector>

#include <gtest/gtest.h>

#include "evolution/simulat.h"
#include "foundation/random.h"
#include "programs/nnet.h"
#include "worlds/agent.h"
#include "worlds/celworld.h"

namespace {

enum Intent : std::int16_t { kStay = 0, kMove = 1, kTurn = 2, kEat = 4 };
enum Kind : std::int16_t { kGrazer = 1, kWolf = 2 };

// The thing one cell ahead of thing, or null when that cell is empty (the
// world then answers its placeholder, which belongs to no world).
evoThing* Ahead(evoThing* thing) {
  auto* ahead = static_cast<evoThing*>(thing->GetWorld()->WhatsAt(0, 1, thing));
  return ahead->GetWorld() != nullptr ? ahead : nullptr;
}

// One input (the cell ahead is taken) and two outputs: the turn neuron
// (bit 1) fires on a taken cell, the move neuron (bit 0) on a free one.
evoNNet* GrazerBrain() {
  auto* net = new evoNNet(1, 0, 2);
  std::int16_t parameters[] = {
      0, 1,          // biases: turn 0, move 200
      0, 0,          // activities
      200, 0, 0,     // turn: +200 from the input
      -200, 0, 0,    // move: -200 from the input
  };
  net->ReadArray(parameters, 10);
  return net;
}

class Grazer : public evoAgent {
 public:
  explicit Grazer(int* eaten = nullptr) : _eaten(eaten) { SetProgram(GrazerBrain()); }
  ~Grazer() override {
    if (_eaten != nullptr) ++*_eaten;
  }
  std::int16_t ClassID() override { return kGrazer; }
  void Look() override {
    std::int16_t taken = Ahead(this) != nullptr ? 1 : 0;
    _intention = GetProgram()->Think(&taken, 1);
  }

 private:
  int* _eaten;
};

class Wolf : public evoAgent {
 public:
  std::int16_t ClassID() override { return kWolf; }
  void Look() override {
    evoThing* ahead = Ahead(this);
    if (ahead == nullptr) {
      _intention = kMove;
    } else {
      _intention = ahead->ClassID() == kGrazer ? kEat : kTurn;
    }
  }
};

class Pasture : public evoCellWorld {
 public:
  explicit Pasture(std::int16_t size) { SetSize(size); }

  // Intents are carried out in acting order, so a cell seen free in the look
  // pass may have been taken since: the world checks again.
  void ResolveAction(evoThing* thing, std::int16_t intent) override {
    if (thing->GetWorld() != this) return;  // eaten earlier in this step
    if (intent == kTurn) {
      TurnThing(thing, 90, 1);
      return;
    }
    auto* ahead = static_cast<evoThing*>(WhatsAt(0, 1, thing));
    const bool free = ahead->GetWorld() == nullptr;
    if (intent == kMove && free) MoveThing(thing, ahead->GetX(), ahead->GetY(), 0);
    if (intent == kEat && !free && ahead->ClassID() == kGrazer) DeleteThing(ahead);
  }
  void Redraw(evoDC* /*dc*/) override {}

  evoThing* At(int column, int row) { return _cells[row][column]; }

  // Every thing in the world is on the cell under it, and nothing else is.
  bool GridMatchesThings() {
    int occupied = 0;
    for (int row = 0; row < _size; ++row) {
      for (int column = 0; column < _size; ++column) {
        if (_cells[row][column] != nullptr) ++occupied;
      }
    }
    _things.First();
    while (evoObject* object = _things.Next()) {
      auto* thing = static_cast<evoThing*>(object);
      if (At(static_cast<int>(thing->GetX()), static_cast<int>(thing->GetY())) != thing) return false;
    }
    return occupied == ThingCount();
  }
};

// Opens an environment cycle every four steps; never breeds.
class PastureSimulation : public evoSimulation {
 public:
  std::int16_t StartEnvCycle() override { return _curAct % 4 == 0 ? 1 : 0; }
  std::int16_t Counter(std::int16_t src) {
    std::int16_t value = -1;
    GetData(src, &value);
    return value;
  }
};

struct Position {
  double x, y, heading;
  bool operator==(const Position&) const = default;
};

Position Where(const evoThing* t) { return {t->GetX(), t->GetY(), t->GetOrientation()}; }

TEST(PastureExampleTest, GrazersLookIntendAndMove) {
  SIRand(20);
  PastureSimulation sim;
  auto* pasture = new Pasture(6);
  sim.SetWorld(pasture);
  std::vector<Grazer*> grazers;
  for (int i = 0; i < 8; ++i) {
    grazers.push_back(new Grazer);
    pasture->PlaceRandom(grazers.back());
  }
  ASSERT_TRUE(pasture->GridMatchesThings());

  int moves = 0;
  int turns = 0;
  for (int step = 0; step < 12; ++step) {
    std::vector<Position> before;
    for (Grazer* g : grazers) before.push_back(Where(g));
    sim.NextStep();
    ASSERT_TRUE(pasture->GridMatchesThings()) << "after step " << step;
    for (std::size_t i = 0; i < grazers.size(); ++i) {
      const Position now = Where(grazers[i]);
      const bool moved = now.x != before[i].x || now.y != before[i].y;
      const bool turned = now.heading != before[i].heading;
      EXPECT_FALSE(moved && turned);
      if (grazers[i]->GetIntent() == kMove) {
        EXPECT_FALSE(turned);
      } else {
        EXPECT_EQ(grazers[i]->GetIntent(), kTurn);
        EXPECT_TRUE(turned && !moved);
      }
      moves += moved;
      turns += turned;
    }
  }
  EXPECT_GT(moves, 0);
  EXPECT_GT(turns, 0);
  EXPECT_EQ(pasture->ThingCount(), 8);
  EXPECT_EQ(sim.Counter(2), 12);  // action cycles in all
  EXPECT_EQ(sim.Counter(4), 3);   // environment cycles in all
  EXPECT_EQ(sim.Counter(5), 0);   // no breed cycle
}

TEST(PastureExampleTest, GrazerMovesAcrossTheEdge) {
  PastureSimulation sim;
  auto* pasture = new Pasture(4);
  sim.SetWorld(pasture);
  auto* grazer = new Grazer;
  pasture->AddThing(grazer, 1, 0);  // heading 0: the cell ahead is row -1
  sim.NextStep();
  EXPECT_EQ(Where(grazer), (Position{1, 3, 0}));
  EXPECT_EQ(pasture->At(1, 3), grazer);
  EXPECT_EQ(pasture->At(1, 0), nullptr);
}

// The wolf at (2, 2) faces the grazer at (2, 1), which faces a free cell.
// Both look before either acts: the wolf intends to eat and the grazer to
// move. Which happens depends on who acts first.
TEST(PastureExampleTest, WhoActsFirstDecidesTheHunt) {
  struct Case {
    bool wolfFirst;
    int eaten;
    Position grazerAt;
  } cases[] = {{true, 1, {}}, {false, 0, {3, 1, 90}}};
  for (const Case& c : cases) {
    int eaten = 0;
    auto* grazer = new Grazer(&eaten);
    auto* wolf = new Wolf;
    {
      PastureSimulation sim;
      auto* pasture = new Pasture(5);
      sim.SetWorld(pasture);
      if (c.wolfFirst) pasture->AddThing(wolf, 2, 2);
      pasture->AddThing(grazer, 2, 1);
      pasture->TurnThing(grazer, 90, 0);
      if (!c.wolfFirst) pasture->AddThing(wolf, 2, 2);
      sim.NextStep();
      EXPECT_EQ(eaten, c.eaten) << c.wolfFirst;
      EXPECT_EQ(pasture->ThingCount(), 2 - c.eaten) << c.wolfFirst;
      EXPECT_TRUE(pasture->GridMatchesThings()) << c.wolfFirst;
      if (c.eaten == 0) {
        EXPECT_EQ(Where(grazer), c.grazerAt);
        EXPECT_EQ(Where(wolf), (Position{2, 2, 0}));  // its prey was gone
      }
    }
    EXPECT_EQ(eaten, 1) << c.wolfFirst;  // a survivor dies with its world
  }
}

}  // namespace
