/*
 * Bakes the glow of a set of star fields into one texture and draws that texture as a scrolling
 * backdrop. Filling it runs in MaintainTexture: the stars are rendered in the glow colour to a
 * temporary render target, blurred on the CPU into the kept texture and, if asked, rendered again
 * over the glow. Draw repeats this when the texture is marked lost, then places the result with
 * the first field's scroll. That field also supplies the size and the wrap setting for the whole
 * set, which is why Init accepts only fields of equal size.
 */
#include "game/effects/StarFieldBackground.h"

#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "engine/directdraw/BlitPixels32.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "game/effects/GlowBlur.h"
#include "game/effects/StarField.h"
#include "game/shell/ErrorLog.h"
#include "platform/direct3d9/d3dx_math.h"

namespace {

constexpr int kGlowRadius = 20;
constexpr D3DPOOL kEnginePool = static_cast<D3DPOOL>(-1);
// SetStages reads only the alpha byte, 255; the colour bytes have no effect there.
constexpr std::uint32_t kGlowFactor = 0xFF808080;

KGError CreationFailure(const char* cause) { return KGError("Star Field Blur Creation Failure\nCause: %s", cause); }

void Release(IDirect3DSurface9* surface) {
  if (surface != nullptr) surface->Release();
}

bool LevelSize(IDirect3DTexture9* texture, UINT* width, UINT* height) {
  D3DSURFACE_DESC description{};
  if (texture == nullptr || texture->GetLevelDesc(0, &description) != D3D_OK) return false;
  *width = description.Width;
  *height = description.Height;
  return true;
}

// A system-memory copy of a render target, locked for reading.
class TargetCopy {
 public:
  // GetRenderTargetData needs a system-memory surface with the target's exact size and format, so
  // callers pass matching dimensions and an A8R8G8B8 target. A constructor returns nothing, so a
  // failure shows through Ready.
  TargetCopy(IDirect3DDevice9* device, IDirect3DSurface9* target, UINT width, UINT height) {
    if (device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain_, nullptr) !=
        D3D_OK) {
      plain_ = nullptr;
      return;
    }
    locked_ = device->GetRenderTargetData(target, plain_) == D3D_OK && plain_->LockRect(&rect_, nullptr, 0) == D3D_OK;
  }
  // Pixels() points into the locked surface, so it is valid only while the object lives.
  ~TargetCopy() {
    if (locked_) plain_->UnlockRect();
    Release(plain_);
  }
  TargetCopy(const TargetCopy&) = delete;
  TargetCopy& operator=(const TargetCopy&) = delete;

  bool Ready() const { return locked_; }
  const D3DLOCKED_RECT& Pixels() const { return rect_; }

 private:
  IDirect3DSurface9* plain_ = nullptr;
  D3DLOCKED_RECT rect_{};
  bool locked_ = false;
};

KEffectVertex TileVertex(float x, float y, float u, float v) { return KEffectVertex(x, y, 0.0f, 0, u, v, 0.0f, 0.0f); }

}  // namespace

// The star fields themselves are not deleted: the list holds pointers to fields made elsewhere and
// is created with DefaultDeleteNone.
KStarFieldBackground::~KStarFieldBackground() {
  delete texture;
  delete vertexBuffer;
  delete starFields;
}

KGError KStarFieldBackground::Init(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KStarFieldBackgroundInitData*>(data);
  glowColor = record.glowColor;
  bakeStars = record.bakeStars;
  const KGError fields = CheckAndKeepStarFields(record.starFields);
  if (fields.IsError()) return fields;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  if (First()->wrap) {
    vertexCapacity = 6;
    vertexBuffer = objects->CreateVertexBuffer(6, KEffectVertexFormat, sizeof(KEffectVertex), false, D3DUSAGE_DYNAMIC,
                                               nullptr);
    if (vertexBuffer == nullptr) return CreationFailure("Failed to Create Vertex Buffer");
  }
  texture = objects->CreateTexture(First()->width, First()->height, false, 0, 0, D3DFMT_A8R8G8B8, kEnginePool);
  if (texture == nullptr) return CreationFailure("Failed to Create Texture");
  // A star field's Draw skips its texture stages when the last object drawn was a star field.
  // Clearing that record makes the fill below set them.
  GetEngine()->SetLastObjectType(-1);
  if (!MaintainTexture()) return CreationFailure("Failed to Fill Texture");
  return KGCustomObject::Init(data);
}

KGError KStarFieldBackground::CheckAndKeepStarFields(const KTVectorP<KStarField*>* list) {
  if (list == nullptr) return CreationFailure("Null Star Field List");
  if (list->itemCount == 0) return CreationFailure("Empty Star Field List");
  starFields = new KTVectorP<KStarField*>(4, DefaultDeleteNone, VectorSortNone);
  for (int k = 0; k < list->itemCount; ++k) starFields->Add(list->items[k]);
  for (int k = 1; k < starFields->itemCount; ++k) {
    if (starFields->items[k]->width != First()->width || starFields->items[k]->height != First()->height) {
      return CreationFailure("Not All Star Fields Have The Same Dimensions");
    }
  }
  return KGError();
}

