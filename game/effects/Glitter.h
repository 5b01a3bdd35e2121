// Glitter: single-pixel sparks that fall from just above the screen in
// bursts from one emitter position each, drift sideways and twinkle between
// bright yellow and dark olive, emitted for a while after a start tick.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"

class KGDirect3DVertexBuffer;

struct GlitterParticle {
  // Draws a new spark born at `birth` near the emitter.
  void Reset(double birth, float emitterX);

  double birthTime = 0.0;
  double lifetime = 0.0;
  float startX = 0.0f;
  float fallSpeed = 0.0f;
  float sidewaysReach = 0.0f;
  float phase = 0.0f;
  float twinkleRate = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
  std::uint32_t color = 0;
  GlitterParticle* next = nullptr;
};

// The spark colour at a brightness of 0 (bright yellow) to 1 (dark olive).
std::uint32_t GlitterColor(double brightness);

class KGlitter : public KGCustomObject {
 public:
  ~KGlitter() override;
  KGlitter(const KGlitter&) = delete;
  KGlitter& operator=(const KGlitter&) = delete;

  // Advances emission and sparks; false before the start tick.
  bool Update();
  bool Draw() override { return Update(); }

  std::uint32_t startTick = 0;
  std::uint32_t emissionDuration = 0;
  double emissionInterval = 0.0;
  std::uint32_t particleLimit = 0;
  int particleCount = 0;
  GlitterParticle* firstParticle = nullptr;
  GlitterParticle* lastParticle = nullptr;
  double elapsed = 0.0;
  double step = 0.0;
  double previousElapsed = 0.0;
  double emissionBacklog = 0.0;
  int burstCountdown = 0;
  float emitterX = 0.0f;

 protected:
  KGlitter(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  void Emit();
  void EmitOne();
  void MoveParticles(double viewBottom);
};

class KGlitterDirect3D : public KGlitter {
 public:
  KGlitterDirect3D(KGraphicsEngine* engine, int typeId, int instanceId) : KGlitter(engine, typeId, instanceId) {}
  ~KGlitterDirect3D() override;

  bool Draw() override;

  KGDirect3DVertexBuffer* vertexBuffer = nullptr;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  bool WriteParticles();
  void SetStates() const;
};

using KGlitterDirect3DType = KEffectCreatorType<KGlitterDirect3D>;

// With DirectDraw the glitter is made and bound but never drawn.
class KGlitterDirectDraw : public KGlitter {
 public:
  KGlitterDirectDraw(KGraphicsEngine* engine, int typeId, int instanceId) : KGlitter(engine, typeId, instanceId) {}
  bool Draw() override { return true; }
};

using KGlitterDirectDrawType = KEffectCreatorType<KGlitterDirectDraw>;
