// Custom objects' own binding step and the type and list records.
#include "engine/core/KGCustomObject.h"

namespace {

// Comparing instead of subtracting avoids overflow for ids far apart.
int CompareIds(int left, int right) { return left < right ? -1 : (left > right ? 1 : 0); }

}  // namespace

KGError KGCustomObject::Init(KGCustomObjectInitData* data) {
  if (data == nullptr) return KGError("Null Initialization Data Passed To Custom Object Creation Function");
  // Z-order and flag are stored before binding because they choose the draw list. The flag decides
  // only for a layer; for the other owners BindToEngine replaces it with the one in the id codes.
  SetZOrder(data->zOrder);
  StoreDrawOnTop(data->drawOnTop);
  SetVisibility(data->visible);
  return BindToEngine(data->viewPortId, data->levelId, data->layerId);
}

int KGCustomObjectType::Sort(void* a, void* b) {
  // A null entry counts as equal to any other.
  if (a == nullptr || b == nullptr) return 0;
  return CompareIds(static_cast<KGCustomObjectType*>(a)->typeId, static_cast<KGCustomObjectType*>(b)->typeId);
}

KGCustomObjectList::KGCustomObjectList(int type)
    : typeId(type), objects(new KTLinkedP<KGBaseObject*>(DefaultDeleteObject, false, true)) {
  // Matching by instance id alone lets a bare KGBaseObject with just its id set serve as a search
  // key.
  objects->RegisterEqualFunc(KTLinkedP<KGBaseObject*>::CompareFunc(&KGBaseObject::Compare));
}

KGCustomObjectList::~KGCustomObjectList() { delete objects; }

int KGCustomObjectList::Sort(void* a, void* b) {
  if (a == nullptr || b == nullptr) return 0;
  return CompareIds(static_cast<KGCustomObjectList*>(a)->typeId, static_cast<KGCustomObjectList*>(b)->typeId);
}
