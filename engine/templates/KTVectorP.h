// The vector of object pointers that can own what it points to: it deletes
// an element when the element leaves it, orders and searches through a sort
// delegate, and refuses nested modifying calls (from its delegates or from an
// element's destructor) while one of its own modifying operations runs.
//
// It replaces slots of KTVector and appends three of its own; the slot order
// is part of the interface: do not reorder the virtual members.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/templates/KContainerTypes.h"
#include "engine/templates/KFunc.h"
#include "engine/templates/KTVector.h"

namespace ktvectorp_detail {

// Marks a vector busy for the length of one guarded operation.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace ktvectorp_detail

template <class T>
class KTVectorP;

template <class T>
class KTVectorP<T*> : public KTVector<T*> {
  using Base = KTVector<T*>;
  using Relation = typename Base::Relation;
  using BusyScope = ktvectorp_detail::BusyScope;

 public:
  // Receives the address of a cell holding an element; deletes the element
  // and nulls the cell.
  using DeleteFunc = KFunc<void, KArgList<void**, KNullArg>>;
  using NewFunc = KFunc<void*, KNullArg>;
  // copy(destination, source) fills destination and returns it.
  using CopyFunc = KFunc<void*, KArgList<void*, KArgList<void*, KNullArg>>>;
  // compare(a, b): negative when a orders before b, 0 when equal.
  using SortFunc = KFunc<int, KArgList<void*, KArgList<void*, KNullArg>>>;

  using Base::items;
  using Base::itemCount;
  using Base::junkItem;
  using Base::Remove;

  KTVectorP() : KTVectorP(4, DefaultDeleteNone, VectorSortNone) {}

  KTVectorP(int growBy, DefaultDeleteType deleteType, VectorSortType sortType) : Base(growBy, sortType) {
    Init(deleteType);
  }

  // A vector owns its elements, delegates and snapshot alone.
  KTVectorP(const KTVectorP&) = delete;
  KTVectorP& operator=(const KTVectorP&) = delete;

 protected:
  using Base::growBy_;
  using Base::sortType_;

  // What a shrink cuts off is deleted (an owning vector keeps no slot past
  // its count filled, so only elements being dropped are met here).
  void ResizeData(int oldSize, int newSize) override {
    if (oldSize == newSize) return;
    if (newSize <= 0) {
      DeleteOwnedInPlace(0, itemCount);
    } else if (newSize < oldSize) {
      DeleteOwnedInPlace(newSize, oldSize);
    }
    Base::ResizeData(oldSize, newSize);
  }

  // The base search, with every comparison made by the sort delegate as
  // compare(item, element).
  int FindClosestIndex(T* const& item, bool* found, bool after) override {
    if (found != nullptr) *found = false;
    auto relate = [this](T* const& element, T* const& searched) { return RelateBySortFunc(element, searched); };
    if (sortType_ == VectorSortNone) return this->ScanForEqual(item, found, relate);
    return this->SearchSorted(item, found, after, relate);
  }

 public:
  ~KTVectorP() override {
    Clear();
    FreeSnapshot();
    FreeFuncs();
  }

  // The count reads 0 before the first element is deleted, so destructors
  // that look at the vector see it empty.
  void Clear() override {
    if (busy_) return;
    BusyScope scope(busy_);
    const int count = itemCount;
    itemCount = 0;
    if (deleteFunc_ != nullptr) {
      for (int i = 0; i < count; ++i) DeleteThroughDelegate(items[i]);
    }
    Base::FreeStorage();
  }

  // A sorted Add ends in Insert, which is guarded itself.
  T*& Add(T* const& item) override {
    if (sortType_ != VectorSortNone) return Base::Add(item);
    if (busy_) return *junkItem;
    BusyScope scope(busy_);
    return Base::Add(item);
  }

  T*& Insert(T* const& item, int index) override {
    if (busy_) return *junkItem;
    BusyScope scope(busy_);
    return Base::Insert(item, index);
  }

  bool Remove(int index) override { return Remove(index, true); }

  // With overwrite set this is the shift inside Insert and Remove, which
  // already hold the busy flag.
  bool Move(int from, int to, int count, bool overwrite) override {
    if (overwrite) return this->MoveData(from, to, count, false, true);
    if (busy_) return false;
    BusyScope scope(busy_);
    return this->MoveData(from, to, count, false, false);
  }

