// Tests of the linked pointer list: ordering, the cursor, removals, ownership
// and the delegates it calls while links are destroyed (including links that
// item destructors destroy themselves).
#include "engine/templates/KTLinkedP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/case_names.h"

namespace {

using IntList = KTLinkedP<int*>;

// GetFirst answers a reference to the stored pointer, and a vector cannot hold references, so the
// reference is stripped to leave the plain pointer type.
template <class List>
using ElementOf = std::remove_reference_t<decltype(std::declval<List&>().GetFirst())>;

// Relies on GetFirst setting the cursor and GetNext moving it, so keepCursor must be clear:
// otherwise GetNext answers the same neighbour again and the loop does not end. The first null
// answer ends the walk, so a stored null pointer would cut it short. The cursor is gone
// afterwards.
template <class List>
std::vector<ElementOf<List>> ReadForward(List& list) {
  std::vector<ElementOf<List>> items;
  for (auto item = list.GetFirst(); item != nullptr; item = list.GetNext()) items.push_back(item);
  return items;
}

// Walks the backward links from the tail, then reverses the result so that it can be compared with
// the same head-to-tail expectation as ReadForward. It needs keepCursor clear for the same reason.
template <class List>
std::vector<ElementOf<List>> ReadBackward(List& list) {
  std::vector<ElementOf<List>> items;
  for (auto item = list.GetLast(); item != nullptr; item = list.GetPrev()) items.push_back(item);
  std::reverse(items.begin(), items.end());
  return items;
}

// Checks the count and both link directions. Walks, so it moves the cursor.
template <class List>
void ExpectHolds(List& list, const std::vector<ElementOf<List>>& expected) {
  EXPECT_EQ(list.count, static_cast<int>(expected.size()));
  EXPECT_EQ(ReadForward(list), expected);
  EXPECT_EQ(ReadBackward(list), expected);
}

// Distinct pointers whose addresses grow with their index.
struct Pool {
  // A negative index gives null, which lets the case tables write -1 for "no item" and still
  // compare through the pool. There is no upper check: indexes stop at 7.
  int* operator[](int index) { return index < 0 ? nullptr : &values[index]; }

  std::vector<int*> Pick(const std::vector<int>& indexes) {
    std::vector<int*> picked;
    for (int index : indexes) picked.push_back((*this)[index]);
    return picked;
  }

  // In an unsorted list this puts pool[i] at index i, which the index-based expectations below
  // depend on. With keepCursor clear the cursor ends on the last item added. n may be at most 8.
  void Fill(IntList& list, int n) {
    for (int i = 0; i < n; ++i) list.Add((*this)[i]);
  }

