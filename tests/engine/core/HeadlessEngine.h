// The headless test back end: a KGraphicsEngine whose pure slots are filled
// with recording objects. Fonts log every character they draw, overlays,
// custom objects and sprite item instances log their drawn state, viewports
// and levels draw their trees in the order the real back ends use, and the
// window is a fake one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGFont.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGSprites.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

namespace headless {

// One drawn thing: a character of a font, an overlay, a custom object or a
// sprite item (whose interpolated box is the clip).
struct DrawRecord {
  std::string kind;
  int id = 0;
  int objectType = 0;
  char ch = 0;
  double x = 0.0;
  double y = 0.0;
  std::uint32_t color0 = 0;
  std::uint32_t color1 = 0;
  std::uint8_t alpha = 0;
  KRect clip;
  int itemId = -1;
  int spriteId = -1;
  float radians = 0.0f;
  bool flip = false;
};

// 32-bit ARGB pixels, row by row, as a back end hands them to fonts.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Image(int w = 0, int h = 0, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  void Set(int x, int y, std::uint32_t pixel) { pixels[static_cast<std::size_t>(y) * width + x] = pixel; }
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels.data()); }
  int Pitch() const { return width * 4; }
};

class HeadlessEngine;

class RecordingFont : public KGFont {
 public:
  explicit RecordingFont(HeadlessEngine& engine) : engine_(engine) {}
  // Cuts the glyphs from the images registered under the file names; a file
  // without an image cuts no glyphs, so every character is the cell width.
  KGError Load(const char* primaryFile, const char* secondaryFile) override;
  KGError DrawChar(char ch, double* x, double y) override;

 private:
  HeadlessEngine& engine_;
};

class RecordingOverlay : public KGOverlay {
 public:
  RecordingOverlay(HeadlessEngine& engine, int id);
  KGError Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int surfaceId, int sourceX,
               int sourceY, int sourceWidth, int sourceHeight, int z, bool drawOnTop) override;
  bool Draw() override;

 private:
  HeadlessEngine& engine_;
};

// Records its rectangle changes and the isometric brackets of drawing.
class HeadlessViewPort : public KGViewPort {
 public:
  HeadlessViewPort(HeadlessEngine& engine, int id);
  ~HeadlessViewPort() override { DeleteBoundObjects(); }

  int viewPortChanges = 0;

 protected:
  void ViewPortChanged() override { ++viewPortChanges; }
  void StartIsometricView() override;
  void EndIsometricView() override;

 private:
  HeadlessEngine& engine_;
};

// Records each draw with its index and the view it was drawn with.
class HeadlessLayer : public KGLayer {
 public:
  HeadlessLayer(HeadlessEngine& engine, KGLevel* level);
  ~HeadlessLayer() override { DeleteBoundObjects(); }
  KGError Draw(int viewPortId) override;
  using KGLayer::ComputeIsoRowListFromQuad;

  KGError drawError;

 private:
  HeadlessEngine& engine_;
};

class HeadlessLevel : public KGLevel {
 public:
  HeadlessLevel(HeadlessEngine& engine, int id);
  ~HeadlessLevel() override;
  bool InsertLayer(int index, int tileSetId, int width, int height) override;
  bool CopyLayer(int from, int to) override;
  KGError BindToViewPort(int viewPortId) override;
  KGError UnbindFromViewPort(int viewPortId) override;
  void Update(KGViewPort* view) override;
  void Interpolate(KGViewPort* view) override;
  using KGLevel::BuildLayersFromDocument;

  KGError bindError;
  int updates = 0;
  int interpolations = 0;
  int unbinds = 0;
  // Counts destroyed levels for the cascade tests.
  static int destroyed;

 protected:
  KGLayer* CreateLayer() override;

 private:
  HeadlessEngine& engine_;
};

class HeadlessLevels : public KGLevels {
 public:
  explicit HeadlessLevels(HeadlessEngine& engine);
  KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) override;
  KGError Load(const char* path, int id) override;
  KGError Save(const char* path, int position) override;

 private:
  HeadlessEngine& headless_;
};

// Keeps no pixels: a loaded set has the file's tiles with their masks.
class HeadlessTileSet : public KGTileSet {
 public:
  HeadlessTileSet(KGraphicsEngine* engine, int id) : KGTileSet(engine, id) {}
  bool CopyTileToMemory(int, unsigned char*, int, bool, bool) override { return true; }
  bool CopyTilesToMemory(int, int, unsigned char*, int, bool, void (*)()) override { return true; }
  KGError Load(const char* path) override;
};

class HeadlessTileSets : public KGTileSets {
 public:
  explicit HeadlessTileSets(HeadlessEngine& engine);

 protected:
  KGTileSet* CreateTileSet(int id) override;

 private:
  HeadlessEngine& headless_;
};

// Logs the interpolated state of every draw that shows a sprite.
class RecordingSpriteItemInstance : public KGSpriteItemInstance {
 public:
  RecordingSpriteItemInstance(HeadlessEngine& engine, KGSpriteObjectItem* item, KGSpriteInstance* owner);
  bool Draw() override;

 private:
  HeadlessEngine& engine_;
};

