// Draw-list trees: finding and creating keyed lists, linking and unlinking
// objects, pruning emptied lists, teardown and the draw walk.
#include "engine/core/KGBoundObjects.h"

#include <vector>

#include "engine/core/KGBaseObject.h"
#include "engine/core/KGraphicsEngine.h"

KGBoundObjectList::KGBoundObjectList(int zOrder, bool holdsObjects, KGBoundObjectList* parent)
    : zOrder_(zOrder), parent_(parent) {
  // A list has either objects_ or children_, and a non-null objects_ marks a leaf. The leaf's list
  // is built not to delete its objects, which leave through their own Delete; child lists belong
  // to their parent.
  if (holdsObjects) {
    objects_ = new ObjectList(DefaultDeleteNone, true, true);
    objects_->RegisterLessFunc(ObjectList::CompareFunc(&KGBaseObject::LessThanByInstanceID));
  } else {
    children_ = new ChildList(DefaultDeleteObject, false, true);
  }
}

KGBoundObjectList::~KGBoundObjectList() {
  // Set before any object is deleted, since an object's destructor calls Unlink, which could
  // otherwise prune this list while it is being destroyed.
  tearingDown_ = true;
  if (objects_ != nullptr) DeleteObjects();
  delete objects_;
  delete children_;
}

int KGBoundObjectList::NumEntries() const { return objects_ != nullptr ? objects_->count : children_->count; }

KGBoundObjectList* KGBoundObjectList::ChildFor(int key, bool holdsObjects) {
  KGBoundObjectList* stop = nullptr;
  for (KGBoundObjectList* child = children_->GetFirst(); child != nullptr; child = children_->GetNext()) {
    // Keys ascend, so the first larger one marks the place: asking for 3 among 1 and 5 stops at 5
    // and inserts before it. With no larger key the new list is added without a neighbour.
    if (child->zOrder_ < key) continue;
    if (child->zOrder_ == key) return child;
    stop = child;
    break;
  }
  auto* created = new KGBoundObjectList(key, holdsObjects, this);
  if (stop != nullptr) {
    children_->InsertNearItem(stop, created, false);
  } else {
    children_->Add(created);
  }
  // The insertion leaves the new link current; it is kept so that PruneEmpty can remove this list
  // later.
  created->SetContainer(children_->GetCurrentLinkedItem());
  return created;
}

KGBoundObjectList* KGBoundObjectList::LeafFor(KGBaseObject* object) {
  // Only the third level holds objects. The keys are read now, so a later change takes effect only
  // when the object is moved or bound again.
  return ChildFor(object->GetZOrder(), false)->ChildFor(object->GetZOrder2(), false)->ChildFor(object->GetZOrder3(), true);
}

void KGBoundObjectList::AddObject(KGBaseObject* object) {
  objects_->Add(object);
  object->SetLayerContainer(objects_->GetCurrentLinkedItem(), this);
}

void KGBoundObjectList::DeleteEntries() {
  tearingDown_ = true;
  if (objects_ != nullptr) {
    DeleteObjects();
  } else {
    children_->Clear();
  }
  // This list lives on after being emptied, so pruning must work again for objects added later.
  tearingDown_ = false;
}

void KGBoundObjectList::Unlink(KGBaseObject* object) {
  KGBoundObjectList* list = object->GetBoundList();
  if (list == nullptr) return;
  KGBaseObject::Link* link = object->GetLayerContainer();
  // Cleared before the link goes, so a second Unlink finds no list and returns.
  object->SetLayerContainer(nullptr, nullptr);
  DestroyLink(link, list);
}

// The new link exists before the old one goes, so the parent never empties.
void KGBoundObjectList::MoveToThirdKey(KGBaseObject* object) {
  KGBoundObjectList* oldList = object->GetBoundList();
  if (oldList == nullptr) return;
  // Read before AddObject overwrites it with the new link. If the third key is unchanged, ChildFor
  // returns the same list, which briefly holds the object twice.
  KGBaseObject::Link* oldLink = object->GetLayerContainer();
  oldList->parent_->ChildFor(object->GetZOrder3(), true)->AddObject(object);
  DestroyLink(oldLink, oldList);
}

// The list is looked at only after the link's destructor has returned.
void KGBoundObjectList::DestroyLink(KGBaseObject::Link* link, KGBoundObjectList* list) {
  delete link;
  PruneEmpty(list);
}

