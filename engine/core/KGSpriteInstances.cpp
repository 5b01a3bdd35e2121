// Sprite instances and their manager: creation through the back end's
// factories, the item tree and its placement, duplication, the per-definition
// lists and the engine's calls that reach them.
#include "engine/core/KGSpriteInstances.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"

// Creates, places, finds and removes sprite instances, filed in one list per requested definition
// id. The engine's NewSpriteInstance asks the manager, which finds or makes the list; the list
// calls the manager's factory, builds the items and files the instance. The engine then records
// the level and layer and binds each item. Coordinates flow from the primary item down through its
// children and must be recomputed after a change of position or flip. Removal goes back through
// the list an instance remembers, and an emptied list is dropped.
int KGSpriteInstances::nextInstanceId_ = 0;

namespace {

// Removes the residue of the trigonometry so that right angles land on whole
// pixels: within 0.01 below the next integer away from zero snaps to it.
float SnapToWholePixel(float value) {
  // Both signs snap away from zero: 4.995 becomes 5 and -4.995 becomes -5, while 5.004 stays as it
  // is.
  const float whole = std::trunc(value);
  const float fraction = value - whole;
  if (value > 0.0f && fraction >= 0.99f) return whole + 1.0f;
  if (value <= 0.0f && -fraction >= 0.99f) return whole - 1.0f;
  return value;
}

}  // namespace

KGSpriteInstance::KGSpriteInstance(int instanceId) { SetInstanceID(instanceId); }

KGSpriteInstance::KGSpriteInstance(KGraphicsEngine* engine, int instanceId, int spriteObjectId)
    : KGBaseObject(engine, KGObjectSpriteInstance, instanceId) {
  // With an engine that is not initialized or an unknown id the definition stays null; the
  // instance still exists, but BuildItemInstances gives it no items.
  if (engine->IsInitialized()) spriteObject_ = engine->GetSpriteObject(spriteObjectId);
  const int itemCount = spriteObject_ != nullptr ? spriteObject_->GetZOrderList()->NumItems() : 0;
  items_ = new ItemInstances(itemCount > 0 ? itemCount : 4, DefaultDeleteObject, VectorSortNone);
  SetZOrder(spriteObject_ != nullptr ? spriteObject_->GetZOrder() : 0);
}

KGSpriteInstance::~KGSpriteInstance() { delete items_; }

KGSpriteItemInstance* KGSpriteInstance::CreateSpriteItemInstance(KGSpriteObjectItem* item) {
  return new (std::nothrow) KGSpriteItemInstance(GetEngine(), item, this);
}

void KGSpriteInstance::AbandonItemInstances() {
  // The primary item is one of those in items_, so the pointer is dropped before the items go.
  primary_ = nullptr;
  items_->Clear();
}

// Builds one item per definition entry, all or nothing: any failure empties the list again,
// leaving an instance without items. This cannot move into the constructor, because a virtual call
// made there would not reach a derived class's CreateSpriteItemInstance.
void KGSpriteInstance::BuildItemInstances() {
  if (spriteObject_ == nullptr) return;
  AbandonItemInstances();
  KTVectorP<KGSpriteObjectItem*>* definitions = spriteObject_->GetZOrderList();
  for (int i = 0; i < definitions->NumItems(); ++i) {
    KGSpriteObjectItem* definition = definitions->Get(i);
    KGSpriteItemInstance* item = CreateSpriteItemInstance(definition);
    if (item == nullptr) return AbandonItemInstances();
    for (int s = 0; s < definition->GetNumSequences(); ++s) item->AddAnimation(definition->GetSequenceByIndex(s));
    // Adding the sequences comes first, since the starting sprite is taken from the current
    // animation; without one the item has no sprite.
    item->sprite = item->currentAnim_ != nullptr ? item->currentAnim_->GetCurrentSprite() : nullptr;
    // Add hands back the item itself when it was stored. Otherwise the list does not own it and it
    // is deleted here, before the rest is abandoned.
    if (items_->Add(item) != item) {
      delete item;
      return AbandonItemInstances();
    }
    if (definition == spriteObject_->GetPrimaryItem()) primary_ = item;
  }
  // The tree must be linked before the coordinates are computed, because the computation reaches
  // items only through their parents.
  LinkItemTree();
  ComputeAllItemCoords();
}

