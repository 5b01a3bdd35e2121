// Tests of the owning pointer vector: which elements it deletes and when,
// ordering through the sort delegate, creation and copying through the new
// and copy delegates, snapshots, and the busy guard against nested calls
// from element destructors.
#include "engine/templates/KTVectorP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/case_names.h"

namespace {

// Ids land here in the order the elements die, so comparing the list with a literal checks the
// order of deletion as well as the number. Elements keep a plain pointer to it, so the log has to
// outlive each element that reports to it.
struct DeathLog {
  std::vector<int> ids;
};

// An element that reports its death and can run a hook from its destructor.
class Tracked {
 public:
  // Both arguments have defaults because the array test needs new Tracked[2], which
  // default-constructs. An element built without a log dies silently.
  explicit Tracked(int identity = 0, DeathLog* deaths = nullptr) : id(identity), log(deaths) {}
  // The id is logged before the hook runs, so a hook already finds its own element in the log. By
  // then the body of a derived destructor has finished, but id, log and onDeath are still alive,
  // which lets the hook use the pointer value and call into the vector.
  virtual ~Tracked() {
    if (log != nullptr) log->ids.push_back(id);
    if (onDeath) onDeath();
  }

  int id;
  DeathLog* log;
  std::function<void()> onDeath;
};

class DerivedTracked : public Tracked {
 public:
  DerivedTracked(int identity, DeathLog* deaths, int* derivedDeaths)
      : Tracked(identity, deaths), derivedDeaths_(derivedDeaths) {}
  // Counts separately from the log: the base destructor writes the id in either case, so only this
  // counter tells whether deletion through a Tracked* reached the derived class.
  ~DerivedTracked() override { ++*derivedDeaths_; }

 private:
  int* derivedDeaths_;
};

using Vector = KTVectorP<Tracked*>;

// A null slot reads as 0, so tests that expect nulls give their real elements other ids. The
// expected {1, 2, 0, 0, 0, 0}, for example, means two elements followed by four null slots.
std::vector<int> IdsOf(const Vector& v) {
  std::vector<int> ids;
  for (int i = 0; i < v.NumItems(); ++i) ids.push_back(v.Get(i) != nullptr ? v.Get(i)->id : 0);
  return ids;
}

// Copies the pointer values without following them, so the result can still be compared after some
// of the elements have died. With no array and a count of 0 it is simply empty.
std::vector<Tracked*> PointersOf(const Vector& v) { return std::vector<Tracked*>(v.items, v.items + v.itemCount); }

// Slots in the element array, read back from the memory the vector reports
// (one pointer per slot, one for the junk element, one per holder).
int CapacityOf(Vector& v, int holders) {
  // The caller passes the number of holders because it varies: one for a default vector, two with
  // DefaultDeleteObject, and one more for each registered new or copy delegate. With 11 pointers
  // reported beyond the object and two holders, 11 - 1 - 2 leaves 8 slots.
  return static_cast<int>((v.GetMemUsed() - sizeof(v)) / sizeof(void*)) - 1 - holders;
}

class OwningVectorTest : public testing::Test {
 protected:
  // The element is on the heap and belongs to whoever receives it: an owning vector, or a
  // unique_ptr where the vector must not take it.
  Tracked* Make(int id) { return new Tracked(id, &log); }
  void Fill(Vector& v, const std::vector<int>& ids) {
    for (int id : ids) v.Add(Make(id));
  }

