// Tests of the value vector: growth in fixed steps, sorted insertion and
// binary search, block moves and copies, resizing, sorting, assignment, and
// the answers it gives to misuse.
#include "engine/templates/KTVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

template <class T>
std::vector<T> ContentsOf(const KTVector<T>& v) {
  // Goes through Get for indexes below the count only, so spare slots and the junk element never
  // show up in the result.
  std::vector<T> contents;
  for (int i = 0; i < v.NumItems(); ++i) contents.push_back(v.Get(i));
  return contents;
}

// Slots in the element array, read back from the memory the vector reports.
template <class T>
int CapacityOf(KTVector<T>& v) {
  // Takes off the vector object and the one junk element and divides the rest by the element size.
  // Two Markers in steps of 20 report 21 elements' worth, which gives 20; an empty vector gives 0.
  return static_cast<int>((v.GetMemUsed() - sizeof(v) - sizeof(T)) / sizeof(T));
}

// Appends without looking at the sort order, so tests can build any layout.
template <class T>
void Append(KTVector<T>& v, const std::vector<T>& values) {
  // An index equal to the count is a valid insert position, whatever the sort type. Each insert
  // also moves the newest index, so after this call it points to the last value.
  for (const T& value : values) v.Insert(value, v.NumItems());
}

std::string Letters(const KTVector<char>& v) {
  const std::vector<char> contents = ContentsOf(v);
  return std::string(contents.begin(), contents.end());
}

// Misuse is recognised by address, because an element could happen to hold the same value as the
// junk. The value -7 set beforehand shows what a caller that only reads the result gets.
TEST(KTVectorMisuse, AnEmptyVectorAnswersWithTheJunkElementFalseAndMinusOne) {
  KTVector<int> v;
  v.SetJunk(-7);
  EXPECT_EQ(v.NumItems(), 0);
  EXPECT_EQ(v.GetData(), nullptr);
  EXPECT_EQ(&v.Get(0), v.junkItem);
  EXPECT_EQ(&v[-1], v.junkItem);
  EXPECT_EQ(&v.GetLast(), v.junkItem);
  EXPECT_EQ(&v.RetrieveExactItem(3), v.junkItem);
  EXPECT_EQ(v.Get(0), -7);
  EXPECT_FALSE(v.RemoveLast());
  EXPECT_FALSE(v.Remove(0));
  EXPECT_FALSE(v.RemoveItem(3));
  EXPECT_EQ(v.FindExactItem(3), -1);
  EXPECT_EQ(v.GetNewestItem(), -1);
  EXPECT_EQ(v.GetMemUsed(), static_cast<int>(sizeof(v) + sizeof(int)));
}

TEST(KTVectorMisuse, ReadsOutsideTheCountReachTheJunkElement) {
  KTVector<int> v;
  Append(v, {1, 2, 3});
  EXPECT_EQ(&v.Get(3), v.junkItem);
  EXPECT_EQ(&v.Get(-1), v.junkItem);
  EXPECT_EQ(v.GetLast(), 3);
  // The write lands in the junk element and stays there, so the next read outside the range
  // answers 99, while the three real elements keep their values.
  v.Get(7) = 99;  // callers may write through the junk reference
  EXPECT_EQ(*v.junkItem, 99);
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{1, 2, 3}));
}

// The capacity is always the count rounded up to a step, and the array is
// reallocated exactly when the count crosses a step, in both directions.
TEST(KTVectorGrowth, CapacityFollowsTheCountInGrowByStepsBothWays) {
  for (int growBy : {1, 3, 4, 10}) {
    SCOPED_TRACE("grow-by " + std::to_string(growBy));
    KTVector<int> v(growBy);
    // Three full steps and two elements more, so the count crosses several boundaries going up and
    // again coming down. For a step of 4 that is 14 elements in 16 slots.
    const int total = 3 * growBy + 2;
    for (int n = 1; n <= total; ++n) {
      const int* before = v.GetData();
      v.Add(n);
      EXPECT_EQ(CapacityOf(v), RoundUpToMultiple(n, growBy));
      // Growth happens on the add that finds the array full. With a step of 4 that is adds 1, 5, 9
      // and 13, where n - 1 is a multiple of 4.
      EXPECT_EQ(v.GetData() != before, (n - 1) % growBy == 0) << "after add " << n;
    }
    for (int n = total - 1; n >= 0; --n) {
      const int* before = v.GetData();
      ASSERT_TRUE(v.RemoveLast());
      EXPECT_EQ(CapacityOf(v), RoundUpToMultiple(n, growBy));
      // Shrinking happens as soon as the count reaches a multiple of the step: going from 5 to 4
      // elements cuts 8 slots to 4. At 0 the array is released and the pointer becomes null, and
      // GetLast falls back to the junk value.
      EXPECT_EQ(v.GetData() != before, n % growBy == 0) << "after remove to " << n;
      EXPECT_EQ(v.GetLast(), n > 0 ? n : *v.junkItem);
    }
    EXPECT_EQ(v.GetData(), nullptr);
  }
}

