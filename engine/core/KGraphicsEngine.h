// The abstract graphics engine the game programs against. It owns every scene
// object it makes, keeps the display settings and the frame clock, and leaves
// the device work to a back end through its virtual slots (whose order the
// game relies on: do not reorder them).
#pragma once

#include <cstdint>

#include "engine/core/KGBoundObjects.h"
#include "engine/core/KGDrawTileInfo.h"
#include "engine/core/KGError.h"
#include "engine/core/KGraphicsEngineInit.h"
#include "engine/templates/KTLinkedP.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"
#include "platform/win_types.h"

// Sets the contract between the game and a back end: public virtuals carry the game's requests,
// while protected pure virtuals let the back end answer for display modes and make its own fonts,
// overlays and viewports. Scene objects are reached by id through lookup, creation and deletion
// calls, and sit in containers whose pointers default to null. The clock, the last object type and
// the current viewport, level and layer are shared state, read and set through plain accessors.
// The display fields are shared too: the Direct3D device owner reads them directly when it clears,
// clips, fades and captures.
class KGBaseObject;
class KGCustomObject;
class KGCustomObjectInitData;
struct KGCustomObjectList;
struct KGCustomObjectType;
class KGFont;
class KGGammaExclude;
class KGLayer;
class KGLevel;
class KGLevels;
class KGOverlay;
struct KGPerfCountItem;
class KGSprite;
class KGSpriteInstance;
class KGSpriteObject;
class KGSpriteInstances;
class KGSpriteObjects;
class KGSprites;
class KGTextArea;
class KGTileSet;
class KGTileSets;
class KGViewPort;

// The fixed underlying type lets these enums be passed by value on a forward declaration alone.
// Their full definitions must name the same std::int32_t, or the two declarations will not compile
// together.
enum KGFontType : std::int32_t;
enum KGFontStyle : std::int32_t;
enum KGTextAreaType : std::int32_t;
enum KGTextAreaAlign : std::int32_t;

// The base is virtual, so a back end that also inherits it through another class holds one shared
// base object. The most derived class constructs that base; whatever an intermediate constructor
// passes to it is then ignored.
class KGraphicsEngine : public virtual KGBoundObjectBase {
 public:
  using ObjectList = KTLinkedP<KGBaseObject*>;

  KGraphicsEngine();
  ~KGraphicsEngine() override;

  // The members include raw pointers to containers and gamma tables, so a memberwise copy would
  // leave two engines holding the same storage.
  KGraphicsEngine(const KGraphicsEngine&) = delete;
  KGraphicsEngine& operator=(const KGraphicsEngine&) = delete;

 protected:
  virtual bool ResolutionSupported(int width, int height) = 0;
  virtual bool ColorDepthSupported(int depth) = 0;
  // The factories return base pointers, so shared code can hold a back end's own types without
  // naming them. A back end must override all three before it can be instantiated.
  virtual KGFont* NewFont() = 0;
  virtual KGOverlay* NewOverlay(int instanceId) = 0;
  virtual KGViewPort* NewViewPort(int id) = 0;