// The last item instance of a child's id wins.
void KGSpriteInstance::LinkItemTree() {
  KTVectorP<KGSpriteObjectItem*>* definitions = spriteObject_->GetZOrderList();
  // Items were added in the order of the definitions into an unsorted vector, so index i names the
  // same part in both.
  for (int i = 0; i < definitions->NumItems() && i < items_->NumItems(); ++i) {
    KGSpriteObjectItem* definition = definitions->Get(i);
    for (int c = 0; c < definition->GetNumChildren(); ++c) {
      const int childId = definition->GetChild(c)->GetID();
      KGSpriteItemInstance* child = nullptr;
      for (int k = 0; k < items_->NumItems(); ++k) {
        if (items_->Get(k)->GetID() == childId) child = items_->Get(k);
      }
      if (child != nullptr) items_->Get(i)->AddChild(child);
    }
  }
}

// Places an item and then its children, depth first, since a child reads its parent's finished
// position, angle and flip. The root restarts the bounding box and sets the root position; every
// child then widens that box. The child links must not form a cycle, or the recursion would not
// end.
void KGSpriteInstance::ComputeItemCoord(KGSpriteItemInstance* parent, KGSpriteItemInstance* item) {
  if (item == nullptr) return;
  KGSpriteObjectItem* definition = item->item;
  if (parent == nullptr) {
    item->x = static_cast<float>(definition->GetX()) + item->localX_;
    item->y = static_cast<float>(definition->GetY()) + item->localY_;
    item->radians = definition->GetRadians() + item->localRadians_;
    item->ComputeBoundingBox();
    boundingBox_ = item->boundingBox;
    rootX_ = item->x;
    rootY_ = item->y;
  } else {
    const KGPointReal offset = item->GetAdjCoord(parent);
    float dx = static_cast<float>(offset.x);
    const float dy = static_cast<float>(offset.y);
    // A flipped parent mirrors the offset and turns the other way. With the parent at (100, 50),
    // no turn and an offset of (10, 0), the child lands at (110, 50), or at (90, 50) when flipped.
    // With a quarter turn and no flip, the angle is pi/2 and the child lands at (100, 60).
    if (parent->horzFlip) dx = -dx;
    const float a =
        dx == 0.0f && dy == 0.0f ? 0.0f : std::atan2(dy, dx) + (parent->horzFlip ? -parent->radians : parent->radians);
    const float r = std::sqrt(dx * dx + dy * dy);
    item->x = SnapToWholePixel(parent->x + r * std::cos(a));
    item->y = SnapToWholePixel(parent->y + r * std::sin(a));
    item->radians = item->localRadians_ + parent->radians + definition->GetRadians();
    item->ComputeBoundingBox();
    WidenBoundingBox(*item);
  }
  for (int i = 0; i < item->GetNumChildren(); ++i) ComputeItemCoord(item, item->GetChild(i));
}

// Child boxes are shifted to be relative to the root's position too.
void KGSpriteInstance::WidenBoundingBox(const KGSpriteItemInstance& item) {
  // With the root at x 100 and a child at x 110, a child box from -5 to 5 becomes 5 to 15.
  const KRect box = item.boundingBox + KGPointReal(item.x - rootX_, item.y - rootY_);
  boundingBox_.left = std::min(boundingBox_.left, box.left);
  boundingBox_.top = std::min(boundingBox_.top, box.top);
  boundingBox_.right = std::max(boundingBox_.right, box.right);
  boundingBox_.bottom = std::max(boundingBox_.bottom, box.bottom);
}

KGSpriteItemInstance* KGSpriteInstance::GetItemInstance(int itemId) {
  for (int i = 0; i < items_->NumItems(); ++i) {
    if (items_->Get(i)->GetID() == itemId) return items_->Get(i);
  }
  return nullptr;
}

