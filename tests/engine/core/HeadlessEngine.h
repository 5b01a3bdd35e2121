// The headless test back end: a KGraphicsEngine whose pure slots are filled
// with recording objects. Fonts log every character they draw, overlays and
// custom objects log their drawn state, viewports and levels draw their
// trees in the order the real back ends use, and the window is a fake one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGFont.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGSprites.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"

namespace headless {

// One drawn thing: a character of a font, an overlay or a custom object.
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

class HeadlessViewPort : public KGViewPort {
 public:
  HeadlessViewPort(KGraphicsEngine* engine, int id) : KGBoundObjectBase(engine), KGViewPort(engine, id) {}
  ~HeadlessViewPort() override { DeleteBoundObjects(); }
  void Set(RECT rect, int screenWidth, int screenHeight, bool isometric) override;
  bool SetCurrentResolution(int width, int height) override;
  bool SetCameraPos(double x, double y) override;
  bool Scroll(double dx, double dy) override;
  KGError Draw() override;

  int resolutionChanges = 0;
};

// Maps level x and y by a fixed view offset.
class HeadlessLayer : public KGLayer {
 public:
  HeadlessLayer(KGraphicsEngine* engine, KGLevel* level, int index)
      : KGBoundObjectBase(engine), KGLayer(engine, level, index) {}
  ~HeadlessLayer() override { DeleteBoundObjects(); }
  double ViewportizeX(double x, double) override { return x - viewLeft; }
  double ViewportizeY(double y, double) override { return y - viewTop; }

  double viewLeft = 0.0;
  double viewTop = 0.0;
};

class HeadlessLevel : public KGLevel {
 public:
  HeadlessLevel(KGraphicsEngine* engine, int id, int layerCount);
  ~HeadlessLevel() override;
  KGError BindToViewPort(int) override { return bindError; }
  KGError UnbindFromViewPort(int) override;
  void Update(KGViewPort*) override { ++updates; }
  void Interpolate(KGViewPort*) override { ++interpolations; }
  // The level's objects, then its layers from the last to layer 0, then its
  // objects drawn on top.
  KGError Draw(int viewPortId) override;

  KGError bindError;
  int updates = 0;
  int interpolations = 0;
  int unbinds = 0;
  // Counts destroyed levels for the cascade tests.
  static int destroyed;
};

class HeadlessLevels : public KGLevels {
 public:
  explicit HeadlessLevels(KGraphicsEngine* engine) : KGLevels(engine) {}
  // The level id doubles as the layer count; the tile set is ignored.
  KGError New(int levelId, int tileSetId, int width, int height, int layerCount, int id) override;
  KGError Load(const char* path, int id) override;
  KGError Save(const char* path, int id) override;
  void Free() override { levels_->Clear(); }
  KGError Free(int id) override;
};

class HeadlessTileSets : public KGTileSets {
 public:
  explicit HeadlessTileSets(KGraphicsEngine* engine) : KGTileSets(engine) {}
  KGError Free(int) override { return KGError(); }
  void Free() override {}
  KGError Load(const char*, int) override { return KGError(); }
  KGError NewVirtual(int, int, int, int, int) override { return KGError(); }
};

class HeadlessSpriteInstances : public KGSpriteInstances {
 public:
  explicit HeadlessSpriteInstances(KGraphicsEngine* engine) : KGSpriteInstances(engine) {}
  void Update() override { ++updates; }
  void Clear() override {}

  int updates = 0;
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
  bool NewSprite(int, int, int, int, int, int, int, int) override { return false; }
  KGSpriteInstance* NewSpriteInstance(int, int, int) override { return nullptr; }
  void SetClientArea(RECT area) override;
  RECT GetClientArea() override;
  KGError ScreenCapture(const char*) override { return KGError("Screen Capture Not Available"); }
  // The base part, every viewport, then the engine's objects on top.
  KGError DrawFrame() override;

  HeadlessLevel* AddLevel(int id, int layerCount);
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
  std::string fontLoadError;
  // The fake window: its client rectangle's origin on the screen and size.
  POINT clientOrigin{100, 50};
  SIZE clientSize{640, 480};
  std::vector<DrawRecord> draws;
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
