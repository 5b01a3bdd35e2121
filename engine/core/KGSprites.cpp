// The engine's sprite images and sprite definitions: sprites by id, frames
// with their child adjustments, sequences, item trees and the id-sorted
// collection of sprite objects.
#include "engine/core/KGSprites.h"

#include <new>
#include <numbers>

#include "engine/core/KGraphicsEngine.h"

// Stores the images and the definitions from which sprite instances are built. Sprites come first,
// since a sequence looks up its sprite ids when frames are added and keeps plain pointers, so the
// sprites must outlive it. A definition starts with a root item; children, sequences and frame
// adjustments follow. The item tree owns the items, and a second list refers to the same items by
// z-order. Failed calls leave no half-built entry behind. Init, for its part, refuses an origin
// outside the image, and with it any empty size.
bool KGSprite::Init(int, int x, int y, int width, int height, int originX, int originY) {
  if (x < 0 || y < 0 || originX < 0 || originY < 0 || originX >= width || originY >= height) return false;
  width_ = width;
  height_ = height;
  originX_ = originX;
  originY_ = originY;
  return true;
}

KGSprites::KGSprites(KGraphicsEngine* engine)
    : engine_(engine), sprites_(new KTVectorP<KGSprite*>(20, DefaultDeleteObject, VectorSortNone)) {}

KGSprites::~KGSprites() { delete sprites_; }

bool KGSprites::AddSprite(KGSprite* sprite) {
  if (Get(sprite->GetID()) != nullptr) return false;
  sprites_->Add(sprite);
  // The list is unsorted, so the new sprite is its last entry.
  sprite->SetIndex(sprites_->NumItems() - 1);
  dirty_ = true;
  return true;
}

// An unknown id is looked up as index -1, and AddSprite relies on null coming back for it.
KGSprite* KGSprites::Get(int id) { return sprites_->Get(GetIndexOf(id)); }

int KGSprites::GetIndexOf(int id) {
  for (int i = 0; i < sprites_->NumItems(); ++i) {
    if (sprites_->Get(i)->GetID() == id) return i;
  }
  return -1;
}

void KGSpriteAnimFrame::SetChildSOICoordAdj(int childId, KGPointInt adjustment) {
  // Created with the first adjustment, so a frame without any carries just a null pointer.
  if (adjustments_ == nullptr) adjustments_ = new KTVector<KGChildSOICoord>(2, VectorSortNone);
  for (int i = 0; i < adjustments_->NumItems(); ++i) {
    if (adjustments_->Get(i).childId == childId) {
      // Overwriting keeps one entry for each child, so the lookup can stop at its first match.
      adjustments_->Get(i).adjustment = adjustment;
      return;
    }
  }
  adjustments_->Add(KGChildSOICoord(childId, adjustment));
}

KGPointInt KGSpriteAnimFrame::GetChildSOICoordAdj(int childId) const {
  if (adjustments_ == nullptr) return KGPointInt();
  for (int i = 0; i < adjustments_->NumItems(); ++i) {
    if (adjustments_->Get(i).childId == childId) return adjustments_->Get(i).adjustment;
  }
  return KGPointInt();
}

// Frees the frames but not their sprites, which the frames merely point to.
KGSpriteAnimSequence::~KGSpriteAnimSequence() {
  delete frames_;
  delete defaultFrame_;
}

// Until the engine is initialized each lookup fails, and so do the calls that add frames.
KGSprite* KGSpriteAnimSequence::FindSprite(int spriteId) const {
  return engine_->IsInitialized() ? engine_->GetSprite(spriteId) : nullptr;
}

bool KGSpriteAnimSequence::SetDefaultSprite(int spriteId) {
  KGSprite* sprite = FindSprite(spriteId);
  if (sprite == nullptr) return false;
  // The old frame goes only once the new sprite is found, so a bad id changes nothing. Child
  // adjustments made on the old default frame are lost with it.
  delete defaultFrame_;
  defaultFrame_ = new KGSpriteAnimFrame(spriteId, 0, sprite);
  return true;
}

bool KGSpriteAnimSequence::AppendAnimFrame(int spriteId, int duration) {
  KGSprite* sprite = FindSprite(spriteId);
  if (sprite == nullptr) return false;
  // Created after the sprite check, so a failed first append leaves GetAnimFrame on the default
  // frame.
  if (frames_ == nullptr) frames_ = new KTVectorP<KGSpriteAnimFrame*>(4, DefaultDeleteObject, VectorSortNone);
  frames_->Add(new KGSpriteAnimFrame(spriteId, duration, sprite));
  return true;
}

