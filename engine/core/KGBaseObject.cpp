// Binding of drawable objects to their owners and the binding codes.
#include "engine/core/KGBaseObject.h"

#include "engine/core/KGBoundObjects.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

KGBaseObject::KGBaseObject(KGraphicsEngine* engine, int objectType, int instanceId)
    : engine_(engine), instanceId_(instanceId), objectType_(objectType) {}

KGBaseObject::~KGBaseObject() {
  // The hook runs while the object is still linked and its owner pointers are set, so it can ask
  // about them. Derived parts are already destroyed by now, so virtual calls reach only this
  // class.
  onDestroy_(this);
  KGBoundObjectList::Unlink(this);
}

void KGBaseObject::Delete() {
  if (parentContainer_ != nullptr) {
    // Deleting the manager's link, not the object, keeps a stale entry out of that list.
    delete parentContainer_;
  } else {
    delete this;
  }
}

// The three id getters give back codes that BindToEngine accepts. The draw-on-top flag travels in
// the first code without a real owner: the viewport code for the engine, the level code for a
// viewport, the layer code for a level. An engine-bound object not on top gives 0xFFFFFFFE,
// 0xFFFFFFFF, 0xFFFFFFFF. A layer-bound object's codes do not carry the flag.
std::uint32_t KGBaseObject::GetViewPortID() const {
  if (viewPort_ != nullptr) return static_cast<std::uint32_t>(viewPort_->GetID());
  if (level_ != nullptr) return KGBindNoneOnTop;
  return drawOnTop_ ? KGBindNoneOnTop : KGBindNoneNotOnTop;
}

std::uint32_t KGBaseObject::GetLevelID() const {
  if (level_ != nullptr) return static_cast<std::uint32_t>(level_->GetID());
  if (viewPort_ != nullptr) return drawOnTop_ ? KGBindNoneOnTop : KGBindNoneNotOnTop;
  return KGBindNoneOnTop;
}

std::uint32_t KGBaseObject::GetLayerID() const {
  if (layer_ != nullptr) return static_cast<std::uint32_t>(layer_->GetIndex());
  if (level_ != nullptr) return drawOnTop_ ? KGBindNoneOnTop : KGBindNoneNotOnTop;
  return KGBindNoneOnTop;
}

KGError KGBaseObject::BindToEngine(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId) {
  // Ids below the two reserved codes are real. A real level id decides the owner, and the viewport
  // id is then ignored.
  const bool bound = levelId < KGBindNoneNotOnTop ? BindToLevel(levelId, layerId) : BindToViewPort(viewPortId, levelId);
  if (bound) return KGError();
  return KGError("Failed to Bind Object to Level or Viewport.\nViewport: %u  Level: %u  Layer: %u", viewPortId, levelId,
                 layerId);
}

bool KGBaseObject::BindToViewPort(std::uint32_t viewPortId, std::uint32_t levelId) {
  if (viewPortId < KGBindNoneNotOnTop) {
    KGViewPort* viewPort = engine_->GetViewPort(static_cast<int>(viewPortId));
    if (viewPort == nullptr) return false;
    SetBinding(viewPort, nullptr, nullptr);
    // The flag must be set before BindToObject, which uses it to pick the tree. Changing the owner
    // pointers first is harmless, because unlinking goes by the stored list and link.
    drawOnTop_ = levelId == KGBindNoneOnTop;
    viewPort->BindToObject(this);
    return true;
  }
  // Binding to the engine takes the flag from the viewport code, so the level code must be the
  // plain "none" value.
  if (levelId != KGBindNoneOnTop) return false;
  SetBinding(nullptr, nullptr, nullptr);
  drawOnTop_ = viewPortId == KGBindNoneOnTop;
  engine_->BindToObject(this);
  return true;
}

bool KGBaseObject::BindToLevel(std::uint32_t levelId, std::uint32_t layerId) {
  KGLevel* level = engine_->GetLevel(static_cast<int>(levelId));
  if (level == nullptr) return false;
  if (layerId >= KGBindNoneNotOnTop) {
    SetBinding(nullptr, level, nullptr);
    drawOnTop_ = layerId == KGBindNoneOnTop;
    level->BindToObject(this);
    return true;
  }
  KGLayer* layer = level->GetLayer(static_cast<int>(layerId));
  if (layer == nullptr) return false;
  // Here layerId is a real index and carries no flag, so drawOnTop_ keeps its earlier value and
  // callers must have stored it beforehand.
  SetBinding(nullptr, level, layer);
  layer->BindToObject(this);
  return true;
}

void KGBaseObject::Rebind(int level) {
  if (level == 3) KGBoundObjectList::MoveToThirdKey(this);
}

void KGBaseObject::SetDrawOnTop(bool drawOnTop) {
  // Stored first because a layer binding would not pass it on. Binding again to the same owner
  // then moves the object into the other tree.
  drawOnTop_ = drawOnTop;
  const std::uint32_t flagCode = drawOnTop ? KGBindNoneOnTop : KGBindNoneNotOnTop;
  if (viewPort_ != nullptr) {
    BindToEngine(static_cast<std::uint32_t>(viewPort_->GetID()), flagCode, KGBindNoneOnTop);
  } else if (level_ != nullptr) {
    const std::uint32_t layerCode = layer_ != nullptr ? static_cast<std::uint32_t>(layer_->GetIndex()) : flagCode;
    BindToEngine(KGBindNoneOnTop, static_cast<std::uint32_t>(level_->GetID()), layerCode);
  } else {
    BindToEngine(flagCode, KGBindNoneOnTop, KGBindNoneOnTop);
  }
}

bool KGBaseObject::Compare(void* a, void* b) {
  return static_cast<KGBaseObject*>(a)->instanceId_ == static_cast<KGBaseObject*>(b)->instanceId_;
}

bool KGBaseObject::LessThanByInstanceID(void* a, void* b) {
  // Answers true for the greater id, such as 7 against 3, which gives the leaf lists their
  // descending order.
  return static_cast<KGBaseObject*>(a)->instanceId_ > static_cast<KGBaseObject*>(b)->instanceId_;
}

KGPointReal KGBaseObject::ConvertCoords(KRect rect) const {
  if (viewPort_ != nullptr) return KGPointReal(viewPort_->screen.left + rect.left, viewPort_->screen.top + rect.top);
  // A layer-bound object has level_ set too, so the layer must be tested before the level.
  if (layer_ != nullptr) {
    return KGPointReal(layer_->ViewportizeX(rect.left, rect.right - rect.left),
                       layer_->ViewportizeY(rect.top, rect.bottom - rect.top));
  }
  if (level_ != nullptr) {
    const KGViewPort* current = engine_->GetCurrentViewPort();
    // A level has no screen position of its own; without a current viewport the coordinates pass
    // through unchanged.
    if (current == nullptr) return KGPointReal(rect.left, rect.top);
    return KGPointReal(current->screen.left + rect.left, current->screen.top + rect.top);
  }
  return KGPointReal(rect.left, rect.top);
}

void KGBaseObject::SetBinding(KGViewPort* viewPort, KGLevel* level, KGLayer* layer) {
  viewPort_ = viewPort;
  level_ = level;
  layer_ = layer;
}