// Rebuilds the texture when it is marked lost and otherwise returns at once, so Draw can call it
// every frame. Each step runs only if the ones before it succeeded, and the clean-up at the end
// runs for every outcome once the target exists.
bool KStarFieldBackground::MaintainTexture() {
  if (!texture->lost) return true;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  KGDirect3DTexture* target = objects->CreateTexture(First()->width, First()->height, false, D3DUSAGE_RENDERTARGET, 0,
                                                     D3DFMT_A8R8G8B8, kEnginePool);
  if (target == nullptr) return false;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* kept = nullptr;
  bool ok = target->texture->GetSurfaceLevel(0, &surface) == D3D_OK;
  ok = ok && device->GetRenderTarget(0, &kept) == D3D_OK;
  ok = ok && device->SetRenderTarget(0, surface) == D3D_OK;
  if (ok) {
    RenderGlow();
    // The blur works on a copy in system memory, so BakeStars is free to clear and reuse the same
    // render target.
    ok = BlurTexture(GetEngine(), kGlowRadius, target, &texture);
    if (bakeStars && ok) ok = BakeStars(texture, surface);
    // Inside the test because a failed setup never replaced the device's render target.
    device->SetRenderTarget(0, kept);
  }
  Release(kept);
  Release(surface);
  delete target;
  return ok;
}

// Every star of every field, unscrolled and unculled, in the glow colour.
void KStarFieldBackground::RenderGlow() {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  const float w = static_cast<float>(First()->width);
  const float h = static_cast<float>(First()->height);
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, w, 0.0f, h, 0.0f, 1000.0f);
  // The off-centre matrix puts y 0 at the bottom. Flipping these two terms puts it at the top: for
  // height 512, y 0 maps to 1 and y 512 to -1. The viewport has the field's size, so one field
  // unit covers one texel.
  projection._22 = -projection._22;
  projection._42 = -projection._42;
  device->SetTransform(D3DTS_PROJECTION, &projection);
  const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(First()->width), static_cast<DWORD>(First()->height), 0.0f,
                              1.0f};
  device->SetViewport(&viewport);
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  device->BeginScene();
  DrawStarFieldsUnscrolled(glowColor, false);
  device->EndScene();
}

// Draws the fields at scroll 0. A colour of 0 leaves each star its own, since DrawStar ignores
// that override. The fields must be Direct3D ones, as the cast is unchecked. Both settings are put
// back after each Draw so that the field's later draws scroll and colour normally.
void KStarFieldBackground::DrawStarFieldsUnscrolled(std::uint32_t color, bool hide) {
  for (int k = 0; k < starFields->itemCount; ++k) {
    auto* field = static_cast<KStarFieldDirect3D*>(starFields->items[k]);
    // Baked stars are part of the texture, so a visible field would show them twice. Draw itself
    // doesn't test visibility, so the direct call below still renders.
    if (hide) field->SetVisibility(false);
    field->renderToTexture = true;
    field->overrideColor = color;
    field->Draw();
    field->overrideColor = 0;
    field->renderToTexture = false;
  }
}