 public:
  virtual KGError Initialize(KGraphicsEngineInit* init);
  virtual KGError Kill();
  virtual KGError SetNativeResolution(int width, int height);
  virtual KTVector<int>* GetRefreshRateList();
  virtual KGError ChangeRefreshRate(int rate);
  virtual KGError ChangeResolution(int width, int height);
  virtual KGError ChangeColorDepth(int depth);
  virtual KGError ChangeDisplay(int width, int height, int depth);
  virtual KGError ChangeFullScreenMode(bool fullScreen);
  virtual KGError ToggleFullScreenMode();
  virtual KGError SetBackBufferColor(std::uint32_t color);
  virtual KGError SetSmoothScrolling(bool smooth);
  virtual KGError LoadGammaRamp(const char* path);
  virtual KGError CreateGammaRamp(const double* gamma, const int* brightness, const int* contrast);
  virtual KGError CreateGammaFade(float amount, KTVector<KGGammaExclude>* exclusions);
  virtual KGError CreateViewPort(int id, RECT rect, int screenWidth, int screenHeight, bool isometric);
  virtual bool DeleteViewPort(int id);
  virtual KGError SetViewPortLevel(int viewPortId, int levelId);
  virtual bool RegisterCustomObjectType(KGCustomObjectType* type);
  // Surfaces are known here only by id, and these calls are pure virtual because this class has no
  // storage for surfaces.
  virtual KGError CreateUserSurface(int surfaceId, int width, int height) = 0;
  virtual KGError RemoveUserSurface(int surfaceId) = 0;
  virtual KGError LoadBitmapToSurface(const char* path, int surfaceId, int x, int y, std::uint32_t colorKey) = 0;
  virtual KGError LoadSpriteSurface(const char* path, int surfaceId) = 0;
  virtual bool NewSprite(int spriteId, int surfaceId, int x, int y, int width, int height, int originX,
                         int originY) = 0;
  // Null when the items cannot all be bound to that layer.
  virtual KGSpriteInstance* NewSpriteInstance(int spriteObjectId, int levelId, int layerIndex);
  virtual KGError LoadTileSet(const char* path, int id);
  virtual KGError NewVirtualTileSet(int id, int internalId, int width, int height, int count);
  virtual KGError NewLevel(int levelId, int tileSetId, int width, int height, int layerCount, int id);
  virtual KGError LoadLevel(const char* path, int id);
  virtual KGError SaveLevel(const char* path, int position);
  virtual KGError FreeTileSet(int id);
  virtual KGError FreeLevel(int id);
  virtual KGError LoadFont(KGFont** out, const char* primaryFile, const char* secondaryFile, int charWidth,
                           int charHeight, KGFontType type, KGFontStyle style, std::uint32_t keyColor);
  virtual void DrawingViewport(int viewPortId);
  // The rectangle is in the window's client coordinates.
  virtual void SetClientArea(RECT area) = 0;
  // In screen coordinates.
  virtual RECT GetClientArea() = 0;
  // The point is relative to the drawing area; its right and bottom edges count as inside.
  virtual bool IsWithinClientArea(int x, int y);
  virtual KGError DrawFrame();
  virtual KGError ScreenCapture(const char* path) = 0;
  virtual bool ScrollLevel(int viewPortId, double dx, double dy);
  virtual bool SetCameraPos(int viewPortId, double x, double y);
  virtual void SetTime(std::uint32_t time);
  virtual void UpdateFrame();
  virtual void Interpolate(float fraction);
  virtual void ChangeViewPortZoomLevel(int viewPortId, double delta);
  virtual void SetViewPortZoomLevel(int viewPortId, double zoom);
  virtual void AllowAlwaysScrollingLayers(bool allow);
  virtual void AllowTileCullingOptimization(bool allow);

  int GetHorizResolution() const { return width; }
  int GetVertResolution() const { return height; }
  int GetColorDepth() const { return colorDepth; }
  int GetNativeHorizResolution() const { return nativeWidth; }
  int GetNativeVertResolution() const { return nativeHeight; }
  int GetRefreshRate() const { return refreshRate; }
  bool GetFullScreenMode() const { return fullScreen; }
  bool GetSmoothScrolling() const { return smoothScrolling; }
  bool TileCullingAllowed() const { return tileCullingAllowed; }
  bool AlwaysScrollingLayersAllowed() const { return alwaysScrollingLayersAllowed; }
  bool IsInitialized() const { return initialized; }
  std::uint32_t GetBackBufferColor() const { return backBufferColor; }

  // Returns the time stored in the engine, not a fresh reading of the system clock, so calls agree
  // with each other until the stored time is next changed.
  std::uint32_t GetTickCount() const { return currentTime; }
  std::uint32_t GetPreviousTime() const { return previousTime; }
  std::uint32_t GetTimeDelta() const { return timeDelta; }
  double GetInterpolatedTime() const { return interpolatedTime; }
  double GetInterpolatedTimeDif() const { return interpolatedTimeDif; }
  float GetInterpolationAmount() const { return interpolationAmount; }

  int GetLastObjectType() const { return lastObjectType; }
  void SetLastObjectType(int type) { lastObjectType = type; }
  KGViewPort* GetCurrentViewPort() const { return currentViewPort; }
  KGLevel* GetCurrentLevel() const { return currentLevel; }
  KGLayer* GetCurrentLayer() const { return currentLayer; }
  // The setters only store the pointer: nothing is looked up and no ownership passes. The object
  // must stay alive until the pointer is replaced.
  void SetCurrentViewPort(KGViewPort* viewPort) { currentViewPort = viewPort; }
  void SetCurrentLevel(KGLevel* level) { currentLevel = level; }
  void SetCurrentLayer(KGLayer* layer) { currentLayer = layer; }