// Three elements take exactly three slots for 0 and for -3 alike, and the later shrinking to
// nothing works with the same step of one.
TEST(KTVectorGrowth, AGrowByBelowOneActsAsOne) {
  for (int growBy : {0, -3}) {
    KTVector<int> v(growBy);
    Append(v, {5, 6, 7});
    EXPECT_EQ(ContentsOf(v), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(CapacityOf(v), 3);
    EXPECT_TRUE(v.SetNumItems(1));
    EXPECT_TRUE(v.Remove(0));
    EXPECT_EQ(v.GetData(), nullptr);
  }
}

TEST(KTVectorInsert, PlacesTheItemOrRefusesAnIndexOutsideZeroToCount) {
  struct Case {
    int index;
    bool stored;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0, true, {9, 1, 2, 3, 4}},  {2, true, {1, 2, 9, 3, 4}}, {4, true, {1, 2, 3, 4, 9}},
      {5, false, {1, 2, 3, 4}},    {-1, false, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    KTVector<int> v;  // four elements fill the first step: a valid insert grows
    Append(v, {1, 2, 3, 4});
    // The appends leave the newest index at 3. A refused insert must not touch it, while an
    // accepted one sets it to the index used.
    const int newestBefore = v.GetNewestItem();
    int& result = v.Insert(9, c.index);
    EXPECT_EQ(&result == v.junkItem, !c.stored) << "index " << c.index;
    EXPECT_EQ(ContentsOf(v), c.expected) << "index " << c.index;
    EXPECT_EQ(v.GetNewestItem(), c.stored ? c.index : newestBefore);
  }
}

// The item may live in the very array that growth frees or the shift moves.
TEST(KTVectorInsert, AcceptsAnElementOfTheSameVector) {
  KTVector<int> v;
  Append(v, {1, 2, 3, 4});
  // Four elements fill the array, so this Add has to allocate a new one while its argument refers
  // to slot 0 of the old one.
  v.Add(v.Get(0));
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{1, 2, 3, 4, 1}));
  // Five elements leave room in 8 slots, so here the shift is the danger: once the elements move
  // right, slot 3 holds 3 instead of the 4 that was asked for. The value has to be saved before
  // anything moves.
  v.Insert(v.Get(3), 0);
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{4, 1, 2, 3, 4, 1}));
}

// Both ends are included, so 1 to 3 takes q, r and s and leaves "pt". A range that is reversed or
// reaches outside the count is refused as a whole: 0 to 5 on five elements removes nothing.
TEST(KTVectorRemove, RangesAndSingleIndexes) {
  struct Case {
    int first;
    int last;
    bool ok;
    std::string expected;
  };
  const Case cases[] = {
      {1, 3, true, "pt"}, {0, 4, true, ""},      {4, 4, true, "pqrs"}, {2, 1, false, "pqrst"},
      {-1, 0, false, "pqrst"}, {0, 5, false, "pqrst"},
  };
  for (const Case& c : cases) {
    KTVector<char> v;
    Append(v, {'p', 'q', 'r', 's', 't'});
    EXPECT_EQ(v.Remove(c.first, c.last), c.ok) << c.first << ".." << c.last;
    EXPECT_EQ(Letters(v), c.expected) << c.first << ".." << c.last;
  }
}

// The newest index is not adjusted by removals: here it still says 1 although index 0 is the only
// one left. Code that uses it after a removal has to compare it with the count.
TEST(KTVectorRemove, LeavesTheNewestIndexAlone) {
  KTVector<int> v;
  v.Add(1);
  v.Add(2);
  EXPECT_TRUE(v.Remove(1));
  EXPECT_EQ(v.GetNewestItem(), 1);
  EXPECT_EQ(v.NumItems(), 1);
}