  // As a fixture member the log is destroyed after the test body, so vectors that go out of scope
  // at the end of a test can still have their elements report here.
  DeathLog log;
};

// The elements are on the stack, so a vector that deleted them would be freeing memory that never
// came from new. The log is read after the inner scope has ended but while a and b still live,
// which covers both Remove and the vector's destructor without counting the normal end of a and b.
TEST_F(OwningVectorTest, ADefaultVectorOwnsNothingAndSortsByAddress) {
  Tracked a(1, &log);
  Tracked b(2, &log);
  {
    Vector v;
    EXPECT_EQ(v.GetMemUsed(), static_cast<int>(sizeof(v) + 2 * sizeof(void*)));
    EXPECT_EQ(v.GetData(), nullptr);
    EXPECT_EQ(*v.junkItem, nullptr);
    v.Add(&b);
    v.Add(&a);
    // The expected {2, 1} is the order of the two Adds, and the search for &a then has to pass
    // over the other pointer to answer 1.
    EXPECT_EQ(IdsOf(v), (std::vector<int>{2, 1}));
    EXPECT_EQ(v.FindExactItem(&a), 1);
    EXPECT_TRUE(v.Remove(0));
  }
  EXPECT_TRUE(log.ids.empty());
}

// Remove(0) takes element 1 and RemoveLast takes element 4. The destructor then deletes the
// remaining 2 and 3 in index order, which gives {1, 4, 2, 3} for the owning type. A type value of
// 3 has to behave like DefaultDeleteNone and delete nothing.
TEST_F(OwningVectorTest, TheDeleteTypeDecidesWhetherElementsAreDeleted) {
  struct Case {
    DefaultDeleteType type;
    bool owns;
  };
  const Case cases[] = {
      {DefaultDeleteNone, false}, {DefaultDeleteObject, true}, {static_cast<DefaultDeleteType>(3), false}};
  for (const Case& c : cases) {
    const std::vector<int> removedDeaths = c.owns ? std::vector<int>{1, 4} : std::vector<int>{};
    const std::vector<int> allDeaths = c.owns ? std::vector<int>{1, 4, 2, 3} : std::vector<int>{};
    log.ids.clear();
    // For the types that do not own, these pointers free the elements. The list sits outside the
    // vector's scope so that they die only after the last check. Their deaths still reach the log
    // at the end of the pass, which is why the log is cleared at the start of each one.
    std::vector<std::unique_ptr<Tracked>> keep;
    {
      Vector v(4, c.type, VectorSortNone);
      Fill(v, {1, 2, 3, 4});
      for (Tracked* p : PointersOf(v)) {
        // Taken only when the vector does not own the elements; otherwise each would be deleted
        // twice.
        if (!c.owns) keep.emplace_back(p);
      }
      EXPECT_TRUE(v.Remove(0));
      EXPECT_TRUE(v.RemoveLast());
      EXPECT_EQ(log.ids, removedDeaths) << "type " << c.type;
    }
    EXPECT_EQ(log.ids, allDeaths) << "type " << c.type;
  }
}

// Each slot points to the first of two objects allocated with new[], so one removal must produce
// two deaths: Remove(1) logs two, and the vector's destructor brings the total to four. Only the
// size is compared, because delete[] destroys an array from its last object to its first.
TEST_F(OwningVectorTest, ArrayElementsAreDeletedAsArrays) {
  {
    Vector v(4, DefaultDeleteArray, VectorSortNone);
    for (int first : {1, 3}) {
      Tracked* pair = new Tracked[2];
      // The assignment copies the log pointer too, so the array's objects start reporting. The
      // temporary on the right also dies and logs its id, and those entries have to go before
      // anything is counted.
      pair[0] = Tracked(first, &log);
      pair[1] = Tracked(first + 1, &log);
      v.Add(pair);
    }
    log.ids.clear();  // the temporaries above
    EXPECT_TRUE(v.Remove(1));
    EXPECT_EQ(log.ids.size(), 2u);
  }
  EXPECT_EQ(log.ids.size(), 4u);
}

TEST_F(OwningVectorTest, ObjectsAreDeletedThroughTheirVirtualDestructor) {
  int derivedDeaths = 0;
  {
    Vector v(4, DefaultDeleteObject, VectorSortNone);
    v.Add(new DerivedTracked(1, &log, &derivedDeaths));
    v.Add(new DerivedTracked(2, &log, &derivedDeaths));
    EXPECT_TRUE(v.Remove(0));
    EXPECT_EQ(derivedDeaths, 1);
  }
  EXPECT_EQ(derivedDeaths, 2);
  EXPECT_EQ(log.ids, (std::vector<int>{1, 2}));
}

// Each hook records the count at the moment its element dies. Three zeros mean that the count was
// reset before the first deletion, not lowered step by step, so a destructor never sees a slot
// that holds a dead element.
TEST_F(OwningVectorTest, ClearDeletesInIndexOrderWhileTheVectorAlreadyReadsEmpty) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3});
  std::vector<int> countsSeen;
  for (Tracked* p : PointersOf(v)) p->onDeath = [&] { countsSeen.push_back(v.NumItems()); };
  v.Clear();
  EXPECT_EQ(log.ids, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(countsSeen, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(v.GetData(), nullptr);
  EXPECT_EQ(v.NumItems(), 0);
}

TEST_F(OwningVectorTest, RemoveDeletesTheElementAfterItLeftAndShrinksOnAStep) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3, 4, 5});
  Tracked* second = v.Get(1);
  // Starts as true so that the test also fails if the hook never runs. The hook looks for the
  // pointer by address and expects both that it is gone and that the count is already 4.
  bool stillInside = true;
  second->onDeath = [&] { stillInside = v.FindExactItem(second) != -1 || v.NumItems() != 4; };
  EXPECT_TRUE(v.Remove(1));
  EXPECT_FALSE(stillInside);
  EXPECT_EQ(log.ids, (std::vector<int>{2}));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 3, 4, 5}));
  // Five elements in steps of 4 occupy 8 slots. Going down to 4 elements crosses a step, so the
  // array shrinks to 4 slots.
  EXPECT_EQ(CapacityOf(v, 2), 4);

  Tracked* kept = v.Get(1);
  // A bool as second argument says whether to delete the element, while an int there is the last
  // index of a range. With false the element leaves the vector alive and the caller must delete
  // it.
  EXPECT_TRUE(v.Remove(1, false));
  EXPECT_EQ(log.ids, (std::vector<int>{2}));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 4, 5}));
  delete kept;
}

// Both ends of the range are included: Remove(1, 3) takes 2, 3 and 4 and leaves {1, 5, 6}. Index 1
// then holds element 5, which RemoveItem finds by pointer and deletes.
TEST_F(OwningVectorTest, RangeAndItemRemovalDeleteWhatTheyRemove) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(v.Remove(1, 3));
  EXPECT_EQ(log.ids, (std::vector<int>{2, 3, 4}));
  EXPECT_TRUE(v.RemoveItem(v.Get(1)));
  EXPECT_EQ(log.ids, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 6}));
}

