// Sprites of the Direct3D engine: each image a texture, each item a quad.
#include "engine/direct3d/KGSpriteDirect3D.h"

#include <new>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGTexturedQuadDirect3D.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

// Creates sprites and draws their items. A sprite's Init copies its rectangle into a texture of
// its own; NewSprite deletes the sprite if Init or the collection refuses it. The instance
// factories make the core build Direct3D items, whose Draw asks the hook, places the item in the
// viewport, sets matrix and stages, and draws one unit quad.
bool KGraphicsEngineDirect3D::NewSprite(int spriteId, int surfaceId, int x, int y, int width, int height, int originX,
                                        int originY) {
  if (!initialized) return false;
  auto* sprite = new (std::nothrow) KGSpriteDirect3D(this, spriteId);
  if (sprite == nullptr) return false;
  if (!sprite->Init(surfaceId, x, y, width, height, originX, originY) || !sprites->AddSprite(sprite)) {
    delete sprite;
    return false;
  }
  return true;
}

KGSpriteDirect3D::KGSpriteDirect3D(KGraphicsEngineDirect3D* engine, int spriteId)
    : KGSprite(engine, spriteId), d3dEngine_(engine), d3d_(engine->GetD3DObjects()) {}

KGSpriteDirect3D::~KGSpriteDirect3D() { delete texture_; }

// Can be called again: the previous texture is replaced only after the new one is filled, so a
// failure keeps the old image.
bool KGSpriteDirect3D::Init(int surfaceId, int x, int y, int width, int height, int originX, int originY) {
  if (!KGSprite::Init(surfaceId, x, y, width, height, originX, originY)) return false;
  KGDirect3DMemorySurface* surface = d3d_->GetMemorySurface(surfaceId, false);
  // Right and bottom edges may coincide with the surface's, as the sums are one past the last
  // pixel.
  if (surface == nullptr || x + width > surface->width || y + height > surface->height) return false;
  D3DLOCKED_RECT locked{};
  KGDirect3DTexture* texture =
      d3d_->CreateAndLockTexture(width, height, &locked, 0, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(-1));
  if (texture == nullptr) return false;
  const bool filled = d3d_->BlitOther(locked.pBits, locked.Pitch, surface->pixels, surface->GetPitch(), x, y, width,
                                      height, false, texture->width, texture->height, 0, KGBlitModeCopy);
  // Comes before the check so that a failed blit does not delete a locked texture.
  d3d_->UnlockTexture(texture);
  if (!filled) {
    delete texture;
    return false;
  }
  delete texture_;
  texture_ = texture;
  return true;
}

KGSpriteInstancesDirect3D::KGSpriteInstancesDirect3D(KGraphicsEngineDirect3D* engine) : KGSpriteInstances(engine) {}

// Overrides the core's factory so that its instances create Direct3D items; returns null when
// memory runs out.
KGSpriteInstance* KGSpriteInstancesDirect3D::CreateSpriteInstance(int instanceId, int spriteObjectId) {
  return new (std::nothrow)
      KGSpriteInstanceDirect3D(static_cast<KGraphicsEngineDirect3D*>(engine_), instanceId, spriteObjectId);
}

KGSpriteInstanceDirect3D::KGSpriteInstanceDirect3D(KGraphicsEngineDirect3D* engine, int instanceId,
                                                   int spriteObjectId)
    : KGSpriteInstance(engine, instanceId, spriteObjectId) {}

KGSpriteItemInstance* KGSpriteInstanceDirect3D::CreateSpriteItemInstance(KGSpriteObjectItem* item) {
  return new (std::nothrow)
      KGSpriteItemInstanceDirect3D(static_cast<KGraphicsEngineDirect3D*>(GetEngine()), item, this);
}

KGSpriteItemInstanceDirect3D::KGSpriteItemInstanceDirect3D(KGraphicsEngineDirect3D* engine, KGSpriteObjectItem* item,
                                                           KGSpriteInstance* owner)
    : KGSpriteItemInstance(engine, item, owner), d3dEngine_(engine) {}

// Vectors are rows here, so the matrices apply in the order they are multiplied, left to right.
// Moving the origin to zero before the turn is what makes the sprite turn about its origin.
D3DXMATRIX KGSpriteItemInstanceDirect3D::WorldMatrix(const KGSpriteItemState& state, const KGSpriteDirect3D& sprite,
                                                     float px, float py) {
  const KGDirect3DTexture& texture = *sprite.GetTextureWrapper();
  const float sx = state.GetSSScaleX();
  const float sy = state.GetSSScaleY();
  // With a texture 32 wide and origin 8, the flipped origin is 32 - 1 - 8 = 23, the column where
  // mirroring puts pixel 8.
  const bool flip = state.GetSSHorzFlip();
  // A mirrored image keeps its origin pixel where the unmirrored one has it.
  const float ox = static_cast<float>(flip ? texture.width - 1 - sprite.GetOriginX() : sprite.GetOriginX());
  const float oy = static_cast<float>(sprite.GetOriginY());
  D3DXMATRIX world, step;
  // The quad is one unit wide, so it is scaled by the texture's size, which may exceed the
  // image's, times the item's scale.
  D3DXMatrixScaling(&world, static_cast<float>(texture.width) * sx, static_cast<float>(texture.height) * sy, 1.0f);
  // The offset follows the scaling and so must be scaled too: origin 23 at scale 2 moves by -46.
  D3DXMatrixTranslation(&step, -ox * sx, -oy * sy, 0.0f);
  D3DXMatrixMultiply(&world, &world, &step);
  const float radians = state.GetSSModRadians();
  if (radians != 0.0f) {
    D3DXMatrixRotationZ(&step, flip ? -radians : radians);
    D3DXMatrixMultiply(&world, &world, &step);
  }
  D3DXMatrixTranslation(&step, px, py, 0.0f);
  D3DXMatrixMultiply(&world, &world, &step);
  return world;
}

