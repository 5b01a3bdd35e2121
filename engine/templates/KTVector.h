// The growable array of elements stored by value, and the base of the small
// record classes kept in such arrays.
//
// Every operation is virtual and the operations call one another through the
// table, so the owning pointer vector (KTVectorP.h) can replace single slots
// and change every operation built on them. The slot order is part of the
// interface: do not reorder the virtual members.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/templates/KContainerTypes.h"
#include "engine/templates/KGeometry.h"

// Base of record classes stored by value. No class overrides the operators,
// so such records never compare equal or ordered: lookups by value miss and
// sorting leaves them where they are.
class KTItemBaseClass {
 public:
  KTItemBaseClass() = default;
  KTItemBaseClass(const KTItemBaseClass&) = default;
  // Derived classes assign their own fields; the base has none to copy.
  KTItemBaseClass& operator=(const KTItemBaseClass&) { return *this; }

  virtual bool operator==(const KTItemBaseClass&) const { return false; }
  virtual bool operator!=(const KTItemBaseClass&) const { return false; }
  virtual bool operator>(const KTItemBaseClass&) const { return false; }
  virtual bool operator>=(const KTItemBaseClass&) const { return false; }
  virtual bool operator<(const KTItemBaseClass&) const { return false; }
  virtual bool operator<=(const KTItemBaseClass&) const { return false; }
};

namespace ktvector_detail {

// Pointers order by their full address; record types without operators of
// their own are never equal and never ordered.
template <class T>
bool IsEqual(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(a) == reinterpret_cast<std::uintptr_t>(b);
  } else if constexpr (requires { { a == b } -> std::convertible_to<bool>; }) {
    return a == b;
  } else {
    return false;
  }
}

template <class T>
bool IsLess(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
  } else if constexpr (requires { { a < b } -> std::convertible_to<bool>; }) {
    return a < b;
  } else {
    return false;
  }
}

template <class T>
bool IsGreater(const T& a, const T& b) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(a) > reinterpret_cast<std::uintptr_t>(b);
  } else if constexpr (requires { { a > b } -> std::convertible_to<bool>; }) {
    return a > b;
  } else {
    return false;
  }
}

}  // namespace ktvector_detail

template <class T>
class KTVector {
 public:
  KTVector() : KTVector(4, VectorSortNone) {}

  // A grow-by count below 1 would divide by zero in the capacity arithmetic.
  explicit KTVector(int growBy, VectorSortType sortType = VectorSortNone) {
    Init();
    growBy_ = std::max(growBy, 1);
    sortType_ = sortType;
  }

  // The copy starts with no newest index of its own.
  KTVector(const KTVector& other) : KTVector() { CopyContentsFrom(other); }

  // The target keeps its newest index and its junk element, which takes the
  // source's junk value.
  KTVector& operator=(const KTVector& other) {
    if (this == &other) return *this;
    Clear();
    CopyContentsFrom(other);
    return *this;
  }

 protected:
  virtual void Init() {
    items = nullptr;
    itemCount = 0;
    newestIndex_ = -1;
    junkItem = AllocateSlots(1);
    SpecInit();
  }

  // A hook for derived classes, run by Init.
  virtual void SpecInit() {}

  // Callers pass as oldSize the number of slots worth keeping; a new size of
  // 0 leaves no array at all.
  virtual void ResizeData(int oldSize, int newSize) {
    if (oldSize == newSize) return;
    if (newSize <= 0) {
      ReleaseArray();
      return;
    }
    T* fresh = AllocateSlots(newSize);
    if (oldSize > 0) std::copy_n(items, std::min(oldSize, newSize), fresh);
    FreeSlots(items);
    items = fresh;
  }

  virtual int FindClosestIndex(const T& item, bool* found, bool after) {
    if (found != nullptr) *found = false;
    if (sortType_ == VectorSortNone) return ScanForEqual(item, found, RelateByOperators);
    return SearchSorted(item, found, after, RelateByOperators);
  }

 public:
  virtual ~KTVector() {
    FreeSlots(items);
    FreeSlots(junkItem);
  }

  virtual void Clear() { FreeStorage(); }

  // A sorted vector stores the item after the last element equal to it.
  virtual T& Add(const T& item) {
    if (sortType_ != VectorSortNone) return Insert(item, FindClosestIndex(item, nullptr, true));
    const T value = item;  // item may be an element that growing frees
    GrowIfFull();
    items[itemCount] = value;
    newestIndex_ = itemCount;
    ++itemCount;
    return items[newestIndex_];
  }

  // The sort order is not checked: the position is the caller's choice.
  virtual T& Insert(const T& item, int index) {
    if (index < 0 || index > itemCount) return *junkItem;
    const T value = item;  // item may be an element that growing or the shift moves
    GrowIfFull();
    const int following = itemCount - index;
    // Counted before the shift, so the opened slot lies within the capacity.
    ++itemCount;
    if (following > 0) Move(index, index + 1, following, true);
    items[index] = value;
    newestIndex_ = index;
    return items[index];
  }