void KGSpriteInstance::SetHorzFlip(bool flip) {
  if (flip == horzFlip_) return;
  horzFlip_ = flip;
  if (primary_ != nullptr) primary_->SetHorzFlip(flip, true);
  // The flip changes the side on which children sit, so their positions and the bounding box have
  // to follow.
  ComputeAllItemCoords();
}

void KGSpriteInstance::SetAlpha(std::uint8_t alpha) {
  for (int i = 0; i < items_->NumItems(); ++i) items_->Get(i)->SetAlpha(alpha);
}

void KGSpriteInstance::InvalidateState() {
  for (int i = 0; i < items_->NumItems(); ++i) items_->Get(i)->InvalidateState();
}

// The instance itself is in no draw list: only its items move between roots.
void KGSpriteInstance::SetDrawOnTop(bool drawOnTop) {
  // The flag is kept on the instance as well, where DuplicateSpriteData reads it.
  StoreDrawOnTop(drawOnTop);
  for (int i = 0; i < items_->NumItems(); ++i) items_->Get(i)->SetDrawOnTop(drawOnTop);
}

void KGSpriteInstance::Update() {
  for (int i = 0; i < items_->NumItems(); ++i) items_->Get(i)->Update();
}

// A new level drops the layer of the old one.
void KGSpriteInstance::SetLevel(int levelId) {
  KGraphicsEngine* engine = GetEngine();
  KGLevel* level = engine != nullptr && engine->IsInitialized() ? engine->GetLevel(levelId) : nullptr;
  SetBinding(nullptr, level, level == GetLevel() ? GetLayer() : nullptr);
}

void KGSpriteInstance::SetLayer(int layerIndex) {
  // A layer index means something only within a level, so SetLevel has to come first; without a
  // level the call does nothing.
  if (GetLevel() == nullptr) return;
  SetBinding(nullptr, GetLevel(), GetLevel()->GetLayer(layerIndex));
}

void KGSpriteInstance::ForgetPlacement(KGLevel* level, KGLayer* layer) {
  // Both must match, so an item leaving some other placement does not wipe the one now recorded.
  if (GetLevel() == level && GetLayer() == layer) SetBinding(nullptr, nullptr, nullptr);
}

void KGSpriteInstance::DuplicateSpriteData(KGSpriteInstance* other, float x, float y) {
  // Items are paired by index, which makes sense only between instances of the same definition;
  // anything else is ignored.
  if (other == nullptr || other->GetSpriteObjectID() != GetSpriteObjectID()) return;
  horzFlip_ = other->horzFlip_;
  SetVisibility(other->GetVisibility());
  StoreDrawOnTop(other->GetDrawOnTop());
  userInt_ = other->userInt_;
  // Items receive the shift between the two instances: copying from x 10 to x 50 passes 40.
  const float dx = x - other->GetX();
  const float dy = y - other->GetY();
  const int shared = std::min(items_->NumItems(), other->items_->NumItems());
  for (int i = 0; i < shared; ++i) items_->Get(i)->Duplicate(other->items_->Get(i), dx, dy);
  if (primary_ != nullptr) {
    // The target position is written straight into the primary item, so GetX and GetY return
    // exactly x and y. Recomputing then carries it to the children.
    primary_->localX_ = x;
    primary_->localY_ = y;
  }
  ComputeAllItemCoords();
}

// The list stores KGBaseObject pointers, so both arguments must be passed as that type before they
// become void pointers.
bool KGSpriteInstance::CompareByID(void* a, void* b) {
  return static_cast<KGBaseObject*>(a)->GetInstanceID() == static_cast<KGBaseObject*>(b)->GetInstanceID();
}

KGSpriteInstanceList::KGSpriteInstanceList(KGSpriteInstances* manager, int listId)
    : manager_(manager), instances_(new Instances(DefaultDeleteObject, false, true)), id_(listId) {
  // Equality by id is what lets Get find an instance with a temporary key that carries nothing but
  // the id.
  instances_->RegisterEqualFunc(Instances::CompareFunc(&KGSpriteInstance::CompareByID));
}