  // With new and copy delegates every inserted slot gets an element of its
  // own, filled from the source pointer the slot was given. That pointer is
  // read from the inserted slot itself: when the copies land below their
  // source, the source block has already moved up by then.
  bool Copy(int from, int to, int count) override {
    if (busy_) return false;
    BusyScope scope(busy_);
    if (!this->MoveData(from, to, count, true, false)) return false;
    if (CanDuplicateElements()) {
      for (int i = to; i < to + count; ++i) items[i] = Duplicate(items[i]);
    }
    return true;
  }

  // Afterwards every slot past the count is null and the capacity is the
  // one for the new count.
  bool SetNumItems(int count) override {
    if (busy_ || count < 0) return false;
    BusyScope scope(busy_);
    if (count < itemCount) DropElements(count, itemCount);
    const int newCapacity = this->CapacityFor(count);
    const int oldCapacity = this->Capacity();
    if (newCapacity != oldCapacity) ResizeData(oldCapacity, newCapacity);
    if (count > itemCount) CreateElements(itemCount, count);
    itemCount = count;
    return true;
  }

  void ForceSort() override {
    if (sortType_ == VectorSortNone || itemCount < 2 || busy_) return;
    BusyScope scope(busy_);
    int i = 0;
    while (i < itemCount - 1) {
      if (MustSwap(items[i], items[i + 1])) {
        std::swap(items[i], items[i + 1]);
        i = 0;
      } else {
        ++i;
      }
    }
  }

  // Counts one pointer per slot, one for the junk element and one per
  // delegate holder; elements and delegate implementations are not counted.
  int GetMemUsed() override {
    const int holders = (deleteFunc_ != nullptr) + (newFunc_ != nullptr) + (copyFunc_ != nullptr) +
                        (sortFunc_ != nullptr);
    const int pointers = this->Capacity() + 1 + holders;
    return static_cast<int>(sizeof(*this) + sizeof(void*) * static_cast<std::size_t>(pointers));
  }

 protected:
  using Base::Init;

  virtual void Init(DefaultDeleteType deleteType) {
    *junkItem = nullptr;
    busy_ = false;
    autoDelete_ = true;
    snapshot = nullptr;
    snapshotCount = 0;
    newFunc_ = nullptr;
    copyFunc_ = nullptr;
    deleteFunc_ = MakeDeleteHolder(deleteType);
    sortFunc_ = new SortFunc(&KTVectorP::DefaultSortFunc);
  }

 public:
  // The slot takes the new pointer before the old element is deleted, so a
  // destructor that looks at the vector never meets the deleted element.
  virtual bool Replace(int index, T* const& item) {
    if (!this->IsValidIndex(index)) return false;
    T* replaced = items[index];
    items[index] = item;
    if (deleteFunc_ != nullptr) DeleteThroughDelegate(replaced);
    return true;
  }

  // The element is deleted after it has left the vector: no slot is touched
  // by its deletion.
  virtual bool Remove(int index, bool deleteItem) {
    if (!this->IsValidIndex(index) || busy_) return false;
    BusyScope scope(busy_);
    T* removed = items[index];
    if (index < itemCount - 1) Move(index + 1, index, itemCount - index - 1, true);
    --itemCount;
    if (autoDelete_ && deleteItem && deleteFunc_ != nullptr) DeleteThroughDelegate(removed);
    items[itemCount] = nullptr;
    this->ShrinkIfOnStep();
    return true;
  }

  void RegisterSortFunc(SortFunc f) { ReplaceHolder(sortFunc_, f); }
  void RegisterNewFunc(NewFunc f) { ReplaceHolder(newFunc_, f); }
  void RegisterCopyFunc(CopyFunc f) { ReplaceHolder(copyFunc_, f); }

  // Copies the element pointers as they stand, so a caller can walk them
  // while elements leave the vector. An empty vector keeps what it had.
  int TakeSnapshot() {
    if (itemCount == 0) return 0;
    FreeSnapshot();
    snapshot = new T*[itemCount];
    std::copy_n(items, itemCount, snapshot);
    snapshotCount = itemCount;
    return snapshotCount;
  }

