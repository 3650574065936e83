// evoList: a doubly linked list of borrowed evoObject pointers with one
// built-in cursor. The list owns its nodes, never its elements (only
// DeleteAll destroys them). Because the cursor belongs to the list, only one
// pass can be in progress at a time: Find and Append move it.
#pragma once

#include <cstdint>

#include "foundation/evocore.h"

struct evoNode {
  explicit evoNode(evoObject* obj) : data(obj) {}

  evoObject* data;
  evoNode* prev = nullptr;
  evoNode* next = nullptr;
};

class evoList : public evoObject {
 public:
  evoList() = default;
  evoList(evoList& rhs);
  // Validates the list and every element, then frees the nodes.
  ~evoList() override;

  // Shallow copy: the same element pointers in the same order, the cursor on
  // the last node; the cursor of rhs ends null.
  evoList& operator=(evoList& rhs);

  std::int16_t Count() const { return _count; }
  std::int16_t IsEmpty() const { return _count == 0 ? 1 : 0; }

  // Inserts obj right after the cursor node (after the last node when the
  // cursor is null) and moves the cursor onto it. So a list filled only by
  // Append keeps append order, and an Append after First() inserts behind the
  // first element. Accepts duplicates and null (the next AssertValid fails on
  // a null element). Returns 1.
  std::int16_t Append(evoObject* obj);

  // Unlinks the first node holding obj; 0 when obj is not in the list. If the
  // node was the cursor, the cursor becomes null. REQUIRES: obj valid.
  std::int16_t Remove(evoObject* obj);
  std::int16_t RemoveAll();
  // Removes and deletes every element. REQUIRES: no object is held twice.
  std::int16_t DeleteAll();

  void First() { _cur = _first; }
  void Last() { _cur = _last; }
  // Returns the element under the cursor and moves it on; null at the end.
  // Inline: the simulation walks its lists of traders in every offer pass.
  evoObject* Next() {
    if (_cur == nullptr) return nullptr;
    evoObject* obj = _cur->data;
    _cur = _cur->next;
    return obj;
  }
  evoObject* Prev();

  // Puts the cursor on the first node holding obj (null when absent);
  // returns 1 when found. REQUIRES: obj valid.
  std::int16_t Find(evoObject* obj);

  void AssertValid() const override;

 private:
  evoNode* _Find(evoObject* obj) const;
  void _FreeNodes();

  std::int16_t _count = 0;
  evoNode* _first = nullptr;
  evoNode* _cur = nullptr;
  evoNode* _last = nullptr;
};