KGSpriteInstanceList::~KGSpriteInstanceList() { delete instances_; }

// The id counts every instance the factory made, also one whose filing fails.
KGSpriteInstance* KGSpriteInstanceList::NewSpriteInstance() {
  KGSpriteInstance* instance = manager_->CreateSpriteInstance(KGSpriteInstances::nextInstanceId_, id_);
  if (instance == nullptr) return nullptr;
  // Runs only after the factory has returned the complete object, so that back-end overrides for
  // the items take effect.
  instance->BuildItemInstances();
  ++KGSpriteInstances::nextInstanceId_;
  if (instances_->Add(instance) != instance) {
    delete instance;
    return nullptr;
  }
  // The current linked item is the entry just added, so this must follow Add before anything else
  // moves the list's position.
  instance->SetParentContainer(instances_->GetCurrentLinkedItem());
  instance->list_ = this;
  return instance;
}

KGSpriteInstance* KGSpriteInstanceList::Get(int instanceId) {
  // The key lives on the stack and has no items; its destructor then deletes a null pointer, which
  // does nothing.
  KGSpriteInstance key(instanceId);
  return static_cast<KGSpriteInstance*>(instances_->FindItem(&key));
}

bool KGSpriteInstanceList::Remove(KGSpriteInstance* instance) {
  // Removal is left to the instance's own Delete. The pointer must not be null here; the manager
  // and the overload by id check it first.
  instance->Delete();
  return true;
}

bool KGSpriteInstanceList::Remove(int instanceId) {
  KGSpriteInstance* instance = Get(instanceId);
  return instance != nullptr && Remove(instance);
}

void KGSpriteInstanceList::Update() {
  // GetFirst and GetNext share a position kept in the list, so nothing called from the loop may
  // start another walk over the same list.
  for (KGBaseObject* o = instances_->GetFirst(); o != nullptr; o = instances_->GetNext()) {
    static_cast<KGSpriteInstance*>(o)->Update();
  }
}

KGSpriteInstances::KGSpriteInstances(KGraphicsEngine* engine)
    : engine_(engine), lists_(new KTLinkedP<KGSpriteInstanceList*>(DefaultDeleteObject, false, true)) {}

KGSpriteInstances::~KGSpriteInstances() { delete lists_; }

KGSpriteInstance* KGSpriteInstances::CreateSpriteInstance(int instanceId, int spriteObjectId) {
  // Memory failure gives null instead of an exception, and the callers up to the engine pass that
  // null on.
  return new (std::nothrow) KGSpriteInstance(engine_, instanceId, spriteObjectId);
}

KGSpriteInstanceList* KGSpriteInstances::FindList(int listId) {
  for (KGSpriteInstanceList* list = lists_->GetFirst(); list != nullptr; list = lists_->GetNext()) {
    if (list->GetID() == listId) return list;
  }
  return nullptr;
}

// A list made for an instance that could not be made goes again.
KGSpriteInstance* KGSpriteInstances::NewSpriteInstance(int spriteObjectId) {
  KGSpriteInstanceList* list = FindList(spriteObjectId);
  if (list == nullptr) {
    list = new (std::nothrow) KGSpriteInstanceList(this, spriteObjectId);
    if (list == nullptr) return nullptr;
    if (lists_->Add(list) != list) {
      delete list;
      return nullptr;
    }
  }
  KGSpriteInstance* instance = list->NewSpriteInstance();
  // The count keeps a list that already held other instances; only an empty one is dropped.
  if (instance == nullptr && list->GetNumSpriteInstances() == 0) lists_->RemoveItem(list, false);
  return instance;
}

