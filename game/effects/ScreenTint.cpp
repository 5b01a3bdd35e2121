/*
 * Lays one colour over a viewport at a given alpha. The Direct3D path packs colour and alpha into
 * the texture factor and stretches a unit quad to the viewport's size; BlendTintIntoFrame does the
 * mixing in software, byte by byte, on locked 32-bit pixels.
 */
#include "game/effects/ScreenTint.h"

#include <algorithm>

#include "engine/core/KGViewPort.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/effects/FrameAccess.h"
#include "platform/direct3d9/d3dx_math.h"

KScreenTintInitData::KScreenTintInitData(std::uint32_t viewPort, int z, std::uint32_t tintColor,
                                         std::uint8_t tintAlpha)
    : KGCustomObjectInitData(viewPort, KGBindNoneNotOnTop, KGBindNoneOnTop, z, false, false),
      color(tintColor),
      alpha(tintAlpha) {}

// Null data keeps colour and alpha at 0; any other data must be a KScreenTintInitData.
KGError KScreenTint::Init(KGCustomObjectInitData* data) {
  if (data != nullptr) {
    const auto* tint = static_cast<KScreenTintInitData*>(data);
    color = tint->color;
    alpha = tint->alpha;
  }
  return KGCustomObject::Init(data);
}

bool KScreenTintDirect3D::Draw() {
  KGDirect3DObjects* objects = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects();
  IDirect3DDevice9* device = objects->GetDevice();
  // A tint drawn just before has left the same stages set, so they need no second setting. The
  // factor and the matrix can differ from tint to tint and are set each time.
  const bool stagesSet = GetEngine()->GetLastObjectType() == KEffectScreenTint;
  objects->SetVBuffer(0, nullptr);
  // The colour's top byte must be 0, or it would mix into the alpha: alpha 128 with 0x00102030
  // gives 0x80102030.
  device->SetRenderState(D3DRS_TEXTUREFACTOR, static_cast<DWORD>(alpha) << 24 | color);
  if (!stagesSet) SetStages();
  const KGViewPort* viewPort = GetViewPort();
  D3DXMATRIX world;
  D3DXMatrixScaling(&world, static_cast<float>(viewPort->viewWidth), static_cast<float>(viewPort->viewHeight),
                    1.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  return true;
}

void KScreenTintDirect3D::SetStages() const {
  IDirect3DDevice9* device = static_cast<KGraphicsEngineDirect3D*>(GetEngine())->GetD3DObjects()->GetDevice();
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

bool KScreenTintDirectDraw::Draw() {
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  LockedPixels frame;
  if (view == nullptr || !LockedFrame(GetEngine(), &frame)) return false;
  const TintArea area{static_cast<int>(view->screen.left), static_cast<int>(view->screen.top), view->viewWidth,
                      view->viewHeight};
  return BlendTintIntoFrame(frame.pixels, frame.pitch, area, color, alpha);
}

bool BlendTintIntoFrame(std::uint8_t* pixels, int pitch, TintArea area, std::uint32_t color, std::uint8_t alpha) {
  // Only the size is checked, so the caller must keep the area inside the buffer.
  if (area.width < 2 || area.height <= 0) return false;
  const unsigned keep = 255u - alpha;
  unsigned added[4];
  for (int k = 0; k < 4; ++k) added[k] = ((color >> (8 * k)) & 0xFFu) * alpha;
  for (int row = 0; row < area.height; ++row) {
    std::uint8_t* pixel = pixels + static_cast<std::ptrdiff_t>(area.y + row) * pitch + area.x * 4;
    for (int byte = 0; byte < area.width * 4; ++byte) {
      // An old byte of 200, a colour byte of 100 and alpha 128 give 200 × 127 + 100 × 128 = 38200,
      // and 38200 >> 8 = 149. The shift divides by 256, not 255, so even at alpha 0 a byte of 255
      // becomes 254.
      pixel[byte] = static_cast<std::uint8_t>(std::min(65535u, pixel[byte] * keep + added[byte % 4]) >> 8);
    }
  }
  return true;
}
