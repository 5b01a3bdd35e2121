// The base of every drawable scene object: its identity, its binding to one
// owner (the engine, a viewport, a level or a level's layer), its place in
// that owner's draw lists and its link in the manager that owns it.
#pragma once

#include <cstdint>

#include "engine/core/KGError.h"
#include "engine/templates/KFunc.h"
#include "engine/templates/KGeometry.h"
#include "engine/templates/KTLinkedP.h"

class KGraphicsEngine;
class KGViewPort;
class KGLevel;
class KGLayer;
class KGBoundObjectList;

// Binding codes: the reserved ids that mean "no viewport, level or layer".
inline constexpr std::uint32_t KGBindNoneOnTop = 0xFFFFFFFFu;
inline constexpr std::uint32_t KGBindNoneNotOnTop = 0xFFFFFFFEu;

// Object types of the engine's own drawable kinds; custom objects carry their
// registered positive type id.
enum KGObjectType : int {
  KGObjectSpriteInstance = 0,
  KGObjectSpriteItemInstance = -2,
  KGObjectOverlay = -3,
  KGObjectTextArea = -4,
};

// A saved drawing state that objects interpolate between.
class KGStateBase {
 public:
  virtual void InterpolateState(KGStateBase* previous, KGStateBase* current, float amount) = 0;

 protected:
  ~KGStateBase() = default;
};

class KGBaseObject {
 public:
  using OnDestroyFunc = KFunc<void, KArgList<KGBaseObject*, KNullArg>>;
  using Link = KTLinkedItemP<KGBaseObject*>;

  // A bare search key: only the instance id is meant to be set.
  KGBaseObject() = default;
  KGBaseObject(KGraphicsEngine* engine, int objectType, int instanceId);

  // A copy would share the draw-list and manager links of the original.
  KGBaseObject(const KGBaseObject&) = delete;
  KGBaseObject& operator=(const KGBaseObject&) = delete;

  virtual ~KGBaseObject();
  virtual int GetZOrder2() { return 0; }
  virtual int GetZOrder3() { return 0; }
  virtual void SetDrawOnTop(bool drawOnTop);
  // Leaves through the owning manager's list when there is one.
  virtual void Delete();
  // True when something was drawn.
  virtual bool Draw() { return false; }

  KGraphicsEngine* GetEngine() const { return engine_; }
  int GetInstanceID() const { return instanceId_; }
  void SetInstanceID(int id) { instanceId_ = id; }
  int GetObjectType() const { return objectType_; }
  int GetZOrder() const { return zOrder_; }
  bool GetVisibility() const { return visible_; }
  bool GetDrawOnTop() const { return drawOnTop_; }
  KGViewPort* GetViewPort() const { return viewPort_; }
  KGLevel* GetLevel() const { return level_; }
  KGLayer* GetLayer() const { return layer_; }
  Link* GetParentContainer() const { return parentContainer_; }
  Link* GetLayerContainer() const { return layerContainer_; }
  KGBoundObjectList* GetBoundList() const { return boundList_; }

  std::uint32_t GetViewPortID() const;
  std::uint32_t GetLevelID() const;
  std::uint32_t GetLayerID() const;

  void SetVisibility(bool visible) { visible_ = visible; }
  void SetParentContainer(Link* link) { parentContainer_ = link; }
  void SetLayerContainer(Link* link, KGBoundObjectList* list) {
    layerContainer_ = link;
    boundList_ = list;
  }
  void RegisterOnDestroyFunc(const OnDestroyFunc& onDestroy) { onDestroy_ = onDestroy; }

  KGError BindToEngine(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId);
  // Both look the new owner up before leaving the old one: a failed binding
  // leaves the object where it was.
  bool BindToViewPort(std::uint32_t viewPortId, std::uint32_t levelId);
  bool BindToLevel(std::uint32_t levelId, std::uint32_t layerId);
  // Moves the object to the list of its current third key (only level 3).
  void Rebind(int level);

  // Delegate comparisons of the engine's lists.
  static bool Compare(void* a, void* b);
  static bool LessThanByInstanceID(void* a, void* b);

 protected:
  void SetZOrder(int zOrder) { zOrder_ = zOrder; }
  void StoreDrawOnTop(bool drawOnTop) { drawOnTop_ = drawOnTop; }
  // The screen position of the rectangle's top-left corner for this binding.
  KGPointReal ConvertCoords(KRect rect) const;
  void SetBinding(KGViewPort* viewPort, KGLevel* level, KGLayer* layer);

 private:

  KGraphicsEngine* engine_ = nullptr;
  int instanceId_ = 0;
  int objectType_ = 0;
  KGViewPort* viewPort_ = nullptr;
  KGLevel* level_ = nullptr;
  KGLayer* layer_ = nullptr;
  bool visible_ = true;
  int zOrder_ = 0;
  bool drawOnTop_ = true;
  OnDestroyFunc onDestroy_;
  Link* parentContainer_ = nullptr;
  Link* layerContainer_ = nullptr;
  KGBoundObjectList* boundList_ = nullptr;
};
