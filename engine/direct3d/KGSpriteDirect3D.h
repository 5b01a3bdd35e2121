// The sprite model on Direct3D: each sprite image a texture of its own, the
// factories of the instance manager and of instances, and item instances
// drawn as one textured, transformed unit quad each, with the draw-sprite
// hook able to take over or bracket any item's draw.
#pragma once

#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGSprites.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "platform/direct3d9/d3dx_math.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DObjects;
class KGLayer;
class KGraphicsEngineDirect3D;

class KGSpriteDirect3D : public KGSprite {
 public:
  KGSpriteDirect3D(KGraphicsEngineDirect3D* engine, int spriteId);
  ~KGSpriteDirect3D() override;

  // The rectangle is cut from the sprite surface of that id.
  bool Init(int surfaceId, int x, int y, int width, int height, int originX, int originY) override;

  IDirect3DTexture9* GetTexture() const { return texture_ != nullptr ? texture_->texture : nullptr; }
  // Its size may be larger than the image's: odd sizes are made even.
  KGDirect3DTexture* GetTextureWrapper() const { return texture_; }

 private:
  KGraphicsEngineDirect3D* d3dEngine_;
  KGDirect3DObjects* d3d_;
  KGDirect3DTexture* texture_ = nullptr;
};

class KGSpriteInstancesDirect3D : public KGSpriteInstances {
 public:
  explicit KGSpriteInstancesDirect3D(KGraphicsEngineDirect3D* engine);

 protected:
  KGSpriteInstance* CreateSpriteInstance(int instanceId, int spriteObjectId) override;
};

class KGSpriteInstanceDirect3D : public KGSpriteInstance {
 public:
  KGSpriteInstanceDirect3D(KGraphicsEngineDirect3D* engine, int instanceId, int spriteObjectId);

 protected:
  KGSpriteItemInstance* CreateSpriteItemInstance(KGSpriteObjectItem* item) override;
};

class KGSpriteItemInstanceDirect3D : public KGSpriteItemInstance {
 public:
  KGSpriteItemInstanceDirect3D(KGraphicsEngineDirect3D* engine, KGSpriteObjectItem* item, KGSpriteInstance* owner);

  // True when the quad was drawn, or when the hook drew the item and said so.
  bool Draw() override;

 private:
  // The quad's world transform for a state drawn with its origin at (px, py):
  // scaled, the origin moved to (0, 0), turned (the other way when flipped),
  // then placed.
  static D3DXMATRIX WorldMatrix(const KGSpriteItemState& state, const KGSpriteDirect3D& sprite, float px, float py);
  // False when the item's box lies wholly outside the viewport; else the
  // screen position of the sprite's origin.
  bool PlaceOnScreen(const KGSpriteItemState& state, KGLayer* layer, float* px, float* py) const;
  void SetDeviceStates(const KGSpriteItemState& state, const KGSpriteDirect3D& sprite, const D3DXMATRIX& world);

  KGraphicsEngineDirect3D* d3dEngine_;
};
