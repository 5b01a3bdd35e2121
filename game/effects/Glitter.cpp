/*
 * Runs the sparks as a linked chain: each update works out the time since the start tick, emits
 * the sparks that have come due, then moves the chain and drops those below the view. Positions
 * are computed afresh from a spark's age, not added up frame by frame. The Direct3D class then
 * copies the chain into its vertex buffer and draws it as points. The chain and particleCount must
 * change together, because the copy walks the chain while the draw call trusts the count.
 */
#include "game/effects/Glitter.h"

#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/EffectChain.h"
#include "game/effects/EffectDevice.h"
#include "game/effects/EffectInitData.h"
#include "game/play/GameRandom.h"

namespace {

constexpr std::uint32_t kBright = 0xFFEFFF00;
constexpr std::uint32_t kDark = 0xFF204000;
constexpr float kStartHeight = 32.0f;

float Fraction(int modulus, float divisor) { return static_cast<float>(GameRand() % modulus) / divisor; }

}  // namespace

// The draw a sets both place and direction: with a = 0.25 and the emitter at 100 the spark starts
// at 92 and drifts left, while a from 0.5 up starts at or right of the emitter and drifts right.
// The draw b ties three traits together, so that a spark with a far reach also drifts for longer
// and falls more slowly.
void GlitterParticle::Reset(double birth, float emitter) {
  const float a = Fraction(1000, 1000.0f);
  const float b = Fraction(1000, 1000.0f);
  birthTime = birth;
  startX = a * 32.0f + emitter - 16.0f;
  sidewaysReach = static_cast<float>(GameRand() % 64) * b;
  // With b = 0 and a draw of 0 this is 2000 − 1000 · 0.75 = 1250; b near 1 brings it close to
  // 2000. It limits the sideways drift only, as a spark is removed by its height.
  lifetime = 2000.0 - 1000.0 * (1.0 - b) * ((GameRand() % 250) / 1000.0 + 0.75);
  fallSpeed = static_cast<float>(((GameRand() % 320) / 10000.0 + 0.064) * (1.0 - 0.25 * b));
  phase = Fraction(100, 100.0f);
  next = nullptr;
  twinkleRate = static_cast<float>((GameRand() % 50) / 100000.0 + 0.0005);
  if (a < 0.5f) sidewaysReach = -sidewaysReach;
}

std::uint32_t GlitterColor(double brightness) {
  return ColorBlend(kBright, kDark, static_cast<std::uint32_t>(brightness * 255.0));
}

KGlitter::~KGlitter() { FreeChain(firstParticle, lastParticle); }

// An interval that is not positive would never leave the emission loop.
KGError KGlitter::Init(KGCustomObjectInitData* data) {
  const auto& record = *static_cast<KGlitterInitData*>(data);
  startTick = record.startTick;
  emissionDuration = record.emissionDuration;
  particleLimit = record.particleLimit;
  emissionInterval = record.emissionInterval;
  // Written as a negation so that NaN is turned away too.
  if (!(emissionInterval > 0.0)) return KGError("Invalid Glitter Emission Interval");
  return KGCustomObject::Init(data);
}

bool KGlitter::Update() {
  elapsed = GetEngine()->GetInterpolatedTime() - startTick;
  if (elapsed < 0.0 || GetLayer() == nullptr) return false;
  // The step must be taken before previousElapsed is overwritten. As that field starts at 0, the
  // first step covers the whole time since the start tick.
  step = elapsed - previousElapsed;
  previousElapsed = elapsed;
  if (elapsed < emissionDuration) Emit();
  MoveParticles(GetLayer()->GetPixelViewReal().bottom);
  return true;
}

void KGlitter::Emit() {
  emissionBacklog += step;
  // With a backlog of 250 and an interval of 100, two sparks are emitted and 50 is carried into
  // the next frame. At the particle limit the backlog is still paid off, so no flood follows once
  // there is room again. The limit also keeps the chain within the vertex buffer, which is sized
  // by it.
  while (emissionBacklog >= emissionInterval) {
    if (particleCount < static_cast<int>(particleLimit)) EmitOne();
    emissionBacklog -= emissionInterval;
  }
}

