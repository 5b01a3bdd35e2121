// The draw lists: every owner of drawable objects (engine, viewport, level,
// layer) keeps two trees of them, one drawn on top and one not. A tree is
// keyed by z-order, second and third z-order; its leaves hold objects in
// descending instance id. All tree maintenance and the draw walk live here.
#pragma once

#include "engine/core/KGBaseObject.h"
#include "engine/core/KGError.h"
#include "engine/templates/KTLinkedP.h"

class KGraphicsEngine;

class KGBoundObjectList {
 public:
  using ObjectList = KTLinkedP<KGBaseObject*>;
  using ChildList = KTLinkedP<KGBoundObjectList*>;
  using Link = KTLinkedItemP<KGBoundObjectList*>;

  KGBoundObjectList(int zOrder, bool holdsObjects, KGBoundObjectList* parent);
  // Deletes every object still held (through its manager) and every child.
  ~KGBoundObjectList();

  KGBoundObjectList(const KGBoundObjectList&) = delete;
  KGBoundObjectList& operator=(const KGBoundObjectList&) = delete;

  int GetZOrder() const { return zOrder_; }
  bool HoldsObjects() const { return objects_ != nullptr; }
  KGBoundObjectList* GetParent() const { return parent_; }
  void SetContainer(Link* link) { container_ = link; }
  int NumEntries() const;

  // The child list for a key, created in ascending key order when missing.
  KGBoundObjectList* ChildFor(int key, bool holdsObjects);
  // The leaf list for an object's three keys below this root.
  KGBoundObjectList* LeafFor(KGBaseObject* object);
  // Inserts before the first object whose instance id is not above its own.
  void AddObject(KGBaseObject* object);
  // Deletes every object and child list, keeping this list.
  void DeleteEntries();

  // Takes the object out of its list and removes the lists left empty.
  static void Unlink(KGBaseObject* object);
  // Moves a linked object to the sibling list of its current third key.
  static void MoveToThirdKey(KGBaseObject* object);

  // Children in descending key order, objects in ascending instance id;
  // stops at the first error.
  KGError Draw(class KGBoundObjectBase& owner);

 private:
  static void DestroyLink(KGBaseObject::Link* link, KGBoundObjectList* list);
  static void PruneEmpty(KGBoundObjectList* list);
  void DeleteObjects();

  int zOrder_;
  KGBoundObjectList* parent_;
  Link* container_ = nullptr;
  ObjectList* objects_ = nullptr;
  ChildList* children_ = nullptr;
  // Set while the destructor or DeleteEntries runs, so that objects leaving
  // during the teardown never remove this list under it.
  bool tearingDown_ = false;
};

class KGBoundObjectBase {
 public:
  explicit KGBoundObjectBase(KGraphicsEngine* engine);
  virtual ~KGBoundObjectBase();

  KGBoundObjectBase(const KGBoundObjectBase&) = delete;
  KGBoundObjectBase& operator=(const KGBoundObjectBase&) = delete;

  virtual KGError DrawObjects(bool onTop);
  virtual KGError DrawObject(KGBaseObject* object);

  // Unbinds the object from wherever it is and files it under this owner.
  void BindToObject(KGBaseObject* object);

  KGraphicsEngine* GetBoundEngine() const { return boundEngine_; }
  KGBoundObjectList* GetOnTopRoot() const { return onTopRoot_; }
  KGBoundObjectList* GetNormalRoot() const { return normalRoot_; }

 protected:
  friend class KGBoundObjectList;
  KGError DrawList(KGBoundObjectList* list);
  // Owners call this first in their destructors, while the objects can still
  // reach every part of the owner.
  void DeleteBoundObjects();

 private:
  KGraphicsEngine* boundEngine_;
  KGBoundObjectList* onTopRoot_;
  KGBoundObjectList* normalRoot_;
};
