// The extension point through which a program adds drawable classes of its
// own: a type object registered under an id makes instances, which the engine
// keeps in one list per type id, binds, draws and deletes.
#pragma once

#include <cstdint>

#include "engine/core/KGBaseObject.h"
#include "engine/core/KGError.h"
#include "engine/templates/KTLinkedP.h"

class KGraphicsEngine;

// Programs usually derive their own record and append fields.
class KGCustomObjectInitData {
 public:
  KGCustomObjectInitData() = default;
  KGCustomObjectInitData(std::uint32_t viewPort, std::uint32_t level, std::uint32_t layer, int z, bool onTop,
                         bool isVisible)
      : viewPortId(viewPort), levelId(level), layerId(layer), zOrder(z), drawOnTop(onTop), visible(isVisible) {}

  std::uint32_t viewPortId;
  std::uint32_t levelId;
  std::uint32_t layerId;
  int zOrder;
  bool drawOnTop;
  bool visible;
};

class KGCustomObject : public KGBaseObject {
 public:
  KGCustomObject() = default;

 protected:
  friend class KGraphicsEngine;
  KGCustomObject(KGraphicsEngine* engine, int typeId, int instanceId) : KGBaseObject(engine, typeId, instanceId) {}

  // Overrides call this first; it takes z-order, draw on top and visibility
  // from the record and binds the object.
  virtual KGError Init(KGCustomObjectInitData* data);
};

struct KGCustomObjectType {
  KGCustomObjectType() = default;
  KGCustomObjectType(int type, int counter) : typeId(type), instanceCounter(counter) {}
  // A heap copy of this type object.
  virtual KGCustomObjectType* Clone() { return nullptr; }
  // A new instance constructed with (engine, type id, counter); the counter
  // then increases by one.
  virtual KGCustomObject* Create(KGraphicsEngine*) { return nullptr; }
  // The engine deletes the clones it keeps.
  virtual ~KGCustomObjectType() = default;

  static int Sort(void* a, void* b);

  int typeId = 0;
  int instanceCounter = 0;
};

// The live objects of one type id; it owns them.
struct KGCustomObjectList {
  explicit KGCustomObjectList(int type);
  ~KGCustomObjectList();

  KGCustomObjectList(const KGCustomObjectList&) = delete;
  KGCustomObjectList& operator=(const KGCustomObjectList&) = delete;

  static int Sort(void* a, void* b);

  int typeId;
  KTLinkedP<KGBaseObject*>* objects;
};