  // Only the first equal element goes.
  virtual bool RemoveItem(const T& item) {
    bool found = false;
    const int index = FindItem(item, &found);
    return found && Remove(index);
  }

  virtual bool Remove(int first, int last) {
    if (first > last || first < 0 || last >= itemCount) return false;
    for (int remaining = last - first + 1; remaining > 0; --remaining) Remove(first);
    return true;
  }

  virtual bool Remove(int index) {
    if (!IsValidIndex(index)) return false;
    if (index < itemCount - 1) Move(index + 1, index, itemCount - index - 1, true);
    --itemCount;
    ShrinkIfOnStep();
    return true;
  }

  virtual bool RemoveLast() { return itemCount > 0 && Remove(itemCount - 1); }

  // On a sorted vector: the first equal element, or where the item belongs.
  // On an unsorted one: the first equal element, or -1.
  virtual int FindItem(const T& item, bool* found) { return FindClosestIndex(item, found, false); }

  virtual int FindExactItem(const T& item) {
    bool found = false;
    const int index = FindClosestIndex(item, &found, false);
    return found ? index : -1;
  }

  // Add and Insert set it; nothing else does, so it can go stale.
  virtual int GetNewestItem() { return newestIndex_; }

  virtual T& RetrieveExactItem(const T& item) {
    const int index = FindExactItem(item);
    return IsValidIndex(index) ? items[index] : *junkItem;
  }

  virtual bool Move(int from, int to, int count, bool overwrite) {
    return MoveData(from, to, count, false, overwrite);
  }

  virtual bool Copy(int from, int to, int count) { return MoveData(from, to, count, true, false); }

  // Within the same block of grow-by slots the array stays, and slots taken
  // in keep whatever they held before.
  virtual bool SetNumItems(int count) {
    if (count < 0) return false;
    const int newCapacity = CapacityFor(count);
    if (newCapacity != Capacity()) ResizeData(itemCount, newCapacity);
    itemCount = count;
    return true;
  }

  // An exchange sort that restarts after every swap: meant for short lists.
  virtual void ForceSort() {
    if (sortType_ != VectorSortAscending && sortType_ != VectorSortDescending) return;
    int i = 0;
    while (i < itemCount - 1) {
      if (IsOutOfOrder(items[i], items[i + 1])) {
        std::swap(items[i], items[i + 1]);
        i = 0;
      } else {
        ++i;
      }
    }
  }

  virtual int GetMemUsed() {
    return static_cast<int>(sizeof(*this) + sizeof(T) * static_cast<std::size_t>(Capacity()) + sizeof(T));
  }

  T& Get(int index) { return IsValidIndex(index) ? items[index] : *junkItem; }
  const T& Get(int index) const { return IsValidIndex(index) ? items[index] : *junkItem; }
  T& operator[](int index) { return Get(index); }
  const T& operator[](int index) const { return Get(index); }

  T& GetLast() { return Get(itemCount - 1); }
  T* GetData() { return items; }
  int NumItems() const { return itemCount; }
  void SetJunk(const T& item) { *junkItem = item; }

  // Empties a value vector through its own allocator: no array, count 0.
  // Elements are not released; owning vectors empty themselves with Clear.
  void FreeStorage() {
    ReleaseArray();
    itemCount = 0;
  }

 protected:
  // How an element relates to the item searched for. Kept apart from a plain
  // three-way result because record types may answer none of ==, > and <.
  enum class Relation { Equal, Greater, Less, Unordered };

  static Relation RelateByOperators(const T& element, const T& item) {
    if (ktvector_detail::IsEqual(element, item)) return Relation::Equal;
    if (ktvector_detail::IsGreater(element, item)) return Relation::Greater;
    if (ktvector_detail::IsLess(element, item)) return Relation::Less;
    return Relation::Unordered;
  }

  // The first element equal to item, or -1.
  template <class Relate>
  int ScanForEqual(const T& item, bool* found, Relate relate) const {
    for (int i = 0; i < itemCount; ++i) {
      if (relate(items[i], item) != Relation::Equal) continue;
      if (found != nullptr) *found = true;
      return i;
    }
    return -1;
  }

  // A binary search, then a linear walk to the exact place: the first equal
  // element (after clear) or the slot behind the last one (after set), else
  // where the item belongs. Any sort type other than ascending searches as
  // descending.
  template <class Relate>
  int SearchSorted(const T& item, bool* found, bool after, Relate relate) const {
    if (itemCount == 0) return 0;
    const bool ascending = sortType_ == VectorSortAscending;
    int mid = BinarySearch(item, ascending, relate);
    const Relation before = ascending ? Relation::Less : Relation::Greater;
    while (mid < itemCount && relate(items[mid], item) == before) ++mid;
    if (after) {
      while (mid < itemCount && relate(items[mid], item) == Relation::Equal) ++mid;
    } else {
      while (mid > 0 && relate(items[mid - 1], item) == Relation::Equal) --mid;
    }
    if (found != nullptr && mid < itemCount && relate(items[mid], item) == Relation::Equal) *found = true;
    return mid;
  }

