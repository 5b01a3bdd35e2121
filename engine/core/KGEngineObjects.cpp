// The engine's managers of text areas, overlays, custom objects and sprite
// definitions: creation, lookup by id and the delete calls.
#include <new>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGSprites.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"

namespace {

// Creates, finds and deletes the objects the engine keeps in lists: text areas, overlays and
// custom objects, with thin access to sprites and sprite objects. A create call builds the object,
// initialises it, adds it to its list and only then writes the caller's pointer, so a failed call
// leaves that pointer as it was. Lookups search a list with a temporary key that carries the id.
// Deleting one listed object, by id, by pointer or by the address of a pointer, ends in
// DeleteObject, which returns false for null. Custom types must be registered before their objects
// can be created.
bool DeleteObject(KGBaseObject* object) {
  if (object == nullptr) return false;
  object->Delete();
  return true;
}

}  // namespace

// Returns false only when the address itself is null. A pointer that is already null counts as
// deleted and gives true, unlike the plain pointer overloads, so a second call with the same
// variable succeeds without doing anything.
template <class T>
bool KGraphicsEngine::DeleteThroughPointer(T** object) {
  if (object == nullptr) return false;
  if (*object == nullptr) return true;
  DeleteObject(*object);
  *object = nullptr;
  return true;
}

// The id is the only thing set on the stack key, which lives just for the search. Callers cast the
// result to the list's own type, so each list must hold one kind of object.
KGBaseObject* KGraphicsEngine::FindInList(ObjectList* list, int instanceId) {
  KGBaseObject key;
  key.SetInstanceID(instanceId);
  return list->FindItem(&key);
}

KGError KGraphicsEngine::CreateTextArea(KGTextArea** out, KGTextAreaType type, KGTextAreaAlign horzAlign,
                                        KGTextAreaAlign vertAlign, int fontId, std::uint32_t viewPortId,
                                        std::uint32_t levelId, std::uint32_t layerId, double x, double y,
                                        const char* text, int zOrder, std::uint8_t alpha, double clipX,
                                        double clipY, double clipWidth, double clipHeight, double kerning,
                                        double leading, std::uint32_t color) {
  if (out == nullptr) return KGError("Null Text Area Pointer Passed");
  // The id is taken before Set runs, so a failed Set leaves a gap in the numbering: if id 7 fails,
  // the next text area gets 8.
  auto* textArea = new (std::nothrow) KGTextArea(this, nextTextAreaId++);
  if (textArea == nullptr) return KGError("Failed To Create New Text Area Instance");
  KGError error = textArea->Set(type, horzAlign, vertAlign, fontId, viewPortId, levelId, layerId, x, y, text, zOrder,
                                alpha, clipX, clipY, clipWidth, clipHeight, kerning, leading, color);
  if (error.IsError()) {
    delete textArea;
    return error;
  }
  textAreas->Add(textArea);
  // The list's current link is read straight after Add, while it is still the new one; another
  // call on the list in between could move it.
  textArea->SetParentContainer(textAreas->GetCurrentLinkedItem());
  *out = textArea;
  return KGError();
}

KGTextArea* KGraphicsEngine::GetTextArea(int id) { return static_cast<KGTextArea*>(FindInList(textAreas, id)); }

bool KGraphicsEngine::DeleteTextArea(int id) { return DeleteObject(FindInList(textAreas, id)); }

bool KGraphicsEngine::DeleteTextArea(KGTextArea* textArea) { return DeleteObject(textArea); }

bool KGraphicsEngine::DeleteTextArea(KGTextArea** textArea) { return DeleteThroughPointer(textArea); }

KGError KGraphicsEngine::CreateOverlay(KGOverlay** out, std::uint32_t viewPortId, std::uint32_t levelId,
                                       std::uint32_t layerId, int surfaceId, int sourceX, int sourceY, int sourceWidth,
                                       int sourceHeight, int zOrder, bool drawOnTop) {
  if (out == nullptr) return KGError("Null Overlay Pointer Passed");
  KGOverlay* overlay = NewOverlay(nextOverlayId++);
  if (overlay == nullptr) return KGError("Failed To Create New Overlay Instance");
  KGError error =
      overlay->Load(viewPortId, levelId, layerId, surfaceId, sourceX, sourceY, sourceWidth, sourceHeight, zOrder,
                    drawOnTop);
  if (error.IsError()) {
    delete overlay;
    return error;
  }
  overlays->Add(overlay);
  overlay->SetParentContainer(overlays->GetCurrentLinkedItem());
  *out = overlay;
  return KGError();
}

