/*
 * Recognises special tiles by layer index and tile set, then draws them in one flat colour in
 * place of their texture's colours. The Direct3D path answers the engine's question about claiming
 * a tile and later draws it by changing the texture stage for that one call. The DirectDraw path
 * first plans a blit as plain data, then runs it on the locked frame. Both read the flash level
 * from the shared game state, and a result of 0 leaves the tile to the engine.
 */
#include "game/play/SpecialTiles.h"

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGLayerDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/directdraw/BlitPixels32.h"
#include "engine/directdraw/KGDrawTileInfoDD.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kSilhouetteLayer = 7;
constexpr int kSilhouetteTileSet = 31;
constexpr int kFlashLayer = 10;
constexpr int kFlashTileSet = 35;
constexpr std::uint32_t kSilhouetteColor = 0x831D05;
// The top byte 0x80 is the alpha, 128 of 255, the counterpart of the translucency of 128 given to
// the software blitter.
constexpr std::uint32_t kSilhouetteFactor = 0x80000000u | kSilhouetteColor;
constexpr std::uint32_t kSilhouetteTranslucency = 128;
constexpr std::int32_t kTileSide = 32;

enum class SpecialLayer { kNone, kSilhouette, kFlash };

// Decided from the layer alone, so that the engine's other tiles cost no
// more than this look.
SpecialLayer SpecialLayerOf(const KGLayer* layer) {
  if (layer == nullptr) return SpecialLayer::kNone;
  const int index = layer->GetIndex();
  if (index != kSilhouetteLayer && index != kFlashLayer) return SpecialLayer::kNone;
  const KGTileSet* set = layer->GetTileSet();
  if (set == nullptr) return SpecialLayer::kNone;
  if (index == kSilhouetteLayer && set->GetInternalID() == kSilhouetteTileSet) return SpecialLayer::kSilhouette;
  if (index == kFlashLayer && set->GetInternalID() == kFlashTileSet) return SpecialLayer::kFlash;
  return SpecialLayer::kNone;
}

bool FlashIsOn() { return Game.LightningFlash > 0.0f; }

// Needs a layer that SpecialLayerOf has accepted, since that is where a missing tile set is ruled
// out.
KGTile* TileOf(KGLayer* layer, std::uint16_t tileId) { return layer->GetTileSet()->GetTile(tileId); }

// Two triangles make the tile's square. A list takes six vertices from vertexStart and a strip
// takes four, so the primitive has to match how the engine filled the buffer in each mode.
void DrawClaimedTile(KGraphicsEngineDirect3D* engine, IDirect3DDevice9* device, const KGDrawTileInfoD3D& info) {
  const D3DPRIMITIVETYPE primitive = engine->GetDynamicLevels() ? D3DPT_TRIANGLELIST : D3DPT_TRIANGLESTRIP;
  device->DrawPrimitive(primitive, static_cast<UINT>(info.vertexStart), 2);
}

// The tile keeps its texture's shape at half its alpha, in one colour. Alpha
// argument 2 stays on the factor: selecting argument 1 never reads it.
void DrawSilhouette(KGraphicsEngineDirect3D* engine, const KGDrawTileInfoD3D& info) {
  IDirect3DDevice9* device = engine->GetD3DObjects()->GetDevice();
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kSilhouetteFactor);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  DrawClaimedTile(engine, device, info);
  // The stage goes back to plain texture colour and alpha, or the tiles drawn next would come out
  // in the silhouette's colour too.
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

// Replaces the colour alone. The alpha stage stays as the engine left it, so the factor's alpha
// plays no part unless that stage selects it.
void DrawFlash(KGraphicsEngineDirect3D* engine, const KGDrawTileInfoD3D& info) {
  IDirect3DDevice9* device = engine->GetD3DObjects()->GetDevice();
  device->SetRenderState(D3DRS_TEXTUREFACTOR, FlashColor(Game.LightningFlash));
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  DrawClaimedTile(engine, device, info);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
}

// Tile ids the set does not hold are claimed too, and then not drawn.
int SilhouetteDirect3D(KGraphicsEngine* engine, KGLayer* layer, const KGDrawTileInfoD3D& info) {
  if (info.callKind == KGDrawTileAsk) return 1;
  if (info.callKind != KGDrawTileDraw || TileOf(layer, info.tileId) == nullptr) return 0;
  DrawSilhouette(static_cast<KGraphicsEngineDirect3D*>(engine), info);
  return 1;
}

// With the flash off, even the question whether to claim the tile gets 0, so the tile stays with
// the engine. Unlike the silhouette, the flash needs no tile lookup.
int FlashDirect3D(KGraphicsEngine* engine, const KGDrawTileInfoD3D& info) {
  if (!FlashIsOn()) return 0;
  if (info.callKind == KGDrawTileAsk) return 1;
  if (info.callKind != KGDrawTileDraw) return 0;
  DrawFlash(static_cast<KGraphicsEngineDirect3D*>(engine), info);
  return 1;
}