void KGlitter::EmitOne() {
  // Between 250 and 499 sparks in a row share one emitter position, from 40 to 619. The countdown
  // starts at 0, so the first spark picks a position.
  if (burstCountdown == 0) {
    burstCountdown = GameRand() % 250 + 250;
    emitterX = static_cast<float>(GameRand() % 580 + 40);
  }
  auto* particle = new GlitterParticle;
  // The birth is dated back to when the spark was due: at elapsed 300 with a backlog of 300 and an
  // interval of 100, three sparks are born at 0, 100 and 200, spaced out instead of stacked.
  particle->Reset(elapsed - emissionBacklog, emitterX);
  burstCountdown -= 1;
  AppendToChain(firstParticle, lastParticle, particle);
  particleCount += 1;
}

void KGlitter::MoveParticles(double viewBottom) {
  GlitterParticle* previous = nullptr;
  GlitterParticle* particle = firstParticle;
  while (particle != nullptr) {
    // Read before the spark can be dropped. After a drop, previous stays where it is, still the
    // last spark kept.
    GlitterParticle* next = particle->next;
    const double age = elapsed - particle->birthTime;
    const double y = particle->fallSpeed * age - kStartHeight;
    if (y > viewBottom) {
      DropFromChain(firstParticle, lastParticle, previous, particle);
      particleCount -= 1;
    } else {
      // m runs from 0 to 2 and wraps, so |1 − m| swings evenly from 1 to 0 and back; the phase
      // keeps neighbours out of step.
      const double m = std::fmod(age * particle->twinkleRate * 6.0 + particle->phase, 2.0);
      const double f = age < particle->lifetime ? age / particle->lifetime : 1.0;
      particle->y = static_cast<float>(y);
      // The fourth root puts most of the drift early: at f = 1/16 half the reach is already
      // covered.
      particle->x = static_cast<float>(particle->startX + particle->sidewaysReach * std::pow(f, 0.25));
      particle->color = GlitterColor(std::fabs(1.0 - m));
      previous = particle;
    }
    particle = next;
  }
}

KGlitterDirect3D::~KGlitterDirect3D() { delete vertexBuffer; }

KGError KGlitterDirect3D::Init(KGCustomObjectInitData* data) {
  const KGError error = KGlitter::Init(data);
  if (error.IsError()) return error;
  // Comes after the base Init, which reads particleLimit from the record.
  vertexBuffer = EffectObjects(GetEngine())->CreateVertexBuffer(particleLimit, KPointVertexFormat,
                                                                 sizeof(KPointVertex), false,
                                                                 D3DUSAGE_DYNAMIC | D3DUSAGE_POINTS, nullptr);
  if (vertexBuffer == nullptr) return KGError("Failure to Create Glitter Vertex Buffer");
  return KGError();
}

bool KGlitterDirect3D::WriteParticles() {
  KGDirect3DObjects* objects = EffectObjects(GetEngine());
  auto* vertices = static_cast<KPointVertex*>(objects->LockVertexBuffer(vertexBuffer, 0));
  if (vertices == nullptr) return false;
  for (const GlitterParticle* particle = firstParticle; particle != nullptr; particle = particle->next) {
    *vertices++ = KPointVertex{particle->x, particle->y, 0.0f, particle->color};
  }
  objects->UnlockVertexBuffer(vertexBuffer);
  return true;
}

void KGlitterDirect3D::SetStates() const {
  IDirect3DDevice9* device = EffectDevice(GetEngine());
  // Render states are passed as 32-bit integers, so the float goes over as its bit pattern.
  device->SetRenderState(D3DRS_POINTSIZE, FloatBits(1.0f));
  device->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  SetWorldTranslation(device, 0.0f, 0.0f);
}

bool KGlitterDirect3D::Draw() {
  if (!Update() || !WriteParticles()) return false;
  EffectObjects(GetEngine())->SetVBuffer(0, vertexBuffer);
  SetStates();
  EffectDevice(GetEngine())->DrawPrimitive(D3DPT_POINTLIST, 0, static_cast<UINT>(particleCount));
  return true;
}