// Climbs while lists are left empty; roots and lists being torn down stay.
void KGBoundObjectList::PruneEmpty(KGBoundObjectList* list) {
  // Removing the only object under keys 2, 0, 0 deletes the leaf, then the second-key list, then
  // the z-order list, and stops at the root, whose parent is null.
  while (list != nullptr && list->parent_ != nullptr && !list->tearingDown_ && list->NumEntries() == 0) {
    // Read first, because the list must not be touched once its container link is deleted.
    KGBoundObjectList* parent = list->parent_;
    delete list->container_;
    list = parent;
  }
}

// Each object leaves the list before its Delete runs, so an object whose
// Delete keeps it alive cannot stall the teardown. Its binding stays until
// then: its destructor and on-destroy hook may still ask about its owner.
void KGBoundObjectList::DeleteObjects() {
  while (objects_->count > 0) {
    // The head is fetched afresh each round, since a Delete may take other objects out of this
    // list too.
    KGBaseObject::Link* head = objects_->GetLinkedItem(0);
    KGBaseObject* object = objects_->GetFirst();
    object->SetLayerContainer(nullptr, nullptr);
    delete head;
    object->Delete();
  }
}

KGError KGBoundObjectList::Draw(KGBoundObjectBase& owner) {
  if (objects_ != nullptr) {
    // The list walks with a single shared cursor, which a Draw that binds or moves objects would
    // disturb, so the walk uses a copy. The copy holds bare pointers: a Draw must not delete an
    // object still waiting in it.
    std::vector<KGBaseObject*> drawn;
    for (KGBaseObject* o = objects_->GetLast(); o != nullptr; o = objects_->GetPrev()) drawn.push_back(o);
    for (KGBaseObject* object : drawn) {
      if (!object->GetVisibility()) continue;
      KGError error = owner.DrawObject(object);
      if (error.IsError()) return error;
    }
    return KGError();
  }
  std::vector<KGBoundObjectList*> lists;
  // Starts at the highest key, so lists with lower keys are drawn later.
  for (KGBoundObjectList* l = children_->GetLast(); l != nullptr; l = children_->GetPrev()) lists.push_back(l);
  for (KGBoundObjectList* list : lists) {
    // The owner's DrawList calls Draw on the child, so the recursion runs down to the leaves and
    // an error climbs straight back up.
    KGError error = owner.DrawList(list);
    if (error.IsError()) return error;
  }
  return KGError();
}

KGBoundObjectBase::KGBoundObjectBase(KGraphicsEngine* engine)
    : boundEngine_(engine),
      onTopRoot_(new KGBoundObjectList(0, false, nullptr)),
      normalRoot_(new KGBoundObjectList(0, false, nullptr)) {}

KGBoundObjectBase::~KGBoundObjectBase() {
  // Finds nothing left if a derived destructor has already made this call; it covers owners that
  // did not.
  DeleteBoundObjects();
  delete onTopRoot_;
  delete normalRoot_;
}

KGError KGBoundObjectBase::DrawObjects(bool onTop) {
  // No listed object type is -1 and custom ids are positive, so the first object drawn cannot
  // match a type left from an earlier pass.
  boundEngine_->SetLastObjectType(-1);
  return DrawList(onTop ? onTopRoot_ : normalRoot_);
}

KGError KGBoundObjectBase::DrawObject(KGBaseObject* object) {
  // An object that drew nothing leaves the recorded type as it was.
  if (object->Draw()) boundEngine_->SetLastObjectType(object->GetObjectType());
  return KGError();
}

KGError KGBoundObjectBase::DrawList(KGBoundObjectList* list) { return list->Draw(*this); }

void KGBoundObjectBase::BindToObject(KGBaseObject* object) {
  // Unlinking must come before the leaf is looked up: it may prune emptied lists, among them the
  // very leaf LeafFor would have returned.
  KGBoundObjectList::Unlink(object);
  KGBoundObjectList* root = object->GetDrawOnTop() ? onTopRoot_ : normalRoot_;
  root->LeafFor(object)->AddObject(object);
}

void KGBoundObjectBase::DeleteBoundObjects() {
  onTopRoot_->DeleteEntries();
  normalRoot_->DeleteEntries();
}
