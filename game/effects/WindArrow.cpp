/*
 * Builds and draws horizontal arrows as strips of textured quads under Direct3D, all arrows of one
 * creation call sharing a single vertex buffer. CreateWindArrows sizes and locks that buffer, lets
 * each arrow write its own slice during Init, then unlocks it and gives up its reference. Draw
 * refills a lost buffer, skips arrows above or below the view, sets up the texture stages and
 * hands over to DrawPass, once or twice depending on how many textures the device can combine.
 * BuildMesh and DrawPass must walk the quads in the same order: head, body cells, tail.
 */
#include "game/effects/WindArrow.h"

#include <cmath>
#include <string>

#include "engine/core/KGLevel.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "platform/direct3d9/d3dx_math.h"

// Both renderers read this one value modulo 64, the pattern's repeat in pixels, so it may grow
// without bound.
double WindPhase = 0.0;

namespace {

// The arrow textures made at start-up from source picture 30.
enum ArrowTexture { kHead, kTail, kBody, kPattern, kHeadShape, kTailShape, kBodyShape };

// Texture set 0 addresses the part's shape or picture, set 1 the wind pattern. Only the top v of
// set 1 varies between parts; the other v values are fixed in WriteQuad.
struct Quad {
  float left;
  float top;
  float right;
  float bottom;
  float u0Left;
  float u0Right;
  float u1Left;
  float u1Right;
  float v1Top;
};

// The corners go top left, top right, bottom left, bottom right, the order a two-triangle strip
// needs.
void WriteQuad(KEffectVertex* v, const Quad& q) {
  constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
  v[0] = KEffectVertex(q.left, q.top, 1.0f, kWhite, q.u0Left, 0.0f, q.u1Left, q.v1Top);
  v[1] = KEffectVertex(q.right, q.top, 1.0f, kWhite, q.u0Right, 0.0f, q.u1Right, q.v1Top);
  v[2] = KEffectVertex(q.left, q.bottom, 1.0f, kWhite, q.u0Left, 1.0f, q.u1Left, 1.0f);
  v[3] = KEffectVertex(q.right, q.bottom, 1.0f, kWhite, q.u0Right, 1.0f, q.u1Right, 1.0f);
}

// The arrow with its head on the right: every quad mirrored about the box.
Quad Mirrored(const Quad& q, float boxLeft, float boxRight) {
  // Positions are reflected and both u ranges swapped, so left stays below right and the strip
  // keeps its winding while the image flips. In a box from 100 to 196, a head at 100 to 148 moves
  // to 148 to 196.
  return Quad{boxLeft + boxRight - q.right, q.top,      boxLeft + boxRight - q.left, q.bottom, q.u0Right,
              q.u0Left,                     q.u1Right, q.u1Left,                    q.v1Top};
}

// Null when the engine is not the Direct3D one; CreateWindArrows relies on this to choose whether
// to make a buffer.
KGraphicsEngineDirect3D* Direct3DEngineOf(KGraphicsEngine* engine) {
  return dynamic_cast<KGraphicsEngineDirect3D*>(engine);
}

}  // namespace

// The pointers are only stored. An arrow takes its own reference on the shared buffer in Init.
KWindArrowInitData::KWindArrowInitData(std::uint32_t level, std::uint32_t layer, bool headLeft, int segmentCount,
                                       int left, int top, KSharedVertexBuffer* shared, int first,
                                       KEffectVertex* memory)
    : KGCustomObjectInitData(0, level, layer, 0x7FFFFFFF, false, true),
      headAtLeft(headLeft),
      segments(segmentCount),
      x(left),
      y(top),
      sharedBuffer(shared),
      firstVertex(first),
      vertexData(memory) {}

// The cast is unchecked, so the data must be a KWindArrowInitData. Alpha goes back to 192 here, so
// a SetAlpha made before Init is lost.
KGError KWindArrow::Init(KGCustomObjectInitData* data) {
  const auto* arrow = static_cast<KWindArrowInitData*>(data);
  segments_ = arrow->segments;
  x_ = arrow->x;
  y_ = arrow->y;
  headAtLeft_ = arrow->headAtLeft ? 1 : 0;
  alpha_ = kWindArrowAlpha;
  return KGCustomObject::Init(data);
}

// Gives back the reference taken in Init, also for an arrow whose Init failed on its segment
// count.
KWindArrowDirect3D::~KWindArrowDirect3D() { ReleaseReference(sharedBuffer_); }

