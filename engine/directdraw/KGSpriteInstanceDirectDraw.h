// The sprite-instance model on DirectDraw: the manager's and the instances'
// factories, and the item instances that put their current sprite picture
// into the frame buffer, through the blitter when unturned and through a
// nearest-pixel rotating copy otherwise. The picture is always drawn at its
// natural size: the scale only sizes the item's box.
#pragma once

#include <cstdint>

#include "engine/core/KGSpriteInstances.h"

class KGraphicsEngineDirectDraw;

class KGSpriteInstancesDirectDraw : public KGSpriteInstances {
 public:
  explicit KGSpriteInstancesDirectDraw(KGraphicsEngine* engine);

 protected:
  KGSpriteInstance* CreateSpriteInstance(int instanceId, int spriteObjectId) override;
};

// An instance has no picture of its own; its items draw.
class KGSpriteInstanceDirectDraw : public KGSpriteInstance {
 public:
  KGSpriteInstanceDirectDraw(KGraphicsEngine* engine, int instanceId, int spriteObjectId);

 protected:
  KGSpriteItemInstance* CreateSpriteItemInstance(KGSpriteObjectItem* item) override;
};

class KGSpriteItemInstanceDirectDraw : public KGSpriteItemInstance {
 public:
  KGSpriteItemInstanceDirectDraw(KGraphicsEngine* engine, KGSpriteObjectItem* item, KGSpriteInstance* owner);

  // False when nothing was drawn: hidden, no sprite, bound to no layer, no
  // current viewport, no frame being composed or the sheet not lockable.
  bool Draw() override;

 protected:
  // Every pixel of the box (relative to the anchor at (px, py) of the
  // destination, which is the clip area's top-left) takes the picture's pixel
  // it maps back onto, turned by `angle` about the origin (ox, oy) and, with
  // flip, mirrored about the anchor's column; pixels whose red, green and
  // blue are all 0 are left out.
  static void DDRotBlit(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                        int destinationPitch, int width, int height, int originX, int originY, int clipWidth,
                        int clipHeight, int anchorX, int anchorY, float angle, bool flip, int boxLeft, int boxTop,
                        int boxRight, int boxBottom);

 private:
  KGraphicsEngineDirectDraw* DDEngine() const;
};
