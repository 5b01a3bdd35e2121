// The headless test back end's recording objects and fake window.
#include "tests/engine/core/HeadlessEngine.h"

namespace headless {

// Stands in for a real back end by appending DrawRecords to vectors on the engine: objects go to
// draws, layers and isometric brackets to layerDraws. The engine's constructor installs containers
// whose factories make the recording subclasses, and these keep a reference back to the engine, so
// it must outlive them. Most overrides run the KG base method first and record only what it lets
// through. Tests steer failures through members such as failNewObjects, fontLoadError and
// bindError, which are read at the moment of the call. Start has to succeed before NewSprite will
// make anything.
int HeadlessLevel::destroyed = 0;
int RecordingObject::destroyed = 0;

KGError RecordingFont::Load(const char* primaryFile, const char* secondaryFile) {
  // A set fontLoadError wins even when the images exist. The text goes through "%s" so that a
  // percent sign in it is not read as a format.
  if (!engine_.fontLoadError.empty()) return KGError("%s", engine_.fontLoadError.c_str());
  const Image* primary = engine_.FindImage(primaryFile);
  if (primary == nullptr) return KGError();
  // The secondary image is optional: with no name, or a name without an image, CreateChars gets a
  // null pointer and zero sizes.
  const Image* secondary = secondaryFile != nullptr ? engine_.FindImage(secondaryFile) : nullptr;
  return CreateChars(primary->Bytes(), primary->Pitch(), primary->width, primary->height,
                     secondary != nullptr ? secondary->Bytes() : nullptr, secondary != nullptr ? secondary->Pitch() : 0,
                     secondary != nullptr ? secondary->width : 0, secondary != nullptr ? secondary->height : 0);
}

KGError RecordingFont::DrawChar(char ch, double* x, double y) {
  // Recorded before x moves on, so the record holds the character's starting position: with *x at
  // 10 and a width of 8 it stores 10 and the caller continues at 18.
  engine_.draws.push_back(DrawRecord{"char", GetID(), 0, ch, *x, y, GetColor(0), GetColor(1), GetAlpha(), GetClipRect()});
  *x += GetCharWidth(ch);
  return KGError();
}

RecordingOverlay::RecordingOverlay(HeadlessEngine& engine, int id) : KGOverlay(&engine, id), engine_(engine) {}

KGError RecordingOverlay::Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int surfaceId,
                               int sourceX, int sourceY, int sourceWidth, int sourceHeight, int z, bool drawOnTop) {
  KGError error = KGOverlay::Load(viewPortId, levelId, layerId, surfaceId, sourceX, sourceY, sourceWidth,
                                  sourceHeight, z, drawOnTop);
  if (error.IsError()) return error;
  // Checked after the base has loaded, so a base error is reported first and a refused overlay has
  // already been through KGOverlay::Load. A 1 x 1 source passes, a width of 0 fails.
  if (sourceWidth < 1 || sourceHeight < 1) return KGError("Overlay Source Coordinates Are Invalid");
  return KGError();
}

bool RecordingOverlay::Draw() {
  if (!KGOverlay::Draw()) return false;
  const KGOverlayState& s = CurState;
  engine_.draws.push_back(DrawRecord{"overlay", GetInstanceID(), KGObjectOverlay, 0, s.x, s.y, s.color, 0, s.alpha, KRect()});
  return true;
}

// KGBoundObjectBase is a virtual base, so the most derived class has to construct it; the
// initializer in KGViewPort is ignored here. The layer, level and engine constructors do the same.
HeadlessViewPort::HeadlessViewPort(HeadlessEngine& engine, int id)
    : KGBoundObjectBase(&engine), KGViewPort(&engine, id), engine_(engine) {}

void HeadlessViewPort::StartIsometricView() {
  engine_.layerDraws.push_back(DrawRecord{"iso start", GetID(), 0, 0, 0, 0, 0, 0, 0, KRect()});
}

void HeadlessViewPort::EndIsometricView() {
  engine_.layerDraws.push_back(DrawRecord{"iso end", GetID(), 0, 0, 0, 0, 0, 0, 0, KRect()});
}

