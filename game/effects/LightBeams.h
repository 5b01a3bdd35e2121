// Light beams: thin additive triangles that fade in, shine and fade out on
// random cycles, each replaced by a new random beam when its cycle ends;
// hanging from the top of the view (KLightBeams) or radiating from a point
// of a layer (KLayerLightBeams).
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"

class KGDirect3DVertexBuffer;

struct KLightBeam {
  // From the top: the wide end's place across the view (0 to 1); radiating:
  // the beam's direction in radians.
  float place;
  // From the top: half the wide end's width as a part of the view's width;
  // radiating: the full width in world units.
  float width;
  // From the top: the height as a part of the view's height; radiating: the
  // length in world units.
  float length;
  std::uint32_t period;
  double time;  // negative while the beam waits dark
  std::uint8_t peak;
};

// The beam's grey this frame, as a diffuse colour without alpha.
std::uint32_t BeamDiffuse(const KLightBeam& beam);

// What both kinds of beams keep: the clock, the beams and their triangles.
class KBeamSet : public KGCustomObject {
 public:
  ~KBeamSet() override;
  KBeamSet(const KBeamSet&) = delete;
  KBeamSet& operator=(const KBeamSet&) = delete;

  double elapsed = 0.0;
  double lastTime = -1.0;
  int beamCount = 0;
  KGDirect3DVertexBuffer* vertexBuffer = nullptr;
  KLightBeam* beams = nullptr;

 protected:
  KBeamSet(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  // The buffer of three vertices a beam and the beams, not yet reset.
  KGError CreateBeams(int count);
  void TakeFrameTime();
};

class KLightBeams : public KBeamSet {
 public:
  KLightBeams(KGraphicsEngine* engine, int typeId, int instanceId) : KBeamSet(engine, typeId, instanceId) {}

  bool Draw() override;

  double timeScale = 1.0;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  static void ResetBeam(KLightBeam& beam);
  bool UpdateBeams();
};

class KLayerLightBeams : public KBeamSet {
 public:
  KLayerLightBeams(KGraphicsEngine* engine, int typeId, int instanceId) : KBeamSet(engine, typeId, instanceId) {}

  bool Draw() override;

  int cameraLayerId = 0;
  int centreX = 0;
  int centreY = 0;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  static void ResetBeam(KLightBeam& beam);
  bool UpdateBeams();
};

using KLightBeamsType = KEffectCreatorType<KLightBeams>;
using KLayerLightBeamsType = KEffectCreatorType<KLayerLightBeams>;