TEST_F(OwningVectorTest, MisuseAnswersFalseOrANullJunkElementAndDeletesNothing) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3});
  // Held by a unique_ptr because a refused call must not take ownership. If one of the calls below
  // stored the pointer, the element would be deleted twice.
  std::unique_ptr<Tracked> stranger(Make(9));
  EXPECT_FALSE(v.Remove(-1));
  EXPECT_FALSE(v.Remove(3));
  EXPECT_FALSE(v.Remove(3, true));
  EXPECT_FALSE(v.Replace(3, stranger.get()));
  EXPECT_FALSE(v.Replace(-1, stranger.get()));
  EXPECT_FALSE(v.RemoveItem(stranger.get()));
  // Index 4 is used here because Insert accepts the count itself, 3, as an append, whereas Remove
  // and Replace already refuse 3. The refused pointer must not end up in the junk element either,
  // which stays null.
  EXPECT_EQ(&v.Insert(stranger.get(), 4), v.junkItem);
  EXPECT_EQ(&v.RetrieveExactItem(stranger.get()), v.junkItem);
  EXPECT_EQ(v.Get(3), nullptr);
  EXPECT_EQ(*v.junkItem, nullptr);
  EXPECT_TRUE(log.ids.empty());
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 2, 3}));
}

TEST_F(OwningVectorTest, ReplaceStoresTheNewPointerBeforeDeletingTheOldOne) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2});
  Tracked* replacement = Make(7);
  Tracked* seenInSlot = nullptr;
  // The hook reads the slot while the old element is being destroyed. Finding the replacement
  // there means that code called from a destructor never reads the dying pointer back from the
  // vector.
  v.Get(1)->onDeath = [&] { seenInSlot = v.Get(1); };
  EXPECT_TRUE(v.Replace(1, replacement));
  EXPECT_EQ(seenInSlot, replacement);
  EXPECT_EQ(log.ids, (std::vector<int>{2}));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 7}));
}

// With a step of one, three elements occupy exactly three slots. Removing the whole range must
// release the array and leave a null data pointer, not an allocation without slots.
TEST_F(OwningVectorTest, AGrowByBelowOneActsAsOne) {
  Vector v(0, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3});
  EXPECT_EQ(CapacityOf(v, 2), 3);
  v.Remove(0, 2);
  EXPECT_EQ(v.GetData(), nullptr);
  EXPECT_EQ(log.ids, (std::vector<int>{1, 2, 3}));
}

// The block {1, 2} goes in front of the element at index 3, counted before the move, which gives
// {3, 1, 2, 4, 5}. A target of 1 lies inside the block of indexes 0 to 1 and is refused.
TEST_F(OwningVectorTest, MoveShiftsPointersWithoutDeleting) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3, 4, 5});
  EXPECT_TRUE(v.Move(0, 3, 2, false));
  EXPECT_FALSE(v.Move(0, 1, 2, false));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{3, 1, 2, 4, 5}));
  EXPECT_TRUE(log.ids.empty());
}

// Checked when the test is compiled, so a violation stops the build. Two vectors holding the same
// owned pointers would each delete them.
TEST(KTVectorPShape, IsNeitherCopyableNorAssignable) {
  static_assert(!std::is_copy_constructible_v<KTVectorP<int*>>);
  static_assert(!std::is_copy_assignable_v<KTVectorP<int*>>);
}

// The low 32 bits of the high address are zero, so a comparison cut to 32 bits would place it
// below 0x1. The addresses are made up and must never be followed, which is why the vector below
// uses DefaultDeleteNone.
TEST(KTVectorPShape, DefaultSortOrdersByTheFullAddress) {
  void* const high = reinterpret_cast<void*>(std::uintptr_t{0x100000000});
  void* const low = reinterpret_cast<void*>(std::uintptr_t{0x1});
  EXPECT_EQ(KTVectorP<int*>::DefaultSortFunc(high, low), 1);
  EXPECT_EQ(KTVectorP<int*>::DefaultSortFunc(low, high), -1);
  EXPECT_EQ(KTVectorP<int*>::DefaultSortFunc(high, high), 0);

  KTVectorP<int*> v(4, DefaultDeleteNone, VectorSortAscending);
  v.Add(static_cast<int*>(high));
  v.Add(static_cast<int*>(low));
  v.Add(static_cast<int*>(high));
  EXPECT_EQ(v.GetNewestItem(), 2);  // after the stored equal pointer
  EXPECT_EQ(v.Get(0), low);
  EXPECT_EQ(v.FindExactItem(static_cast<int*>(high)), 1);
}

// Elements with a key, ordered by a registered sort delegate.
struct Keyed {
  int key;
  int tag;
};

// The sign of the difference is the answer: keys 1 and 3 give -2, so 1 comes first in ascending
// order. Equal keys give 0 whatever their tags, which lets the tags show how ties are placed.
int ByKey(void* a, void* b) { return static_cast<Keyed*>(a)->key - static_cast<Keyed*>(b)->key; }

std::vector<int> TagsOf(const KTVectorP<Keyed*>& v) {
  std::vector<int> tags;
  for (int i = 0; i < v.NumItems(); ++i) tags.push_back(v.Get(i)->tag);
  return tags;
}