HeadlessLayer::HeadlessLayer(HeadlessEngine& engine, KGLevel* level)
    : KGBoundObjectBase(&engine), KGLayer(&engine, level), engine_(engine) {}

KGError HeadlessLayer::Draw(int viewPortId) {
  // The fields are reused: id is the layer's index, objectType the viewport's id, x and y the
  // camera. The record is written before drawError is returned, so a failing draw is logged too.
  engine_.layerDraws.push_back(
      DrawRecord{"layer", GetIndex(), viewPortId, 0, cameraX, cameraY, 0, 0, 0, GetPixelViewReal()});
  return drawError;
}

HeadlessLevel::HeadlessLevel(HeadlessEngine& engine, int id)
    : KGBoundObjectBase(&engine), KGLevel(&engine, id), engine_(engine) {}

HeadlessLevel::~HeadlessLevel() {
  // Called here, while the object is still a HeadlessLevel, so virtual calls made during the
  // cleanup still reach these overrides; in the base destructor they no longer would.
  DeleteBoundObjects();
  ++destroyed;
}

KGLayer* HeadlessLevel::CreateLayer() { return new HeadlessLayer(engine_, this); }

bool HeadlessLevel::InsertLayer(int index, int tileSetId, int width, int height) {
  // The layer object is created only after the base has inserted the layer, so a refused insert
  // allocates nothing.
  return KGLevel::InsertLayer(index, tileSetId, width, height) && AdoptLayer(index, CreateLayer());
}

bool HeadlessLevel::CopyLayer(int from, int to) {
  return KGLevel::CopyLayer(from, to) && AdoptLayer(to, CreateLayer());
}

KGError HeadlessLevel::BindToViewPort(int viewPortId) {
  // Returns before the base is called, so a forced failure leaves the base's binding state
  // untouched.
  if (bindError.IsError()) return bindError;
  return KGLevel::BindToViewPort(viewPortId);
}

KGError HeadlessLevel::UnbindFromViewPort(int viewPortId) {
  // Counted on entry, so an unbind that the base refuses is included.
  ++unbinds;
  return KGLevel::UnbindFromViewPort(viewPortId);
}

void HeadlessLevel::Update(KGViewPort* view) {
  ++updates;
  KGLevel::Update(view);
}

void HeadlessLevel::Interpolate(KGViewPort* view) {
  ++interpolations;
  KGLevel::Interpolate(view);
}

HeadlessLevels::HeadlessLevels(HeadlessEngine& engine) : KGLevels(&engine), headless_(engine) {}

namespace {

// Passes an error from New or Load through unchanged and builds the layer objects only after
// success. It does not free the level on failure; the caller still hands it to Adopt together with
// the error.
KGError WithLayers(HeadlessLevel* level, KGError made) {
  if (!made.IsError() && !level->BuildLayersFromDocument()) return KGError("Layer Creation Failure");
  return made;
}

}  // namespace

KGError HeadlessLevels::New(int levelId, int tileSetId, int width, int height, int layerCount, int id) {
  auto* level = headless_.failNewObjects ? nullptr : new HeadlessLevel(headless_, id);
  if (level == nullptr) return Adopt(nullptr, KGError());
  // Adopt receives the level even when making it failed, and the pointer is not used here
  // afterwards.
  return Adopt(level, WithLayers(level, level->New(levelId, tileSetId, width, height, layerCount)));
}

KGError HeadlessLevels::Load(const char* path, int id) {
  auto* level = headless_.failNewObjects ? nullptr : new HeadlessLevel(headless_, id);
  if (level == nullptr) return Adopt(nullptr, KGError());
  return Adopt(level, WithLayers(level, level->Load(path)));
}

KGError HeadlessLevels::Save(const char* path, int position) {
  KGLevel* level = GetIndex(position);
  if (level == nullptr) return KGError("Couldn't Find Level To Save");
  return level->Save(path);
}