  void FreeSnapshot() {
    delete[] snapshot;
    snapshot = nullptr;
    snapshotCount = 0;
  }

  void DefaultDeleteObjectFunc(void** cell) {
    if (*cell == nullptr) return;
    delete static_cast<T*>(*cell);
    *cell = nullptr;
  }

  void DefaultDeleteArrayFunc(void** cell) {
    if (*cell == nullptr) return;
    delete[] static_cast<T*>(*cell);
    *cell = nullptr;
  }

  // Orders by the full address.
  static int DefaultSortFunc(void* a, void* b) {
    const auto left = reinterpret_cast<std::uintptr_t>(a);
    const auto right = reinterpret_cast<std::uintptr_t>(b);
    if (left > right) return 1;
    return left < right ? -1 : 0;
  }

 protected:
  // Only the destructor frees the holders; each goes with its delegate.
  void FreeFuncs() {
    FreeHolder(newFunc_);
    FreeHolder(deleteFunc_);
    FreeHolder(copyFunc_);
    FreeHolder(sortFunc_);
  }

 private:
  // Owning vectors drop elements only through Clear and their deletions.
  using Base::FreeStorage;

  DeleteFunc* MakeDeleteHolder(DefaultDeleteType deleteType) {
    switch (deleteType) {
      case DefaultDeleteObject:
        return new DeleteFunc(this, &KTVectorP::DefaultDeleteObjectFunc);
      case DefaultDeleteArray:
        return new DeleteFunc(this, &KTVectorP::DefaultDeleteArrayFunc);
      default:
        return nullptr;
    }
  }

  template <class F>
  static void ReplaceHolder(F*& holder, const F& f) {
    delete holder;
    holder = new F(f);
  }

  template <class F>
  static void FreeHolder(F*& holder) {
    delete holder;
    holder = nullptr;
  }

  // The delegate speaks void**; a cell of that type keeps the slot's own
  // type out of it, and the slot takes whatever the delegate leaves there.
  void DeleteThroughDelegate(T*& slot) {
    void* cell = slot;
    (*deleteFunc_)(&cell);
    slot = static_cast<T*>(cell);
  }

  bool OwnsElements() const { return autoDelete_ && deleteFunc_ != nullptr; }

  void DeleteOwnedInPlace(int first, int end) {
    if (!OwnsElements()) return;
    for (int i = first; i < end; ++i) DeleteThroughDelegate(items[i]);
  }

  void DropElements(int first, int end) {
    DeleteOwnedInPlace(first, end);
    std::fill(items + first, items + end, nullptr);
  }

  // Slots past the old count are null already: the new delegate fills them
  // when the vector owns what it creates.
  void CreateElements(int first, int end) {
    if (newFunc_ == nullptr || !autoDelete_) return;
    for (int i = first; i < end; ++i) items[i] = static_cast<T*>((*newFunc_)());
  }

  bool CanDuplicateElements() const {
    return newFunc_ != nullptr && copyFunc_ != nullptr && !newFunc_->IsNull() && !copyFunc_->IsNull();
  }

  // A new delegate that makes nothing leaves the slot null rather than
  // handing a null destination to the copy delegate.
  T* Duplicate(T* source) {
    void* fresh = (*newFunc_)();
    if (fresh != nullptr) (*copyFunc_)(fresh, source);
    return static_cast<T*>(fresh);
  }

  Relation RelateBySortFunc(T* const& element, T* const& item) const {
    const int order = (*sortFunc_)(item, element);
    if (order == 0) return Relation::Equal;
    return order < 0 ? Relation::Greater : Relation::Less;
  }

  bool MustSwap(T* first, T* second) const {
    const int order = (*sortFunc_)(first, second);
    if (sortType_ == VectorSortAscending) return order > 0;
    if (sortType_ == VectorSortDescending) return order < 0;
    return false;
  }

  bool autoDelete_ = true;
  bool busy_ = false;

 public:
  // Read directly by the game, which walks a snapshot while elements leave.
  T** snapshot = nullptr;
  int snapshotCount = 0;

 private:
  DeleteFunc* deleteFunc_ = nullptr;
  NewFunc* newFunc_ = nullptr;
  CopyFunc* copyFunc_ = nullptr;
  SortFunc* sortFunc_ = nullptr;
};
