// The screen tint: one colour over the whole viewport it is bound to, at an
// alpha the screens fade. The Direct3D class draws the engine's unit quad in
// the tint's colour; the DirectDraw class blends it into the frame buffer.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "game/effects/EffectTypes.h"

class KScreenTintInitData : public KGCustomObjectInitData {
 public:
  // Bound to the viewport behind the level's top objects, hidden.
  KScreenTintInitData(std::uint32_t viewPort, int z, std::uint32_t tintColor, std::uint8_t tintAlpha);

  std::uint32_t color;  // 0x00RRGGBB
  std::uint8_t alpha;
};

class KScreenTint : public KGCustomObject {
 public:
  // The screens write the alpha directly and show the tint while it is not 0.
  std::uint32_t color = 0;
  std::uint8_t alpha = 0;

 protected:
  KScreenTint(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  KGError Init(KGCustomObjectInitData* data) override;
};

class KScreenTintDirect3D : public KScreenTint {
 public:
  KScreenTintDirect3D(KGraphicsEngine* engine, int typeId, int instanceId) : KScreenTint(engine, typeId, instanceId) {}
  bool Draw() override;

 private:
  void SetStages() const;
};

using KScreenTintDirect3DType = KEffectCreatorType<KScreenTintDirect3D>;

// Blends the colour into the locked frame over the current viewport.
class KScreenTintDirectDraw : public KScreenTint {
 public:
  KScreenTintDirectDraw(KGraphicsEngine* engine, int typeId, int instanceId)
      : KScreenTint(engine, typeId, instanceId) {}
  bool Draw() override;
};

using KScreenTintDirectDrawType = KEffectCreatorType<KScreenTintDirectDraw>;

struct TintArea {
  int x;
  int y;
  int width;
  int height;
};

// Blends the colour into every 32-bit pixel of the area, each byte as
// min(65535, old × (255 − alpha) + colour byte × alpha) >> 8. False, with
// nothing drawn, when the area is narrower than 2 pixels or has no rows.
bool BlendTintIntoFrame(std::uint8_t* pixels, int pitch, TintArea area, std::uint32_t color, std::uint8_t alpha);