// Composes glow and stars in the render target, then copies the result over the glow texture. The
// target is separate from the texture because a texture can't be read while it is being rendered
// to.
bool KStarFieldBackground::BakeStars(KGDirect3DTexture* glow, IDirect3DSurface9* target) {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
  device->BeginScene();
  // One and zero copy the glow texels, alpha included, without blending; the stars then go on top
  // with ordinary alpha blending.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  D3DXMATRIX world;
  D3DXMatrixScaling(&world, static_cast<float>(First()->width), static_cast<float>(First()->height), 1.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  objects->SetVBuffer(0, nullptr);
  objects->SetTexture(0, glow);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  DrawStarFieldsUnscrolled(0, true);
  device->EndScene();
  return CopyRenderTarget(target, glow);
}

// Reads the source back, blurs it and writes the destination. A null *destination is created here,
// and deleted again on failure; one passed in must match the source's size and stays the caller's
// in every case.
bool KStarFieldBackground::BlurTexture(KGraphicsEngine* engine, int radius, KGDirect3DTexture* source,
                                       KGDirect3DTexture** destination) {
  UINT width = 0;
  UINT height = 0;
  if (radius < 1 || source == nullptr || destination == nullptr || !LevelSize(source->texture, &width, &height)) {
    return false;
  }
  KGDirect3DObjects* objects = EffectObjects(engine);
  const bool created = *destination == nullptr;
  if (created) {
    *destination = objects->CreateTexture(static_cast<int>(width), static_cast<int>(height), false, 0, 0,
                                          D3DFMT_A8R8G8B8, kEnginePool);
    if (*destination == nullptr) return false;
  } else {
    UINT w = 0;
    UINT h = 0;
    if (!LevelSize((*destination)->texture, &w, &h) || w != width || h != height) return false;
  }
  IDirect3DSurface9* surface = nullptr;
  bool ok = source->texture->GetSurfaceLevel(0, &surface) == D3D_OK;
  if (ok) {
    TargetCopy copy(objects->GetDevice(), surface, width, height);
    Release(surface);
    D3DLOCKED_RECT* locked = copy.Ready() ? objects->LockTexture(*destination) : nullptr;
    ok = locked != nullptr;
    if (ok) {
      BlurGlow(copy.Pixels().pBits, copy.Pixels().Pitch, locked->pBits, locked->Pitch, static_cast<int>(width),
               static_cast<int>(height), radius);
      objects->UnlockTexture(*destination);
    }
  }
  if (!ok && created) {
    delete *destination;
    *destination = nullptr;
  }
  return ok;
}

// The surface must be as large as the target's top level, because the copy takes its size from
// there.
bool KStarFieldBackground::CopyRenderTarget(IDirect3DSurface9* surface, KGDirect3DTexture* target) {
  UINT width = 0;
  UINT height = 0;
  if (target == nullptr || !LevelSize(target->texture, &width, &height)) return false;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  TargetCopy copy(objects->GetDevice(), surface, width, height);
  if (!copy.Ready()) return false;
  D3DLOCKED_RECT* locked = objects->LockTexture(target);
  if (locked == nullptr) return false;
  BlitPixels32(locked->pBits, locked->Pitch, 0, 0, 0, 0, 0, 0, copy.Pixels().pBits, copy.Pixels().Pitch, 0, 0,
               static_cast<int32_t>(width), static_cast<int32_t>(height), 0, 0, 0, 0, 0, 0);
  objects->UnlockTexture(target);
  return true;
}

// Writes a grid of two-triangle tiles in field coordinates, starting at 0, 0; Draw adds the scroll
// through the world matrix. The buffer only grows, and a failed creation sets the capacity to 0 so
// the next call tries again.
bool KStarFieldBackground::FillTiles(int across, int down, int needed) {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  if (vertexBuffer == nullptr || needed > vertexCapacity) {
    delete vertexBuffer;
    vertexBuffer = objects->CreateVertexBuffer(static_cast<unsigned long>(needed), KEffectVertexFormat,
                                               sizeof(KEffectVertex), false, D3DUSAGE_DYNAMIC, nullptr);
    vertexCapacity = vertexBuffer != nullptr ? needed : 0;
    if (vertexBuffer == nullptr) {
      LogError(KGError("Failed to Create SFB VBuffer"));
      return false;
    }
  }
  auto* vertices = static_cast<KEffectVertex*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (vertices == nullptr) {
    LogError(KGError("Failed to Lock SFB VBuffer"));
    return false;
  }
  const float w = static_cast<float>(First()->width);
  const float h = static_cast<float>(First()->height);
  for (int j = 0; j < down; ++j) {
    for (int i = 0; i < across; ++i) {
      const float x = i * w;
      const float y = j * h;
      *vertices++ = TileVertex(x, y, 0.0f, 0.0f);
      *vertices++ = TileVertex(x + w, y, 1.0f, 0.0f);
      *vertices++ = TileVertex(x, y + h, 0.0f, 1.0f);
      *vertices++ = TileVertex(x + w, y, 1.0f, 0.0f);
      *vertices++ = TileVertex(x + w, y + h, 1.0f, 1.0f);
      *vertices++ = TileVertex(x, y + h, 0.0f, 1.0f);
    }
  }
  objects->UnlockVertexBuffer(vertexBuffer);
  return true;
}

void KStarFieldBackground::SetStages() const {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kGlowFactor);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

bool KStarFieldBackground::Draw() {
  if (!MaintainTexture()) {
    LogError(KGError("Failed to Maintain SFB Texture"));
    return false;
  }
  KStarField* first = First();
  // The field may draw later than this or be hidden, so its scroll is brought up to date here.
  first->UpdateScroll();
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  const double width = first->width;
  const double height = first->height;
  const double viewWidth = view != nullptr ? view->viewWidth : 0;
  const double viewHeight = view != nullptr ? view->viewHeight : 0;
  // Width 512 and a view of 800 give 3 tiles, 1536 pixels; a scroll just under 512 needs fewer
  // than 1312 of them.
  const int across = width < 2.0 * viewWidth ? static_cast<int>(viewWidth / (width + 1.0) + 2.0) : 1;
  const int down = height < 2.0 * viewHeight ? static_cast<int>(viewHeight / (height + 1.0) + 2.0) : 1;
  const int needed = 6 * across * down;
  if (first->wrap && !FillTiles(across, down, needed)) return false;
  SetStages();
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, static_cast<float>(-first->scrollX), static_cast<float>(-first->scrollY), 0.0f);
  // The strip drawn without a vertex buffer is scaled up to the field's size. Scaling comes first
  // in the product so that it does not stretch the scroll offset.
  if (!first->wrap) {
    D3DXMATRIX scaling;
    D3DXMatrixScaling(&scaling, static_cast<float>(width), static_cast<float>(height), 1.0f);
    D3DXMatrixMultiply(&world, &scaling, &world);
  }
  device->SetTransform(D3DTS_WORLD, &world);
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  objects->SetVBuffer(0, first->wrap ? vertexBuffer : nullptr);
  objects->SetTexture(0, texture);
  if (first->wrap) {
    device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(needed / 3));
  } else {
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  }
  return true;
}