TEST(KTVectorRemove, RemoveItemTakesOnlyTheFirstEqualElement) {
  KTVector<int> v;
  Append(v, {1, 2, 1});
  EXPECT_TRUE(v.RemoveItem(1));
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{2, 1}));
  EXPECT_FALSE(v.RemoveItem(5));
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{2, 1}));
}

struct SearchCase {
  VectorSortType sort;
  std::vector<int> elements;
  int item;
  int foundAt;  // FindItem's answer
  bool found;
  int addedAt;  // where Add stores the item
};

// In {1, 2, 2, 3} the search for 2 answers index 1, the first equal element, and Add stores at 3,
// after the last. A value missing from a sorted vector answers the index where it belongs, such as
// 4 for 5. An unsorted vector answers -1 and appends.
TEST(KTVectorSearch, FindsTheFirstEqualElementAndAddsAfterTheLastOne) {
  // Searching and adding treat any type other than none and ascending as descending, although
  // ForceSort leaves a vector of this type unsorted.
  const auto descendingByAnyOtherType = static_cast<VectorSortType>(3);
  const SearchCase cases[] = {
      {VectorSortAscending, {1, 2, 2, 3}, 2, 1, true, 3},
      {VectorSortAscending, {1, 2, 2, 3}, 5, 4, false, 4},
      {VectorSortAscending, {1, 2, 2, 3}, 0, 0, false, 0},
      {VectorSortAscending, {1, 2, 2, 3}, 3, 3, true, 4},
      {VectorSortAscending, {1, 2, 2, 3}, 1, 0, true, 1},
      {VectorSortAscending, {5, 5, 5, 5}, 5, 0, true, 4},
      {VectorSortAscending, {1}, 0, 0, false, 0},
      {VectorSortAscending, {1}, 2, 1, false, 1},
      {VectorSortAscending, {}, 7, 0, false, 0},
      {VectorSortDescending, {3, 2, 1}, 2, 1, true, 2},
      {VectorSortDescending, {3, 2, 1}, 4, 0, false, 0},
      {VectorSortDescending, {3, 2, 1}, 0, 3, false, 3},
      {VectorSortDescending, {3, 2, 2, 2, 1}, 2, 1, true, 4},
      {descendingByAnyOtherType, {3, 2, 1}, 2, 1, true, 2},
      {VectorSortNone, {4, 2, 4}, 4, 0, true, 3},
      {VectorSortNone, {4, 2, 4}, 9, -1, false, 3},
      {VectorSortNone, {}, 9, -1, false, 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE("sort " + std::to_string(c.sort) + ", item " + std::to_string(c.item));
    KTVector<int> v(4, c.sort);
    Append(v, c.elements);
    // Preset to the wrong answer, so a search that does not set the flag fails.
    bool found = !c.found;
    EXPECT_EQ(v.FindItem(c.item, &found), c.foundAt);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(v.FindExactItem(c.item), c.found ? c.foundAt : -1);
    EXPECT_EQ(&v.RetrieveExactItem(c.item) == v.junkItem, !c.found);

    // Comes after the searches because it changes the contents they rely on. The returned
    // reference has to be the stored slot itself, hence the comparison of addresses.
    int& stored = v.Add(c.item);
    EXPECT_EQ(&stored, &v.Get(c.addedAt));
    EXPECT_EQ(v.Get(c.addedAt), c.item);
    EXPECT_EQ(v.GetNewestItem(), c.addedAt);
    EXPECT_EQ(v.NumItems(), static_cast<int>(c.elements.size()) + 1);
  }
}

// Against the standard bounds, on many sizes and with many duplicates:
// Add lands at the upper bound, FindItem answers the lower bound.
template <class Order>
void CheckSortedSearch(VectorSortType sort, Order order) {
  // The fixed seed repeats the same values on every run. They are drawn from 0 to 9 for up to 40
  // elements, so long runs of equal values occur.
  std::minstd_rand random(12345);
  for (int size = 0; size <= 40; ++size) {
    KTVector<int> v(3, sort);
    std::vector<int> model;
    for (int i = 0; i < size; ++i) {
      const int value = static_cast<int>(random() % 10);
      const auto upper = std::upper_bound(model.begin(), model.end(), value, order);
      // Turned into an index before the insert below, which may reallocate the model and
      // invalidate the iterator.
      const int expectedAt = static_cast<int>(upper - model.begin());
      model.insert(upper, value);
      v.Add(value);
      ASSERT_EQ(v.GetNewestItem(), expectedAt) << "size " << size << " adding " << value;
    }
    ASSERT_EQ(ContentsOf(v), model);
    // The probes -1 and 10 lie outside the stored values and reach both ends of the vector, where
    // the expected answer is 0 or the count.
    for (int probe = -1; probe <= 10; ++probe) {
      const auto lower = std::lower_bound(model.begin(), model.end(), probe, order);
      const bool present = lower != model.end() && *lower == probe;
      bool found = false;
      EXPECT_EQ(v.FindItem(probe, &found), lower - model.begin()) << "size " << size << " probe " << probe;
      EXPECT_EQ(found, present) << "size " << size << " probe " << probe;
    }
  }
}

TEST(KTVectorSearch, AgreesWithTheStandardBoundsAscending) { CheckSortedSearch(VectorSortAscending, std::less<int>()); }

TEST(KTVectorSearch, AgreesWithTheStandardBoundsDescending) {
  CheckSortedSearch(VectorSortDescending, std::greater<int>());
}

// Cut to 32 bits the addresses would read 0, 1 and 2 for high, higher and low, which puts low
// last. The full values put it first. The null pointer is searched for because it would then look
// equal to high. None of these addresses may be followed.
TEST(KTVectorSearch, OrdersPointersByTheirFullAddress) {
  int* const high = reinterpret_cast<int*>(std::uintptr_t{0x100000000});
  int* const higher = reinterpret_cast<int*>(std::uintptr_t{0x100000001});
  int* const low = reinterpret_cast<int*>(std::uintptr_t{0x2});
  KTVector<int*> v(4, VectorSortAscending);
  v.Add(higher);
  v.Add(high);
  v.Add(low);
  EXPECT_EQ(ContentsOf(v), (std::vector<int*>{low, high, higher}));
  EXPECT_EQ(v.FindExactItem(high), 1);
  EXPECT_EQ(v.FindExactItem(reinterpret_cast<int*>(std::uintptr_t{0x0})), -1);
}

// The Copy table shares this record and leaves overwrite false, since Copy takes no such argument.
struct MoveCase {
  int from;
  int to;
  int count;
  bool overwrite;
  bool ok;
  std::string expected;
};

// Without overwriting, the target index is counted before the block is taken out: moving "pq" in
// front of index 3 gives "rpqst", and index 5 means the end. Overwriting leaves the count alone
// and may overlap its source, so "qr" written over "pq" gives "qrrst". In the spare capacity case
// slots 4 and 5 are written but only slot 4 is counted, giving "pqrsq"; the refused one would need
// slots 5 to 9.
TEST(KTVectorMove, MovesBlocksInFrontOfTheTargetOrOverwrites) {
  const MoveCase cases[] = {
      {0, 3, 2, false, true, "rpqst"},  {3, 0, 2, false, true, "stpqr"}, {0, 5, 2, false, true, "rstpq"},
      {4, 0, 1, false, true, "tpqrs"},  {0, 1, 2, false, false, "pqrst"}, {0, 0, 2, false, false, "pqrst"},
      {0, 6, 1, false, false, "pqrst"}, {4, 0, 2, false, false, "pqrst"}, {0, 2, 0, false, false, "pqrst"},
      {-1, 0, 1, false, false, "pqrst"},
      {1, 0, 2, true, true, "qrrst"},   {0, 1, 2, true, true, "ppqst"},  {2, 2, 1, true, true, "pqrst"},
      // Overwriting may reach into the spare capacity (8 slots here) ...
      {1, 4, 2, true, true, "pqrsq"},
      // ... but never past it.
      {0, 5, 5, true, false, "pqrst"},
  };
  for (const MoveCase& c : cases) {
    KTVector<char> v;
    Append(v, {'p', 'q', 'r', 's', 't'});
    EXPECT_EQ(v.Move(c.from, c.to, c.count, c.overwrite), c.ok)
        << "Move(" << c.from << ", " << c.to << ", " << c.count << ", " << c.overwrite << ")";
    EXPECT_EQ(Letters(v), c.expected)
        << "Move(" << c.from << ", " << c.to << ", " << c.count << ", " << c.overwrite << ")";
  }
}

// Copying "qr" in front of index 1 gives "pqrqr". A target at the start of the block is accepted
// here, while Move refuses it without overwriting. Strictly inside the block, as in Copy(0, 1, 2),
// it is refused.
TEST(KTVectorCopy, InsertsCopiesOfABlockInFrontOfTheTarget) {
  const MoveCase cases[] = {
      {1, 1, 2, false, true, "pqrqr"},  {0, 2, 2, false, true, "pqpqr"}, {0, 3, 3, false, true, "pqrpqr"},
      {2, 0, 1, false, true, "rpqr"},   {0, 0, 3, false, true, "pqrpqr"}, {0, 1, 2, false, false, "pqr"},
      {0, 4, 1, false, false, "pqr"},   {2, 0, 2, false, false, "pqr"},  {0, 1, 0, false, false, "pqr"},
  };
  for (const MoveCase& c : cases) {
    KTVector<char> v;
    Append(v, {'p', 'q', 'r'});
    EXPECT_EQ(v.Copy(c.from, c.to, c.count), c.ok) << "Copy(" << c.from << ", " << c.to << ", " << c.count << ")";
    EXPECT_EQ(Letters(v), c.expected) << "Copy(" << c.from << ", " << c.to << ", " << c.count << ")";
    // Six elements after a copy of three need 8 slots. After a refused copy the three originals
    // must still be in 4.
    EXPECT_EQ(CapacityOf(v), RoundUpToMultiple(v.NumItems(), 4));
  }
}

TEST(KTVectorSetNumItems, ResizesToTheStepOfTheNewCount) {
  KTVector<int> v(10);
  Append(v, {1, 2, 3, 4, 5});
  EXPECT_TRUE(v.SetNumItems(14));
  EXPECT_EQ(CapacityOf(v), 20);
  // Only the five old values are compared: the growth from 10 to 20 slots must carry them over,
  // and the test makes no claim about the slots added behind them.
  EXPECT_EQ(std::vector<int>(v.GetData(), v.GetData() + 5), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(v.SetNumItems(3));
  EXPECT_EQ(CapacityOf(v), 10);
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(v.SetNumItems(0));
  EXPECT_EQ(v.GetData(), nullptr);
}

// Dropping to 3 and returning to 5 stays inside one step of 10, so the array is kept and the
// values 4 and 5 reappear. The owning vector differs here: it nulls the slots it drops.
TEST(KTVectorSetNumItems, KeepsTheArrayWithinOneStep) {
  KTVector<int> v(10);
  Append(v, {1, 2, 3, 4, 5});
  const int* data = v.GetData();
  EXPECT_TRUE(v.SetNumItems(3));
  EXPECT_TRUE(v.SetNumItems(5));
  EXPECT_EQ(v.GetData(), data);
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(KTVectorSetNumItems, RefusesANegativeCount) {
  KTVector<int> v;
  Append(v, {1, 2});
  EXPECT_FALSE(v.SetNumItems(-1));
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{1, 2}));
  EXPECT_EQ(CapacityOf(v), 4);
}

// The elements are appended without regard to the sort type, so only ForceSort can put them in
// order. Type 3 is left alone like an unsorted vector, even though searches read it as descending.
TEST(KTVectorForceSort, SortsOnlyAscendingAndDescendingVectors) {
  struct Case {
    VectorSortType sort;
    std::vector<int> elements;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {VectorSortAscending, {3, 1, 2}, {1, 2, 3}},
      {VectorSortAscending, {2, 1, 2, 1, 0}, {0, 1, 1, 2, 2}},
      {VectorSortDescending, {1, 3, 2}, {3, 2, 1}},
      {VectorSortDescending, {3, 2, 1}, {3, 2, 1}},
      {VectorSortNone, {3, 1, 2}, {3, 1, 2}},
      {static_cast<VectorSortType>(3), {3, 1, 2}, {3, 1, 2}},
      {VectorSortAscending, {5}, {5}},
  };
  for (const Case& c : cases) {
    KTVector<int> v(4, c.sort);
    Append(v, c.elements);
    v.ForceSort();
    EXPECT_EQ(ContentsOf(v), c.expected) << "sort type " << c.sort;
  }
}

TEST(KTVectorAssignment, CopiesEverythingButTheNewestIndexAndStaysIndependent) {
  KTVector<int> source(3, VectorSortAscending);
  Append(source, {1, 2, 3, 5});
  source.SetJunk(42);
  KTVector<int> target(10);
  target.Add(8);
  target.Add(9);

  target = source;
  EXPECT_EQ(ContentsOf(target), (std::vector<int>{1, 2, 3, 5}));
  // Four elements take 6 slots, so the step of 3 came from the source; the target's own step of 10
  // would have given 10.
  EXPECT_EQ(CapacityOf(target), 6);
  EXPECT_EQ(target.Get(-1), 42);
  // The target's last Add stored at index 1, and the assignment leaves that in place although the
  // elements are new.
  EXPECT_EQ(target.GetNewestItem(), 1);
  EXPECT_NE(target.GetData(), source.GetData());
  target.Add(4);  // sorted, so the sort type came along
  EXPECT_EQ(ContentsOf(target), (std::vector<int>{1, 2, 3, 4, 5}));

  // Changes the source afterwards to show that the elements and the junk value were both copied
  // and not shared.
  source.Get(0) = 100;
  source.SetJunk(0);
  EXPECT_EQ(target.Get(0), 1);
  EXPECT_EQ(target.Get(-1), 42);
}

TEST(KTVectorAssignment, SelfAssignmentAndCopyConstruction) {
  KTVector<int> v;
  Append(v, {1, 2, 3});
  const int* data = v.GetData();
  KTVector<int>& alias = v;
  // Must leave the array where it is. An assignment that freed its own storage before copying
  // would lose the elements it is about to read.
  v = alias;
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(v.GetData(), data);

  const KTVector<int> copy(v);
  EXPECT_EQ(ContentsOf(copy), (std::vector<int>{1, 2, 3}));
  EXPECT_NE(copy.items, v.items);
  // A newly copied vector has had no insert of its own, so it answers -1 although the vector it
  // came from had a newest index.
  EXPECT_EQ(KTVector<int>(copy).GetNewestItem(), -1);
}

// After the storage is released the vector keeps its step: the next Add allocates 4 slots again.
TEST(KTVectorStorage, FreeStorageEmptiesTheVectorForReuse) {
  KTVector<int> v;
  Append(v, {1, 2, 3, 4, 5});
  v.FreeStorage();
  EXPECT_EQ(v.items, nullptr);
  EXPECT_EQ(v.itemCount, 0);
  v.Add(6);
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{6}));
  EXPECT_EQ(CapacityOf(v), 4);
}

