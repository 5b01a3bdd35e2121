// The engine's life cycle, display settings, mode changes, client-area
// maths, and the slots that hand viewport, level and tile-set work on.
#include "engine/core/KGraphicsEngine.h"

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGFont.h"
#include "engine/core/KGGamma.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/templates/KGeometry.h"
#include "platform/clock.h"

namespace {

constexpr const char* kNotInitialized = "Engine Not Initialized";

}  // namespace

// The engine is its own bound engine. Sprite instances, tile sets and levels are not made here,
// which is why Kill and the lookups test those pointers for null.
KGraphicsEngine::KGraphicsEngine() : KGBoundObjectBase(this) {
  refreshRates = new KTVector<int>(10);
  customObjectTypes = new KTVectorP<KGCustomObjectType*>(4, DefaultDeleteObject, VectorSortAscending);
  // Both lists are set up as ascending, and the element class's own Sort decides that order.
  customObjectTypes->RegisterSortFunc(KTVectorP<KGCustomObjectType*>::SortFunc(&KGCustomObjectType::Sort));
  customObjectLists = new KTVectorP<KGCustomObjectList*>(20, DefaultDeleteObject, VectorSortAscending);
  customObjectLists->RegisterSortFunc(KTVectorP<KGCustomObjectList*>::SortFunc(&KGCustomObjectList::Sort));
  fonts = new KTVectorP<KGFont*>(10, DefaultDeleteObject, VectorSortNone);
  textAreas = new ObjectList(DefaultDeleteObject, false, true);
  textAreas->RegisterEqualFunc(ObjectList::CompareFunc(&KGBaseObject::Compare));
  overlays = new ObjectList(DefaultDeleteObject, false, true);
  overlays->RegisterEqualFunc(ObjectList::CompareFunc(&KGBaseObject::Compare));
  viewPorts = new KTVectorP<KGViewPort*>(4, DefaultDeleteObject, VectorSortNone);
  sprites = new KGSprites(this);
  spriteObjects = new KGSpriteObjects(this);
  perfCounters = new KTVectorP<KGPerfCountItem*>(20, DefaultDeleteObject, VectorSortNone);

  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  counterFrequency = frequency.QuadPart;
  // The frequency is in counts per second, so 10,000,000 becomes 10,000 counts per millisecond.
  countsPerMillisecond = static_cast<double>(counterFrequency) / 1000.0;
}

KGraphicsEngine::~KGraphicsEngine() {
  // Kill works through the collections, so it has to run before they are deleted below. The
  // qualified name shows that this class's version runs; the derived parts are already destroyed
  // at this point.
  KGraphicsEngine::Kill();
  DeleteBoundObjects();
  FreeGammaRamp();
  // The callback runs when the collections are emptied but not yet deleted. A null function is
  // skipped, and so is a mode other than 1 or 2.
  if ((terminateMode == 1 || terminateMode == 2) && terminateFunction != nullptr) terminateFunction();
  delete refreshRates;
  delete spriteInstances;
  delete spriteObjects;
  delete sprites;
  delete tileSets;
  delete levels;
  delete customObjectTypes;
  delete customObjectLists;
  delete fonts;
  delete textAreas;
  delete overlays;
  delete viewPorts;
  delete perfCounters;
}

