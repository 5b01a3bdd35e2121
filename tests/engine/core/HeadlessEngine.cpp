// The headless test back end's recording objects and fake window.
#include "tests/engine/core/HeadlessEngine.h"

namespace headless {

int HeadlessLevel::destroyed = 0;
int RecordingObject::destroyed = 0;

KGError RecordingFont::Load(const char* primaryFile, const char* secondaryFile) {
  if (!engine_.fontLoadError.empty()) return KGError("%s", engine_.fontLoadError.c_str());
  const Image* primary = engine_.FindImage(primaryFile);
  if (primary == nullptr) return KGError();
  const Image* secondary = secondaryFile != nullptr ? engine_.FindImage(secondaryFile) : nullptr;
  return CreateChars(primary->Bytes(), primary->Pitch(), primary->width, primary->height,
                     secondary != nullptr ? secondary->Bytes() : nullptr, secondary != nullptr ? secondary->Pitch() : 0,
                     secondary != nullptr ? secondary->width : 0, secondary != nullptr ? secondary->height : 0);
}

KGError RecordingFont::DrawChar(char ch, double* x, double y) {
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
  if (sourceWidth < 1 || sourceHeight < 1) return KGError("Overlay Source Coordinates Are Invalid");
  return KGError();
}

bool RecordingOverlay::Draw() {
  if (!KGOverlay::Draw()) return false;
  const KGOverlayState& s = CurState;
  engine_.draws.push_back(DrawRecord{"overlay", GetInstanceID(), KGObjectOverlay, 0, s.x, s.y, s.color, 0, s.alpha, KRect()});
  return true;
}

void HeadlessViewPort::Set(RECT rect, int, int, bool) {
  screen = rect;
  viewWidth = rect.right - rect.left + 1;
  viewHeight = rect.bottom - rect.top + 1;
}

bool HeadlessViewPort::SetCurrentResolution(int, int) {
  ++resolutionChanges;
  return true;
}

bool HeadlessViewPort::SetCameraPos(double x, double y) {
  if (level == nullptr) return false;
  cameraX = x;
  cameraY = y;
  return true;
}

bool HeadlessViewPort::Scroll(double dx, double dy) {
  if (level == nullptr) return false;
  cameraX += dx;
  cameraY += dy;
  return true;
}

KGError HeadlessViewPort::Draw() {
  KGraphicsEngine* engine = GetBoundEngine();
  engine->SetCurrentViewPort(this);
  KGError error = DrawObjects(false);
  if (!error.IsError() && level != nullptr) error = level->Draw(id);
  if (!error.IsError()) error = DrawObjects(true);
  engine->SetCurrentViewPort(nullptr);
  engine->SetCurrentLevel(nullptr);
  engine->SetCurrentLayer(nullptr);
  return error;
}

HeadlessLevel::HeadlessLevel(KGraphicsEngine* engine, int id, int layerCount)
    : KGBoundObjectBase(engine), KGLevel(engine, id) {
  for (int i = 0; i < layerCount; ++i) layers_->Add(new HeadlessLayer(engine, this, i));
}

HeadlessLevel::~HeadlessLevel() {
  DeleteBoundObjects();
  ++destroyed;
}

KGError HeadlessLevel::UnbindFromViewPort(int) {
  ++unbinds;
  return KGError();
}

KGError HeadlessLevel::Draw(int) {
  KGraphicsEngine* engine = GetBoundEngine();
  engine->SetCurrentLevel(this);
  KGError error = DrawObjects(false);
  for (int i = GetNumLayers() - 1; i >= 0 && !error.IsError(); --i) {
    engine->SetCurrentLayer(GetLayer(i));
    error = GetLayer(i)->DrawObjects(false);
    if (!error.IsError()) error = GetLayer(i)->DrawObjects(true);
  }
  if (!error.IsError()) error = DrawObjects(true);
  return error;
}

KGError HeadlessLevels::New(int levelId, int, int, int, int, int id) {
  if (Get(id) != nullptr) return KGError("Level ID Already In Use");
  levels_->Add(new HeadlessLevel(engine_, id, levelId));
  return KGError();
}

KGError HeadlessLevels::Load(const char*, int) { return KGError("Level Files Not Available"); }

KGError HeadlessLevels::Save(const char*, int) { return KGError("Level Files Not Available"); }

KGError HeadlessLevels::Free(int id) {
  for (int i = 0; i < levels_->NumItems(); ++i) {
    if (levels_->Get(i)->GetID() == id) {
      levels_->Remove(i);
      return KGError();
    }
  }
  return KGError("Couldn't Free Level");
}

HeadlessEngine::HeadlessEngine() : KGBoundObjectBase(this) {
  tileSets = new HeadlessTileSets(this);
  levels = new HeadlessLevels(this);
  spriteInstances = new HeadlessSpriteInstances(this);
}

HeadlessEngine::~HeadlessEngine() {
  Kill();
  DeleteBoundObjects();
}

KGError HeadlessEngine::Start(bool performanceCounters) {
  KGraphicsEngineInit init;
  init.width = 640;
  init.height = 480;
  init.colorDepth = 32;
  init.performanceCounters = performanceCounters;
  return Initialize(&init);
}

void HeadlessEngine::SetClientArea(RECT area) {
  StoreClientAreaInsets(area, RECT{0, 0, clientSize.cx, clientSize.cy});
}

RECT HeadlessEngine::GetClientArea() {
  return ShrinkByClientAreaInsets(
      RECT{clientOrigin.x, clientOrigin.y, clientOrigin.x + clientSize.cx, clientOrigin.y + clientSize.cy});
}

KGError HeadlessEngine::DrawFrame() {
  KGError error = KGraphicsEngine::DrawFrame();
  if (error.IsError()) return error;
  for (int i = 0; i < GetNumViewPorts() && !error.IsError(); ++i) error = GetViewPortByIndex(i)->Draw();
  if (!error.IsError()) error = DrawObjects(true);
  return error;
}

HeadlessLevel* HeadlessEngine::AddLevel(int id, int layerCount) {
  if (NewLevel(layerCount, 0, 0, 0, 0, id).IsError()) return nullptr;
  return static_cast<HeadlessLevel*>(GetLevel(id));
}

HeadlessViewPort* HeadlessEngine::AddViewPort(int id, RECT rect) {
  if (CreateViewPort(id, rect, 640, 480, false).IsError()) return nullptr;
  return static_cast<HeadlessViewPort*>(GetViewPort(id));
}

const Image* HeadlessEngine::FindImage(const char* file) const {
  if (file == nullptr) return nullptr;
  auto found = images.find(file);
  return found != images.end() ? &found->second : nullptr;
}

KGFont* HeadlessEngine::NewFont() { return failNewObjects ? nullptr : new RecordingFont(*this); }

KGOverlay* HeadlessEngine::NewOverlay(int instanceId) {
  return failNewObjects ? nullptr : new RecordingOverlay(*this, instanceId);
}

KGViewPort* HeadlessEngine::NewViewPort(int id) { return failNewObjects ? nullptr : new HeadlessViewPort(this, id); }

bool RecordingObject::Draw() {
  engine_.draws.push_back(DrawRecord{"object", GetInstanceID(), GetObjectType(), 0, 0, 0, 0, 0, 0, KRect()});
  return drawResult;
}

KGError RecordingObject::Init(KGCustomObjectInitData* data) {
  KGError error = KGCustomObject::Init(data);
  if (error.IsError() || initError.empty()) return error;
  return KGError("%s", initError.c_str());
}

KGCustomObject* RecordingType::Create(KGraphicsEngine* engine) {
  auto* object = new RecordingObject(static_cast<HeadlessEngine*>(engine), typeId, instanceCounter++);
  object->initError = initError;
  return object;
}

}  // namespace headless