  void SetOnTerminateFunction(void (*function)());
  // The function is stored by value, so the caller's variable may go away after the call. A later
  // registration replaces it, since there is one slot for tiles and one for sprites.
  void RegisterDrawTileFunc(const KGDrawTileFunc& function) { drawTileFunc = function; }
  void RegisterDrawSpriteFunc(const KGDrawSpriteFunc& function) { drawSpriteFunc = function; }
  // The reference is to the engine's own slot, so it shows later registrations and must not
  // outlive the engine.
  const KGDrawTileFunc& GetDrawTileFunc() const { return drawTileFunc; }
  const KGDrawSpriteFunc& GetDrawSpriteFunc() const { return drawSpriteFunc; }

  // The result has to be tested for null before use, as the Direct3D clipping code does for a
  // viewport id it is handed.
  KGViewPort* GetViewPort(int id);
  KGLevel* GetLevel(int id);
  KGLayer* GetLayer(int levelId, int index);
  // A tile set can be reached by three different keys: its id, its internal id or its position.
  // All are plain ints, so the compiler will not catch one passed for another.
  KGTileSet* GetTileSet(int id);
  KGTileSet* GetTileSetInternal(int internalId);
  KGTileSet* GetTileSetByIndex(int index);
  // The viewport container must exist before this or GetViewPortByIndex is called: the pointer
  // defaults to null and is not tested here. The index is a position in the container, not a
  // viewport id.
  int GetNumViewPorts() const { return viewPorts->NumItems(); }
  KGViewPort* GetViewPortByIndex(int index) { return viewPorts->Get(index); }

  KGFont* GetFont(int id);

  // Null (or nothing done) while the engine is not initialised.
  KGSprite* GetSprite(int id);
  KGSpriteObject* NewSpriteObject(int id, int zOrder);
  KGSpriteObject* GetSpriteObject(int id);
  void DeleteSpriteObject(int id);
  KGSpriteInstance* GetSpriteInstance(int instanceId);
  // The overloads are chosen by argument type: a literal 0 selects this one and means instance id
  // 0, while a bare nullptr is ambiguous between the two pointer forms and does not compile.
  bool DeleteSpriteInstance(int instanceId);
  bool DeleteSpriteInstance(KGSpriteInstance* instance);
  // Also nulls the caller's pointer.
  bool DeleteSpriteInstance(KGSpriteInstance** instance);

  KGError CreateTextArea(KGTextArea** out, KGTextAreaType type, KGTextAreaAlign horzAlign, KGTextAreaAlign vertAlign,
                         int fontId, std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId,
                         double x, double y, const char* text, int zOrder, std::uint8_t alpha, double clipX,
                         double clipY, double clipWidth, double clipHeight, double kerning, double leading,
                         std::uint32_t color);
  KGTextArea* GetTextArea(int id);
  bool DeleteTextArea(int id);
  bool DeleteTextArea(KGTextArea* textArea);
  bool DeleteTextArea(KGTextArea** textArea);

  KGError CreateOverlay(KGOverlay** out, std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId,
                        int surfaceId, int sourceX, int sourceY, int width, int height, int zOrder, bool drawOnTop);
  KGOverlay* GetOverlay(int id);
  bool DeleteOverlay(int id);
  bool DeleteOverlay(KGOverlay* overlay);
  bool DeleteOverlay(KGOverlay** overlay);

  KGError CreateCustomObject(KGCustomObject** out, int typeId, KGCustomObjectInitData* initData);
  // Null before the first object of the type; empty after the last one left.
  ObjectList* GetCustomObjectList(int typeId);
  // An instance id is looked up together with its type id, so callers must keep both to find the
  // object again.
  KGCustomObject* GetCustomObject(int typeId, int instanceId);
  bool DeleteCustomObject(KGCustomObject* object);
  bool DeleteCustomObject(KGCustomObject** object);
  // A negative instance id deletes every object of the type.
  bool DeleteCustomObject(int typeId, int instanceId);

  // Start and end are paired by name, so the text must match exactly. The Direct3D device owner
  // ends "Frame Construction" just before presenting, which keeps the time spent in Present out of
  // that counter.
  void StartPerfCount(const char* name);
  void EndPerfCount(const char* name);
  void ResetPerformanceCounters();
  double GetPerformanceCounterAvg(const char* name);

  // Null while no ramp is built.
  const std::uint16_t* GetGammaRamp(int channel) const { return gammaRamps[channel]; }

 protected:
  KGPerfCountItem* FindPerfCountItem(const char* name);
  void FreeGammaRamp();
  // The shared client-area maths; the back ends supply the window's
  // rectangles. Both rectangles of the first are in client coordinates.
  void StoreClientAreaInsets(RECT area, RECT clientRect);
  // Works from the insets StoreClientAreaInsets keeps, so that call has to come first for the
  // result to reflect the chosen area. Being const, it leaves the insets as they are.
  RECT ShrinkByClientAreaInsets(RECT clientRectOnScreen) const;

