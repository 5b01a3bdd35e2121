/*
 * Draws beams of light as slim textured triangles that fade in, fade out and are then drawn anew
 * at random. One kind hangs from the top edge of the viewport, the other fans out around a point
 * in a layer; both rest on a base that owns the beam array and the vertex buffer. Each frame takes
 * the elapsed time, advances the beams, writes three vertices for each and draws them all in one
 * call. Init must have made the beams before the first frame.
 */
#include "game/effects/LightBeams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectClock.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "game/play/GameRandom.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr double kRampMilliseconds = 500.0;
constexpr float kCameraFactor = -0.1f;
constexpr double kLeanDegrees = 40.0;

// Left corner of the wide end, right corner, tip.
void WriteBeam(KEffectVertex* vertices, const KLightBeam& beam, float leftX, float leftY, float rightX, float rightY,
               float tipX, float tipY) {
  const std::uint32_t diffuse = BeamDiffuse(beam);
  vertices[0] = KEffectVertex(leftX, leftY, 0.0f, diffuse, 0.0f, 0.0f, 0.0f, 0.0f);
  vertices[1] = KEffectVertex(rightX, rightY, 0.0f, diffuse, 1.0f, 0.0f, 0.0f, 0.0f);
  vertices[2] = KEffectVertex(tipX, tipY, 0.0f, diffuse, 0.5f, 1.0f, 0.0f, 0.0f);
}

// A beam whose cycle has ended is replaced before it is written.
template <class Reset>
void AdvanceBeam(KLightBeam& beam, double step, Reset reset) {
  // The reset gives a time of 0 or less, so a beam replaced in this frame is written black and its
  // jump to a new shape is not seen. Time left over beyond the period is discarded.
  beam.time += step;
  if (beam.time >= beam.period) reset(beam);
}

// Additive, in the beams' grey times the picture, then the usual blending back.
void DrawBeams(KGraphicsEngine* engine, KGDirect3DVertexBuffer* buffer, int beams, float worldX, float worldY) {
  KGDirect3DObjects* objects = EffectObjects(engine);
  IDirect3DDevice9* device = objects->GetDevice();
  objects->SetVBuffer(0, buffer);
  objects->SetTexture(0, Screens.LightBeamTexture);
  // The beams are added to the frame, so black areas leave it unchanged and the alpha of 0 in the
  // vertices does not matter.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetWorldTranslation(device, worldX, worldY);
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(beams));
  // Device states outlast the call; without this, later drawing that relies on alpha blending
  // would be added to the frame as well.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

}  // namespace

// Brightness rises for 500 ms, holds, and falls over the last 500 ms. With period 1200 and peak
// 100, times 250 and 950 both give half brightness, 50, or 0x323232. A negative time clamps to 0
// and gives black. The multiplication copies the grey into red, green and blue, and cannot carry
// between them as the value fits a byte.
std::uint32_t BeamDiffuse(const KLightBeam& beam) {
  const double period = beam.period;
  const double x = beam.time < period / 2.0 ? beam.time : period - beam.time;
  const double f = std::clamp(x / kRampMilliseconds, 0.0, 1.0);
  return static_cast<std::uint32_t>(f * beam.peak) * 0x010101u;
}

KBeamSet::~KBeamSet() {
  delete vertexBuffer;
  delete[] beams;
}

// If the buffer cannot be made, the count is already set but the array is still null, so callers
// must return on the error before touching a beam.
KGError KBeamSet::CreateBeams(int count) {
  beamCount = count;
  lastTime = -1.0;
  vertexBuffer = EffectObjects(GetEngine())->CreateVertexBuffer(static_cast<unsigned long>(count) * 3,
                                                                KEffectVertexFormat, sizeof(KEffectVertex), false,
                                                                D3DUSAGE_DYNAMIC, nullptr);
  if (vertexBuffer == nullptr) return KGError("Failed to Create Underwater Light Beams Vertex Buffer");
  beams = new KLightBeam[count];
  return KGError();
}

void KBeamSet::TakeFrameTime() { elapsed = TakeElapsed(&lastTime, GetEngine()->GetInterpolatedTime()); }

// Sizes are fractions of the viewport: place runs from 0 to 1 across it, width is half the wide
// end, and length is 0.5 to 0.99 of the height.
void KLightBeams::ResetBeam(KLightBeam& beam) {
  beam.place = static_cast<float>(GameRand() % 1001) * 0.001f;
  beam.width = static_cast<float>(GameRand() % 90) * 0.0001f + 0.001f;
  beam.length = static_cast<float>(GameRand() % 50) * 0.01f + 0.5f;
  beam.period = static_cast<std::uint32_t>(GameRand() % 500 + 1000);
  // Starting below 0 gives each beam a dark wait of its own, which keeps them from pulsing
  // together.
  beam.time = -(GameRand() % 2000);
  beam.peak = static_cast<std::uint8_t>(GameRand() % 95 + 32);
}

