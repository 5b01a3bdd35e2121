// Doubly linked list of pointers with a cursor, optional ordering, finds by
// value through delegates, and optional ownership of its items.
//
// Each item sits in a link that knows its list; destroying a link is the one
// way an item leaves, so objects that keep their own links can leave a list by
// destroying them. The game walks engine-made lists through the virtual slots
// and reads `count` in place, so the slot order and the order of the fields up
// to `count` must not change.
#pragma once

#include <cstdint>

#include "engine/templates/KContainerTypes.h"
#include "engine/templates/KFunc.h"

template <class T>
class KTLinkedP;

template <class T>
class KTLinkedItemP;

// One link of a KTLinkedP. Only its list creates links; anyone holding a link
// may destroy it, which removes the item from the list.
template <class T>
class KTLinkedItemP<T*> {
 public:
  KTLinkedItemP(const KTLinkedItemP&) = delete;
  KTLinkedItemP& operator=(const KTLinkedItemP&) = delete;

  virtual ~KTLinkedItemP() {
    if (list_ == nullptr) {
      Unhook();
      return;
    }
    const bool wasLast = list_->Forget(this);
    Unhook();
    list_->DeleteItem(&data_);
    // May destroy the list: nothing touches it afterwards.
    if (wasLast) list_->NotifyEmpty();
  }

 private:
  friend class KTLinkedP<T*>;

  // A link without a list only holds a place in a chain (see KTLinkedP::Clear).
  KTLinkedItemP(KTLinkedP<T*>* list, T* data, KTLinkedItemP* previous, KTLinkedItemP* next)
      : list_(list), data_(data), previous_(previous), next_(next) {
    if (previous_ != nullptr) previous_->next_ = this;
    if (next_ != nullptr) next_->previous_ = this;
  }

  void Unhook() {
    if (previous_ != nullptr) previous_->next_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
  }

  KTLinkedP<T*>* list_;
  T* data_;
  KTLinkedItemP* previous_;
  KTLinkedItemP* next_;
};

template <class T>
class KTLinkedP<T*> {
 public:
  using Item = KTLinkedItemP<T*>;
  using DeleteFunc = KFunc<void, KArgList<void**, KNullArg>>;
  using CompareFunc = KFunc<bool, KArgList<void*, KArgList<void*, KNullArg>>>;
  using EmptyFunc = KFunc<void, KNullArg>;

  KTLinkedP(DefaultDeleteType deleteType, bool sorted, bool searchFromHead)
      : sorted_(sorted), searchFromHead_(searchFromHead) {
    if (deleteType == DefaultDeleteObject) {
      deleteFunc_ = new DeleteFunc(this, &KTLinkedP::DefaultDeleteObjectFunc);
    } else if (deleteType == DefaultDeleteArray) {
      deleteFunc_ = new DeleteFunc(this, &KTLinkedP::DefaultDeleteArrayFunc);
    }
    equalFunc_ = new CompareFunc(this, &KTLinkedP::DefaultEqualFunc);
    lessFunc_ = new CompareFunc(this, &KTLinkedP::DefaultLessFunc);
  }

  // A list owns its links, holders and possibly its items alone.
  KTLinkedP(const KTLinkedP&) = delete;
  KTLinkedP& operator=(const KTLinkedP&) = delete;

  virtual ~KTLinkedP() {
    Clear();
    FreeFuncs();
  }

  virtual T*& Add(T* const& item) {
    if (!sorted_) return Link(nullptr, item, true);
    return searchFromHead_ ? AddSortedFromHead(item) : AddSortedFromTail(item);
  }

  virtual T*& InsertNearItem(T* const& existing, T* const& item, bool after) {
    return InsertNear(FindLink(existing), item, after);
  }

  virtual T*& InsertNearCurrent(T* const& item, bool after) {
    return InsertNear(cursor_, item, after);
  }

  virtual T*& InsertNearIndex(int index, T* const& item, bool after) {
    return InsertNear(GetLink(index), item, after);
  }