// Everything that can fail is checked before the first setting is stored, so a refused call leaves
// the earlier settings as they were. A second call is refused until Kill or a change of screen
// mode clears the initialized flag.
KGError KGraphicsEngine::Initialize(KGraphicsEngineInit* init) {
  if (!created) return KGError(KGErrorCreation, "Main Objects Creation");
  if (initialized) return KGError("Engine Already Initialized");
  if (!ResolutionSupported(init->width, init->height)) return KGError("Desired Screen Resolution Not Supported");
  if (!ColorDepthSupported(init->colorDepth)) return KGError("Desired Color Depth Not Supported");
  refreshRates->Clear();
  width = init->width;
  height = init->height;
  // The initial depth and refresh rate keep the values asked for here, while the current ones can
  // change later through ChangeDisplay and ChangeRefreshRate.
  colorDepth = initialColorDepth = init->colorDepth;
  initialRefreshRate = refreshRate = init->refreshRate;
  bytesPerPixel = init->colorDepth / 8;
  fullScreen = init->fullScreen;
  backSurfaceAtEngineResolution = init->backSurfaceAtEngineResolution;
  showCursor = init->showCursor;
  allowVideoMemory = init->allowVideoMemory;
  forceSystemMemory = init->forceSystemMemory;
  clearBackBuffer = init->clearBackBuffer;
  backBufferColor = init->backBufferColor;
  performanceCountersEnabled = init->performanceCounters;
  initialized = true;
  return KGError();
}

// Empties the collections but keeps the containers, so the engine can be initialized again and a
// repeated call does no harm. The destructor also relies on this working for an engine that was
// never initialized.
KGError KGraphicsEngine::Kill() {
  refreshRates->Clear();
  customObjectLists->Clear();
  textAreas->Clear();
  overlays->Clear();
  fonts->Clear();
  if (spriteInstances != nullptr) spriteInstances->Clear();
  spriteObjects->Clear();
  sprites->Clear();
  if (tileSets != nullptr) tileSets->Free();
  if (levels != nullptr) levels->Free();
  viewPorts->Clear();
  // Cleared last, because GetViewPort, GetLevel and GetTileSet return null once the flag is down,
  // and until here they still answer while the collections are being emptied.
  initialized = false;
  return KGError();
}

KGError KGraphicsEngine::SetNativeResolution(int nativeW, int nativeH) {
  nativeWidth = nativeW;
  nativeHeight = nativeH;
  return KGError();
}

KTVector<int>* KGraphicsEngine::GetRefreshRateList() { return refreshRates; }

KGError KGraphicsEngine::ChangeRefreshRate(int rate) {
  refreshRate = rate;
  return KGError();
}

// Passes the current depth along, as ChangeColorDepth passes the current size, so both end in
// ChangeDisplay.
KGError KGraphicsEngine::ChangeResolution(int newWidth, int newHeight) {
  return ChangeDisplay(newWidth, newHeight, colorDepth);
}

KGError KGraphicsEngine::ChangeColorDepth(int depth) { return ChangeDisplay(width, height, depth); }

KGError KGraphicsEngine::ChangeDisplay(int newWidth, int newHeight, int depth) {
  width = newWidth;
  height = newHeight;
  colorDepth = depth;
  // Each viewport places its edges anew by its own edge types. After a change of depth alone the
  // size is the same, and SetCurrentResolution returns at once.
  for (int i = 0; i < viewPorts->NumItems(); ++i) viewPorts->Get(i)->SetCurrentResolution(newWidth, newHeight);
  return KGError();
}

// Only records the new mode and marks the engine as not initialized, so the lookups give null
// until Initialize is called again. Initialize takes the mode from its own settings, which
// therefore have to carry the new one. The collections are not emptied here.
KGError KGraphicsEngine::ChangeFullScreenMode(bool newFullScreen) {
  if (!initialized) return KGError("Can't Change Windowed Mode: Engine Not Initialized");
  if (newFullScreen == fullScreen) return KGError("Screen Mode Already Chosen");
  fullScreen = newFullScreen;
  initialized = false;
  return KGError();
}

// The opposite mode is never the current one, so the error for a mode already chosen cannot come
// from here.
KGError KGraphicsEngine::ToggleFullScreenMode() { return ChangeFullScreenMode(!fullScreen); }

KGError KGraphicsEngine::SetBackBufferColor(std::uint32_t color) {
  backBufferColor = color;
  return KGError();
}

KGError KGraphicsEngine::SetSmoothScrolling(bool smooth) {
  smoothScrolling = smooth;
  return KGError();
}

