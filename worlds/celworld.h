// evoCellWorld: a world laid out as a square grid of _size x _size cells,
// each holding at most one thing. Every thing in the world occupies the cell
// under its coordinates truncated toward zero (row from y, column from x);
// adding a thing occupies that cell, removing it frees it, so MoveThing
// keeps the grid true and TurnThing leaves it alone. Lookups relative to a
// thing wrap around the edges like a torus, and an empty cell answers with
// one placeholder evoNothing shared by all cell worlds, moved to the cell
// looked at (it belongs to no world and lives until program exit).
//
// Ownership: the cell world owns its grid and every thing that occupies a
// cell; its destructor deletes them. Things on the death row are not on the
// grid and are not deleted by it.
//
// Calling order: SetSize once, before any thing is added; Resize before the
// window mapping of UserSelect and UserEdit. ResolveAction and Redraw belong
// to a concrete grid world.
//
// Outside the grid the world refuses rather than guesses: a position that
// truncates outside 0 .. _size-1 in AddThing, a lookup that still lies
// outside after the single wrap, PlaceRandom on a full grid and the window
// mapping without a usable Resize all stop the program with an assertion
// (module CELWORLD).
#pragma once

#include <cstdint>
#include <memory>

#include "worlds/world.h"

class evoCellWorld : public evoWorld {
 public:
  evoCellWorld() = default;
  // Empties the thing list, then deletes every thing on the grid, row by
  // row and column by column.
  ~evoCellWorld() override;

  // The world's AddThing, then occupies the cell. REQUIRES: (x, y) truncates
  // to a cell of the grid ("0 <= i && i < _size" for the row from y,
  // "0 <= j && j < _size" for the column from x) and that cell is empty
  // ("_cells[i][j] == 0").
  void AddThing(evoThing* thing, double x, double y) override;
  // Frees the thing's cell, then the world's RemoveThing.
  // REQUIRES: the cell under the thing holds it ("_cells[y][x] == thing").
  void RemoveThing(evoThing* thing) override;
  // Puts thing on a random empty cell with a random heading of 0, 90, 180
  // or 270. Draws x = IRand() % _size, then y = IRand() % _size, again for
  // each occupied cell hit, then IRand() % 4 for the heading.
  // REQUIRES: a grid ("_size > 0") with an empty cell ("_free > 0"); a full
  // grid would draw forever, so it is refused before any draw.
  void PlaceRandom(evoThing* thing) override;
  // The thing at the position x to the right of thing and y ahead of it
  // (XformPos), each index wrapped once into the grid; the placeholder, set
  // to (column, row) of the empty cell, when there is none.
  // REQUIRES: the position lies within one grid size of the grid, so that
  // the single wrap brings it in ("0 <= i && i < _size" for the row,
  // "0 <= j && j < _size" for the column).
  evoObject* WhatsAt(double x, double y, evoThing* thing) override;
  // Fits the grid into a window as a centred square of whole cells.
  // REQUIRES: a grid ("_size > 0").
  void Resize(std::int16_t width, std::int16_t height) override;
  // Calls Select (Edit) on the thing in the cell under the window position;
  // does nothing outside the grid or on an empty cell. Column and row are
  // (position - offset) / _width, truncated toward zero.
  // REQUIRES: a Resize whose smaller side was at least _size ("_width > 0").
  void UserSelect(std::int16_t xx, std::int16_t yy) override;
  void UserEdit(std::int16_t xx, std::int16_t yy) override;

  // Creates the empty grid. REQUIRES: called once ("_cells == 0"), with
  // "sz >= 0".
  virtual void SetSize(std::int16_t sz);
  // Hook for derived worlds that build things from a character map;
  // nothing in the framework calls it.
  virtual void CreateThing(char /*id*/, std::int16_t /*x*/, std::int16_t /*y*/) {}

 protected:
  using Row = std::unique_ptr<evoThing*[]>;

  // The thing in the cell under the window position, or null.
  evoThing* _ThingAtWindow(std::int16_t xx, std::int16_t yy);

  std::int16_t _size = 0;
  std::int16_t _width = 0;
  std::int16_t _side = 0;
  std::int16_t _winWidth = 0;
  std::int16_t _winHeight = 0;
  std::int16_t _offX = 0;
  std::int16_t _offY = 0;
  // Indexed [row][column] = [y][x]; a null entry is an empty cell.
  std::unique_ptr<Row[]> _cells;
  // Empty cells left; _size * _size needs 32 bits.
  std::int32_t _free = 0;
};