KGSpriteAnimFrame* KGSpriteAnimSequence::GetAnimFrame(int index) const {
  // After the first append the default frame is no longer returned here.
  if (frames_ == nullptr) return defaultFrame_;
  return frames_->Get(index);
}

// Adds up the appended frames only: durations 100 and 150 give 250. Without any the result is 0,
// and the null list is not touched.
int KGSpriteAnimSequence::GetSequenceLength() const {
  int length = 0;
  for (int i = 0; i < GetNumAnimFrames(); ++i) length += frames_->Get(i)->GetDuration();
  return length;
}

bool KGSpriteAnimSequence::SetAnimFrameChildCoordAdj(int frameIndex, int childId, KGPointInt adjustment) {
  KGSpriteAnimFrame* frame = nullptr;
  // DefaultFrame is a marker rather than an index and must be tested before the list is asked.
  if (frameIndex == DefaultFrame) {
    frame = defaultFrame_;
  } else if (frames_ != nullptr) {
    frame = frames_->Get(frameIndex);
  }
  if (frame == nullptr) return false;
  frame->SetChildSOICoordAdj(childId, adjustment);
  return true;
}

// Both lists own their entries, so deleting an item deletes its sequences and its whole subtree.
KGSpriteObjectItem::KGSpriteObjectItem(KGraphicsEngine* engine, int id, int zOrder)
    : engine_(engine),
      id_(id),
      zOrder_(zOrder),
      sequences_(new KTVectorP<KGSpriteAnimSequence*>(4, DefaultDeleteObject, VectorSortNone)),
      children_(new KTVectorP<KGSpriteObjectItem*>(4, DefaultDeleteObject, VectorSortNone)) {}

KGSpriteObjectItem::~KGSpriteObjectItem() {
  delete sequences_;
  delete children_;
}

// Sets degrees and radians together, since each has its own getter; 90 degrees gives about 1.5708.
// The angle is not normalized.
void KGSpriteObjectItem::SetAngle(float degrees) {
  angle_ = degrees;
  radians_ = static_cast<float>(degrees / 180.0 * std::numbers::pi);
}

bool KGSpriteObjectItem::AddChild(KGSpriteObjectItem* child) {
  if (children_ == nullptr) return false;
  return children_->Add(child) == child;
}

KGSpriteObjectItem* KGSpriteObjectItem::FindChild(int id) {
  if (id_ == id) return this;
  for (int i = 0; i < children_->NumItems(); ++i) {
    if (KGSpriteObjectItem* found = children_->Get(i)->FindChild(id)) return found;
  }
  return nullptr;
}

KGSpriteAnimSequence* KGSpriteObjectItem::GetSpriteAnimSequence(int id) {
  for (int i = 0; i < sequences_->NumItems(); ++i) {
    if (sequences_->Get(i)->GetSequenceID() == id) return sequences_->Get(i);
  }
  return nullptr;
}

KGSpriteAnimSequence* KGSpriteObjectItem::CreateSpriteAnimSequence(int id, int defaultSpriteId,
                                                                   KGSpriteAnimSequenceType type) {
  if (GetSpriteAnimSequence(id) != nullptr) return nullptr;
  auto* sequence = new (std::nothrow) KGSpriteAnimSequence(id, type, engine_);
  if (sequence == nullptr) return nullptr;
  // A sequence enters the list only with a valid default sprite, so those listed have a default
  // frame.
  if (!sequence->SetDefaultSprite(defaultSpriteId)) {
    delete sequence;
    return nullptr;
  }
  sequences_->Add(sequence);
  return sequence;
}

// An unknown sequence or frame is ignored without notice, as the result is dropped.
void KGSpriteObjectItem::SetAnimSequenceChildPos(int sequenceId, int frameIndex, int childId, int x, int y) {
  if (KGSpriteAnimSequence* sequence = GetSpriteAnimSequence(sequenceId)) {
    sequence->SetAnimFrameChildCoordAdj(frameIndex, childId, KGPointInt(x, y));
  }
}

// Compares in ascending order; the descending list in KGSpriteObject turns this into highest
// first.
int KGSpriteObjectItem::SortByZOrder(void* a, void* b) {
  const int left = static_cast<KGSpriteObjectItem*>(a)->zOrder_;
  const int right = static_cast<KGSpriteObjectItem*>(b)->zOrder_;
  return left < right ? -1 : (left > right ? 1 : 0);
}