// A record of the base class: its comparison slots all answer false.
struct BaseRecord : KTItemBaseClass {
  int value = 0;
  explicit BaseRecord(int v = 0) : value(v) {}
};

std::vector<int> ValuesOf(const KTVector<BaseRecord>& v) {
  std::vector<int> values;
  for (const BaseRecord& r : ContentsOf(v)) values.push_back(r.value);
  return values;
}

TEST(KTVectorElements, BaseClassRecordsNeverCompareEqualOrOrdered) {
  KTVector<BaseRecord> unsorted;
  Append(unsorted, {BaseRecord(3), BaseRecord(1), BaseRecord(2)});
  // The flag pointer may be null when the caller needs only the index.
  EXPECT_EQ(unsorted.FindItem(BaseRecord(3), nullptr), -1);
  EXPECT_FALSE(unsorted.RemoveItem(BaseRecord(3)));
  EXPECT_EQ(ValuesOf(unsorted), (std::vector<int>{3, 1, 2}));

  KTVector<BaseRecord> sorted(4, VectorSortAscending);
  Append(sorted, {BaseRecord(3), BaseRecord(1), BaseRecord(2)});
  // No element counts as less or greater than another, so sorting finds nothing to exchange and
  // the order {3, 1, 2} stays.
  sorted.ForceSort();
  EXPECT_EQ(ValuesOf(sorted), (std::vector<int>{3, 1, 2}));
}

