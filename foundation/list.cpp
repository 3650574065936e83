// Keeps the links, cursor and count of a doubly linked list consistent as nodes come and go.
// Insertion and stepping work from the one cursor, while removal and searching scan from the front
// and compare pointers. Copying is built from First, Next and Append, and AssertValid walks the
// whole chain to confirm the result.
#define EVO_MODULE "LIST"
#include "foundation/list.h"

#include <new>

evoList::evoList(evoList& rhs) : evoObject() { operator=(rhs); }

evoList::~evoList() {
  // This check visits the elements too, so they must still be alive when the list is destroyed.
  AssertValid();
  _FreeNodes();
}

void evoList::_FreeNodes() {
  evoNode* node = _last;
  while (node != nullptr) {
    evoNode* prev = node->prev;
    delete node;
    node = prev;
  }
  _count = 0;
  _first = _cur = _last = nullptr;
}

evoList& evoList::operator=(evoList& rhs) {
  rhs.AssertValid();
  if (&rhs == this) return *this;  // emptying first would lose the elements
  _FreeNodes();
  rhs.First();
  while (evoObject* obj = rhs.Next()) Append(obj);
  AssertValid();
  return *this;
}

std::int16_t evoList::Append(evoObject* obj) {
  evoNode* node = new (std::nothrow) evoNode(obj);
  EVO_ASSERT(node);
  EVO_ASSERT_TEXT(_count < INT16_MAX, "_count < 32767");
  if (_first == nullptr) {
    _first = _last = _cur = node;
  } else {
    // A completed pass leaves the cursor null, which here means insertion at the end.
    if (_cur == nullptr) _cur = _last;
    // Decided while _cur is still the node before the new one; once _cur moves, the old last node
    // could no longer be recognised this way.
    if (_cur == _last) _last = node;
    node->prev = _cur;
    node->next = _cur->next;
    if (_cur->next != nullptr) _cur->next->prev = node;
    _cur->next = node;
    _cur = node;
  }
  ++_count;
  return 1;
}

std::int16_t evoList::Remove(evoObject* obj) {
  EVO_ASSERT(obj);
  obj->AssertValid();
  evoNode* node = _Find(obj);
  if (node == nullptr) return 0;
  if (node == _first) _first = node->next;
  if (node == _last) _last = node->prev;
  // Cleared before the node is deleted, so the cursor never points to freed memory.
  if (node == _cur) _cur = nullptr;
  if (node->prev != nullptr) node->prev->next = node->next;
  if (node->next != nullptr) node->next->prev = node->prev;
  delete node;
  --_count;
  return 1;
}

std::int16_t evoList::RemoveAll() {
  while (_count > 0) Remove(_first->data);
  return 1;
}

std::int16_t evoList::DeleteAll() {
  while (_count > 0) {
    evoObject* obj = _first->data;
    // Unlinked before the delete, because Remove validates the object and needs it alive.
    Remove(obj);
    delete obj;
  }
  return 1;
}

evoObject* evoList::Prev() {
  if (_cur == nullptr) return nullptr;
  evoObject* obj = _cur->data;
  _cur = _cur->prev;
  return obj;
}

std::int16_t evoList::Find(evoObject* obj) {
  EVO_ASSERT(obj);
  obj->AssertValid();
  // The cursor rests on the match itself, so the following Next returns obj and not its successor.
  _cur = _Find(obj);
  return _cur != nullptr ? 1 : 0;
}

evoNode* evoList::_Find(evoObject* obj) const {
  for (evoNode* node = _first; node != nullptr; node = node->next) {
    if (node->data == obj) return node;
  }
  return nullptr;
}

void evoList::AssertValid() const {
  evoObject::AssertValid();
  if (_first == nullptr) {
    EVO_ASSERT(_count == 0);
    EVO_ASSERT(_cur == 0);
    EVO_ASSERT(_last == 0);
    return;
  }
  EVO_ASSERT(_first->prev == 0);
  EVO_ASSERT(_last);
  EVO_ASSERT(_last->next == 0);
  std::int16_t count = 0;
  for (const evoNode* node = _first; node != nullptr; node = node->next) {
    ++count;
    if (node->prev != nullptr) EVO_ASSERT(node->prev->next == node);
    if (node->next != nullptr) EVO_ASSERT(node->next->prev == node);
    EVO_ASSERT(node->data);
    node->data->AssertValid();
  }
  EVO_ASSERT(_count == count);
}