KGOverlay* KGraphicsEngine::GetOverlay(int id) { return static_cast<KGOverlay*>(FindInList(overlays, id)); }

bool KGraphicsEngine::DeleteOverlay(int id) { return DeleteObject(FindInList(overlays, id)); }

bool KGraphicsEngine::DeleteOverlay(KGOverlay* overlay) { return DeleteObject(overlay); }

bool KGraphicsEngine::DeleteOverlay(KGOverlay** overlay) { return DeleteThroughPointer(overlay); }

// A type whose Clone answers null could never make an object: refused.
bool KGraphicsEngine::RegisterCustomObjectType(KGCustomObjectType* type) {
  // A type id can be registered once; a second type with the same id is refused and the first
  // stays in place.
  if (type == nullptr || FindCustomObjectType(type->typeId) != nullptr) return false;
  KGCustomObjectType* clone = type->Clone();
  if (clone == nullptr) return false;
  // The list gets the clone, so the caller's own object is not the one CreateCustomObject later
  // uses.
  customObjectTypes->Add(clone);
  return true;
}

KGCustomObjectType* KGraphicsEngine::FindCustomObjectType(int typeId) {
  KGCustomObjectType key(typeId, 0);
  return customObjectTypes->RetrieveExactItem(&key);
}

KGCustomObjectList* KGraphicsEngine::FindCustomObjectList(int typeId) {
  KGCustomObjectList key(typeId);
  return customObjectLists->RetrieveExactItem(&key);
}

KGError KGraphicsEngine::CreateCustomObject(KGCustomObject** out, int typeId, KGCustomObjectInitData* initData) {
  if (out == nullptr) return KGError("Null Custom Object Pointer Passed");
  KGCustomObjectType* type = FindCustomObjectType(typeId);
  if (type == nullptr) return KGError("Custom Object Type Not Registered\nObject Type ID: %i", typeId);
  KGCustomObject* object = type->Create(this);
  if (object == nullptr) return KGError("Failed To Create New Custom Object Instance");
  KGError error = object->Init(initData);
  if (error.IsError()) {
    delete object;
    return error;
  }
  // Each type id has its own object list, made when its first object has passed Init, so a failed
  // creation adds no empty list.
  KGCustomObjectList* list = FindCustomObjectList(typeId);
  if (list == nullptr) {
    list = new KGCustomObjectList(typeId);
    customObjectLists->Add(list);
  }
  list->objects->Add(object);
  object->SetParentContainer(list->objects->GetCurrentLinkedItem());
  *out = object;
  return KGError();
}

// Hands out the live list, not a copy, or null when no list exists for the type.
KGraphicsEngine::ObjectList* KGraphicsEngine::GetCustomObjectList(int typeId) {
  KGCustomObjectList* list = FindCustomObjectList(typeId);
  return list != nullptr ? list->objects : nullptr;
}

KGCustomObject* KGraphicsEngine::GetCustomObject(int typeId, int instanceId) {
  KGCustomObjectList* list = FindCustomObjectList(typeId);
  if (list == nullptr) return nullptr;
  return static_cast<KGCustomObject*>(FindInList(list->objects, instanceId));
}

bool KGraphicsEngine::DeleteCustomObject(KGCustomObject* object) { return DeleteObject(object); }

bool KGraphicsEngine::DeleteCustomObject(KGCustomObject** object) { return DeleteThroughPointer(object); }

bool KGraphicsEngine::DeleteCustomObject(int typeId, int instanceId) {
  KGCustomObjectList* list = FindCustomObjectList(typeId);
  if (list == nullptr) return false;
  // Any negative id, such as -1, empties the whole list and gives true even when it held nothing.
  // The list record itself stays for the next object of the type.
  if (instanceId < 0) {
    list->objects->Clear();
    return true;
  }
  return DeleteObject(FindInList(list->objects, instanceId));
}

KGSprite* KGraphicsEngine::GetSprite(int id) { return initialized ? sprites->Get(id) : nullptr; }

KGSpriteObject* KGraphicsEngine::NewSpriteObject(int id, int zOrder) {
  return initialized ? spriteObjects->NewSpriteObject(id, zOrder) : nullptr;
}

KGSpriteObject* KGraphicsEngine::GetSpriteObject(int id) { return initialized ? spriteObjects->Get(id) : nullptr; }

void KGraphicsEngine::DeleteSpriteObject(int id) {
  if (initialized) spriteObjects->Remove(id);
}