KGError KGraphicsEngine::CreateViewPort(int id, RECT rect, int screenWidth, int screenHeight, bool isometric) {
  if (GetViewPort(id) != nullptr) return KGError("Viewport ID Already in Use\nID: %i", id);
  KGViewPort* viewPort = NewViewPort(id);
  if (viewPort == nullptr) return KGError("Failed to Create New Viewport\nID: %i", id);
  // Set leaves the viewport without a level; SetViewPortLevel attaches one later.
  viewPort->Set(rect, screenWidth, screenHeight, isometric);
  // From here on the list owns the viewport, as it was made with the default delete function.
  viewPorts->Add(viewPort);
  return KGError();
}

// The level is unbound first: its layers would otherwise keep a state for
// the deleted viewport, which a new viewport of the same id would meet.
bool KGraphicsEngine::DeleteViewPort(int id) {
  // Searches the list itself instead of calling GetViewPort, so it also works while the engine is
  // not initialized. It returns right after the removal, so the shifted indexes do not matter.
  for (int i = 0; i < viewPorts->NumItems(); ++i) {
    KGViewPort* viewPort = viewPorts->Get(i);
    if (viewPort->GetID() != id) continue;
    if (viewPort->GetLevel() != nullptr) {
      viewPort->GetLevel()->UnbindFromViewPort(id);
      viewPort->SetLevel(nullptr);
    }
    return viewPorts->Remove(i);
  }
  return false;
}

// The old level is unbound before the new one is looked up. An unknown level id therefore leaves
// the viewport with no level, not with its previous one. The same level set again is unbound and
// bound anew.
KGError KGraphicsEngine::SetViewPortLevel(int viewPortId, int levelId) {
  if (!initialized) return KGError(kNotInitialized);
  KGViewPort* viewPort = GetViewPort(viewPortId);
  if (viewPort == nullptr) return KGError("Failed to Find Viewport\nID: %i", viewPortId);
  if (viewPort->GetLevel() != nullptr) {
    viewPort->GetLevel()->UnbindFromViewPort(viewPortId);
    viewPort->SetLevel(nullptr);
  }
  // An id of -1 only detaches the current level and counts as success.
  if (levelId == -1) return KGError();
  KGLevel* level = levels->Get(levelId);
  if (level == nullptr) return KGError("Viewport Level ID Invalid");
  viewPort->SetLevel(level);
  KGError error = level->BindToViewPort(viewPortId);
  // Takes the pointer back after a failed bind, so the viewport does not go on showing a level
  // that refused it.
  if (error.IsError()) viewPort->SetLevel(nullptr);
  return error;
}

// Like the other load, create, save and free calls below, this only checks that the engine is
// initialized and hands the work to the collection, whose error is returned unchanged.
KGError KGraphicsEngine::LoadTileSet(const char* path, int id) {
  if (!initialized) return KGError(KGErrorEngine, kNotInitialized);
  return tileSets->Load(path, id);
}

KGError KGraphicsEngine::NewVirtualTileSet(int id, int internalId, int tileWidth, int tileHeight, int count) {
  if (!initialized) return KGError(KGErrorEngine, kNotInitialized);
  return tileSets->NewVirtual(id, internalId, tileWidth, tileHeight, count);
}

KGError KGraphicsEngine::NewLevel(int levelId, int tileSetId, int levelWidth, int levelHeight, int layerCount,
                                  int id) {
  if (!initialized) return KGError(KGErrorEngine, kNotInitialized);
  return levels->New(levelId, tileSetId, levelWidth, levelHeight, layerCount, id);
}

KGError KGraphicsEngine::LoadLevel(const char* path, int id) {
  if (!initialized) return KGError(KGErrorEngine, kNotInitialized);
  return levels->Load(path, id);
}

KGError KGraphicsEngine::SaveLevel(const char* path, int position) {
  if (!initialized) return KGError(KGErrorEngine, kNotInitialized);
  return levels->Save(path, position);
}