  // The chain is detached first so the list reads empty from its head while
  // items are deleted. An item's destructor may destroy other links of the
  // detached chain: the anchor in front of it always leads to the first link
  // still alive, so no saved pointer can go stale.
  virtual void Clear() {
    Item anchor(nullptr, nullptr, nullptr, head_);
    head_ = nullptr;
    tail_ = nullptr;
    cursor_ = nullptr;
    while (anchor.next_ != nullptr) delete anchor.next_;
  }

  virtual bool RemoveItem(T* const& item, bool advance) { return RemoveLink(FindLink(item), advance); }
  virtual bool RemoveCurrent(bool advance) { return RemoveLink(cursor_, advance); }
  virtual bool Remove(int index, bool advance) { return RemoveLink(GetLink(index), advance); }

  virtual T*& FindItem(T* const& item) { return MoveCursorTo(FindLink(item)); }
  virtual T*& GetCurrent() { return DataOf(cursor_); }
  virtual T*& Get(int index) { return MoveCursorTo(GetLink(index)); }

  virtual T*& GetPrevOf(T* const& item) {
    Item* link = FindLink(item);
    return link == nullptr ? Miss() : MoveCursorTo(link->previous_);
  }

  virtual T*& GetPrev() { return cursor_ == nullptr ? Miss() : MoveCursorTo(cursor_->previous_); }

  virtual T*& GetNextOf(T* const& item) {
    Item* link = FindLink(item);
    return link == nullptr ? Miss() : MoveCursorTo(link->next_);
  }

  virtual T*& GetNext() { return cursor_ == nullptr ? Miss() : MoveCursorTo(cursor_->next_); }

  virtual int GetIndex(T* const& item) {
    int index = 0;
    for (Item* link = head_; link != nullptr; link = link->next_, ++index) {
      if (IsEqual(link->data_, item)) return index;
    }
    return -1;
  }

  virtual T*& GetFirst() { return MoveCursorTo(head_); }
  virtual T*& GetLast() { return MoveCursorTo(tail_); }
  virtual Item* FindLinkedItem(T* const& item) { return FindLink(item); }
  virtual Item* GetCurrentLinkedItem() { return cursor_; }
  virtual Item* GetLinkedItem(int index) { return GetLink(index); }

  void RegisterEqualFunc(CompareFunc f) { ReplaceHolder(equalFunc_, f); }
  void RegisterLessFunc(CompareFunc f) { ReplaceHolder(lessFunc_, f); }
  void RegisterEmptyFunc(EmptyFunc f) { ReplaceHolder(emptyFunc_, f); }

 protected:
  T*& Link(Item* where, T* const& item, bool after) {
    Item* previous = nullptr;
    Item* next = nullptr;
    if (head_ != nullptr) {
      if (where == nullptr) {
        where = tail_;
        after = true;
      }
      previous = after ? where : where->previous_;
      next = after ? where->next_ : where;
    }
    Item* link = new Item(this, item, previous, next);
    ++count;
    if (previous == nullptr) head_ = link;
    if (next == nullptr) tail_ = link;
    if (!keepCursor) cursor_ = link;
    return link->data_;
  }

  Item* FindLink(T* const& item) {
    Item* link = searchFromHead_ ? head_ : tail_;
    while (link != nullptr && !IsEqual(link->data_, item)) {
      link = searchFromHead_ ? link->next_ : link->previous_;
    }
    return link;
  }

  // Walks from the nearer end. The null checks matter during Clear, when the
  // count still counts links that the head no longer reaches.
  Item* GetLink(int index) {
    if (index < 0 || index >= count) return nullptr;
    if (index > count / 2) {
      Item* link = tail_;
      for (int i = count - 1; link != nullptr && i > index; --i) link = link->previous_;
      return link;
    }
    Item* link = head_;
    for (int i = 0; link != nullptr && i < index; ++i) link = link->next_;
    return link;
  }

