#define EVO_MODULE "CELWORLD"
#include "worlds/celworld.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/random.h"

namespace {

// A coordinate truncated toward zero to a cell index. Beyond +-65536 (twice
// the largest grid) the index saturates there and NaN gives -65536: such
// positions lie outside every grid, even after a wrap, and converting them
// unchecked would be undefined.
std::int32_t CellIndex(double v) {
  constexpr double kLimit = 65536.0;
  if (!(v > -kLimit)) return -65536;
  if (!(v < kLimit)) return 65536;
  return static_cast<std::int32_t>(v);
}

// Brings an index that lies within one grid size of the grid into it.
std::int32_t WrappedOnce(std::int32_t index, std::int16_t size) {
  if (index < 0) return index + size;
  if (index >= size) return index - size;
  return index;
}

}  // namespace

evoCellWorld::~evoCellWorld() {
  _things.RemoveAll();
  if (!_cells) return;
  for (std::int16_t i = 0; i < _size; ++i) {
    for (std::int16_t j = 0; j < _size; ++j) delete _cells[i][j];
  }
}

void evoCellWorld::SetSize(std::int16_t sz) {
  EVO_ASSERT(_cells == 0);
  EVO_ASSERT(sz >= 0);
  _size = sz;
  _cells.reset(new (std::nothrow) Row[sz]);
  EVO_ASSERT(_cells);
  for (std::int16_t i = 0; i < sz; ++i) {
    _cells[i].reset(new (std::nothrow) evoThing*[sz]());
    EVO_ASSERT(_cells[i]);
  }
  _free = std::int32_t{sz} * sz;
}

void evoCellWorld::AddThing(evoThing* thing, double x, double y) {
  evoWorld::AddThing(thing, x, y);
  const std::int32_t i = CellIndex(thing->GetY());
  const std::int32_t j = CellIndex(thing->GetX());
  EVO_ASSERT(0 <= i && i < _size);
  EVO_ASSERT(0 <= j && j < _size);
  EVO_ASSERT(_cells[i][j] == 0);
  _cells[i][j] = thing;
  --_free;
}

void evoCellWorld::RemoveThing(evoThing* thing) {
  EVO_ASSERT(thing);
  thing->AssertValid();
  const std::int32_t y = CellIndex(thing->GetY());
  const std::int32_t x = CellIndex(thing->GetX());
  // A thing whose coordinates lie off the grid cannot be on it either.
  const bool onGrid = 0 <= y && y < _size && 0 <= x && x < _size;
  EVO_ASSERT_TEXT(onGrid && _cells[y][x] == thing, "_cells[y][x] == thing");
  _cells[y][x] = nullptr;
  ++_free;
  evoWorld::RemoveThing(thing);
}

void evoCellWorld::PlaceRandom(evoThing* thing) {
  EVO_ASSERT(_size > 0);
  EVO_ASSERT(_free > 0);
  std::int16_t x;
  std::int16_t y;
  do {
    x = static_cast<std::int16_t>(IRand() % _size);
    y = static_cast<std::int16_t>(IRand() % _size);
  } while (_cells[y][x] != nullptr);
  AddThing(thing, x, y);
  TurnThing(thing, (IRand() % 4) * 90.0, 0);
}

evoObject* evoCellWorld::WhatsAt(double x, double y, evoThing* thing) {
  static evoNothing placeholder;
  double nx;
  double ny;
  XformPos(x, y, thing, nx, ny);
  const std::int32_t i = WrappedOnce(CellIndex(ny), _size);
  const std::int32_t j = WrappedOnce(CellIndex(nx), _size);
  EVO_ASSERT(0 <= i && i < _size);
  EVO_ASSERT(0 <= j && j < _size);
  if (_cells[i][j] != nullptr) return _cells[i][j];
  _SetPosition(&placeholder, j, i);
  return &placeholder;
}

void evoCellWorld::Resize(std::int16_t width, std::int16_t height) {
  EVO_ASSERT(_size > 0);
  _winWidth = width;
  _winHeight = height;
  _side = std::min(width, height);
  _width = static_cast<std::int16_t>(_side / _size);
  // |_width * _size| <= |_side|, and each difference below halves into range.
  _side = static_cast<std::int16_t>(_width * _size);
  _offX = static_cast<std::int16_t>((_winWidth - _side) / 2);
  _offY = static_cast<std::int16_t>((_winHeight - _side) / 2);
}

evoThing* evoCellWorld::_ThingAtWindow(std::int16_t xx, std::int16_t yy) {
  EVO_ASSERT(_width > 0);
  const std::int32_t x = (xx - _offX) / _width;
  const std::int32_t y = (yy - _offY) / _width;
  if (x < 0 || x >= _size || y < 0 || y >= _size) return nullptr;
  return _cells[y][x];
}

void evoCellWorld::UserSelect(std::int16_t xx, std::int16_t yy) {
  if (evoThing* thing = _ThingAtWindow(xx, yy)) thing->Select();
}

void evoCellWorld::UserEdit(std::int16_t xx, std::int16_t yy) {
  if (evoThing* thing = _ThingAtWindow(xx, yy)) thing->Edit();
}
