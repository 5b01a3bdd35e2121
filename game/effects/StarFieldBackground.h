// The glow behind a group of star fields: rendered once from the fields in
// one colour into a target of its own, blurred into a texture, optionally
// with the sharp stars baked on top, then drawn opaque every frame, scrolled
// with the first field and tiled where that field repeats.
#pragma once

#include <cstdint>

#include "engine/core/KGCustomObject.h"
#include "engine/templates/KTVectorP.h"
#include "game/effects/EffectTypes.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DTexture;
class KGDirect3DVertexBuffer;
class KStarField;

class KStarFieldBackground : public KGCustomObject {
 public:
  KStarFieldBackground(KGraphicsEngine* engine, int typeId, int instanceId)
      : KGCustomObject(engine, typeId, instanceId) {}
  ~KStarFieldBackground() override;
  KStarFieldBackground(const KStarFieldBackground&) = delete;
  KStarFieldBackground& operator=(const KStarFieldBackground&) = delete;

  bool Draw() override;
  bool MaintainTexture();
  bool BlurTexture(KGraphicsEngine* engine, int radius, KGDirect3DTexture* source, KGDirect3DTexture** destination);
  bool CopyRenderTarget(IDirect3DSurface9* surface, KGDirect3DTexture* target);

  KGDirect3DVertexBuffer* vertexBuffer = nullptr;
  KGDirect3DTexture* texture = nullptr;
  KTVectorP<KStarField*>* starFields = nullptr;
  std::uint32_t glowColor = 0;
  bool bakeStars = false;
  int vertexCapacity = 0;

 protected:
  KGError Init(KGCustomObjectInitData* data) override;

 private:
  KStarField* First() const { return starFields->items[0]; }
  KGError CheckAndKeepStarFields(const KTVectorP<KStarField*>* list);
  void RenderGlow();
  bool BakeStars(KGDirect3DTexture* glow, IDirect3DSurface9* target);
  void DrawStarFieldsUnscrolled(std::uint32_t color, bool hide);
  bool FillTiles(int across, int down, int needed);
  void SetStages() const;
};

using KStarFieldBackgroundType = KEffectCreatorType<KStarFieldBackground>;