// Fills in what both effects share. The value initialisation leaves the mirrors, colour key,
// translucency, per-pixel alpha and fill colour at 0, and the planner then sets those its effect
// needs.
SpecialTileBlit TileBlit(const SpecialTileFrame& frame, const KGDrawTileInfoDD& info) {
  SpecialTileBlit blit{};
  blit.destination = frame.pixels;
  blit.destinationPitch = frame.pitch;
  blit.destinationX = static_cast<std::int32_t>(info.x);
  blit.destinationY = static_cast<std::int32_t>(info.y);
  blit.clipLeft = frame.clip.left;
  blit.clipTop = frame.clip.top;
  blit.clipRight = frame.clip.right;
  blit.clipBottom = frame.clip.bottom;
  blit.source = info.sourcePixels;
  blit.sourcePitch = info.sourcePitch;
  blit.sourceX = info.sourceX;
  blit.sourceY = info.sourceY;
  // The content's tiles are all this size.
  blit.width = kTileSide;
  blit.height = kTileSide;
  return blit;
}

}  // namespace

// The flash level must stay within 0 to 1. The weight is truncated, so 0.5 gives 127, and a level
// of 1.1 would give 280, which wraps to 24 in the byte.
std::uint32_t FlashColor(float flash) {
  const auto weight = static_cast<std::uint8_t>(static_cast<int>(flash * 255.0f));
  return ColorBlend(0x10000, 0x9080A0, weight);
}

// The engine and record are cast to their Direct3D types without a check, so this hook may be
// installed on that back end alone.
int DrawSpecialTileDirect3D(KGraphicsEngine* engine, KGDrawTileInfo* info) {
  KGLayer* layer = engine->GetCurrentLayer();
  const SpecialLayer special = SpecialLayerOf(layer);
  if (special == SpecialLayer::kNone) return 0;
  const auto& record = *static_cast<KGDrawTileInfoD3D*>(info);
  if (special == SpecialLayer::kSilhouette) return SilhouetteDirect3D(engine, layer, record);
  return FlashDirect3D(engine, record);
}

// Solid tiles show as whole squares: only open tiles keep their key.
std::optional<SpecialTileBlit> PlanSpecialTileBlit(KGLayer* layer, const SpecialTileFrame& frame,
                                                   const KGDrawTileInfoDD& info) {
  const SpecialLayer special = SpecialLayerOf(layer);
  if (special == SpecialLayer::kSilhouette) {
    const KGTile* tile = TileOf(layer, info.tileId);
    // Unlike on the Direct3D path, a tile id the set lacks is handed back to the engine.
    if (tile == nullptr) return std::nullopt;
    SpecialTileBlit blit = TileBlit(frame, info);
    blit.colourKey = tile->IsSolid() ? 0 : 1;
    blit.translucency = kSilhouetteTranslucency;
    blit.fillColour = kSilhouetteColor;
    return blit;
  }
  // The colour key and translucency keep their zeros here, whether the tile is solid or open.
  if (special == SpecialLayer::kFlash && FlashIsOn()) {
    SpecialTileBlit blit = TileBlit(frame, info);
    blit.fillColour = FlashColor(Game.LightningFlash);
    return blit;
  }
  return std::nullopt;
}

// Separated from the hook so that it works on any frame described by pixels, pitch and clip,
// without an engine.
int DrawSpecialTileOnFrame(KGLayer* layer, const SpecialTileFrame& frame, const KGDrawTileInfoDD& info) {
  const std::optional<SpecialTileBlit> planned = PlanSpecialTileBlit(layer, frame, info);
  if (!planned) return 0;
  const SpecialTileBlit& b = *planned;
  BlitPixels32(b.destination, b.destinationPitch, b.destinationX, b.destinationY, b.clipLeft, b.clipTop, b.clipRight,
               b.clipBottom, b.source, b.sourcePitch, b.sourceX, b.sourceY, b.width, b.height, b.horizontalMirror,
               b.verticalMirror, b.colourKey, b.translucency, b.perPixelAlpha, b.fillColour);
  return 1;
}

// Outside a locked frame there is nothing to draw into: the engine keeps the
// tile.
int DrawSpecialTileDirectDraw(KGraphicsEngine* engine, KGDrawTileInfo* info) {
  KGLayer* layer = engine->GetCurrentLayer();
  // Ordinary tiles leave here, before the frame buffer and viewport are looked up.
  if (SpecialLayerOf(layer) == SpecialLayer::kNone) return 0;
  DDSURFACEDESC2* locked = static_cast<KGraphicsEngineDirectDraw*>(engine)->GetFrameBuffer();
  const KGViewPort* view = engine->GetCurrentViewPort();
  if (locked == nullptr || view == nullptr) return 0;
  // The frame borrows the locked surface's pointer, which is valid only while the lock lasts, so
  // it is built afresh for each tile.
  const SpecialTileFrame frame{locked->lpSurface, static_cast<std::int32_t>(locked->lPitch), view->screen};
  return DrawSpecialTileOnFrame(layer, frame, *static_cast<KGDrawTileInfoDD*>(info));
}