KGError KGraphicsEngine::FreeTileSet(int id) {
  if (!initialized) return KGError(kNotInitialized);
  return tileSets->Free(id);
}

KGError KGraphicsEngine::FreeLevel(int id) {
  if (!initialized) return KGError(kNotInitialized);
  return levels->Free(id);
}

// Does nothing in this class. KGViewPort::Draw calls it with the viewport's id before it draws
// anything, and only for a visible viewport.
void KGraphicsEngine::DrawingViewport(int) {}

// The point is relative to the top left corner of the client area, and is moved to the area's own
// coordinates before the comparison. Points on the right and bottom edges count as inside.
bool KGraphicsEngine::IsWithinClientArea(int x, int y) {
  const RECT area = GetClientArea();
  const int screenX = x + area.left;
  const int screenY = y + area.top;
  return area.left <= screenX && screenX <= area.right && area.top <= screenY && screenY <= area.bottom;
}

void KGraphicsEngine::AllowAlwaysScrollingLayers(bool allow) { alwaysScrollingLayersAllowed = allow; }

void KGraphicsEngine::AllowTileCullingOptimization(bool allow) { tileCullingAllowed = allow; }

// Mode 1 lets the destructor call the function. Passing null cancels an earlier one, since the
// destructor tests the pointer.
void KGraphicsEngine::SetOnTerminateFunction(void (*function)()) {
  terminateMode = 1;
  terminateFunction = function;
}

// Null for an unknown id and whenever the engine is not initialized, even if the viewports still
// exist, as after ChangeFullScreenMode.
KGViewPort* KGraphicsEngine::GetViewPort(int id) {
  if (!initialized) return nullptr;
  for (int i = 0; i < viewPorts->NumItems(); ++i) {
    if (viewPorts->Get(i)->GetID() == id) return viewPorts->Get(i);
  }
  return nullptr;
}

KGLevel* KGraphicsEngine::GetLevel(int id) {
  if (!initialized || levels == nullptr) return nullptr;
  return levels->Get(id);
}

// GetLevel covers the engine that is not initialized and the unknown level, so both give null
// here.
KGLayer* KGraphicsEngine::GetLayer(int levelId, int index) {
  KGLevel* level = GetLevel(levelId);
  return level != nullptr ? level->GetLayer(index) : nullptr;
}

KGTileSet* KGraphicsEngine::GetTileSet(int id) {
  if (!initialized || tileSets == nullptr) return nullptr;
  return tileSets->Get(id);
}

KGTileSet* KGraphicsEngine::GetTileSetByIndex(int index) {
  if (!initialized || tileSets == nullptr) return nullptr;
  return tileSets->GetIndex(index);
}

KGTileSet* KGraphicsEngine::GetTileSetInternal(int internalId) {
  if (!initialized || tileSets == nullptr) return nullptr;
  return tileSets->GetInternal(internalId);
}

// Keeps the distances between the two rectangles, not positions. A client rectangle from 0 to 800
// with an area from 10 to 790 gives insets of 10 on both sides. If the rectangle test fails, the
// earlier insets stay.
void KGraphicsEngine::StoreClientAreaInsets(RECT area, RECT clientRect) {
  if (!RectInsideRect(area, clientRect)) return;
  clientInsetLeft = area.left - clientRect.left;
  clientInsetTop = area.top - clientRect.top;
  clientInsetRight = clientRect.right - area.right;
  clientInsetBottom = clientRect.bottom - area.bottom;
}

// Applies the stored distances to the client rectangle wherever it now lies: with insets of 10,
// edges at 100 and 900 become 110 and 890. The insets are not checked against the size of the
// rectangle.
RECT KGraphicsEngine::ShrinkByClientAreaInsets(RECT clientRectOnScreen) const {
  return RECT{clientRectOnScreen.left + clientInsetLeft, clientRectOnScreen.top + clientInsetTop,
              clientRectOnScreen.right - clientInsetRight, clientRectOnScreen.bottom - clientInsetBottom};
}