class KeyedVectorTest : public testing::Test {
 protected:
  // Elements tagged 0, 1, 2 ... in the order given.
  void MakeElements(const std::vector<int>& keys) {
    // The size is read before the push, so the first element gets tag 0.
    for (int key : keys) elements.push_back(Keyed{key, static_cast<int>(elements.size())});
  }

  // The vectors store addresses of these elements, so tests fill the list completely before
  // adding. A later push_back could reallocate it and leave those addresses dangling.
  std::vector<Keyed> elements;
};

// Keys {2, 1, 2, 3, 2} get tags 0 to 4. Ascending order puts tag 1 first, then the three elements
// with key 2 in the order they were added, then tag 3: {1, 0, 2, 4, 3}. A probe that is missing
// from a sorted vector answers the index where it would belong, such as 5 for key 9, while an
// unsorted vector answers -1.
TEST_F(KeyedVectorTest, SortedAddGoesAfterEqualKeysAndFindItemFindsTheFirst) {
  struct Case {
    VectorSortType sort;
    std::vector<int> keys;
    std::vector<int> tags;
    int probe;
    int foundAt;
    bool found;
  };
  const Case cases[] = {
      {VectorSortAscending, {2, 1, 2, 3, 2}, {1, 0, 2, 4, 3}, 2, 1, true},
      {VectorSortAscending, {2, 1, 2, 3, 2}, {1, 0, 2, 4, 3}, 0, 0, false},
      {VectorSortAscending, {2, 1, 2, 3, 2}, {1, 0, 2, 4, 3}, 9, 5, false},
      {VectorSortDescending, {2, 1, 2, 3, 2}, {3, 0, 2, 4, 1}, 2, 1, true},
      {VectorSortDescending, {2, 1, 2, 3, 2}, {3, 0, 2, 4, 1}, 1, 4, true},
      {VectorSortDescending, {2, 1, 2, 3, 2}, {3, 0, 2, 4, 1}, 0, 5, false},
      {VectorSortNone, {2, 1, 2}, {0, 1, 2}, 2, 0, true},
      {VectorSortNone, {2, 1, 2}, {0, 1, 2}, 5, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sort " + std::to_string(c.sort) + ", probe " + std::to_string(c.probe));
    elements.clear();
    MakeElements(c.keys);
    KTVectorP<Keyed*> v(4, DefaultDeleteNone, c.sort);
    v.RegisterSortFunc(&ByKey);
    for (Keyed& e : elements) v.Add(&e);
    EXPECT_EQ(TagsOf(v), c.tags);
    Keyed probe{c.probe, -1};
    // Preset to the wrong answer, so a FindItem that leaves the flag alone fails.
    bool found = !c.found;
    EXPECT_EQ(v.FindItem(&probe, &found), c.foundAt);
    EXPECT_EQ(found, c.found);
  }
}

// Elements are inserted at the end, which ignores the order, so ForceSort has real work to do.
// Keys {5, 1, 9, 1} become tags {1, 3, 0, 2} ascending: the two equal keys keep their relative
// order. A sort type of 3 leaves the elements as they are.
TEST_F(KeyedVectorTest, ForceSortOrdersThroughTheSortDelegate) {
  struct Case {
    VectorSortType sort;
    std::vector<int> tags;
  };
  const Case cases[] = {
      {VectorSortAscending, {1, 3, 0, 2}},
      {VectorSortDescending, {2, 0, 1, 3}},
      {VectorSortNone, {0, 1, 2, 3}},
      {static_cast<VectorSortType>(3), {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    elements.clear();
    MakeElements({5, 1, 9, 1});
    KTVectorP<Keyed*> v(4, DefaultDeleteNone, c.sort);
    v.RegisterSortFunc(&ByKey);
    for (Keyed& e : elements) v.Insert(&e, v.NumItems());
    v.ForceSort();
    EXPECT_EQ(TagsOf(v), c.tags) << "sort type " << c.sort;
  }
}

// When each comparison says equal, an exact search answers the first slot for a pointer that was
// never stored, and -1 only when the vector is empty. A sorted Add goes after the last equal
// element and so appends, and ForceSort keeps the order.
TEST_F(KeyedVectorTest, AnEmptySortDelegateCallsEveryElementEqual) {
  MakeElements({5, 1, 9});
  KTVectorP<Keyed*> v(4, DefaultDeleteNone, VectorSortNone);
  v.RegisterSortFunc(KTVectorP<Keyed*>::SortFunc());
  Keyed stranger{7, -1};
  EXPECT_EQ(v.FindExactItem(&stranger), -1);
  for (Keyed& e : elements) v.Add(&e);
  EXPECT_EQ(v.FindExactItem(&stranger), 0);

  KTVectorP<Keyed*> sorted(4, DefaultDeleteNone, VectorSortAscending);
  sorted.RegisterSortFunc(KTVectorP<Keyed*>::SortFunc());
  for (Keyed& e : elements) sorted.Add(&e);
  sorted.ForceSort();
  EXPECT_EQ(TagsOf(sorted), (std::vector<int>{0, 1, 2}));
}

// Makes elements for SetNumItems and copies them for Copy, noting the
// vector's element array at each creation.
class Factory {
 public:
  Factory(DeathLog* log, Vector* v) : log_(log), v_(v) {}

  // Notes the array before the element is made, so a test can tell whether the vector had already
  // moved to its final storage. Ids start at 100 to stand apart from those given to Make.
  void* New() {
    arraysSeen.push_back(v_->GetData());
    return new Tracked(100 + made++, log_);
  }

  // A copy of element n is numbered 10 * n.
  void* CopyInto(void* destination, void* source) {
    static_cast<Tracked*>(destination)->id = static_cast<Tracked*>(source)->id * 10;
    return destination;
  }

  void* NewNothing() { return nullptr; }

  std::vector<Tracked**> arraysSeen;
  int made = 0;

 private:
  DeathLog* log_;
  Vector* v_;
};

// The new delegate adds a holder, so the capacity is read back with three instead of two.
// Shrinking to 0 deletes the made elements in index order and releases the array.
TEST_F(OwningVectorTest, SetNumItemsCreatesAndDeletesElements) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Factory factory(&log, &v);
  v.RegisterNewFunc(Vector::NewFunc(&factory, &Factory::New));
  EXPECT_TRUE(v.SetNumItems(3));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{100, 101, 102}));
  EXPECT_EQ(CapacityOf(v, 3), 4);
  EXPECT_TRUE(v.SetNumItems(0));
  EXPECT_EQ(log.ids, (std::vector<int>{100, 101, 102}));
  EXPECT_EQ(v.GetData(), nullptr);
}