// Overriding a comparison slot is seen by the vector: it compares virtually.
struct KeyedRecord : KTItemBaseClass {
  int key = 0;
  explicit KeyedRecord(int k = 0) : key(k) {}
  // The parameter has the base type so that this overrides the slot instead of adding an overload.
  // The cast is not checked and relies on comparing KeyedRecords only with each other.
  bool operator==(const KTItemBaseClass& other) const override {
    return key == static_cast<const KeyedRecord&>(other).key;
  }
};

TEST(KTVectorElements, BaseClassRecordsCompareThroughTheirSlots) {
  KTVector<KeyedRecord> v;
  Append(v, {KeyedRecord(4), KeyedRecord(7)});
  EXPECT_EQ(v.FindExactItem(KeyedRecord(7)), 1);
}

// A plain record with no operators: the vector still works, finding nothing.
struct Marker {
  int x;
  int y;
  float weight;
};

// A record with operators of its own, keyed by a float.
struct TimedEntry {
  float time;
  int tag;
  bool operator==(const TimedEntry& other) const { return time == other.time; }
  bool operator<(const TimedEntry& other) const { return time < other.time; }
  bool operator>(const TimedEntry& other) const { return time > other.time; }
};

// Two records with identical fields are still not equal, so even an exact copy is not found and
// cannot be removed by value. Memory is 20 slots for the first step plus the junk element, 21 in
// all.
TEST(KTVectorElements, RecordsWithoutOperatorsAreNeverEqual) {
  KTVector<Marker> v(20);
  v.Add(Marker{1, 2, 0.5f});
  v.Add(Marker{1, 2, 0.5f});
  EXPECT_EQ(v.FindExactItem(Marker{1, 2, 0.5f}), -1);
  EXPECT_FALSE(v.RemoveItem(Marker{1, 2, 0.5f}));
  EXPECT_EQ(v.Get(1).y, 2);
  EXPECT_EQ(v.GetMemUsed(), static_cast<int>(sizeof(v) + 21 * sizeof(Marker)));
}