KGSpriteInstance* KGSpriteInstances::Get(int instanceId) {
  for (KGSpriteInstanceList* list = lists_->GetFirst(); list != nullptr; list = lists_->GetNext()) {
    // Ids come from one counter for all definitions, so the lists can be searched in turn and the
    // first match is the only one.
    if (KGSpriteInstance* instance = list->Get(instanceId)) return instance;
  }
  return nullptr;
}

KGSpriteInstance* KGSpriteInstances::Get(int listId, int instanceId) {
  KGSpriteInstanceList* list = FindList(listId);
  return list != nullptr ? list->Get(instanceId) : nullptr;
}

KGSpriteInstance* KGSpriteInstances::GetByIndex(int listId, int index) {
  KGSpriteInstanceList* list = FindList(listId);
  return list != nullptr ? list->GetByIndex(index) : nullptr;
}

int KGSpriteInstances::GetNumSpriteInstances(int listId) {
  KGSpriteInstanceList* list = FindList(listId);
  return list != nullptr ? list->GetNumSpriteInstances() : 0;
}

// An instance of an unknown definition carries id -1 but sits in the list of
// the id it was asked for: the list is the one it remembers.
bool KGSpriteInstances::Remove(KGSpriteInstance* instance) {
  if (instance == nullptr) return false;
  KGSpriteInstanceList* list = instance->GetInstanceList();
  // An instance filed with another engine's manager, or not filed at all, is refused. The list is
  // fetched before the removal because the instance must not be read afterwards.
  if (list == nullptr || list->GetManager() != this) return false;
  list->Remove(instance);
  if (list->GetNumSpriteInstances() == 0) lists_->RemoveItem(list, false);
  return true;
}

// An unknown id gives null from Get, which Remove answers with false.
bool KGSpriteInstances::Remove(int instanceId) { return Remove(Get(instanceId)); }

bool KGSpriteInstances::Remove(int listId, int instanceId) { return Remove(Get(listId, instanceId)); }

void KGSpriteInstances::Update() {
  for (KGSpriteInstanceList* list = lists_->GetFirst(); list != nullptr; list = lists_->GetNext()) list->Update();
}

// Returns an instance with every item bound, or null. An instance with no items skips the binding
// loop and is returned as well.
KGSpriteInstance* KGraphicsEngine::NewSpriteInstance(int spriteObjectId, int levelId, int layerIndex) {
  if (!initialized || spriteInstances == nullptr) return nullptr;
  KGSpriteInstance* instance = spriteInstances->NewSpriteInstance(spriteObjectId);
  if (instance == nullptr) return nullptr;
  instance->SetLevel(levelId);
  // Needs the level recorded by the line above; if that level was not found, the layer is not
  // recorded either.
  instance->SetLayer(layerIndex);
  KGSpriteInstance::ItemInstances* items = instance->GetZOrderList();
  for (int i = 0; i < items->NumItems(); ++i) {
    if (!items->Get(i)->BindToLevel(static_cast<std::uint32_t>(levelId), static_cast<std::uint32_t>(layerIndex))) {
      // One item that cannot be bound undoes the whole instance, so no partly bound sprite
      // remains.
      spriteInstances->Remove(instance);
      return nullptr;
    }
  }
  return instance;
}

KGSpriteInstance* KGraphicsEngine::GetSpriteInstance(int instanceId) {
  return initialized && spriteInstances != nullptr ? spriteInstances->Get(instanceId) : nullptr;
}

bool KGraphicsEngine::DeleteSpriteInstance(int instanceId) {
  return initialized && spriteInstances != nullptr && spriteInstances->Remove(instanceId);
}

bool KGraphicsEngine::DeleteSpriteInstance(KGSpriteInstance* instance) {
  return initialized && spriteInstances != nullptr && spriteInstances->Remove(instance);
}

// Clears the caller's pointer even when the removal is refused, so a false result leaves no
// pointer to try again with.
bool KGraphicsEngine::DeleteSpriteInstance(KGSpriteInstance** instance) {
  if (instance == nullptr || *instance == nullptr) return false;
  const bool removed = DeleteSpriteInstance(*instance);
  *instance = nullptr;
  return removed;
}