// Five elements in steps of 10 fit 10 slots, and 14 need 20. The nine New calls must all see the
// final array, so the growth happens first and no element is made for storage about to be freed.
// The ninth one is 100 + 8 = 108.
TEST_F(OwningVectorTest, SetNumItemsReachesTheNewCapacityBeforeFillingSlots) {
  Vector v(10, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3, 4, 5});
  Factory factory(&log, &v);
  v.RegisterNewFunc(Vector::NewFunc(&factory, &Factory::New));
  Tracked** const before = v.GetData();
  EXPECT_TRUE(v.SetNumItems(14));
  EXPECT_NE(v.GetData(), before);
  EXPECT_EQ(factory.arraysSeen, std::vector<Tracked**>(9, v.GetData()));
  EXPECT_EQ(CapacityOf(v, 3), 20);
  EXPECT_EQ(v.NumItems(), 14);
  EXPECT_EQ(v.Get(13)->id, 108);
}

TEST_F(OwningVectorTest, SetNumItemsBelowTheCountDeletesTheRestAndNullsTheirSlots) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3, 4, 5});
  EXPECT_TRUE(v.SetNumItems(2));
  EXPECT_EQ(log.ids, (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(CapacityOf(v, 2), 4);
  // Reads past the count but inside the 4 slots that remain. Null there means that no pointer to a
  // deleted element stays behind in the spare capacity.
  EXPECT_EQ(v.GetData()[2], nullptr);
  EXPECT_EQ(v.GetData()[3], nullptr);
  EXPECT_FALSE(v.SetNumItems(-1));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 2}));
}

// Slots taken in again within the same step must not bring back pointers
// to elements deleted earlier.
TEST_F(OwningVectorTest, SetNumItemsWithoutANewDelegateTakesInNullSlots) {
  Vector v(10, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2, 3, 4, 5});
  EXPECT_TRUE(v.Remove(4));
  EXPECT_TRUE(v.SetNumItems(2));
  EXPECT_TRUE(v.SetNumItems(6));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(log.ids, (std::vector<int>{5, 3, 4}));
}

// Slots are nulled even where nothing is deleted: q and r live on, yet growing again must not
// bring them back.
TEST(KTVectorPSetNumItems, ANonOwningVectorNullsTheSlotsItDrops) {
  Tracked p(1), q(2), r(3);
  Vector v(4, DefaultDeleteNone, VectorSortNone);
  for (Tracked* t : {&p, &q, &r}) v.Add(t);
  EXPECT_TRUE(v.SetNumItems(1));
  EXPECT_TRUE(v.SetNumItems(3));
  EXPECT_EQ(PointersOf(v), (std::vector<Tracked*>{&p, nullptr, nullptr}));
}

