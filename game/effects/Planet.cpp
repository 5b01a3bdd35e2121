/*
 * Renders a turning sphere and a tinting overlay into a texture, then draws that texture on the
 * screen through a mask. Draw interrupts the frame's scene for this: it saves the viewport,
 * projection and render target, draws into PlanetTextures[4], puts all three back and reopens the
 * scene for the final pass. One quad buffer serves both the overlay and the final pass, placed by
 * a different world translation each time. The textures and the sphere's vertices are borrowed
 * from the global Screens and Game records.
 */
#include "game/effects/Planet.h"

#include <algorithm>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectDevice.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"
#include "platform/direct3d9/d3dx_math.h"

namespace {

constexpr float kWidth = 224.0f;
constexpr float kHeight = 512.0f;
constexpr float kSphereCentre = 256.0f;
constexpr float kScreenLeft = 416.0f;
constexpr std::uint32_t kTint = 0x00C24F02;

// Set 1 ends at 0.4375 = 224 / 512, the share of a 512-texel-wide target that the 224-pixel
// viewport fills. The passes that draw this quad read only the colour bytes of the corners, not
// their alpha.
const KEffectVertex kPlanetQuad[4] = {
    {0.0f, 0.0f, 1.0f, 0x00FDF131, 0.0f, 0.0f, 0.0f, 0.0f},
    {kWidth, 0.0f, 1.0f, 0xFFFFFFFF, 1.0f, 0.0f, 0.4375f, 0.0f},
    {0.0f, kHeight, 1.0f, 0x00DFA019, 0.0f, 1.0f, 0.0f, 1.0f},
    {kWidth, kHeight, 1.0f, 0x00C24F02, 1.0f, 1.0f, 0.4375f, 1.0f},
};

void Release(IDirect3DSurface9* surface) {
  if (surface != nullptr) surface->Release();
}

void SetTargetProjection(IDirect3DDevice9* device) {
  D3DXMATRIX projection;
  D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, kWidth, 0.0f, kHeight, 0.0f, 1000.0f);
  // Flips y so that 0 is the top edge, as on the screen: the scale 2 / 512 and offset −1 become −2
  // / 512 and 1, so y = 0 maps to 1 and y = 512 to −1.
  projection._22 = -projection._22;
  projection._42 = -projection._42;
  device->SetTransform(D3DTS_PROJECTION, &projection);
  const D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(kWidth), static_cast<DWORD>(kHeight), 0.0f, 1.0f};
  device->SetViewport(&viewport);
}

}  // namespace

float PlanetAngle(unsigned int tick) {
  // One degree every 60 ticks: 5400 gives 90 degrees, about 1.571 radians.
  const float degrees = static_cast<float>(tick / 60.0);
  return static_cast<float>(degrees / 180.0 * std::numbers::pi);
}

// The quad shifts 29 pixels for every 325 of the view: a view top of 0 gives 284, and 325 gives
// 255.
float PlanetQuadTop(double viewTop) { return static_cast<float>(284.0 - viewTop * 29.0 / 325.0); }

KJupiter::~KJupiter() { delete quadBuffer; }

KGError KJupiter::Init(KGCustomObjectInitData* data) {
  quadBuffer =
      EffectObjects(GetEngine())->CreateVertexBuffer(4, KEffectVertexFormat, sizeof(KEffectVertex), false, 0, nullptr);
  if (quadBuffer == nullptr || !FillQuad()) return KGError("Failed to Create Jupiter Vertex Buffer");
  return KGCustomObject::Init(data);
}

bool KJupiter::FillQuad() {
  if (!quadBuffer->lost) return true;
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  auto* vertices = static_cast<KEffectVertex*>(objects->LockVertexBuffer(quadBuffer, 0));
  if (vertices == nullptr) return false;
  std::copy(kPlanetQuad, kPlanetQuad + 4, vertices);
  objects->UnlockVertexBuffer(quadBuffer);
  return true;
}