// Leaves px and py unwritten when it returns false.
bool KGSpriteItemInstanceDirect3D::PlaceOnScreen(const KGSpriteItemState& state, KGLayer* layer, float* px,
                                                 float* py) const {
  const KGViewPort* viewPort = d3dEngine_->GetCurrentViewPort();
  if (viewPort == nullptr) return false;
  const KRect& box = *state.GetSSBoundingBox();
  const auto w = static_cast<float>(box.right - box.left);
  const auto h = static_cast<float>(box.bottom - box.top);
  // The layer is asked about the box's left edge, not the sprite's origin, so the box offset is
  // taken off again below: a box with left -8 that lands at 42 puts the origin at 50.
  const auto vx = static_cast<float>(layer->ViewportizeX(state.GetSSLX() + box.left, static_cast<double>(w)));
  const auto vy = static_cast<float>(layer->ViewportizeY(state.GetSSLY() + box.top, static_cast<double>(h)));
  // The screen rectangle includes its last pixel, hence the + 1: 0 to 639 is 640 wide.
  const auto viewWidth = static_cast<float>(viewPort->screen.right - viewPort->screen.left + 1);
  const auto viewHeight = static_cast<float>(viewPort->screen.bottom - viewPort->screen.top + 1);
  // A box that merely touches an edge counts as outside, since none of its pixels would show.
  if (vx + w <= 0.0f || vy + h <= 0.0f || vx >= viewWidth || vy >= viewHeight) return false;
  *px = vx - static_cast<float>(box.left);
  *py = vy - static_cast<float>(box.top);
  return true;
}

void KGSpriteItemInstanceDirect3D::SetDeviceStates(const KGSpriteItemState& state, const KGSpriteDirect3D& sprite,
                                                   const D3DXMATRIX& world) {
  KGDirect3DObjects* objects = d3dEngine_->GetD3DObjects();
  IDirect3DDevice9* device = objects->GetDevice();
  objects->SetVBuffer(0, nullptr);
  // Alpha goes in the factor's top byte, so 128 gives 0x80000000; the stages multiply it with the
  // texture's alpha.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(state.GetSSAlphaValue()) << 24);
  // Consecutive sprite items keep the stages; after any other kind the
  // colour argument may be a tint.
  if (d3dEngine_->GetLastObjectType() != KGObjectSpriteItemInstance) {
    // KGSetQuadStages covers neither this flag nor the colour argument. Without the flag the
    // texture matrix below would have no effect and flipped items would appear unflipped.
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    KGSetQuadStages(device);
  }
  const bool flip = state.GetSSHorzFlip();
  // Mirrors u as 1 - u: the scale of -1 turns 0.25 into -0.25 and the offset of 1 brings it to
  // 0.75. Both fields are written either way because the matrix is shared, and a flip left by the
  // previous item would otherwise stay.
  g_spriteIdentity._11 = flip ? -1.0f : 1.0f;
  g_spriteIdentity._31 = flip ? 1.0f : 0.0f;
  device->SetTransform(D3DTS_TEXTURE0, &g_spriteIdentity);
  device->SetTransform(D3DTS_WORLD, &world);
  objects->SetTexture(0, sprite.GetTextureWrapper());
}

bool KGSpriteItemInstanceDirect3D::Draw() {
  if (!KGSpriteItemInstance::Draw()) return false;
  // A copy: a hook that draws other items overwrites the shared state.
  const KGSpriteItemState state = CurState;
  const KGDrawSpriteFunc& hook = d3dEngine_->GetDrawSpriteFunc();
  // Call kind 0 asks the hook what to do, before visibility is known, so it is also asked about
  // items that turn out to be off screen.
  KGDrawSpriteInfo info{0, state.GetSSSprite(), GetOwner(), this};
  const KGSpriteDrawType answer = hook(d3dEngine_, &info);
  if (answer == KGSpriteDrawByHook) {
    // The hook is called again to do the drawing, and this second answer decides the return value.
    info.callKind = 1;
    return hook(d3dEngine_, &info) != KGSpriteDrawNormal;
  }
  // Only items of a level layer can be placed: one bound to the level alone
  // is not drawn.
  KGLayer* layer = GetLayer();
  float px = 0.0f;
  float py = 0.0f;
  if (layer == nullptr || !PlaceOnScreen(state, layer, &px, &py)) return false;
  // The cast relies on the sprite having been made as a KGSpriteDirect3D, and WorldMatrix on Init
  // having given it a texture.
  const auto& sprite = *static_cast<const KGSpriteDirect3D*>(state.GetSSSprite());
  SetDeviceStates(state, sprite, WorldMatrix(state, sprite, px, py));
  const bool bracketed = answer == KGSpriteDrawAroundHook;
  if (bracketed) {
    // Kinds 2 and 3 come right before and right after the draw, with the item's device states
    // already set. Their answers are ignored, so the hook can add to the draw but not cancel it
    // here.
    info.callKind = 2;
    hook(d3dEngine_, &info);
  }
  d3dEngine_->GetD3DObjects()->GetDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  if (bracketed) {
    info.callKind = 3;
    hook(d3dEngine_, &info);
  }
  return true;
}