KGError KWindArrowDirect3D::Init(KGCustomObjectInitData* data) {
  const auto* arrow = static_cast<KWindArrowInitData*>(data);
  headAtLeft_ = arrow->headAtLeft ? 1 : 0;
  sharedBuffer_ = arrow->sharedBuffer;
  firstVertex_ = arrow->firstVertex;
  segments_ = arrow->segments;
  x_ = arrow->x;
  y_ = arrow->y;
  // Taken before the first possible failure, so that the destructor's release always has a
  // matching reference once the pointer is set.
  AddReference(sharedBuffer_);
  // Two segments are the least that hold a head and a tail. With one, WindArrowVertexCount gives
  // 0, yet BuildMesh would still write four head vertices into memory not reserved for them.
  if (segments_ < 2) return KGError("Wind Arrow Has Invalid Number Of Segments");
  // BuildMesh reads the position, direction and segment count from the fields, so they are set
  // above and not left to the base Init. The pointer is already advanced to this arrow's first
  // vertex.
  if (arrow->vertexData != nullptr) BuildMesh(arrow->vertexData);
  return KWindArrow::Init(data);
}

void KWindArrowDirect3D::BuildMesh(KEffectVertex* vertices) const {
  const auto x = static_cast<float>(x_);
  const auto y = static_cast<float>(y_);
  // The head's 48 pixels and 2n - 3 cells of 16 add up to 32n, so three segments make a box 96
  // wide.
  const float boxRight = x + static_cast<float>(32 * segments_);
  const bool mirrored = headAtLeft_ == 0;
  auto write = [&](const Quad& quad) {
    WriteQuad(vertices, mirrored ? Mirrored(quad, x, boxRight) : quad);
    vertices += 4;
  };
  // The head is 48 of the pattern's 64 pixels wide, hence 0.75 of its u range.
  write(Quad{x, y, x + kWindArrowHeadWidth, y + kWindArrowHeight, 0.0f, 1.0f, 0.0f, 0.75f, 0.0f});
  const int cells = 2 * segments_ - 3;  // the last is the tail
  for (int k = 0; k < cells; ++k) {
    const float left = x + kWindArrowHeadWidth + kWindArrowCell * k;
    // Each cell takes up the pattern where the previous part ended, a quarter per 16 pixels: the
    // first runs from 0.75 to 1, the next from 0 to 0.25. Cells fill only the lower half of the
    // arrow's height, so their pattern v starts at 0.5.
    const auto f = static_cast<float>(std::fmod(0.75 + 0.25 * k, 1.0));
    write(Quad{left, y + kWindArrowCell, left + kWindArrowCell, y + kWindArrowHeight, 0.0f, 1.0f, f, f + 0.25f, 0.5f});
  }
}

// After a device reset the buffer comes back empty: the first arrow drawn
// refills it for every arrow that shares it.
bool KWindArrowDirect3D::RebuildSharedBuffer() {
  KGraphicsEngine::ObjectList* arrows = GetEngine()->GetCustomObjectList(KEffectWindArrow);
  if (arrows == nullptr) return false;
  KGDirect3DObjects* objects = Direct3DEngineOf(GetEngine())->GetD3DObjects();
  auto* vertices = static_cast<KEffectVertex*>(objects->LockVertexBuffer(sharedBuffer_->buffer, 0));
  if (vertices == nullptr) return false;
  for (KGBaseObject* object = arrows->GetFirst(); object != nullptr; object = arrows->GetNext()) {
    const auto* arrow = dynamic_cast<KWindArrowDirect3D*>(object);
    // Arrows on other buffers are passed over. Each match writes at its own offset, so the order
    // of the list does not matter.
    if (arrow != nullptr && arrow->sharedBuffer_ == sharedBuffer_) arrow->BuildMesh(vertices + arrow->firstVertex_);
  }
  objects->UnlockVertexBuffer(sharedBuffer_->buffer);
  return true;
}