  bool created = true;
  bool initialized = false;
  int terminateMode = 0;
  // A plain function pointer carries no context, so a capturing lambda cannot be stored. It
  // defaults to null and must be tested before it is called.
  void (*terminateFunction)() = nullptr;
  // Unsigned 32-bit times make differences survive the wrap: from 0xFFFFFFF0 to 0x00000010, the
  // subtraction gives 0x20.
  std::uint32_t previousTime = 0;
  std::uint32_t currentTime = 0;
  // Kept in double because a float is exact for whole numbers only up to 16,777,216, while the
  // 32-bit clock runs to over four billion. The interpolation fraction can stay a float.
  double interpolatedTime = 0.0;
  double interpolatedTimeDif = 0.0;
  std::uint32_t timeDelta = 0;
  float interpolationAmount = 0.0f;
  // The Direct3D side uses this size for the full-screen clip rectangle, for scaling the fade quad
  // and for full-screen captures, so it must match the back buffer.
  int width = 0;
  int height = 0;
  int nativeWidth = 0;
  int nativeHeight = 0;
  int colorDepth = 0;
  int initialColorDepth = 0;
  int initialRefreshRate = 0;
  int refreshRate = 0;
  bool fullScreen = false;
  bool backSurfaceAtEngineResolution = false;
  bool showCursor = false;
  bool allowVideoMemory = false;
  bool forceSystemMemory = false;
  // Starts false, whereas the start-up record's field of the same name defaults to true.
  bool clearBackBuffer = false;
  // Handed unchanged to the Direct3D clear, so the bytes run alpha, red, green, blue from the top:
  // 0xFFFF0000 is opaque red.
  std::uint32_t backBufferColor = 0;
  int clientInsetLeft = 0;
  int clientInsetTop = 0;
  int clientInsetRight = 0;
  int clientInsetBottom = 0;
  bool alwaysScrollingLayersAllowed = true;
  bool tileCullingAllowed = true;
  bool smoothScrolling = true;
  bool performanceCountersEnabled = false;
  KGDrawTileFunc drawTileFunc;
  KGDrawSpriteFunc drawSpriteFunc;
  KTVector<int>* refreshRates = nullptr;
  KTVectorP<KGCustomObjectType*>* customObjectTypes = nullptr;
  KTVectorP<KGCustomObjectList*>* customObjectLists = nullptr;
  KTVectorP<KGFont*>* fonts = nullptr;
  ObjectList* textAreas = nullptr;
  ObjectList* overlays = nullptr;
  KTVectorP<KGViewPort*>* viewPorts = nullptr;
  KGSprites* sprites = nullptr;
  KGSpriteObjects* spriteObjects = nullptr;
  KGSpriteInstances* spriteInstances = nullptr;
  KGTileSets* tileSets = nullptr;
  KGLevels* levels = nullptr;
  KTVectorP<KGPerfCountItem*>* perfCounters = nullptr;
  std::int64_t counterFrequency = 0;
  double countsPerMillisecond = 0.0;
  // Each kind counts its own ids from 0, so a font and an overlay may share a number. An id has
  // meaning only together with its kind.
  int nextFontId = 0;
  int nextTextAreaId = 0;
  int nextOverlayId = 0;
  // GetGammaRamp indexes this array without a range check, so the channel must be 0, 1 or 2.
  std::uint16_t* gammaRamps[3] = {nullptr, nullptr, nullptr};
  int bytesPerPixel = 0;
  // The value -1 is special to the Direct3D draw pass, which skips its closing texture-stage reset
  // when it finds it here.
  int lastObjectType = 0;
  KGViewPort* currentViewPort = nullptr;
  KGLevel* currentLevel = nullptr;
  KGLayer* currentLayer = nullptr;

 private:
  // Only declared here, so it can be instantiated just where its definition is visible. The
  // template lets the pointer-to-pointer deletions share one body across object types.
  template <class T>
  bool DeleteThroughPointer(T** object);
  KGCustomObjectList* FindCustomObjectList(int typeId);
  KGCustomObjectType* FindCustomObjectType(int typeId);
  // Takes any of the base-pointer lists, including text areas and overlays. The result is a
  // KGBaseObject, so the caller must cast it to the type that list holds.
  KGBaseObject* FindInList(ObjectList* list, int instanceId);
};

// Mixes two colours by a weight of 0 to 255 (above 255: the second colour),
// all four bytes; the sum is divided by 256.
std::uint32_t ColorBlend(std::uint32_t a, std::uint32_t b, std::uint32_t weight);