KGError KLightBeams::Init(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KLightBeamsInitData*>(data);
  timeScale = record.timeScale;
  const KGError made = CreateBeams(record.beamCount);
  if (made.IsError()) return made;
  for (int k = 0; k < beamCount; ++k) ResetBeam(beams[k]);
  return KGCustomObject::Init(data);
}

bool KLightBeams::UpdateBeams() {
  const KGViewPort* view = GetEngine()->GetCurrentViewPort();
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  // The viewport is checked before the lock, so that leaving early never leaves the buffer locked.
  auto* vertices = view != nullptr ? static_cast<KEffectVertex*>(objects->LockVertexBuffer(vertexBuffer, 0)) : nullptr;
  if (vertices == nullptr) return false;
  const float w = static_cast<float>(view->viewWidth);
  const int h = view->viewHeight;
  for (int k = 0; k < beamCount; ++k) {
    KLightBeam& beam = beams[k];
    AdvanceBeam(beam, elapsed * timeScale, ResetBeam);
    const float height = beam.length * h;
    // A beam at place 0.5 hangs straight; at 0 it leans 20° to the left and at 1 20° to the right,
    // so the beams spread downwards. At 20° and a height of 400 the tip lies about 146 pixels to
    // the side.
    const double lean = std::tan((beam.place - 0.5) * kLeanDegrees / 180.0 * std::numbers::pi);
    WriteBeam(vertices + 3 * k, beam, (beam.place - beam.width) * w, 0.0f, (beam.place + beam.width) * w, 0.0f,
              static_cast<float>(beam.place * w + lean * height), height);
  }
  objects->UnlockVertexBuffer(vertexBuffer);
  return true;
}

bool KLightBeams::Draw() {
  // Must come before UpdateBeams, which advances the beams by elapsed.
  TakeFrameTime();
  if (!UpdateBeams()) return false;
  const KGPointReal camera = GetLevel()->GetLayerPrimary()->GetCameraPos();
  // Only the vertical camera position counts: a camera at y = 200 lifts the beams by 20 pixels.
  DrawBeams(GetEngine(), vertexBuffer, beamCount, 0.0f, static_cast<float>(camera.y * kCameraFactor));
  return true;
}

// The direction stays; everything else is drawn again.
void KLayerLightBeams::ResetBeam(KLightBeam& beam) {
  beam.width = static_cast<float>((GameRand() % 400) / 100.0 + 20.0);
  beam.length = static_cast<float>((GameRand() % 1000) / 10.0 + 180.0);
  beam.period = static_cast<std::uint32_t>(GameRand() % 500 + 1000);
  beam.time = -(GameRand() % 1000);
  beam.peak = static_cast<std::uint8_t>(GameRand() % 95 + 32);
}

KGError KLayerLightBeams::Init(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KLayerLightBeamsInitData*>(data);
  cameraLayerId = record.cameraLayerId;
  centreX = record.centreX;
  centreY = record.centreY;
  const KGError made = CreateBeams(record.beamCount);
  if (made.IsError()) return made;
  for (int k = 0; k < beamCount; ++k) {
    // Spreads the directions evenly around the circle: four beams get 0, π/2, π and 3π/2.
    // ResetBeam leaves place alone, so this spacing lasts.
    beams[k].place = static_cast<float>(k * 2.0 * std::numbers::pi / beamCount);
    ResetBeam(beams[k]);
  }
  return KGCustomObject::Init(data);
}

bool KLayerLightBeams::UpdateBeams() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  auto* vertices = static_cast<KEffectVertex*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (vertices == nullptr) return false;
  for (int k = 0; k < beamCount; ++k) {
    KLightBeam& beam = beams[k];
    AdvanceBeam(beam, elapsed, ResetBeam);
    // A quarter turn from the beam's direction, so that the wide end straddles the origin. With
    // place 0 and width 20 the corners are (0, 10) and (0, −10) and the tip is (length, 0).
    const double across = static_cast<float>(beam.place + std::numbers::pi / 2.0);
    const double half = beam.width * 0.5;
    WriteBeam(vertices + 3 * k, beam, static_cast<float>(std::cos(across) * half),
              static_cast<float>(std::sin(across) * half), static_cast<float>(-std::cos(across) * half),
              static_cast<float>(-std::sin(across) * half), static_cast<float>(std::cos(beam.place) * beam.length),
              static_cast<float>(std::sin(beam.place) * beam.length));
  }
  objects->UnlockVertexBuffer(vertexBuffer);
  return true;
}

bool KLayerLightBeams::Draw() {
  TakeFrameTime();
  if (!UpdateBeams()) return false;
  // The vertices are written around the origin, and the world translation carries them to the
  // screen: a centre at x = 500 with the camera at 420 lands at 80. Moving the camera therefore
  // shifts the whole fan.
  const KGPointReal camera = GetLevel()->GetLayer(cameraLayerId)->GetCameraPos();
  DrawBeams(GetEngine(), vertexBuffer, beamCount, static_cast<float>(centreX - camera.x),
            static_cast<float>(centreY - camera.y));
  return true;
}