KGError HeadlessTileSet::Load(const char* path) {
  KGError error = KGTileSet::Load(path);
  if (error.IsError()) return error;
  // The tiles are taken from the document, so it may be deleted only once they have been appended.
  if (!AppendDocumentTiles()) return KGError("Tileset Tile Creation Failure");
  DeleteDocument();
  return KGError();
}

HeadlessTileSets::HeadlessTileSets(HeadlessEngine& engine) : KGTileSets(&engine), headless_(engine) {}

KGTileSet* HeadlessTileSets::CreateTileSet(int id) {
  return headless_.failNewObjects ? nullptr : new HeadlessTileSet(&headless_, id);
}

HeadlessEngine::HeadlessEngine() : KGBoundObjectBase(this) {
  // SpriteInstances() and Level() downcast without a check and rely on exactly these container
  // types being installed.
  tileSets = new HeadlessTileSets(*this);
  levels = new HeadlessLevels(*this);
  spriteInstances = new HeadlessSpriteInstances(*this);
}

HeadlessEngine::~HeadlessEngine() {
  // Both calls run in the body because members such as draws and images still exist then; objects
  // destroyed later would hold references to dead members.
  Kill();
  DeleteBoundObjects();
}

KGError HeadlessEngine::Start(bool performanceCounters) {
  KGraphicsEngineInit init;
  init.width = 640;
  init.height = 480;
  // Equals the default of acceptedDepth; a test that wants the depth refused changes that member
  // before calling Start.
  init.colorDepth = 32;
  init.performanceCounters = performanceCounters;
  return Initialize(&init);
}

void HeadlessEngine::SetClientArea(RECT area) {
  // Measured against a window at 0, 0, while GetClientArea starts from the screen rectangle, by
  // default 100, 50, 740, 530. The stored insets therefore stay valid when clientOrigin moves.
  StoreClientAreaInsets(area, RECT{0, 0, clientSize.cx, clientSize.cy});
}

RECT HeadlessEngine::GetClientArea() {
  return ShrinkByClientAreaInsets(
      RECT{clientOrigin.x, clientOrigin.y, clientOrigin.x + clientSize.cx, clientOrigin.y + clientSize.cy});
}

KGError HeadlessEngine::DrawFrame() {
  KGError error = KGraphicsEngine::DrawFrame();
  if (error.IsError()) return error;
  // The first failing viewport ends the frame: if the second of three fails, the third and the
  // engine's objects are not drawn, but earlier records stay.
  for (int i = 0; i < GetNumViewPorts() && !error.IsError(); ++i) error = GetViewPortByIndex(i)->Draw();
  if (!error.IsError()) error = DrawObjects(true);
  return error;
}

bool HeadlessEngine::NewSprite(int spriteId, int surfaceId, int x, int y, int width, int height, int originX,
                               int originY) {
  if (!IsInitialized()) return false;
  auto* sprite = new KGSprite(this, spriteId);
  // AddSprite is tried only after a good Init. Until it succeeds the sprite belongs to this
  // method, which deletes it on either failure.
  if (!sprite->Init(surfaceId, x, y, width, height, originX, originY) || !sprites->AddSprite(sprite)) {
    delete sprite;
    return false;
  }
  return true;
}

HeadlessLevel* HeadlessEngine::AddLevel(int id, int layerCount) {
  constexpr int kTileSet = 900;
  // The tile set is made on the first call and shared by later ones, so a test using AddLevel
  // should keep id 900 free.
  if (GetTileSetInternal(kTileSet) == nullptr && NewVirtualTileSet(kTileSet, kTileSet, 32, 32, 256).IsError()) {
    return nullptr;
  }
  if (NewLevel(id, kTileSet, 20, 15, layerCount, id).IsError()) return nullptr;
  return Level(id);
}

HeadlessViewPort* HeadlessEngine::AddViewPort(int id, RECT rect) {
  if (CreateViewPort(id, rect, 640, 480, false).IsError()) return nullptr;
  return static_cast<HeadlessViewPort*>(GetViewPort(id));
}