class RecordingSpriteInstance : public KGSpriteInstance {
 public:
  RecordingSpriteInstance(HeadlessEngine& engine, int instanceId, int spriteObjectId);

 protected:
  KGSpriteItemInstance* CreateSpriteItemInstance(KGSpriteObjectItem* item) override;

 private:
  HeadlessEngine& engine_;
};

class HeadlessSpriteInstances : public KGSpriteInstances {
 public:
  explicit HeadlessSpriteInstances(HeadlessEngine& engine);

 protected:
  KGSpriteInstance* CreateSpriteInstance(int instanceId, int spriteObjectId) override;

 private:
  HeadlessEngine& headless_;
};

class HeadlessEngine : public KGraphicsEngine {
 public:
  HeadlessEngine();
  ~HeadlessEngine() override;

  // Initializes at 640 x 480 x 32 with the performance counters on.
  KGError Start(bool performanceCounters = true);

  KGError CreateUserSurface(int, int, int) override { return KGError(); }
  KGError RemoveUserSurface(int) override { return KGError(); }
  KGError LoadBitmapToSurface(const char*, int, int, int, std::uint32_t) override { return KGError(); }
  KGError LoadSpriteSurface(const char*, int) override { return KGError(); }
  // Plain sprites; the sheet is not checked.
  bool NewSprite(int spriteId, int surfaceId, int x, int y, int width, int height, int originX, int originY) override;
  void SetClientArea(RECT area) override;
  RECT GetClientArea() override;
  KGError ScreenCapture(const char*) override { return KGError("Screen Capture Not Available"); }
  // The base part, every viewport, then the engine's objects on top.
  KGError DrawFrame() override;

  // A 20 x 15 level of 32-pixel tiles from a virtual tile set of 256.
  HeadlessLevel* AddLevel(int id, int layerCount);
  HeadlessLevel* Level(int id) { return static_cast<HeadlessLevel*>(GetLevel(id)); }
  HeadlessViewPort* AddViewPort(int id, RECT rect);
  void AddImage(const std::string& file, const Image& image) { images[file] = image; }
  const Image* FindImage(const char* file) const;
  KGSprites& Sprites() { return *sprites; }
  HeadlessSpriteInstances& SpriteInstances() { return *static_cast<HeadlessSpriteInstances*>(spriteInstances); }
  int BytesPerPixel() const { return bytesPerPixel; }
  bool Created() const { return created; }
  void MarkCreationFailed() { created = false; }

  bool acceptResolution = true;
  int acceptedDepth = 32;
  bool failNewObjects = false;
  // How many more sprite item instances may be made; negative: no limit.
  int spriteItemsLeft = -1;
  std::string fontLoadError;
  // The fake window: its client rectangle's origin on the screen and size.
  POINT clientOrigin{100, 50};
  SIZE clientSize{640, 480};
  std::vector<DrawRecord> draws;
  // Layer draws and isometric brackets, kept apart from the objects' draws.
  std::vector<DrawRecord> layerDraws;
  std::map<std::string, Image> images;

 protected:
  bool ResolutionSupported(int, int) override { return acceptResolution; }
  bool ColorDepthSupported(int depth) override { return depth == acceptedDepth; }
  KGFont* NewFont() override;
  KGOverlay* NewOverlay(int instanceId) override;
  KGViewPort* NewViewPort(int id) override;
};

// A custom object that logs its draws and destruction.
class RecordingObject : public KGCustomObject {
 public:
  RecordingObject(HeadlessEngine* engine, int typeId, int instanceId)
      : KGCustomObject(engine, typeId, instanceId), engine_(*engine) {}
  ~RecordingObject() override { ++destroyed; }
  bool Draw() override;
  using KGBaseObject::ConvertCoords;
  using KGBaseObject::SetZOrder;

  int zOrder2 = 0;
  int zOrder3 = 0;
  int GetZOrder2() override { return zOrder2; }
  int GetZOrder3() override { return zOrder3; }

  bool drawResult = true;
  std::string initError;
  static int destroyed;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  HeadlessEngine& engine_;
};

// Makes RecordingObjects; an init error text makes every Init fail.
struct RecordingType : KGCustomObjectType {
  RecordingType(int type, int counter = 0) : KGCustomObjectType(type, counter) {}
  KGCustomObjectType* Clone() override { return new RecordingType(*this); }
  KGCustomObject* Create(KGraphicsEngine* engine) override;

  std::string initError;
};

// Its Delete keeps it alive: owners must still be able to drop it.
class StubbornObject : public KGCustomObject {
 public:
  StubbornObject(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  void Delete() override {}
};

struct StubbornType : KGCustomObjectType {
  explicit StubbornType(int type) : KGCustomObjectType(type, 0) {}
  KGCustomObjectType* Clone() override { return new StubbornType(*this); }
  KGCustomObject* Create(KGraphicsEngine* engine) override {
    return new StubbornObject(engine, typeId, instanceCounter++);
  }
};

// A type the engine must refuse: it cannot copy itself.
struct UnclonableType : KGCustomObjectType {
  explicit UnclonableType(int type) : KGCustomObjectType(type, 0) {}
};

}  // namespace headless