struct CopyCase {
  int from;
  int to;
  int count;
  bool ok;
  std::vector<int> ids;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// CopyCase.
void PrintTo(const CopyCase& c, std::ostream* os) {
  *os << c.count << " from " << c.from << " to " << c.to;
}

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class OwningCopyTest : public OwningVectorTest, public testing::WithParamInterface<CopyCase> {};

// Each inserted slot gets its own element, filled from the element it copies,
// wherever the copies land relative to their source.
TEST_P(OwningCopyTest, GivesEveryCopiedSlotAnElementOfItsOwn) {
  const CopyCase& c = GetParam();
  {
    Vector v(4, DefaultDeleteObject, VectorSortNone);
    Fill(v, {1, 2, 3});
    Factory factory(&log, &v);
    v.RegisterNewFunc(Vector::NewFunc(&factory, &Factory::New));
    v.RegisterCopyFunc(Vector::CopyFunc(&factory, &Factory::CopyInto));
    EXPECT_EQ(v.Copy(c.from, c.to, c.count), c.ok);
    EXPECT_EQ(IdsOf(v), c.ids);
    const std::vector<Tracked*> pointers = PointersOf(v);
    // A set drops duplicates, so equal sizes mean that no two slots share a pointer. A shared one
    // would be deleted twice by this owning vector.
    EXPECT_EQ(std::set<Tracked*>(pointers.begin(), pointers.end()).size(), pointers.size());
  }
  // One death for each final slot, counted after the vector is gone. It also holds for refused
  // copies, where an element made and then dropped would change the count.
  EXPECT_EQ(log.ids.size(), c.ids.size());
}

// Copy(0, 2, 1) on {1, 2, 3} puts a copy of element 1, numbered 10, in front of index 2: {1, 2,
// 10, 3}. A target at either edge of the block is accepted. The last two rows are refused because
// the target lies strictly inside the block or beyond the count.
INSTANTIATE_TEST_SUITE_P(
    CopyTable, OwningCopyTest,
    testing::Values(CopyCase{0, 2, 1, true, {1, 2, 10, 3}}, CopyCase{2, 0, 1, true, {30, 1, 2, 3}},
                    CopyCase{1, 0, 2, true, {20, 30, 1, 2, 3}}, CopyCase{1, 1, 2, true, {1, 20, 30, 2, 3}},
                    CopyCase{0, 3, 3, true, {1, 2, 3, 10, 20, 30}}, CopyCase{0, 0, 3, true, {10, 20, 30, 1, 2, 3}},
                    CopyCase{0, 1, 2, false, {1, 2, 3}}, CopyCase{0, 4, 1, false, {1, 2, 3}}),
    test_support::ByPrintedCase());

// One vector has neither delegate and the other a new delegate with an empty copy delegate. Both
// fall back to repeating the pointer, and New is never called. The vectors do not own their
// elements, since a pointer held in two slots would otherwise be deleted twice.
TEST(KTVectorPCopy, WithoutBothDelegatesTheCopiedSlotsShareTheSourcePointers) {
  Tracked p(1), q(2), r(3);
  DeathLog unused;
  Vector plain(4, DefaultDeleteNone, VectorSortNone);
  Vector newOnly(4, DefaultDeleteNone, VectorSortNone);
  Factory factory(&unused, &newOnly);
  newOnly.RegisterNewFunc(Vector::NewFunc(&factory, &Factory::New));
  newOnly.RegisterCopyFunc(Vector::CopyFunc());
  for (Vector* v : {&plain, &newOnly}) {
    for (Tracked* t : {&p, &q, &r}) v->Add(t);
    EXPECT_TRUE(v->Copy(0, 2, 1));
    EXPECT_EQ(PointersOf(*v), (std::vector<Tracked*>{&p, &q, &p, &r}));
  }
  EXPECT_EQ(factory.made, 0);
}

// The slot stays null and reads as 0, and Copy still answers true. CopyInto follows its
// destination, so it must not be called when there is no new element.
TEST_F(OwningVectorTest, CopyLeavesASlotNullWhenTheNewDelegateMakesNothing) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  Fill(v, {1, 2});
  Factory factory(&log, &v);
  v.RegisterNewFunc(Vector::NewFunc(&factory, &Factory::NewNothing));
  v.RegisterCopyFunc(Vector::CopyFunc(&factory, &Factory::CopyInto));
  EXPECT_TRUE(v.Copy(0, 0, 1));
  EXPECT_EQ(IdsOf(v), (std::vector<int>{0, 1, 2}));
}

// Five elements in steps of 4 take 8 slots, and the constant 3 is the junk element plus two
// holders. The new and copy delegates raise it to 5. The copy delegate is registered twice, first
// empty, and counts once.
TEST_F(OwningVectorTest, GetMemUsedCountsSlotsJunkAndHolders) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  const int base = static_cast<int>(sizeof(v));
  const int pointer = static_cast<int>(sizeof(void*));
  EXPECT_EQ(v.GetMemUsed(), base + 3 * pointer);
  Fill(v, {1, 2, 3, 4, 5});
  EXPECT_EQ(v.GetMemUsed(), base + (8 + 3) * pointer);
  Factory factory(&log, &v);
  v.RegisterNewFunc(Vector::NewFunc(&factory, &Factory::New));
  v.RegisterCopyFunc(Vector::CopyFunc());
  v.RegisterCopyFunc(Vector::CopyFunc(&factory, &Factory::CopyInto));
  EXPECT_EQ(v.GetMemUsed(), base + (8 + 5) * pointer);
}

