// The maker's logo of the opening screen: the letters laid over a background
// strip that scrolls to the left, centred on the screen and faded as a whole
// by the fade level the logo screen writes.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"

class KGDirect3DTexture;
class KGDirect3DVertexBuffer;

class KLogoInitData : public KGCustomObjectInitData {
 public:
  // Bound to viewport 0 among its top objects, in front of all, visible.
  explicit KLogoInitData(float speed);

  float scrollSpeed;  // background-strip widths per millisecond
};

class KLogo : public KGCustomObject {
 public:
  float scrollSpeed = 0.0f;
  // Written by the logo screen every frame: 0 invisible, 255 the strip's own alpha.
  std::uint8_t fadeLevel = 0;

 protected:
  KLogo(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  KGError Init(KGCustomObjectInitData* data) override;
};

class KLogoDirect3D : public KLogo {
 public:
  KLogoDirect3D(KGraphicsEngine* engine, int typeId, int instanceId) : KLogo(engine, typeId, instanceId) {}
  ~KLogoDirect3D() override;
  KLogoDirect3D(const KLogoDirect3D&) = delete;
  KLogoDirect3D& operator=(const KLogoDirect3D&) = delete;

  bool Draw() override;
  // Writes the quad again while its buffer has lost its contents.
  bool FillVertices();

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  void SetStages() const;
  void SetTransforms() const;

  KGDirect3DVertexBuffer* vertexBuffer = nullptr;
  KGDirect3DTexture* lettersTexture = nullptr;
  KGDirect3DTexture* backgroundTexture = nullptr;
};

using KLogoDirect3DType = KEffectCreatorType<KLogoDirect3D>;

// The DirectDraw back end shows no logo: the object exists and draws nothing.
class KLogoDirectDraw : public KLogo {
 public:
  KLogoDirectDraw(KGraphicsEngine* engine, int typeId, int instanceId) : KLogo(engine, typeId, instanceId) {}
  bool Draw() override { return true; }
};

using KLogoDirectDrawType = KEffectCreatorType<KLogoDirectDraw>;
