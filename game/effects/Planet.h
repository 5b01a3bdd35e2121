// The planet: a rotating textured sphere rendered each frame into a texture
// of its own, tinted by an overlay pass, and shown through a mask at the
// right edge of the screen, sliding slowly as the view climbs.
#pragma once

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DVertexBuffer;

// The sphere's turn in radians at an engine time: once every 21.6 seconds.
float PlanetAngle(unsigned int tick);
// Where the quad's top edge lies for a view top of the level's primary layer.
float PlanetQuadTop(double viewTop);

class KJupiter : public KGCustomObject {
 public:
  KJupiter(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  ~KJupiter() override;
  KJupiter(const KJupiter&) = delete;
  KJupiter& operator=(const KJupiter&) = delete;

  bool Draw() override;

  KGDirect3DVertexBuffer* quadBuffer = nullptr;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  bool FillQuad();
  void RenderSphere(IDirect3DSurface9* target);
  void DrawSphereAndOverlay();
  void DrawFinalPass();
};

using KJupiterType = KEffectCreatorType<KJupiter>;