TEST_F(OwningVectorTest, SnapshotsCopyThePointersAndSurviveRemovals) {
  Vector v(4, DefaultDeleteObject, VectorSortNone);
  EXPECT_EQ(v.TakeSnapshot(), 0);
  EXPECT_EQ(v.snapshot, nullptr);
  EXPECT_EQ(v.snapshotCount, 0);

  Fill(v, {1, 2, 3});
  const std::vector<Tracked*> pointers = PointersOf(v);
  EXPECT_EQ(v.TakeSnapshot(), 3);
  ASSERT_EQ(v.snapshotCount, 3);
  EXPECT_EQ(std::vector<Tracked*>(v.snapshot, v.snapshot + 3), pointers);
  // Walks the snapshot because removals shift the vector's own indexes. Each pointer is followed
  // only before its element is removed, since the snapshot keeps the pointers of deleted elements.
  for (int i = 0; i < v.snapshotCount; ++i) {
    if (v.snapshot[i]->id != 2) {
      EXPECT_TRUE(v.RemoveItem(v.snapshot[i]));
    }
  }
  EXPECT_EQ(IdsOf(v), (std::vector<int>{2}));

  EXPECT_EQ(v.TakeSnapshot(), 1);  // replaces the earlier snapshot
  EXPECT_EQ(v.snapshot[0], pointers[1]);
  v.Clear();
  EXPECT_EQ(v.TakeSnapshot(), 0);  // an empty vector keeps what it had
  // The remaining snapshot entry now points to an element that Clear deleted, so only the count is
  // looked at.
  EXPECT_EQ(v.snapshotCount, 1);
  v.FreeSnapshot();
  EXPECT_EQ(v.snapshot, nullptr);
  EXPECT_EQ(v.snapshotCount, 0);

  Fill(v, {4});
  v.TakeSnapshot();  // freed by the destructor
}

// The busy guard: an element's destructor calls back into the vector that
// is deleting it. Every nested call must be refused and leave the vector as
// it was, and the outer operation must finish consistently.
enum class Host { Clear, Remove, RemoveItem, SetNumItems, Destroy };
enum class Nested { Clear, Add, Insert, RemoveItem, Remove, RemoveLast, RemoveRange, SetNumItems, Copy, Move };

std::string HostName(Host host) {
  // Indexed by the enumerator's value, so the names must keep the order of the enum.
  const char* names[] = {"Clear", "Remove", "RemoveItem", "SetNumItems", "Destroy"};
  return names[static_cast<int>(host)];
}

std::string NestedName(Nested nested) {
  const char* names[] = {"Clear", "Add",        "Insert", "RemoveItem", "Remove", "RemoveLast",
                         "RemoveRange", "SetNumItems", "Copy",   "Move"};
  return names[static_cast<int>(nested)];
}

void PrintTo(Host host, std::ostream* os) { *os << HostName(host); }
void PrintTo(Nested nested, std::ostream* os) { *os << NestedName(nested); }

// Runs one nested call and tells whether the vector refused it.
bool NestedCallIsRefused(Vector& v, Nested call, Tracked* stranger) {
  const std::vector<Tracked*> before = PointersOf(v);
  const Tracked* const* dataBefore = v.GetData();
  bool answeredNo = true;
  switch (call) {
    case Nested::Clear:
      v.Clear();
      break;
    case Nested::Add: {
      Tracked*& stored = v.Add(stranger);
      answeredNo = &stored == v.junkItem && stored == nullptr;
      break;
    }
    case Nested::Insert: {
      Tracked*& stored = v.Insert(stranger, 0);
      answeredNo = &stored == v.junkItem && stored == nullptr;
      break;
    }
    case Nested::RemoveItem:
      // Uses a pointer that is still stored when there is one, so that the refusal comes from the
      // guard and not from a failed search.
      answeredNo = !v.RemoveItem(before.empty() ? stranger : before.front());
      break;
    case Nested::Remove:
      answeredNo = !v.Remove(0);
      break;
    case Nested::RemoveLast:
      answeredNo = !v.RemoveLast();
      break;
    case Nested::RemoveRange:
      v.Remove(0, v.NumItems() - 1);  // answers true after refusing each index
      break;
    case Nested::SetNumItems:
      answeredNo = !v.SetNumItems(0);
      break;
    case Nested::Copy:
      answeredNo = !v.Copy(0, 0, 1);
      break;
    case Nested::Move:
      answeredNo = !v.Move(0, v.NumItems(), 1, false);
      break;
  }
  return answeredNo && PointersOf(v) == before && v.GetData() == dataBefore;
}

class BusyGuardTest : public OwningVectorTest, public testing::WithParamInterface<std::tuple<Host, Nested>> {};