  // The tests compare the addresses, not the numbers. The elements are part of the array, so a
  // list holding them must be built with DefaultDeleteNone.
  int values[8] = {};
};

// Parameters print as their case names.
template <class Case>
  requires requires(const Case& c) { c.name; }
// The constraint keeps this template away from parameter types without a name member, such as
// FindCase, which brings its own PrintTo.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Index of the cursor link, -1 when there is none.
int CursorIndex(IntList& list) {
  // Compares links rather than items, so two links holding the same pointer stay distinct.
  // GetLinkedItem leaves the cursor alone, so measuring it does not change it.
  KTLinkedItemP<int*>* cursor = list.GetCurrentLinkedItem();
  if (cursor == nullptr) return -1;
  for (int i = 0; i < list.count; ++i) {
    if (list.GetLinkedItem(i) == cursor) return i;
  }
  // A cursor that matches no listed link gets a value that no case table expects, so the
  // comparison fails instead of passing for "no cursor".
  return -2;
}

// Get moves the cursor only while keepCursor is clear, so the flag is lowered for the call and
// then restored. An index out of range, such as -1, leaves the list without a cursor.
void PlaceCursor(IntList& list, int index) {
  const bool keep = list.keepCursor;
  list.keepCursor = false;
  list.Get(index);
  list.keepCursor = keep;
}

// Pins the object layout: one table pointer, head, tail, cursor and four holders make eight
// pointer-sized slots before count, which is byte 64 where pointers take 8 bytes. Adding or
// reordering a field ahead of count breaks this.
TEST(KTLinkedPLayout, CountFollowsTheTableHeadTailCursorAndFourHolders) {
  IntList list(DefaultDeleteNone, false, true);
  const std::ptrdiff_t offset = reinterpret_cast<char*>(&list.count) - reinterpret_cast<char*>(&list);
  EXPECT_EQ(offset, static_cast<std::ptrdiff_t>(8 * sizeof(void*)));
}

TEST(KTLinkedPEmpty, EveryOperationMisses) {
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  EXPECT_EQ(list.count, 0);
  EXPECT_FALSE(list.keepCursor);
  EXPECT_EQ(list.GetFirst(), nullptr);
  EXPECT_EQ(list.GetLast(), nullptr);
  EXPECT_EQ(list.GetNext(), nullptr);
  EXPECT_EQ(list.GetPrev(), nullptr);
  EXPECT_EQ(list.GetCurrent(), nullptr);
  EXPECT_EQ(list.Get(0), nullptr);
  EXPECT_EQ(list.FindItem(pool[0]), nullptr);
  EXPECT_EQ(list.GetIndex(pool[0]), -1);
  EXPECT_EQ(list.GetLinkedItem(0), nullptr);
  EXPECT_FALSE(list.RemoveCurrent(false));
  EXPECT_FALSE(list.RemoveItem(pool[0], false));
  EXPECT_FALSE(list.Remove(0, false));
  // The insert calls need an existing link to stand next to, so on an empty list they miss rather
  // than create the first link. Add is what starts a list.
  EXPECT_EQ(list.InsertNearCurrent(pool[0], true), nullptr);
  EXPECT_EQ(list.InsertNearIndex(0, pool[0], true), nullptr);
  EXPECT_EQ(list.count, 0);
}

TEST(KTLinkedPAdd, UnsortedKeepsOrderOfAdditionWithTheCursorOnTheNewest) {
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  // Add answers a reference to the slot inside the new link. The reference is kept across two more
  // additions to show that links do not move when the list grows.
  int*& stored = list.Add(pool[2]);
  list.Add(pool[0]);
  int*& newest = list.Add(pool[1]);
  // Compares slot addresses, not pointers, to prove that the cursor is on the very link just
  // added. It has to come before the Get(0) below, which moves the cursor.
  EXPECT_EQ(&newest, &list.GetCurrent());
  EXPECT_EQ(&stored, &list.Get(0));
  ExpectHolds(list, pool.Pick({2, 0, 1}));
}

TEST(KTLinkedPAdd, KeepCursorLeavesTheCursorWhereItWas) {
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  pool.Fill(list, 2);
  PlaceCursor(list, 0);
  list.keepCursor = true;
  list.Add(pool[2]);
  EXPECT_EQ(list.GetCurrent(), pool[0]);
  // Only the count is checked, because a walk needs a moving cursor: with keepCursor set and the
  // cursor on pool[0], GetNext would answer pool[1] for ever.
  EXPECT_EQ(list.count, 3);
}

// The parameter is the list's third constructor argument, the end from which a search starts. The
// resulting order must be the same for both values.
class KTLinkedPSortedAdd : public ::testing::TestWithParam<bool> {};

TEST_P(KTLinkedPSortedAdd, DefaultLessOrdersByAddressAndPutsADuplicateBeforeTheStoredOne) {
  Pool pool;
  IntList list(DefaultDeleteNone, true, GetParam());
  list.Add(pool[2]);
  list.Add(pool[1]);
  list.Add(pool[3]);
  ExpectHolds(list, pool.Pick({1, 2, 3}));

  // Both links will hold pool[2], so their contents cannot tell them apart. The slot address of
  // the stored one is saved first; after the addition the new slot is at index 1 and the old one
  // at index 2.
  int** older = &list.Get(1);
  int** newer = &list.Add(pool[2]);
  EXPECT_EQ(&list.Get(1), newer);
  EXPECT_EQ(&list.Get(2), older);
  ExpectHolds(list, pool.Pick({1, 2, 2, 3}));
}

// With no less delegate no stored item counts as smaller, so each new item stops at the head: 0,
// then 1 0, then 2 1 0. Searching from the tail has to give the same result.
TEST_P(KTLinkedPSortedAdd, EmptyLessPutsEveryNewItemFirst) {
  Pool pool;
  IntList list(DefaultDeleteNone, true, GetParam());
  list.RegisterLessFunc(IntList::CompareFunc());
  pool.Fill(list, 3);
  ExpectHolds(list, pool.Pick({2, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(BothSearchDirections, KTLinkedPSortedAdd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FromHead" : "FromTail"; });

// The key decides order and equality, while the id tells items with equal keys apart.
struct Keyed {
  int key;
  int id;
};

// The compare delegate hands over items as void pointers, so the casts hold only when it is
// registered on a list of Keyed pointers.
bool KeyLess(void* a, void* b) { return static_cast<Keyed*>(a)->key < static_cast<Keyed*>(b)->key; }
bool KeyEqual(void* a, void* b) { return static_cast<Keyed*>(a)->key == static_cast<Keyed*>(b)->key; }

using KeyedList = KTLinkedP<Keyed*>;

struct SortedAddCase {
  const char* name;
  std::vector<int> keys;        // added in this order; the id is the position
  std::vector<int> expectedIds; // head to tail
};

class KTLinkedPSortedAddByKey : public ::testing::TestWithParam<std::tuple<SortedAddCase, bool>> {};

// After every smaller item, before every equal or greater one: equal keys end
// up newest first, whichever end the search starts from.
TEST_P(KTLinkedPSortedAddByKey, PlacesAfterSmallerAndBeforeEqualItems) {
  const auto& [c, fromHead] = GetParam();
  std::vector<Keyed> items;
  for (int id = 0; id < static_cast<int>(c.keys.size()); ++id) items.push_back({c.keys[id], id});
  KeyedList list(DefaultDeleteNone, true, fromHead);
  list.RegisterLessFunc(KeyedList::CompareFunc(&KeyLess));
  // Pointers are taken only once the vector is full, since growing it could move the elements and
  // leave the list with dangling pointers.
  for (Keyed& item : items) list.Add(&item);

  std::vector<int> ids;
  for (Keyed* item : ReadForward(list)) ids.push_back(item->id);
  EXPECT_EQ(ids, c.expectedIds);
  // The ids above prove only the forward links; this compares the backward links with them.
  EXPECT_EQ(ReadBackward(list), ReadForward(list));
}

// Mixed adds keys 3 1 2 1 3 2 1 as ids 0 to 6. After the first four the order is 3 1 2 0; id 4
// goes before id 0, id 5 before id 2 and id 6 to the head, giving 6 3 1 5 2 4 0.
INSTANTIATE_TEST_SUITE_P(
    Sequences, KTLinkedPSortedAddByKey,
    ::testing::Combine(::testing::Values(SortedAddCase{"Ascending", {1, 2, 3}, {0, 1, 2}},
                                         SortedAddCase{"Descending", {3, 2, 1}, {2, 1, 0}},
                                         SortedAddCase{"AllEqual", {5, 5, 5}, {2, 1, 0}},
                                         SortedAddCase{"Mixed", {3, 1, 2, 1, 3, 2, 1}, {6, 3, 1, 5, 2, 4, 0}}),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "FromHead" : "FromTail");
    });

// Covers both halves of the index walk and the boundary between them.
TEST(KTLinkedPGet, EveryIndexAnswersItsItemAndPlacesTheCursor) {
  // Lengths 0 to 7 cover empty, odd and even lists. The pool has eight items, so one stays unused
  // even at the longest length.
  for (int n = 0; n <= 7; ++n) {
    SCOPED_TRACE(n);
    Pool pool;
    IntList list(DefaultDeleteNone, false, true);
    pool.Fill(list, n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(list.Get(i), pool[i]);
      EXPECT_EQ(list.GetCurrent(), pool[i]);
      EXPECT_EQ(CursorIndex(list), i);
    }
    // The loop above left the cursor on the last item when n is above zero, so a null cursor here
    // shows that a missed Get clears it rather than leaving it.
    for (int outside : {-1, n}) {
      EXPECT_EQ(list.Get(outside), nullptr);
      EXPECT_EQ(list.GetCurrentLinkedItem(), nullptr);
      EXPECT_EQ(list.GetLinkedItem(outside), nullptr);
    }
  }
}

// One read operation with its start position and outcome. Every case runs twice, with keepCursor
// clear and set; the flag may change where the cursor ends but not the answer.
struct ReadCase {
  const char* name;
  int cursorBefore;  // -1: no cursor
  std::function<int*(IntList&, Pool&)> read;
  int expectedAnswer;  // -1: the junk element
  int expectedCursor;  // with keep-cursor clear; -1: none
};

class KTLinkedPReading : public ::testing::TestWithParam<std::tuple<ReadCase, bool>> {};

// Five items p0..p4; p5 is never in the list.
TEST_P(KTLinkedPReading, AnswersAndMovesTheCursorUnlessKeepCursorIsSet) {
  const auto& [c, keepCursor] = GetParam();
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  pool.Fill(list, 5);
  PlaceCursor(list, c.cursorBefore);
  list.keepCursor = keepCursor;

  EXPECT_EQ(c.read(list, pool), pool[c.expectedAnswer]);
  // With keepCursor set the cursor must stay put even when the read misses and would otherwise
  // clear it. CursorIndex does not depend on the flag, so it works in both runs.
  EXPECT_EQ(CursorIndex(list), keepCursor ? c.cursorBefore : c.expectedCursor);
  EXPECT_EQ(list.count, 5);
}

// Misses differ in what they do to the cursor. Running off an end, a failed FindItem and a Get out
// of range clear it, while GetNextOf and GetPrevOf for an absent item leave it: GetNextOfAbsent
// starts and ends at 1, but FindItemAbsent goes from 1 to none.
INSTANTIATE_TEST_SUITE_P(
    Operations, KTLinkedPReading,
    ::testing::Combine(
        ::testing::Values(
            ReadCase{"GetFirst", 2, [](IntList& l, Pool&) { return l.GetFirst(); }, 0, 0},
            ReadCase{"GetLast", 2, [](IntList& l, Pool&) { return l.GetLast(); }, 4, 4},
            ReadCase{"GetNext", 2, [](IntList& l, Pool&) { return l.GetNext(); }, 3, 3},
            ReadCase{"GetNextPastTheTail", 4, [](IntList& l, Pool&) { return l.GetNext(); }, -1, -1},
            ReadCase{"GetNextWithoutCursor", -1, [](IntList& l, Pool&) { return l.GetNext(); }, -1, -1},
            ReadCase{"GetPrev", 2, [](IntList& l, Pool&) { return l.GetPrev(); }, 1, 1},
            ReadCase{"GetPrevBeforeTheHead", 0, [](IntList& l, Pool&) { return l.GetPrev(); }, -1, -1},
            ReadCase{"GetPrevWithoutCursor", -1, [](IntList& l, Pool&) { return l.GetPrev(); }, -1, -1},
            ReadCase{"GetNextOf", 4, [](IntList& l, Pool& p) { return l.GetNextOf(p[1]); }, 2, 2},
            ReadCase{"GetNextOfTheTail", 1, [](IntList& l, Pool& p) { return l.GetNextOf(p[4]); }, -1, -1},
            ReadCase{"GetNextOfAbsent", 1, [](IntList& l, Pool& p) { return l.GetNextOf(p[5]); }, -1, 1},
            ReadCase{"GetPrevOf", 0, [](IntList& l, Pool& p) { return l.GetPrevOf(p[3]); }, 2, 2},
            ReadCase{"GetPrevOfTheHead", 3, [](IntList& l, Pool& p) { return l.GetPrevOf(p[0]); }, -1, -1},
            ReadCase{"GetPrevOfAbsent", 3, [](IntList& l, Pool& p) { return l.GetPrevOf(p[5]); }, -1, 3},
            ReadCase{"FindItem", 0, [](IntList& l, Pool& p) { return l.FindItem(p[3]); }, 3, 3},
            ReadCase{"FindItemAbsent", 1, [](IntList& l, Pool& p) { return l.FindItem(p[5]); }, -1, -1},
            ReadCase{"Get", 0, [](IntList& l, Pool&) { return l.Get(3); }, 3, 3},
            ReadCase{"GetAtCount", 1, [](IntList& l, Pool&) { return l.Get(5); }, -1, -1},
            ReadCase{"GetNegative", 1, [](IntList& l, Pool&) { return l.Get(-1); }, -1, -1},
            ReadCase{"GetCurrent", 2, [](IntList& l, Pool&) { return l.GetCurrent(); }, 2, 2},
            ReadCase{"GetCurrentWithoutCursor", -1, [](IntList& l, Pool&) { return l.GetCurrent(); }, -1, -1}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "KeepCursor" : "");
    });

// These calls answer a link or a position instead of an item, and they leave the cursor alone
// although keepCursor is clear. Helpers that inspect the list during a test depend on that.
TEST(KTLinkedPReading, LinkAndIndexQueriesLeaveTheCursor) {
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  pool.Fill(list, 5);
  PlaceCursor(list, 1);
  EXPECT_EQ(list.GetIndex(pool[3]), 3);
  EXPECT_EQ(list.GetIndex(pool[5]), -1);
  EXPECT_EQ(list.FindLinkedItem(pool[3]), list.GetLinkedItem(3));
  EXPECT_EQ(list.FindLinkedItem(pool[5]), nullptr);
  EXPECT_EQ(list.GetLinkedItem(5), nullptr);
  EXPECT_EQ(CursorIndex(list), 1);
}

TEST(KTLinkedPReading, AWalkVisitsEveryItemAndEndsWithoutCursor) {
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  pool.Fill(list, 4);
  EXPECT_EQ(ReadForward(list), pool.Pick({0, 1, 2, 3}));
  EXPECT_EQ(list.GetCurrent(), nullptr);
  // Without a cursor GetNext keeps answering null; it does not start again at the head.
  EXPECT_EQ(list.GetNext(), nullptr);
}

struct FindCase {
  bool searchFromHead;
  int expectedFoundId;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << (c.searchFromHead ? "FromHead" : "FromTail"); }

class KTLinkedPFind : public ::testing::TestWithParam<FindCase> {};

// Keys 1, 2, 1, 3: the two items of key 1 tell the search directions apart.
TEST_P(KTLinkedPFind, FindsTheFirstEqualItemFromItsEndWhileGetIndexCountsFromTheHead) {
  std::vector<Keyed> items = {{1, 0}, {2, 1}, {1, 2}, {3, 3}};
  KeyedList list(DefaultDeleteNone, false, GetParam().searchFromHead);
  list.RegisterEqualFunc(KeyedList::CompareFunc(&KeyEqual));
  for (Keyed& item : items) list.Add(&item);
  // The probe is not in the list, so a match can come only from the registered key comparison and
  // not from the address.
  Keyed probe{1, -1};

  Keyed* found = list.FindItem(&probe);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, GetParam().expectedFoundId);
  // GetIndex answers 0 in both runs, even when FindItem starts from the tail and finds id 2,
  // because positions are counted from the head.
  EXPECT_EQ(list.GetIndex(&probe), 0);

  // RemoveItem has to take the same item that FindItem found. The other item of key 1 then
  // remains: from the head id 0 goes and 2 - 0 = 2 is left, from the tail id 2 goes and 2 - 2 = 0
  // is left.
  EXPECT_TRUE(list.RemoveItem(&probe, false));
  found = list.FindItem(&probe);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, 2 - GetParam().expectedFoundId);
}

INSTANTIATE_TEST_SUITE_P(BothSearchDirections, KTLinkedPFind,
                         ::testing::Values(FindCase{true, 0}, FindCase{false, 2}),
                         test_support::ByPrintedCase());

// Without an equality delegate even the identical pointer does not match, so the calls that look
// an item up before acting, RemoveItem and InsertNearItem, miss too and change nothing.
TEST(KTLinkedPFind, EmptyEqualityMatchesNothing) {
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  pool.Fill(list, 3);
  list.RegisterEqualFunc(IntList::CompareFunc());
  EXPECT_EQ(list.FindItem(pool[1]), nullptr);
  EXPECT_EQ(list.GetIndex(pool[1]), -1);
  EXPECT_FALSE(list.RemoveItem(pool[1], false));
  EXPECT_EQ(list.InsertNearItem(pool[1], pool[5], true), nullptr);
  EXPECT_EQ(list.count, 3);
}

enum class RemoveBy { Current, Item, Index };

// One removal with its start and outcome. The expected cursor is named by item and not by
// position: after item 2 is removed, item 3 is expected although it now stands at index 2.
struct RemoveCase {
  const char* name;
  int cursorBefore;
  RemoveBy by;
  int target;  // item index for Item, link index for Index
  bool advance;
  bool keepCursor;
  bool expectedResult;
  std::vector<int> expectedItems;
  int expectedCursorItem;  // -1: none
};

class KTLinkedPRemove : public ::testing::TestWithParam<RemoveCase> {};

TEST_P(KTLinkedPRemove, UnlinksAndMovesTheCursor) {
  const RemoveCase& c = GetParam();
  Pool pool;
  IntList list(DefaultDeleteNone, false, true);
  pool.Fill(list, 5);
  PlaceCursor(list, c.cursorBefore);
  list.keepCursor = c.keepCursor;

  bool result = false;
  switch (c.by) {
    case RemoveBy::Current: result = list.RemoveCurrent(c.advance); break;
    case RemoveBy::Item: result = list.RemoveItem(pool[c.target], c.advance); break;
    case RemoveBy::Index: result = list.Remove(c.target, c.advance); break;
  }
  EXPECT_EQ(result, c.expectedResult);
  // The cursor is checked before ExpectHolds, whose walks move it. GetCurrent works whatever
  // keepCursor says, but the walks do not, hence the flag is cleared next.
  EXPECT_EQ(list.GetCurrent(), pool[c.expectedCursorItem]);
  list.keepCursor = false;
  ExpectHolds(list, pool.Pick(c.expectedItems));
}

// When the cursor's own link goes, the cursor moves to the next link. At the tail there is none:
// without advance it falls back from 4 to 3, with advance it ends up nowhere. Removing another
// link, or missing, leaves it alone. keepCursor cannot hold it on a removed link, so the last case
// still expects 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, KTLinkedPRemove,
    ::testing::Values(
        RemoveCase{"CurrentMiddle", 2, RemoveBy::Current, 0, false, false, true, {0, 1, 3, 4}, 3},
        RemoveCase{"CurrentMiddleAdvance", 2, RemoveBy::Current, 0, true, false, true, {0, 1, 3, 4}, 3},
        RemoveCase{"CurrentTail", 4, RemoveBy::Current, 0, false, false, true, {0, 1, 2, 3}, 3},
        RemoveCase{"CurrentTailAdvance", 4, RemoveBy::Current, 0, true, false, true, {0, 1, 2, 3}, -1},
        RemoveCase{"CurrentHead", 0, RemoveBy::Current, 0, false, false, true, {1, 2, 3, 4}, 1},
        RemoveCase{"NoCurrent", -1, RemoveBy::Current, 0, false, false, false, {0, 1, 2, 3, 4}, -1},
        RemoveCase{"ItemNotTheCursor", 3, RemoveBy::Item, 1, true, false, true, {0, 2, 3, 4}, 3},
        RemoveCase{"ItemUnderTheCursor", 3, RemoveBy::Item, 3, true, false, true, {0, 1, 2, 4}, 4},
        RemoveCase{"ItemAbsent", 3, RemoveBy::Item, 5, false, false, false, {0, 1, 2, 3, 4}, 3},
        RemoveCase{"IndexHead", 2, RemoveBy::Index, 0, false, false, true, {1, 2, 3, 4}, 2},
        RemoveCase{"IndexTailUnderTheCursor", 4, RemoveBy::Index, 4, false, false, true, {0, 1, 2, 3}, 3},
        RemoveCase{"IndexAtCount", 1, RemoveBy::Index, 5, false, false, false, {0, 1, 2, 3, 4}, 1},
        RemoveCase{"IndexNegative", 1, RemoveBy::Index, -1, false, false, false, {0, 1, 2, 3, 4}, 1},
        RemoveCase{"KeepCursorStillMovesIt", 4, RemoveBy::Current, 0, false, true, true, {0, 1, 2, 3}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

enum class InsertNear { Item, Current, Index };

// One insertion next to an item, the cursor or an index. The expected list also says whether it
// succeeds: four entries mean inserted, three mean a miss.
struct InsertCase {
  const char* name;
  int cursorBefore;
  InsertNear near;
  int target;  // item index for Item, link index for Index
  bool after;
  std::vector<int> expectedItems;  // 5 is the inserted item; unchanged on a miss
};

class KTLinkedPInsert : public ::testing::TestWithParam<std::tuple<InsertCase, bool, bool>> {};

// p0..p2 in the list, p5 inserted. The sorted flag plays no part: p5, the
// greatest address, lands wherever it is put.
TEST_P(KTLinkedPInsert, InsertsNextToTheLinkOrMisses) {
  const auto& [c, sorted, keepCursor] = GetParam();
  Pool pool;
  IntList list(DefaultDeleteNone, sorted, true);
  // Adding in rising address order gives 0 1 2 whether or not the list is sorted, so both runs
  // start from the same state.
  pool.Fill(list, 3);
  PlaceCursor(list, c.cursorBefore);
  list.keepCursor = keepCursor;
  int* const cursorBefore = list.GetCurrent();

  // The insert calls answer a reference to a slot. Its address is kept so that the cursor's slot
  // can be compared with it later; on a miss the slot answered holds null.
  int** answer = nullptr;
  switch (c.near) {
    case InsertNear::Item: answer = &list.InsertNearItem(pool[c.target], pool[5], c.after); break;
    case InsertNear::Current: answer = &list.InsertNearCurrent(pool[5], c.after); break;
    case InsertNear::Index: answer = &list.InsertNearIndex(c.target, pool[5], c.after); break;
  }
  const bool inserted = c.expectedItems.size() == 4;
  EXPECT_EQ(*answer, inserted ? pool[5] : nullptr);
  // A successful insertion puts the cursor on the new link unless keepCursor is set. A miss leaves
  // the cursor alone in either mode.
  if (inserted && !keepCursor) {
    EXPECT_EQ(&list.GetCurrent(), answer);
  } else {
    EXPECT_EQ(list.GetCurrent(), cursorBefore);
  }
  list.keepCursor = false;
  ExpectHolds(list, pool.Pick(c.expectedItems));
}

// An index must name an existing link, so index 3 of a three-item list misses instead of
// appending; index 2 with after set is what appends. NearAbsentItem looks for item 6, because item
// 5 is the one being inserted.
INSTANTIATE_TEST_SUITE_P(
    Cases, KTLinkedPInsert,
    ::testing::Combine(
        ::testing::Values(InsertCase{"BeforeItem", 2, InsertNear::Item, 1, false, {0, 5, 1, 2}},
                          InsertCase{"AfterItem", 2, InsertNear::Item, 1, true, {0, 1, 5, 2}},
                          InsertCase{"BeforeTheHeadItem", 2, InsertNear::Item, 0, false, {5, 0, 1, 2}},
                          InsertCase{"AfterTheTailItem", 0, InsertNear::Item, 2, true, {0, 1, 2, 5}},
                          InsertCase{"NearAbsentItem", 1, InsertNear::Item, 6, true, {0, 1, 2}},
                          InsertCase{"AfterCurrent", 0, InsertNear::Current, 0, true, {0, 5, 1, 2}},
                          InsertCase{"BeforeCurrent", 2, InsertNear::Current, 0, false, {0, 1, 5, 2}},
                          InsertCase{"WithoutCurrent", -1, InsertNear::Current, 0, true, {0, 1, 2}},
                          InsertCase{"BeforeIndexZero", 1, InsertNear::Index, 0, false, {5, 0, 1, 2}},
                          InsertCase{"AfterLastIndex", 1, InsertNear::Index, 2, true, {0, 1, 2, 5}},
                          InsertCase{"AtCount", 1, InsertNear::Index, 3, false, {0, 1, 2}},
                          InsertCase{"AtNegativeIndex", 1, InsertNear::Index, -1, true, {0, 1, 2}}),
        ::testing::Bool(), ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Sorted" : "") +
             (std::get<2>(info.param) ? "KeepCursor" : "");
    });

// Owned items record what the list looked like when they were deleted.
class Tracked;
using TrackedList = KTLinkedP<Tracked*>;

// A snapshot taken inside an item's destructor or the became-empty delegate, so it shows what code
// called at that moment would see of the list.
struct Event {
  int id;  // kBecameEmpty for the became-empty notice
  int count;
  bool stillListed;
  bool anyLinkReachable;
};

// Item ids start at 0, so -1 cannot be taken for an item.
constexpr int kBecameEmpty = -1;

class Tracker {
 public:
  explicit Tracker(TrackedList* list) : list_(list) {}

  // Runs while the list is in the middle of a removal, so it uses only calls that leave the cursor
  // alone. It probes as many indexes as count claims, even when those links can no longer be
  // reached. The became-empty notice passes a null item, which is not found and so reads as not
  // listed.
  void Record(int id, void* item) {
    bool reachable = false;
    for (int i = 0; i < list_->count; ++i) reachable = reachable || list_->GetLinkedItem(i) != nullptr;
    events.push_back({id, list_->count, list_->GetIndex(static_cast<Tracked*>(item)) != -1, reachable});
  }

  void BecameEmpty() { Record(kBecameEmpty, nullptr); }

  // Binds the delegate to this tracker, which must therefore be alive whenever the list may become
  // empty. Item events are recorded without this call.
  void Watch() { list_->RegisterEmptyFunc(TrackedList::EmptyFunc(this, &Tracker::BecameEmpty)); }

  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const Event& e : events) ids.push_back(e.id);
    return ids;
  }

  std::vector<Event> events;

 private:
  TrackedList* list_;
};

// Like an engine object, it may hold a link of its list and destroy it when
// it dies.
class Tracked {
 public:
  Tracked() = default;
  Tracked(Tracker* tracker, int id) : tracker(tracker), id(id) {}
  // Records before it destroys the other link, so an item's event comes ahead of that of the item
  // it takes along. Destroying a link also deletes the item it carries, so these destructors can
  // nest.
  virtual ~Tracked() {
    if (tracker != nullptr) tracker->Record(id, this);
    delete linkToDestroy;
  }

  Tracker* tracker = nullptr;
  int id = 0;
  KTLinkedItemP<Tracked*>* linkToDestroy = nullptr;
};

// Sets its flag only if deletion through a Tracked pointer reaches the derived destructor.
class DerivedTracked : public Tracked {
 public:
  DerivedTracked(Tracker* tracker, int id, bool* destroyed) : Tracked(tracker, id), destroyed_(destroyed) {}
  ~DerivedTracked() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

class OwningListTest : public ::testing::Test {
 protected:
  void Fill(int n) {
    for (int id = 0; id < n; ++id) list_.Add(new Tracked(&tracker_, id));
  }

  // Goes through Get, so it also moves the cursor to that item. Tests that care about the cursor
  // must allow for this.
  Tracked* Item(int index) { return list_.Get(index); }

  std::vector<int> Ids() {
    std::vector<int> ids;
    for (Tracked* item : ReadForward(list_)) ids.push_back(item->id);
    return ids;
  }

  // Declared first so that it outlives the items the list deletes.
  Tracker tracker_{&list_};
  // The tracker receives this member's address before the list is constructed, so its constructor
  // may store the pointer but must not call the list.
  TrackedList list_{DefaultDeleteObject, false, true};
};

TEST_F(OwningListTest, RemovalDeletesTheItemAfterItLeftTheList) {
  Fill(3);
  tracker_.Watch();
  ASSERT_TRUE(list_.RemoveItem(Item(1), false));
  // Exactly one event although the tracker is watching: two items remain, so no became-empty
  // notice may follow.
  ASSERT_EQ(tracker_.events.size(), 1u);
  EXPECT_EQ(tracker_.events[0].id, 1);
  EXPECT_EQ(tracker_.events[0].count, 2);
  EXPECT_FALSE(tracker_.events[0].stillListed);
  EXPECT_EQ(Ids(), (std::vector<int>{0, 2}));
}

TEST_F(OwningListTest, DeletesThroughAVirtualDestructor) {
  bool destroyed = false;
  list_.Add(new DerivedTracked(&tracker_, 7, &destroyed));
  list_.RemoveCurrent(false);
  EXPECT_TRUE(destroyed);
}

// Six items, so that the index probes of the item destructors (the count
// still counts links the head no longer reaches) walk from both ends.
TEST_F(OwningListTest, ClearDeletesHeadToTailWhileTheListReadsEmpty) {
  Fill(6);
  // Gives the list a cursor in the middle, so that the null check after Clear proves that it was
  // dropped.
  list_.Get(1);
  tracker_.Watch();
  list_.Clear();

  EXPECT_EQ(tracker_.Ids(), (std::vector<int>{0, 1, 2, 3, 4, 5, kBecameEmpty}));
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    // The count drops before each item is deleted: the first destructor of six sees 5, the last
    // sees 0.
    EXPECT_EQ(tracker_.events[k].count, 5 - k);
    EXPECT_FALSE(tracker_.events[k].stillListed);
    EXPECT_FALSE(tracker_.events[k].anyLinkReachable);
  }
  EXPECT_EQ(list_.GetCurrentLinkedItem(), nullptr);
  ExpectHolds(list_, {});

  // A cleared list must accept items again, with its head, tail and cursor properly reset.
  list_.Add(new Tracked(&tracker_, 9));
  EXPECT_EQ(Ids(), std::vector<int>{9});
}

TEST_F(OwningListTest, BecameEmptyRunsOnceAfterTheLastItemLeavesByAnyPath) {
  const std::vector<std::pair<const char*, std::function<void(TrackedList&)>>> paths = {
      {"RemoveItem", [](TrackedList& l) { l.RemoveItem(l.GetFirst(), false); }},
      {"RemoveCurrent", [](TrackedList& l) { l.RemoveCurrent(false); }},
      {"RemoveCurrentAdvance", [](TrackedList& l) { l.RemoveCurrent(true); }},
      {"Remove", [](TrackedList& l) { l.Remove(0, true); }},
      {"Clear", [](TrackedList& l) { l.Clear(); }},
      {"DestroyLink", [](TrackedList& l) { delete l.GetLinkedItem(0); }},
  };
  for (const auto& [name, removeLast] : paths) {
    SCOPED_TRACE(name);
    // Here the tracker is destroyed before the list. That works because the list is empty by then,
    // and an empty list calls no delegate when it is destroyed.
    TrackedList list(DefaultDeleteObject, false, true);
    Tracker tracker(&list);
    tracker.Watch();
    list.Add(new Tracked(&tracker, 0));
    list.Add(new Tracked(&tracker, 1));
    // Going from two items to one must not raise the notice, so item 1 is followed directly by
    // item 0 in the expected events.
    list.RemoveItem(list.GetLast(), false);
    // Puts the cursor on the remaining item, which the two RemoveCurrent paths need.
    list.GetFirst();
    removeLast(list);
    EXPECT_EQ(tracker.Ids(), (std::vector<int>{1, 0, kBecameEmpty}));
    EXPECT_EQ(tracker.events.back().count, 0);
  }
}

TEST_F(OwningListTest, BecameEmptyRunsEachTimeTheCountDropsToZeroAndNeverOnAnEmptyList) {
  tracker_.Watch();
  list_.Clear();
  EXPECT_TRUE(tracker_.events.empty());
  for (int round = 0; round < 2; ++round) {
    Fill(1);
    list_.Clear();
  }
  EXPECT_EQ(tracker_.Ids(), (std::vector<int>{0, kBecameEmpty, 0, kBecameEmpty}));

  // An empty delegate replaces the tracker's, so the final Clear ends with the deletion of item 0
  // and no notice after it.
  list_.RegisterEmptyFunc(TrackedList::EmptyFunc());
  Fill(1);
  list_.Clear();
  EXPECT_EQ(tracker_.events.back().id, 0);
}

TEST(KTLinkedPDestructor, DeletesOwnedItemsAndReportsEmptyOnlyWhenItHadItems) {
  for (int n : {0, 2}) {
    SCOPED_TRACE(n);
    // The list is on the heap so that it can be destroyed while the tracker still lives. The
    // tracker queries the list from inside the list's destructor, so its counting and lookup calls
    // must still work there.
    auto* list = new TrackedList(DefaultDeleteObject, false, true);
    Tracker tracker(list);
    tracker.Watch();
    for (int id = 0; id < n; ++id) list->Add(new Tracked(&tracker, id));
    delete list;
    EXPECT_EQ(tracker.Ids(), n == 0 ? std::vector<int>{} : (std::vector<int>{0, 1, kBecameEmpty}));
  }
}

// The destructor counts without a null check, so every element needs its counter set before the
// array is deleted.
struct ArrayItem {
  ~ArrayItem() { ++*destroyed; }
  int* destroyed = nullptr;
};

TEST(KTLinkedPDeleteTypes, ArraysAreDeletedWholeWithEveryElementDestroyed) {
  int destroyed = 0;
  KTLinkedP<ArrayItem*> list(DefaultDeleteArray, false, true);
  for (int i = 0; i < 2; ++i) {
    ArrayItem* array = new ArrayItem[3];
    for (int k = 0; k < 3; ++k) array[k].destroyed = &destroyed;
    list.Add(array);
  }
  // The cursor is on the newest array, so this deletes one array of three elements; Clear then
  // deletes the other and brings the total to 6.
  list.RemoveCurrent(false);
  EXPECT_EQ(destroyed, 3);
  list.Clear();
  EXPECT_EQ(destroyed, 6);
}

TEST(KTLinkedPDeleteTypes, NoneAndUnknownTypesNeverDelete) {
  for (int type : {0, 3, -1}) {
    SCOPED_TRACE(type);
    // These items are local objects, so a list that deleted one would free memory that did not
    // come from new.
    Tracked items[3];
    auto* list = new TrackedList(static_cast<DefaultDeleteType>(type), false, true);
    Tracker tracker(list);
    for (Tracked& item : items) {
      item.tracker = &tracker;
      list->Add(&item);
    }
    list->RemoveCurrent(false);
    list->Clear();
    // Leaves one item for the list's destructor, so that removal, Clear and destruction are all
    // shown to spare the items.
    list->Add(&items[0]);
    delete list;
    EXPECT_TRUE(tracker.events.empty());
    // The tracker is destroyed before the items, being declared after them, and its list is
    // already deleted. Their destructors must not report to it.
    for (Tracked& item : items) item.tracker = nullptr;
  }
}

struct DestroyLinkCase {
  const char* name;
  int link;
  int cursorBefore;
  std::vector<int> expectedIds;
  int expectedCursorId;  // -1: none
};

class KTLinkedPDestroyLink : public OwningListTest, public ::testing::WithParamInterface<DestroyLinkCase> {};

// As an engine object leaves a list by destroying the link that carries it.
TEST_P(KTLinkedPDestroyLink, RemovesAndDeletesItsItemKeepingTheListRight) {
  const DestroyLinkCase& c = GetParam();
  Fill(4);
  // Also takes -1, which clears the cursor for the last case.
  list_.Get(c.cursorBefore);
  // The link takes itself out of its list: it repairs its neighbours, the count and the cursor,
  // and deletes its item, with no call on the list.
  delete list_.GetLinkedItem(c.link);

  EXPECT_EQ(tracker_.Ids(), std::vector<int>{c.link});
  // Read before Ids and ReadBackward, whose walks move the cursor.
  Tracked* cursor = list_.GetCurrent();
  EXPECT_EQ(cursor == nullptr ? -1 : cursor->id, c.expectedCursorId);
  EXPECT_EQ(list_.count, 3);
  EXPECT_EQ(Ids(), c.expectedIds);
  std::vector<int> backward;
  for (Tracked* item : ReadBackward(list_)) backward.push_back(item->id);
  EXPECT_EQ(backward, c.expectedIds);
}

// The cursor follows the same rule as RemoveCurrent without advance: to the next link, or to the
// previous one at the tail. Destroying link 3 under the cursor leaves it on id 2.
INSTANTIATE_TEST_SUITE_P(Cases, KTLinkedPDestroyLink,
                         ::testing::Values(DestroyLinkCase{"HeadUnderTheCursor", 0, 0, {1, 2, 3}, 1},
                                           DestroyLinkCase{"MiddleBesideTheCursor", 2, 1, {0, 1, 3}, 1},
                                           DestroyLinkCase{"MiddleUnderTheCursor", 1, 1, {0, 2, 3}, 2},
                                           DestroyLinkCase{"TailUnderTheCursor", 3, 3, {0, 1, 2}, 2},
                                           DestroyLinkCase{"TailWithoutCursor", 3, -1, {0, 1, 2}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReentrantCase {
  const char* name;
  std::vector<std::pair<int, int>> destroys;  // item id -> id whose link it destroys
  std::vector<int> expectedOrder;
};

class KTLinkedPReentrantClear : public OwningListTest, public ::testing::WithParamInterface<ReentrantCase> {
 protected:
  // Looks up every link before anything is destroyed, while the ids still equal the indexes.
  void Wire() {
    for (auto [killer, victim] : GetParam().destroys) {
      Item(killer)->linkToDestroy = list_.GetLinkedItem(victim);
    }
  }
};

// Item destructors destroy other links of the list being cleared, as engine
// objects that hold the links carrying them do.
TEST_P(KTLinkedPReentrantClear, SurvivesItemsDestroyingLinksOfTheSameList) {
  Fill(4);
  Wire();
  tracker_.Watch();
  list_.Clear();

  std::vector<int> expected = GetParam().expectedOrder;
  expected.push_back(kBecameEmpty);
  EXPECT_EQ(tracker_.Ids(), expected);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // A nested destruction lowers the count before the victim's destructor runs, so event k sees 3
    // - k whatever the order of deletion.
    EXPECT_EQ(tracker_.events[k].count, 3 - k);
    EXPECT_FALSE(tracker_.events[k].anyLinkReachable);
  }
  ExpectHolds(list_, {});
}

// Runs the same wiring through the list's destructor. No became-empty delegate is registered here,
// so the expected order is compared as it stands.
TEST_P(KTLinkedPReentrantClear, SurvivesTheSameWhenTheListIsDestroyed) {
  auto* list = new TrackedList(DefaultDeleteObject, false, true);
  Tracker tracker(list);
  for (int id = 0; id < 4; ++id) list->Add(new Tracked(&tracker, id));
  for (auto [killer, victim] : GetParam().destroys) {
    list->Get(killer)->linkToDestroy = list->GetLinkedItem(victim);
  }
  delete list;
  EXPECT_EQ(tracker.Ids(), GetParam().expectedOrder);
}

// The wiring aims at links that a clearing loop may hold on to. In NextLink a next pointer saved
// before item 0 is deleted would dangle. In JumpingChain item 0 takes 2, which takes 3, and the
// loop must then still find 1. In LastLinkDiesNested nothing is left to continue with after item
// 2.
INSTANTIATE_TEST_SUITE_P(Cases, KTLinkedPReentrantClear,
                         ::testing::Values(ReentrantCase{"NextLink", {{0, 1}}, {0, 1, 2, 3}},
                                           ReentrantCase{"TailFromHead", {{0, 3}}, {0, 3, 1, 2}},
                                           ReentrantCase{"TailFromMiddle", {{1, 3}}, {0, 1, 3, 2}},
                                           ReentrantCase{"Chain", {{0, 1}, {1, 2}, {2, 3}}, {0, 1, 2, 3}},
                                           ReentrantCase{"JumpingChain", {{0, 2}, {2, 3}}, {0, 2, 3, 1}},
                                           ReentrantCase{"LastLinkDiesNested", {{2, 3}}, {0, 1, 2, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OwningListTest, RemovingAnItemThatDestroysAnotherLinkKeepsTheListRight) {
  Fill(4);
  Item(0)->linkToDestroy = list_.GetLinkedItem(1);
  list_.Get(1);
  // The Item(0) argument puts the cursor on link 0. Removing that link sends the cursor to link 1,
  // which the destructor of item 0 destroys in turn, so it must end on id 2 and not on a freed
  // link.
  EXPECT_TRUE(list_.RemoveItem(Item(0), false));
  EXPECT_EQ(tracker_.Ids(), (std::vector<int>{0, 1}));
  ASSERT_NE(list_.GetCurrent(), nullptr);
  EXPECT_EQ(list_.GetCurrent()->id, 2);
  EXPECT_EQ(list_.count, 2);
  EXPECT_EQ(Ids(), (std::vector<int>{2, 3}));
}

// An owner may destroy the list from its became-empty delegate; nothing may
// touch the list afterwards (the sanitizer build catches any access).
class SelfDestroyingOwner {
 public:
  SelfDestroyingOwner() : list(new TrackedList(DefaultDeleteObject, false, true)) {
    list->RegisterEmptyFunc(TrackedList::EmptyFunc(this, &SelfDestroyingOwner::Destroy));
  }
  // Runs inside a call on the list it deletes. The pointer is cleared only after the delete, so
  // the list's destructor must not raise the notice again, or this would delete the list twice.
  void Destroy() {
    delete list;
    list = nullptr;
  }

  TrackedList* list;
};

TEST(KTLinkedPBecameEmpty, MayDestroyTheListOnEveryPath) {
  const std::vector<std::pair<const char*, std::function<bool(TrackedList&)>>> paths = {
      {"RemoveItem", [](TrackedList& l) { return l.RemoveItem(l.GetFirst(), true); }},
      {"RemoveCurrent", [](TrackedList& l) { return l.RemoveCurrent(false); }},
      {"Remove", [](TrackedList& l) { return l.Remove(0, false); }},
      {"Clear", [](TrackedList& l) { l.Clear(); return true; }},
      {"DestroyLink", [](TrackedList& l) { delete l.GetLinkedItem(0); return true; }},
  };
  for (const auto& [name, removeLast] : paths) {
    SCOPED_TRACE(name);
    SelfDestroyingOwner owner;
    // This item has no tracker, so its destructor does not query the list.
    owner.list->Add(new Tracked());
    EXPECT_TRUE(removeLast(*owner.list));
    // Null shows that the delegate ran and that the list was already gone when the call returned.
    EXPECT_EQ(owner.list, nullptr);
  }
}

}  // namespace