bool KJupiter::Draw() {
  if (!FillQuad()) return false;
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  D3DVIEWPORT9 viewport{};
  D3DMATRIX projection{};
  // Read before anything changes, since both are put back after the detour; if either cannot be
  // read, Draw gives up with the device state still untouched.
  if (device->GetViewport(&viewport) != D3D_OK || device->GetTransform(D3DTS_PROJECTION, &projection) != D3D_OK) {
    return false;
  }
  KGDirect3DTexture* target = Screens.PlanetTextures[4];
  IDirect3DSurface9* surface = nullptr;
  IDirect3DSurface9* kept = nullptr;
  if (target != nullptr && target->texture != nullptr && target->texture->GetSurfaceLevel(0, &surface) == D3D_OK &&
      device->GetRenderTarget(0, &kept) == D3D_OK) {
    // Once the scene has ended it begins again, and once the target moved it
    // comes back with the frame's viewport and projection, whatever failed.
    device->EndScene();
    if (device->SetRenderTarget(0, surface) == D3D_OK) {
      // Must follow SetRenderTarget, which resets the viewport to the whole new target; the
      // restoring calls below keep the same order.
      SetTargetProjection(device);
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
      if (device->BeginScene() == D3D_OK) {
        DrawSphereAndOverlay();
        device->EndScene();
      }
      device->SetRenderTarget(0, kept);
      device->SetViewport(&viewport);
      device->SetTransform(D3DTS_PROJECTION, &projection);
    }
    device->BeginScene();
  }
  // GetSurfaceLevel and GetRenderTarget each add a reference, so both are given back every frame,
  // even when only the first succeeded.
  Release(kept);
  Release(surface);
  // Runs even when the rendering was skipped, and then shows whatever the texture held before. It
  // samples that texture, so the device must no longer be drawing into it.
  DrawFinalPass();
  return true;
}

void KJupiter::DrawSphereAndOverlay() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  D3DXMATRIX rotation;
  D3DXMATRIX translation;
  D3DXMATRIX world;
  D3DXMatrixRotationY(&rotation, -PlanetAngle(GetEngine()->GetTickCount()));
  // x = 256 lies past the target's right edge at 224, so the sphere's right half is never seen.
  D3DXMatrixTranslation(&translation, kSphereCentre, kSphereCentre, kSphereCentre);
  // Rotation comes first: the other order would swing the sphere around the origin instead of
  // turning it in place.
  D3DXMatrixMultiply(&world, &rotation, &translation);
  objects->SetVBuffer(0, Game.SphereBuffer);
  // Lets u take the short way across the seam from 1 back to 0; otherwise the triangles there
  // would squeeze the whole texture in backwards.
  device->SetRenderState(D3DRS_WRAP0, 1);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  objects->SetTexture(0, Screens.PlanetTextures[0]);
  const int sphereVertices = Game.SphereBuffer != nullptr ? Game.SphereBuffer->vertexCount : 0;
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(sphereVertices / 3));

  // With wrapping left on, the quad's u of 0 and 1 would count as the same place and its texture
  // would collapse to one column.
  device->SetRenderState(D3DRS_WRAP0, 0);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, kTint);
  SetWorldTranslation(device, 0.0f, 0.0f);
  objects->SetVBuffer(0, quadBuffer);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Stage 0 supplies the flat tint; the alpha of texture 3 then mixes in the quad's corner
  // colours, which replace the tint where it is 1. The alphas of textures 2 and 3 are added,
  // capped at 1.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_ADD);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  objects->SetTexture(0, Screens.PlanetTextures[2]);
  objects->SetTexture(1, Screens.PlanetTextures[3]);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}

void KJupiter::DrawFinalPass() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  IDirect3DDevice9* device = objects->GetDevice();
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // Texture 1 acts only through its alpha: this stage replaces its colour with the rendered
  // picture and passes the alpha on.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
  const KGLayer* primary = GetLevel() != nullptr ? GetLevel()->GetLayerPrimary() : nullptr;
  const double top = primary != nullptr ? primary->GetPixelViewReal().top : 0.0;
  SetWorldTranslation(device, kScreenLeft, PlanetQuadTop(top));
  objects->SetVBuffer(0, quadBuffer);
  objects->SetTexture(0, Screens.PlanetTextures[1]);
  objects->SetTexture(1, Screens.PlanetTextures[4]);
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
}