  // Holders go in this order, each delegate's implementation before its cell.
  void FreeFuncs() {
    FreeHolder(deleteFunc_);
    FreeHolder(equalFunc_);
    FreeHolder(lessFunc_);
    FreeHolder(emptyFunc_);
  }

  bool DefaultEqualFunc(void* a, void* b) { return a == b; }

  bool DefaultLessFunc(void* a, void* b) {
    return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
  }

  // The cell is nulled before the delete so that nothing the destructor
  // reaches still sees the dying item in it.
  void DefaultDeleteObjectFunc(void** cell) { delete TakeItem(cell); }
  void DefaultDeleteArrayFunc(void** cell) { delete[] TakeItem(cell); }

 private:
  friend class KTLinkedItemP<T*>;

  T*& AddSortedFromTail(T* const& item) {
    Item* link = tail_;
    while (link != nullptr && !IsLess(link->data_, item)) link = link->previous_;
    return link != nullptr ? Link(link, item, true) : Link(head_, item, false);
  }

  T*& AddSortedFromHead(T* const& item) {
    Item* link = head_;
    while (link != nullptr && IsLess(link->data_, item)) link = link->next_;
    return link != nullptr ? Link(link, item, false) : Link(tail_, item, true);
  }

  T*& InsertNear(Item* where, T* const& item, bool after) {
    return where == nullptr ? Miss() : Link(where, item, after);
  }

  bool RemoveLink(Item* link, bool advance) {
    if (link == nullptr) return false;
    if (advance && link == cursor_) cursor_ = link->next_;
    // The link's destructor may end with the list destroyed.
    delete link;
    return true;
  }

  T*& MoveCursorTo(Item* link) {
    if (!keepCursor) cursor_ = link;
    return DataOf(link);
  }

  T*& DataOf(Item* link) { return link == nullptr ? Miss() : link->data_; }

  // Callers never write through a miss; resetting keeps a stray write harmless.
  T*& Miss() {
    junk_ = nullptr;
    return junk_;
  }

  bool IsEqual(T* stored, T* searched) const {
    return equalFunc_ != nullptr && (*equalFunc_)(stored, searched);
  }

  bool IsLess(T* stored, T* added) const { return lessFunc_ != nullptr && (*lessFunc_)(stored, added); }

  // The first part of a link's removal: the list stops reaching the link.
  // Answers whether the link was the last one.
  bool Forget(Item* link) {
    --count;
    if (head_ == link) head_ = link->next_;
    if (tail_ == link) tail_ = link->previous_;
    if (cursor_ == link) cursor_ = link->next_ != nullptr ? link->next_ : link->previous_;
    return count == 0;
  }

  void DeleteItem(T** cell) {
    if (deleteFunc_ != nullptr) (*deleteFunc_)(reinterpret_cast<void**>(cell));
  }

  void NotifyEmpty() {
    if (emptyFunc_ != nullptr) (*emptyFunc_)();
  }

  static T* TakeItem(void** cell) {
    T* item = static_cast<T*>(*cell);
    *cell = nullptr;
    return item;
  }

  template <class F>
  static void ReplaceHolder(F*& holder, const F& f) {
    FreeHolder(holder);
    holder = new F(f);
  }

  template <class F>
  static void FreeHolder(F*& holder) {
    delete holder;
    holder = nullptr;
  }

  Item* head_ = nullptr;
  Item* tail_ = nullptr;
  Item* cursor_ = nullptr;
  DeleteFunc* deleteFunc_ = nullptr;
  CompareFunc* equalFunc_ = nullptr;
  CompareFunc* lessFunc_ = nullptr;
  EmptyFunc* emptyFunc_ = nullptr;

 public:
  int count = 0;

 private:
  T* junk_ = nullptr;

 public:
  // While set, reading and inserting leave the cursor alone; removals still move it.
  bool keepCursor = false;

 private:
  bool sorted_;
  bool searchFromHead_;
};