TEST_P(BusyGuardTest, RefusesCallsFromTheDestructorOfAnElementBeingDeleted) {
  const auto [host, nested] = GetParam();
  auto v = std::make_unique<Vector>(2, DefaultDeleteObject, VectorSortNone);
  Fill(*v, {1, 2, 3});
  // The hook goes through this pointer because release() has already emptied the unique_ptr by the
  // time the destructor runs.
  Vector* const vector = v.get();  // still reachable while it is destroyed
  Tracked stranger(0);
  Tracked* victim = v->Get(1);
  int nestedCalls = 0;
  bool refused = false;
  // A structured binding cannot be captured directly in C++17, so nested is copied in through an
  // init-capture.
  victim->onDeath = [&, call = nested] {
    ++nestedCalls;
    refused = NestedCallIsRefused(*vector, call, &stranger);
  };

  std::vector<int> expectedIds;
  std::vector<int> expectedDeaths;
  switch (host) {
    case Host::Clear:
      v->Clear();
      expectedDeaths = {1, 2, 3};
      break;
    case Host::Remove:
      EXPECT_TRUE(v->Remove(1));
      expectedIds = {1, 3};
      expectedDeaths = {2};
      break;
    case Host::RemoveItem:
      EXPECT_TRUE(v->RemoveItem(victim));
      expectedIds = {1, 3};
      expectedDeaths = {2};
      break;
    // Dropping from three elements to one deletes 2 and 3. The nested call therefore comes while
    // another deletion is still due, and element 3 must die all the same.
    case Host::SetNumItems:
      EXPECT_TRUE(v->SetNumItems(1));
      expectedIds = {1};
      expectedDeaths = {2, 3};
      break;
    case Host::Destroy:
      // Leaves v null, which skips the later checks that need a living vector.
      delete v.release();
      expectedDeaths = {1, 2, 3};
      break;
  }
  EXPECT_EQ(nestedCalls, 1);
  EXPECT_TRUE(refused);
  EXPECT_EQ(log.ids, expectedDeaths);
  if (v != nullptr) {
    EXPECT_EQ(IdsOf(*v), expectedIds);
    // The refused call must not disturb the shrinking either: two or one remaining elements leave
    // 2 slots, and none leaves 0.
    EXPECT_EQ(CapacityOf(*v, 2), RoundUpToMultiple(v->NumItems(), 2));
    v->Add(Make(4));  // usable again once the outer call is over
    EXPECT_EQ(v->NumItems(), static_cast<int>(expectedIds.size()) + 1);
  }
}

// Five hosts times ten nested calls make 50 tests with names such as Clear_Add. GoogleTest
// requires names that are unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HostsAndNestedCalls, BusyGuardTest,
    testing::Combine(testing::Values(Host::Clear, Host::Remove, Host::RemoveItem, Host::SetNumItems, Host::Destroy),
                     testing::Values(Nested::Clear, Nested::Add, Nested::Insert, Nested::RemoveItem, Nested::Remove,
                                     Nested::RemoveLast, Nested::RemoveRange, Nested::SetNumItems, Nested::Copy,
                                     Nested::Move)),
    [](const testing::TestParamInfo<std::tuple<Host, Nested>>& info) {
      return HostName(std::get<0>(info.param)) + "_" + NestedName(std::get<1>(info.param));
    });

int ById(void* a, void* b) { return static_cast<Tracked*>(a)->id - static_cast<Tracked*>(b)->id; }

// A sorted Add ends in the guarded Insert, and ForceSort is guarded itself.
TEST_F(OwningVectorTest, SortedAddAndForceSortAreRefusedWhileBusy) {
  Vector v(4, DefaultDeleteObject, VectorSortAscending);
  v.RegisterSortFunc(&ById);
  for (int id : {1, 3, 2}) v.Insert(Make(id), v.NumItems());  // out of order on purpose
  Tracked stranger(9);
  bool addRefused = false;
  // Runs while element 1 is being deleted. ForceSort returns nothing, so its refusal shows only in
  // the order {3, 2} that is left; the same call after Remove has finished does sort.
  v.Get(0)->onDeath = [&] {
    Tracked*& stored = v.Add(&stranger);
    addRefused = &stored == v.junkItem && stored == nullptr;
    v.ForceSort();
  };
  EXPECT_TRUE(v.Remove(0));
  EXPECT_TRUE(addRefused);
  EXPECT_EQ(IdsOf(v), (std::vector<int>{3, 2}));
  v.ForceSort();
  EXPECT_EQ(IdsOf(v), (std::vector<int>{2, 3}));
}

// The delegates run under the busy flag too: a sort delegate that calls
// back into the vector during ForceSort is refused.
class ReentrantSorter {
 public:
  explicit ReentrantSorter(KTVectorP<Keyed*>* v) : v_(v) {}

  // Tries an Insert at each comparison and counts a refusal when the junk element comes back, the
  // array is the same and the count is still 3, the number of elements in the test. It then
  // answers the real order, so the sort can finish.
  int Compare(void* a, void* b) {
    const Keyed* const* before = v_->GetData();
    const bool insertRefused = &v_->Insert(nullptr, 0) == v_->junkItem;
    if (insertRefused && v_->GetData() == before && v_->NumItems() == 3) ++refusals;
    ++calls;
    return ByKey(a, b);
  }

  int refusals = 0;
  int calls = 0;

 private:
  KTVectorP<Keyed*>* v_;
};

TEST_F(KeyedVectorTest, CallsFromTheSortDelegateDuringForceSortAreRefused) {
  MakeElements({3, 1, 2});
  KTVectorP<Keyed*> v(4, DefaultDeleteNone, VectorSortAscending);
  for (Keyed& e : elements) v.Insert(&e, v.NumItems());
  ReentrantSorter sorter(&v);
  // Registered after the elements are in, so that the comparisons come from ForceSort with all
  // three present. Keys {3, 1, 2} then give tags {1, 2, 0}. The check that calls is above zero
  // keeps the last comparison from passing as 0 == 0.
  v.RegisterSortFunc(KTVectorP<Keyed*>::SortFunc(&sorter, &ReentrantSorter::Compare));
  v.ForceSort();
  EXPECT_EQ(TagsOf(v), (std::vector<int>{1, 2, 0}));
  EXPECT_GT(sorter.calls, 0);
  EXPECT_EQ(sorter.refusals, sorter.calls);
}

}  // namespace