// The z-order list deletes nothing because the tree under primaryItem_ owns the items. The
// comparison is registered before the first item is added.
KGSpriteObject::KGSpriteObject(KGraphicsEngine* engine, int id, int zOrder)
    : engine_(engine),
      id_(id),
      zOrder_(zOrder),
      zOrderList_(new KTVectorP<KGSpriteObjectItem*>(4, DefaultDeleteNone, VectorSortDescending)) {
  zOrderList_->RegisterSortFunc(KTVectorP<KGSpriteObjectItem*>::SortFunc(&KGSpriteObjectItem::SortByZOrder));
}

KGSpriteObject::~KGSpriteObject() {
  delete zOrderList_;
  delete primaryItem_;
}

KGSpriteObjectItem* KGSpriteObject::CreateSpriteObjectItem(int itemId, int zOrder) {
  return new (std::nothrow) KGSpriteObjectItem(engine_, itemId, zOrder);
}

// Lists the item by z-order but does not put it in the tree. The caller must do that, or nothing
// will free it.
KGSpriteObjectItem* KGSpriteObject::NewSpriteObjectItem(int itemId, int zOrder) {
  KGSpriteObjectItem* item = CreateSpriteObjectItem(itemId, zOrder);
  if (item != nullptr) zOrderList_->Add(item);
  return item;
}

KGSpriteObjectItem* KGSpriteObject::NewSpriteObjectItem(int parentId, int itemId, int zOrder) {
  // The first item must name NoParent and becomes the root; later ones must name an item already
  // in the tree.
  if (primaryItem_ == nullptr) {
    if (parentId != NoParent) return nullptr;
    primaryItem_ = NewSpriteObjectItem(itemId, zOrder);
    return primaryItem_;
  }
  if (parentId == NoParent) return nullptr;
  KGSpriteObjectItem* parent = primaryItem_->FindChild(parentId);
  // The search runs from the root, so an item id is unique in the whole definition, not just below
  // one parent.
  if (parent == nullptr || primaryItem_->FindChild(itemId) != nullptr) return nullptr;
  KGSpriteObjectItem* item = NewSpriteObjectItem(itemId, zOrder);
  if (item == nullptr) return nullptr;
  if (!parent->AddChild(item)) {
    // The item is already in the z-order list and must leave it before being deleted, or the list
    // would keep a dangling pointer.
    for (int i = 0; i < zOrderList_->NumItems(); ++i) {
      if (zOrderList_->Get(i) == item) zOrderList_->Remove(i);
    }
    delete item;
    return nullptr;
  }
  return item;
}

KGSpriteObjectItem* KGSpriteObject::GetItem(int itemId) {
  for (int i = 0; i < zOrderList_->NumItems(); ++i) {
    if (zOrderList_->Get(i)->GetID() == itemId) return zOrderList_->Get(i);
  }
  return nullptr;
}

int KGSpriteObject::SortByID(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  const int left = static_cast<KGSpriteObject*>(a)->id_;
  const int right = static_cast<KGSpriteObject*>(b)->id_;
  return left > right ? 1 : (left < right ? -1 : 0);
}

KGSpriteObjects::KGSpriteObjects(KGraphicsEngine* engine)
    : engine_(engine), objects_(new KTVectorP<KGSpriteObject*>(20, DefaultDeleteObject, VectorSortAscending)) {
  // Keeps the objects in id order, the same comparison Get and Remove search by.
  objects_->RegisterSortFunc(KTVectorP<KGSpriteObject*>::SortFunc(&KGSpriteObject::SortByID));
}

KGSpriteObjects::~KGSpriteObjects() { delete objects_; }

KGSpriteObject* KGSpriteObjects::CreateSpriteObject(int id, int zOrder) {
  return new (std::nothrow) KGSpriteObject(engine_, id, zOrder);
}

KGSpriteObject* KGSpriteObjects::NewSpriteObject(int id, int zOrder) {
  if (Get(id) != nullptr) return nullptr;
  KGSpriteObject* object = CreateSpriteObject(id, zOrder);
  if (object == nullptr) return nullptr;
  // If the list did not take the object, it is still owned here and must be freed.
  if (objects_->Add(object) != object) {
    delete object;
    return nullptr;
  }
  return object;
}

KGSpriteObject* KGSpriteObjects::Get(int id) {
  // A temporary object carries the id for the search. SortByID compares nothing else, so its
  // z-order of 0 has no effect.
  KGSpriteObject key(engine_, id, 0);
  return objects_->RetrieveExactItem(&key);
}

bool KGSpriteObjects::Remove(int id) {
  KGSpriteObject key(engine_, id, 0);
  const int index = objects_->FindExactItem(&key);
  // A negative index means the id is absent. The list owns its objects, so pointers to the removed
  // definition or its items must no longer be in use.
  return index >= 0 && objects_->Remove(index);
}