  // Narrows to a neighbourhood of the item; SearchSorted finishes the job.
  template <class Relate>
  int BinarySearch(const T& item, bool ascending, Relate relate) const {
    int lo = 0;
    int hi = itemCount - 1;
    int mid = itemCount / 2;
    for (Relation r = relate(items[mid], item); r != Relation::Equal; r = relate(items[mid], item)) {
      const bool elementGreater = r == Relation::Greater;
      if (elementGreater == ascending) {
        hi = mid;
      } else {
        lo = mid;
      }
      mid = lo + (hi - lo) / 2;
      if (mid == lo || mid == hi) break;
    }
    return mid;
  }

  // Moves (copy clear) or duplicates (copy set) a block of n elements so it
  // lands before the element that was at `to`. With overwrite set the block
  // is written over the slots at `to` instead, sources left as they were.
  bool MoveData(int from, int to, int n, bool copy, bool overwrite) {
    if (to < 0 || to > itemCount || from < 0 || n < 1 || from + n > itemCount) return false;
    if (overwrite) return OverwriteBlock(from, to, n);
    const bool toInsideBlock = copy ? (from < to && to < from + n) : (from <= to && to < from + n);
    if (toInsideBlock) return false;
    const std::vector<T> block(items + from, items + from + n);
    if (copy) {
      InsertBlock(block, to);
    } else {
      RelocateBlock(block, from, to);
    }
    return true;
  }

  int Capacity() const { return CapacityFor(itemCount); }
  int CapacityFor(int count) const { return RoundUpToMultiple(count, growBy_); }
  bool IsValidIndex(int index) const { return index >= 0 && index < itemCount; }

  // Class elements are default-constructed, plain values start at zero.
  static T* AllocateSlots(int n) { return new T[n](); }
  static void FreeSlots(T* slots) { delete[] slots; }

  void ReleaseArray() {
    FreeSlots(items);
    items = nullptr;
  }

  // Add and Insert grow by exactly one step when every slot is taken.
  void GrowIfFull() {
    if (itemCount % growBy_ == 0) ResizeData(itemCount, itemCount + growBy_);
  }

  // Remove shrinks to exactly the count whenever the count lands on a step.
  void ShrinkIfOnStep() {
    if (itemCount % growBy_ == 0) ResizeData(itemCount + growBy_, itemCount);
  }

  int growBy_ = 4;

 public:
  // Read directly by the game: the element array (null while the capacity
  // is 0), the element count and the junk element handed out for every bad
  // index and failed lookup.
  T* items = nullptr;
  int itemCount = 0;

 protected:
  int newestIndex_ = -1;
  VectorSortType sortType_ = VectorSortNone;

 public:
  T* junkItem = nullptr;

 private:
  void CopyContentsFrom(const KTVector& other) {
    growBy_ = other.growBy_;
    itemCount = other.itemCount;
    items = itemCount > 0 ? AllocateSlots(Capacity()) : nullptr;
    std::copy_n(other.items, itemCount, items);
    sortType_ = other.sortType_;
    *junkItem = *other.junkItem;
  }

  bool IsOutOfOrder(const T& first, const T& second) const {
    if (sortType_ == VectorSortAscending) return ktvector_detail::IsGreater(first, second);
    return ktvector_detail::IsLess(first, second);
  }

  // The target slots may reach past the count (Insert opens a slot in the
  // spare capacity) but never past the capacity.
  bool OverwriteBlock(int from, int to, int n) {
    if (to + n > Capacity()) return false;
    if (to < from) {
      std::copy(items + from, items + from + n, items + to);
    } else if (to > from) {
      std::copy_backward(items + from, items + from + n, items + to + n);
    }
    return true;
  }

  void InsertBlock(const std::vector<T>& block, int to) {
    const int n = static_cast<int>(block.size());
    const int needed = CapacityFor(itemCount + n);
    if (needed > Capacity()) ResizeData(itemCount, needed);
    std::copy_backward(items + to, items + itemCount, items + itemCount + n);
    std::copy(block.begin(), block.end(), items + to);
    itemCount += n;
  }

  void RelocateBlock(const std::vector<T>& block, int from, int to) {
    const int n = static_cast<int>(block.size());
    if (to <= from) {
      std::copy_backward(items + to, items + from, items + from + n);
      std::copy(block.begin(), block.end(), items + to);
    } else {
      std::copy(items + from + n, items + to, items + from);
      std::copy(block.begin(), block.end(), items + to - n);
    }
  }
};
