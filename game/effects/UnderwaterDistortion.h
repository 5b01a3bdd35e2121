// Underwater distortion: a capture object redirects everything drawn after it
// into a screen-sized texture, and its apply object draws that texture back
// through a scrolling bump map, so that what lies between them wobbles.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DTexture;
class KGDirect3DVertexBuffer;

// What a capture hands to its apply object.
struct KUnderwaterCapture {
  IDirect3DSurface9* savedTarget = nullptr;
  IDirect3DSurface9* captureSurface = nullptr;
  D3DMATRIX savedProjection{};
  D3DVIEWPORT9 savedViewport{};
  bool capturing = false;

  // Gives back the two surfaces it holds.
  void ReleaseSurfaces();
};

// The bump map's (du, dv) at a texel for a wave count.
struct BumpTexel {
  std::int8_t du;
  std::int8_t dv;
};
BumpTexel UnderwaterBumpTexel(int x, int y, int waveCount);
// The smallest power of two, at least 2, not below the size.
int UnderwaterTextureSize(int size);
// The quad's first-set v offset for the scroll and the camera.
double UnderwaterScroll(double scrollSpeed, int waveCount, double accumulated, double cameraY, int viewHeight);

class KUnderwaterDistortion : public KGCustomObject {
 public:
  KUnderwaterDistortion(KGraphicsEngine* engine, int typeId, int instanceId)
      : KGCustomObject(engine, typeId, instanceId) {}
  ~KUnderwaterDistortion() override;
  KUnderwaterDistortion(const KUnderwaterDistortion&) = delete;
  KUnderwaterDistortion& operator=(const KUnderwaterDistortion&) = delete;

  bool Draw() override;
  bool FillQuad();
  bool FillBumpMap();

  bool capture = true;
  KGDirect3DVertexBuffer* quadBuffer = nullptr;
  KGDirect3DTexture* bumpTexture = nullptr;
  KGDirect3DTexture* backgroundTexture = nullptr;
  KUnderwaterCapture* shared = nullptr;
  bool ownsBumpTexture = false;
  bool ownsBackgroundTexture = false;
  bool ownsShared = false;
  double accumulatedTime = 0.0;
  double lastTime = -1.0;
  int waveCount = 1;
  double scrollSpeed = 0.0;
  int cameraLayerId = 0;
  int textureWidth = 0;
  int textureHeight = 0;
  std::uint32_t clearColor = 0;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  KGError TakeBumpTexture(KGCustomObjectInitData* data);
  bool DrawCapture();
  bool DrawApply();
  void EndEarlierCapture();
  void RestoreFromBlock();
  void SetApplyStages() const;
};

using KUnderwaterDistortionType = KEffectCreatorType<KUnderwaterDistortion>;
