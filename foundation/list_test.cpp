/*
 * Checks evoList through its public methods, comparing elements by address. The fixture supplies
 * four items and a Forward helper that walks the list with its own cursor, so each call of Forward
 * also leaves that cursor null. Several tests depend on where the cursor stands after Append,
 * Find, Remove or a full pass.
 */
#include "foundation/list.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

struct Item : evoObject {};

class ListTest : public testing::Test {
 protected:
  // The elements in forward order, through the list's own cursor.
  std::vector<evoObject*> Forward() {
    std::vector<evoObject*> out;
    list.First();
    while (evoObject* o = list.Next()) out.push_back(o);
    return out;
  }

  // Members are destroyed in reverse order, so the list goes first, while the items its destructor
  // validates still exist.
  Item p, q, r, s;
  evoList list;
};

TEST_F(ListTest, EmptyListYieldsNothing) {
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.Prev(), nullptr);
  list.First();
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_EQ(list.IsEmpty(), 1);
  EXPECT_EQ(list.RemoveAll(), 1);
  EXPECT_EQ(list.DeleteAll(), 1);
}

TEST_F(ListTest, AppendKeepsOrderBothWays) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&r);
  EXPECT_EQ(Forward(), (std::vector<evoObject*>{&p, &q, &r}));
  list.Last();
  EXPECT_EQ(list.Prev(), &r);
  EXPECT_EQ(list.Prev(), &q);
  EXPECT_EQ(list.Prev(), &p);
  EXPECT_EQ(list.Prev(), nullptr);
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(ListTest, AppendInsertsAfterTheCursor) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&r);
  list.First();
  list.Append(&s);
  // Append left the cursor on the new node, so Next yields s itself before moving on to q.
  EXPECT_EQ(list.Next(), &s);
  EXPECT_EQ(Forward(), (std::vector<evoObject*>{&p, &s, &q, &r}));
}

TEST_F(ListTest, AppendAfterCompletePassAddsAtTheEnd) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&r);
  // Run only for its effect on the cursor: the pass ends with it null, and the next Append then
  // goes behind r.
  Forward();
  list.Append(&s);
  EXPECT_EQ(Forward(), (std::vector<evoObject*>{&p, &q, &r, &s}));
}

TEST_F(ListTest, FindPlacesTheCursor) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&r);
  EXPECT_EQ(list.Find(&q), 1);
  EXPECT_EQ(list.Next(), &q);
  EXPECT_EQ(list.Next(), &r);
  EXPECT_EQ(list.Next(), nullptr);
  // A failed search sets the cursor to null, so the Next below yields nothing.
  EXPECT_EQ(list.Find(&s), 0);
  EXPECT_EQ(list.Next(), nullptr);
}

TEST_F(ListTest, RemoveUnlinksAndClearsTheCursorOnIt) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&r);
  list.Find(&q);
  EXPECT_EQ(list.Remove(&q), 1);
  EXPECT_EQ(list.Next(), nullptr);  // the cursor was on q
  EXPECT_EQ(list.Remove(&q), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(Forward(), (std::vector<evoObject*>{&p, &r}));
}

TEST_F(ListTest, RemovingTheElementJustReturnedKeepsThePassGoing) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&r);
  std::vector<evoObject*> seen;
  list.First();
  // Next moves the cursor to the successor before it returns, so Remove never deletes the node
  // under the cursor. After r is returned the cursor is null and the loop ends.
  while (evoObject* o = list.Next()) {
    seen.push_back(o);
    list.Remove(o);
  }
  EXPECT_EQ(seen, (std::vector<evoObject*>{&p, &q, &r}));
  EXPECT_EQ(list.IsEmpty(), 1);
}

TEST_F(ListTest, DuplicatesAreRemovedFrontFirst) {
  list.Append(&p);
  list.Append(&q);
  list.Append(&p);
  // From p, q, p the first node goes, leaving q, p; removing the last one would leave p, q.
  list.Remove(&p);
  EXPECT_EQ(Forward(), (std::vector<evoObject*>{&q, &p}));
}

TEST_F(ListTest, CopyIsShallowAndIndependent) {
  list.Append(&p);
  list.Append(&q);
  evoList copy(list);
  // The copy has its own nodes, so this unlinks nothing in the original, and the copy's cursor
  // stays on q.
  copy.Remove(&p);
  EXPECT_EQ(Forward(), (std::vector<evoObject*>{&p, &q}));
  copy.Append(&r);  // the copy's cursor ended on its last node
  copy.First();
  EXPECT_EQ(copy.Next(), &q);
  EXPECT_EQ(copy.Next(), &r);
}

TEST(ListDeleteAllTest, DeletesEveryElement) {
  // Static because a member function of a local class cannot use the automatic variables of the
  // enclosing function.
  static int destroyed = 0;
  struct Counted : evoObject {
    ~Counted() override { ++destroyed; }
  };
  evoList list;
  list.Append(new Counted);
  list.Append(new Counted);
  EXPECT_EQ(list.DeleteAll(), 1);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(list.Count(), 0);
}

TEST(ListDeathTest, NullElementIsCaughtByTheCheck) {
  // The list is built inside the statement, so it exists only in the child process; its destructor
  // validates too and would end the test program itself.
  EXPECT_EXIT(
      {
        evoList list;
        list.Append(nullptr);
        list.AssertValid();
      },
      testing::ExitedWithCode(3), "Assertion failed: node->data, file LIST, line [0-9]+");
}

TEST(ListDeathTest, NullArgumentsAreRefused) {
  evoList list;
  EXPECT_EXIT(list.Remove(nullptr), testing::ExitedWithCode(3), "Assertion failed: obj, file LIST");
  EXPECT_EXIT(list.Find(nullptr), testing::ExitedWithCode(3), "Assertion failed: obj, file LIST");
}

}  // namespace
