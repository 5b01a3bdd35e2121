// Sprite instances of the DirectDraw engine: the factories and the drawing
// of item instances, unturned through the blitter, turned through a
// nearest-pixel inverse mapping.
#include "engine/directdraw/KGSpriteInstanceDirectDraw.h"

#include <cmath>
#include <new>

#include "engine/core/KGLevel.h"
#include "engine/core/KGViewPort.h"
#include "engine/directdraw/KGBufferBlit.h"
#include "engine/directdraw/KGSpriteDirectDraw.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"
#include "engine/templates/KGeometry.h"

namespace {

// Turns closer to 0 than this (either way round) are drawn unturned.
constexpr float kLeastTurn = 0.002f;
// Two pi less kLeastTurn in single precision, so a turn of 6.282, just short of the full circle,
// counts as unturned like 0.001.
constexpr float kMostTurn = 6.281185150146484f;

// The item's box relative to its anchor, in whole pixels.
struct ItemBox {
  int left;
  int top;
  int right;
  int bottom;
  int width;
  int height;
};

// Edges are inclusive, hence the + 1: 0 to 31 is 32 wide. The size is truncated from the exact
// difference, not from the truncated edges, so 0.6 to 10.5 has edges 0 and 10 but width 10.
ItemBox BoxOf(const KRect& box) {
  return ItemBox{TruncateToPixel(box.left),
                 TruncateToPixel(box.top),
                 TruncateToPixel(box.right),
                 TruncateToPixel(box.bottom),
                 TruncateToPixel(box.right - box.left + 1.0),
                 TruncateToPixel(box.bottom - box.top + 1.0)};
}

// Pixels are 4 bytes. The row offset is widened before the multiplication, so it does not overflow
// int on a large surface.
std::uint32_t ReadPixel(const std::uint8_t* pixels, int pitch, int x, int y) {
  return *reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch + 4 * x);
}

std::uint32_t& PixelAt(std::uint8_t* pixels, int pitch, int x, int y) {
  return *reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch + 4 * x);
}

}  // namespace

KGSpriteInstancesDirectDraw::KGSpriteInstancesDirectDraw(KGraphicsEngine* engine) : KGSpriteInstances(engine) {}

KGSpriteInstance* KGSpriteInstancesDirectDraw::CreateSpriteInstance(int instanceId, int spriteObjectId) {
  return new (std::nothrow) KGSpriteInstanceDirectDraw(engine_, instanceId, spriteObjectId);
}

KGSpriteInstanceDirectDraw::KGSpriteInstanceDirectDraw(KGraphicsEngine* engine, int instanceId, int spriteObjectId)
    : KGSpriteInstance(engine, instanceId, spriteObjectId) {}

KGSpriteItemInstance* KGSpriteInstanceDirectDraw::CreateSpriteItemInstance(KGSpriteObjectItem* item) {
  return new (std::nothrow) KGSpriteItemInstanceDirectDraw(GetEngine(), item, this);
}

KGSpriteItemInstanceDirectDraw::KGSpriteItemInstanceDirectDraw(KGraphicsEngine* engine, KGSpriteObjectItem* item,
                                                               KGSpriteInstance* owner)
    : KGSpriteItemInstance(engine, item, owner) {}

KGraphicsEngineDirectDraw* KGSpriteItemInstanceDirectDraw::DDEngine() const {
  return static_cast<KGraphicsEngineDirectDraw*>(GetEngine());
}

// The arithmetic is in double precision from single-precision sine and
// cosine, the source position advancing by additions along rows and columns.
void KGSpriteItemInstanceDirectDraw::DDRotBlit(const std::uint8_t* source, int sourcePitch, std::uint8_t* destination,
                                               int destinationPitch, int width, int height, int originX, int originY,
                                               int clipWidth, int clipHeight, int anchorX, int anchorY, float angle,
                                               bool flip, int boxLeft, int boxTop, int boxRight, int boxBottom) {
  const double cs = static_cast<float>(std::cos(static_cast<double>(angle)));
  const double sn = static_cast<float>(std::sin(static_cast<double>(angle)));
  // Mirroring walks the source the other way along a row, so the per-column steps change sign
  // while the per-row steps stay as they are.
  const double columnCos = flip ? -cs : cs;
  const double columnSin = flip ? -sn : sn;
  const int x0 = boxLeft + anchorX;
  const int y0 = boxTop + anchorY;
  const int x1 = boxRight + anchorX;
  const int y1 = boxBottom + anchorY;
  if (x1 < 0 || y1 < 0 || x0 >= clipWidth || y0 >= clipHeight) return;
  // The half pixel samples at pixel centres. Unflipped, u and v are the distances from the anchor
  // to the centre of the box's first pixel: boxLeft -16 gives u = -15.5.
  const double u = flip ? anchorX - x0 - 0.5 : x0 - anchorX + 0.5;
  const double v = y0 - anchorY + 0.5;
  // The inverse rotation finds a source position for each destination pixel, so the turned picture
  // gets no holes. At a quarter turn it becomes x = originX + v, y = originY - u: a pixel to the
  // right of the anchor reads from above the origin, a clockwise turn on screen.
  double rowX = u * cs + v * sn + originX;
  double rowY = v * cs - u * sn + originY;
  for (int j = y0; j <= y1; ++j) {
    double sx = rowX;
    double sy = rowY;
    for (int i = x0; i <= x1; ++i) {
      // Clipped pixels are skipped here and not by shortening the loops, because sx and sy must
      // advance across them too. The tests against 0.0 come before the casts, which would turn
      // -0.5 into 0.
      if (i >= 0 && i < clipWidth && j >= 0 && j < clipHeight && sx >= 0.0 && sx < width && sy >= 0.0 &&
          sy < height) {
        const std::uint32_t pixel = ReadPixel(source, sourcePitch, static_cast<int>(sx), static_cast<int>(sy));
        // The top byte takes no part in the key test, yet it is copied with the rest of the pixel.
        if ((pixel & 0x00FFFFFFu) != 0) PixelAt(destination, destinationPitch, i, j) = pixel;
      }
      sx += columnCos;
      sy -= columnSin;
    }
    rowX += sn;
    rowY += cs;
  }
}