bool KWindArrowDirect3D::Draw() {
  if (sharedBuffer_ == nullptr || sharedBuffer_->buffer == nullptr) return false;
  if (sharedBuffer_->buffer->lost && !RebuildSharedBuffer()) return false;
  const KRect view = GetLayer()->GetPixelViewReal();
  // Only the vertical range is tested; an arrow outside the view to the left or right is still
  // submitted.
  if (y_ > view.bottom || y_ + kWindArrowHeight < view.top) return false;
  KGraphicsEngineDirect3D* engine = Direct3DEngineOf(GetEngine());
  KGDirect3DObjects* objects = engine->GetD3DObjects();
  IDirect3DDevice9* device = objects->GetDevice();
  const bool threeStages = engine->GetD3DCaps()->MaxSimultaneousTextures >= 3;
  objects->SetVBuffer(0, sharedBuffer_->buffer);
  // Transforms and stages are set for the first arrow of a run, and arrows drawn directly after it
  // reuse them.
  const bool stagesChanged = engine->GetLastObjectType() != KEffectWindArrow;
  if (stagesChanged) {
    D3DXMATRIX pattern;
    D3DXMatrixIdentity(&pattern);
    // With two-component coordinates the third matrix row is added to u and v, so _31 scrolls the
    // pattern sideways. A phase of 80 gives 16 / 64 = 0.25.
    pattern._31 = static_cast<float>(std::fmod(WindPhase, 64.0) / 64.0);
    device->SetTransform(D3DTS_TEXTURE1, &pattern);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, static_cast<float>(-view.left), static_cast<float>(-view.top), 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    SetStages(threeStages);
  }
  // In the two-pass case the second pass changes these two operations, so they must be put back
  // for every arrow, even within a run.
  if (stagesChanged || !threeStages) {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
  DrawPass(true, threeStages);
  if (!threeStages) {
    // The second pass takes the picture's own alpha times the arrow's alpha, and switching off
    // stage 1 removes the pattern.
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    DrawPass(false, threeStages);
  }
  return true;
}

// Stage 0 supplies the shape's alpha and stage 1 the pattern's colour. With three stages, stage 2
// blends the picture over it and applies the arrow's alpha; otherwise stage 1 applies that alpha
// and the picture waits for the second pass.
void KWindArrowDirect3D::SetStages(bool threeStages) {
  IDirect3DDevice9* device = Direct3DEngineOf(GetEngine())->GetD3DObjects()->GetDevice();
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  // The scrolled u runs past 1, so the pattern has to repeat.
  device->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  if (threeStages) {
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
    device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
    device->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(2, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    device->SetTextureStageState(2, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);
  } else {
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  }
  // Only the alpha byte of the factor is used by the stages; 192 becomes 0xC0000000.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(alpha_) << 24);
}

// The first pass lays the pattern in the arrow's shape (and, with three
// stages, the picture over it); the second lays the picture.
void KWindArrowDirect3D::DrawPass(bool firstPass, bool threeStages) {
  KGDirect3DObjects* objects = Direct3DEngineOf(GetEngine())->GetD3DObjects();
  IDirect3DDevice9* device = objects->GetDevice();
  KGDirect3DTexture** textures = Screens.ArrowTextures;
  auto drawQuad = [&](ArrowTexture shape, ArrowTexture picture, int vertex) {
    if (firstPass) {
      objects->SetTexture(0, textures[shape]);
      if (threeStages) objects->SetTexture(2, textures[picture]);
    } else {
      objects->SetTexture(0, textures[picture]);
    }
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(vertex), 2);
  };
  int vertex = firstVertex_;
  if (firstPass) objects->SetTexture(1, textures[kPattern]);
  drawQuad(kHeadShape, kHead, vertex);
  vertex += 4;
  // One head, 2n - 4 bodies and one tail match the 2n - 2 quads of BuildMesh; two segments give no
  // body at all.
  for (int k = 0; k < 2 * segments_ - 4; ++k, vertex += 4) drawQuad(kBodyShape, kBody, vertex);
  drawQuad(kTailShape, kTail, vertex);
}

KGError CreateWindArrows(int levelId, int layerId, const std::vector<WindArrowPlacement>& arrows) {
  return CreateWindArrows(levelId, layerId, arrows, std::to_string(levelId).c_str());
}

KGError CreateWindArrows(int levelId, int layerId, const std::vector<WindArrowPlacement>& arrows,
                         const char* levelName) {
  if (arrows.empty()) return KGError();
  KGraphicsEngineDirect3D* engine = Direct3DEngineOf(Game.Engine);
  KSharedVertexBuffer* shared = nullptr;
  KEffectVertex* vertices = nullptr;
  if (engine != nullptr) {
    unsigned long count = 0;
    // Arrows of 3 and 5 segments need 16 + 32 = 48 vertices, the second starting at vertex 16.
    for (const WindArrowPlacement& arrow : arrows) count += static_cast<unsigned long>(WindArrowVertexCount(arrow.segments));
    void* data = nullptr;
    KGDirect3DVertexBuffer* buffer = engine->GetD3DObjects()->CreateAndLockVertexBuffer(
        count, &data, KEffectVertexFormat, sizeof(KEffectVertex), false, 0);
    if (buffer == nullptr) return KGError("Failed To Create Wind Arrows Vertex Buffer\nLevel: %s", levelName);
    // The count starts at 1 for this function itself, which keeps the buffer alive while arrows
    // come and go in the loop.
    shared = new KSharedVertexBuffer{buffer, 1};
    vertices = static_cast<KEffectVertex*>(data);
  }
  KGError error;
  int firstVertex = 0;
  for (const WindArrowPlacement& arrow : arrows) {
    KWindArrowInitData init(static_cast<std::uint32_t>(levelId), static_cast<std::uint32_t>(layerId), arrow.headAtLeft,
                            arrow.segments, arrow.x, arrow.y, shared, firstVertex,
                            vertices != nullptr ? vertices + firstVertex : nullptr);
    KGCustomObject* created = nullptr;
    error = Game.Engine->CreateCustomObject(&created, KEffectWindArrow, &init);
    // Arrows created before the failing one stay in the engine.
    if (error.IsError()) break;
    firstVertex += WindArrowVertexCount(arrow.segments);
  }
  if (shared != nullptr) {
    // Unlocking comes first, because the release may drop the last reference when no arrow has
    // kept one.
    engine->GetD3DObjects()->UnlockVertexBuffer(shared->buffer);
    ReleaseReference(shared);
  }
  return error;
}