const Image* HeadlessEngine::FindImage(const char* file) const {
  // Needed because building the map's string key from a null pointer is undefined. The returned
  // pointer refers to the map's own entry and stays valid while other images are added.
  if (file == nullptr) return nullptr;
  auto found = images.find(file);
  return found != images.end() ? &found->second : nullptr;
}

KGFont* HeadlessEngine::NewFont() { return failNewObjects ? nullptr : new RecordingFont(*this); }

KGOverlay* HeadlessEngine::NewOverlay(int instanceId) {
  return failNewObjects ? nullptr : new RecordingOverlay(*this, instanceId);
}

KGViewPort* HeadlessEngine::NewViewPort(int id) { return failNewObjects ? nullptr : new HeadlessViewPort(*this, id); }

RecordingSpriteItemInstance::RecordingSpriteItemInstance(HeadlessEngine& engine, KGSpriteObjectItem* item,
                                                         KGSpriteInstance* owner)
    : KGSpriteItemInstance(&engine, item, owner), engine_(engine) {}

bool RecordingSpriteItemInstance::Draw() {
  if (!KGSpriteItemInstance::Draw()) return false;
  const KGSpriteItemState& s = CurState;
  // The first ten fields are filled by position, so reordering DrawRecord's members would silently
  // change what is stored. The rest are set by name below; other kinds of record leave itemId and
  // spriteId at -1.
  DrawRecord record{"sprite item", GetInstanceID(), GetObjectType(), 0, s.GetSSLX(), s.GetSSLY(), 0, 0,
                    s.GetSSAlphaValue(), *s.GetSSBoundingBox()};
  record.itemId = GetID();
  record.spriteId = s.GetSSSprite()->GetID();
  record.radians = s.GetSSModRadians();
  record.flip = s.GetSSHorzFlip();
  engine_.draws.push_back(record);
  return true;
}

RecordingSpriteInstance::RecordingSpriteInstance(HeadlessEngine& engine, int instanceId, int spriteObjectId)
    : KGSpriteInstance(&engine, instanceId, spriteObjectId), engine_(engine) {}

KGSpriteItemInstance* RecordingSpriteInstance::CreateSpriteItemInstance(KGSpriteObjectItem* item) {
  // With spriteItemsLeft at 2, two items are made and the third call returns null, which lets an
  // instance fail partway through its items. A value of -1 passes both tests and is never counted
  // down.
  if (engine_.spriteItemsLeft == 0) return nullptr;
  if (engine_.spriteItemsLeft > 0) --engine_.spriteItemsLeft;
  return new RecordingSpriteItemInstance(engine_, item, this);
}

HeadlessSpriteInstances::HeadlessSpriteInstances(HeadlessEngine& engine)
    : KGSpriteInstances(&engine), headless_(engine) {}

KGSpriteInstance* HeadlessSpriteInstances::CreateSpriteInstance(int instanceId, int spriteObjectId) {
  return headless_.failNewObjects ? nullptr : new RecordingSpriteInstance(headless_, instanceId, spriteObjectId);
}

bool RecordingObject::Draw() {
  // Logged whatever drawResult says, and with x and y left at 0 because only the object's identity
  // is recorded.
  engine_.draws.push_back(DrawRecord{"object", GetInstanceID(), GetObjectType(), 0, 0, 0, 0, 0, 0, KRect()});
  return drawResult;
}

KGError RecordingObject::Init(KGCustomObjectInitData* data) {
  KGError error = KGCustomObject::Init(data);
  // A base error takes precedence; the configured one is returned only after the base Init has
  // succeeded.
  if (error.IsError() || initError.empty()) return error;
  return KGError("%s", initError.c_str());
}

KGCustomObject* RecordingType::Create(KGraphicsEngine* engine) {
  // The engine must be a HeadlessEngine, as the cast is unchecked. The post-increment hands out
  // the current counter first: from 5, the objects get 5, then 6.
  auto* object = new RecordingObject(static_cast<HeadlessEngine*>(engine), typeId, instanceCounter++);
  // Copied at creation, so changing the type's text later does not affect objects already made.
  object->initError = initError;
  return object;
}

}  // namespace headless