bool KGSpriteItemInstanceDirectDraw::Draw() {
  if (!KGSpriteItemInstance::Draw()) return false;
  const KGSpriteItemState state = CurState;
  KGraphicsEngineDirectDraw* ddEngine = DDEngine();
  KGLayer* layer = GetLayer();
  const KGViewPort* viewPort = ddEngine->GetCurrentViewPort();
  const DDSURFACEDESC2* frame = ddEngine->GetFrameBuffer();
  if (layer == nullptr || viewPort == nullptr || frame == nullptr) return false;
  const auto& sprite = *static_cast<const KGSpriteDirectDraw*>(state.GetSSSprite());
  const DDSURFACEDESC2* sheet = ddEngine->LockSpriteSurface(sprite.GetSurface());
  if (sheet == nullptr) return false;
  const ItemBox box = BoxOf(*state.GetSSBoundingBox());
  // The box's edge is placed by the layer and the anchor keeps its distance
  // to it, so a wrapping layer places the whole box by one decision.
  const std::int64_t px =
      std::int64_t{layer->ViewportizeX(TruncateToPixel(static_cast<float>(box.left) + state.GetSSLX()), box.width)} -
      box.left;
  const std::int64_t py =
      std::int64_t{layer->ViewportizeY(TruncateToPixel(static_cast<float>(box.top) + state.GetSSLY()), box.height)} -
      box.top;
  const float angle = NormalizeRadians(state.GetSSModRadians());
  const RECT& screen = viewPort->screen;
  if (angle <= kLeastTurn || angle >= kMostTurn) {
    const bool flip = state.GetSSHorzFlip();
    KGBufferBlitSource picture;
    picture.pixels = sheet->lpSurface;
    picture.pitch = sheet->lPitch;
    picture.x = sprite.GetX();
    picture.y = sprite.GetY();
    picture.width = sprite.GetWidth();
    picture.height = sprite.GetHeight();
    picture.horizontalMirror = flip;
    picture.colourKey = true;
    picture.translucency = 255u - state.GetSSAlphaValue();
    picture.perPixelAlpha = sprite.GetSurface()->perPixelAlpha;
    // Mirroring moves the origin column: in a picture 32 wide, origin 10 lands at column 32 - 10 -
    // 1 = 21 from the left.
    const int originX = flip ? sprite.GetWidth() - sprite.GetOriginX() - 1 : sprite.GetOriginX();
    BlitIntoBuffer(*frame, ClampToPixelRange(screen.left + px - originX),
                   ClampToPixelRange(screen.top + py - sprite.GetOriginY()), screen, picture);
    return true;
  }
  // The turned copy is clipped by the part of the viewport inside the frame
  // buffer, its anchor measured from that part's top-left.
  RECT area = screen;
  // Lying wholly outside the visible area is not a failure: true is returned, here and below.
  if (!IntersectInclusive(&area, BufferArea(*frame))) return true;
  // If the viewport starts at -10 the visible area starts at 0, and px 50 becomes anchor 40.
  const std::int64_t anchorX = px + screen.left - area.left;
  const std::int64_t anchorY = py + screen.top - area.top;
  const int clipWidth = area.right - area.left + 1;
  const int clipHeight = area.bottom - area.top + 1;
  // This test runs on the 64-bit values, so the anchors are known to be within reach of the clip
  // area before they are narrowed to int for DDRotBlit.
  if (anchorX + box.right < 0 || anchorY + box.bottom < 0 || anchorX + box.left >= clipWidth ||
      anchorY + box.top >= clipHeight)
    return true;
  const auto* sheetPixels = static_cast<const std::uint8_t*>(sheet->lpSurface);
  auto* framePixels = static_cast<std::uint8_t*>(frame->lpSurface);
  // Both pointers are moved to the corner DDRotBlit treats as (0, 0): the sprite's rectangle on
  // the sheet and the visible area in the frame. Its test of the source position against width and
  // height therefore keeps it off neighbouring pictures.
  DDRotBlit(sheetPixels + static_cast<std::ptrdiff_t>(sprite.GetY()) * sheet->lPitch + 4 * sprite.GetX(),
            sheet->lPitch, framePixels + static_cast<std::ptrdiff_t>(area.top) * frame->lPitch + 4 * area.left,
            frame->lPitch, sprite.GetWidth(), sprite.GetHeight(), sprite.GetOriginX(), sprite.GetOriginY(), clipWidth,
            clipHeight, static_cast<int>(anchorX), static_cast<int>(anchorY), angle, state.GetSSHorzFlip(), box.left,
            box.top, box.right, box.bottom);
  return true;
}