// The times in order are 0.5, 1.0, 2.5 and 2.5, which gives tags {2, 4, 1, 3}: the second 2.5 goes
// after the first. Looking up 2.5 returns the first of the two, whatever tag the argument carries.
TEST(KTVectorElements, RecordsWithTheirOwnOperatorsSortByThem) {
  KTVector<TimedEntry> v(4, VectorSortAscending);
  v.Add({2.5f, 1});
  v.Add({0.5f, 2});
  v.Add({2.5f, 3});
  v.Add({1.0f, 4});
  std::vector<int> tags;
  for (const TimedEntry& e : ContentsOf(v)) tags.push_back(e.tag);
  EXPECT_EQ(tags, (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(v.RetrieveExactItem({2.5f, 0}).tag, 1);
}

// Operations reach one another through the table, so replacing one slot
// changes every operation built on it.
class RecordingVector : public KTVector<int> {
 public:
  explicit RecordingVector(VectorSortType sort = VectorSortNone) : KTVector<int>(4, sort) {}
  // Notes the index before deciding, so refused removals are recorded too. Overriding this one
  // form hides the other overloads of the name, and the using declaration below brings the range
  // form back.
  bool Remove(int index) override {
    removed.push_back(index);
    return refuseRemoval ? false : KTVector<int>::Remove(index);
  }
  int& Insert(const int& item, int index) override {
    inserted.push_back(index);
    return KTVector<int>::Insert(item, index);
  }
  using KTVector<int>::Remove;

  std::vector<int> removed;
  std::vector<int> inserted;
  bool refuseRemoval = false;
};

TEST(KTVectorSlots, OperationsCallOneAnotherThroughTheTable) {
  RecordingVector v;
  Append(v, {1, 2, 3, 4, 5, 6});
  v.inserted.clear();
  EXPECT_TRUE(v.RemoveLast());
  EXPECT_TRUE(v.RemoveItem(2));
  EXPECT_TRUE(v.Remove(0, 1));
  // RemoveLast asks for index 5 and RemoveItem(2) for index 1. The range 0 to 1 asks for index 0
  // twice, because the elements behind a removed one move up. From {1, 3, 4, 5} that leaves {4,
  // 5}.
  EXPECT_EQ(v.removed, (std::vector<int>{5, 1, 0, 0}));
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{4, 5}));

  // Both operations must pass on the answer of the slot they call: with removal refused they
  // return false and the elements stay.
  v.refuseRemoval = true;
  EXPECT_FALSE(v.RemoveItem(4));
  EXPECT_FALSE(v.RemoveLast());
  EXPECT_EQ(ContentsOf(v), (std::vector<int>{4, 5}));

  RecordingVector sorted(VectorSortAscending);
  sorted.Add(3);
  sorted.Add(1);
  sorted.Add(2);
  // A sorted Add looks up the position and hands it to Insert: 3 goes to 0 in the empty vector, 1
  // in front of it at 0, and 2 between them at 1.
  EXPECT_EQ(sorted.inserted, (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(ContentsOf(sorted), (std::vector<int>{1, 2, 3}));
}

}  // namespace
