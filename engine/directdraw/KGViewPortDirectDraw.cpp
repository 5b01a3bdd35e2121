/*
 * Keeps the viewport's screen rectangle inside a GDI region block: the constructor has GDI fill in
 * a well-formed one-rectangle block, and ViewPortChanged later overwrites that rectangle in place.
 * If the allocation failed the block stays null, updates are dropped and GetClipRectangle returns
 * an empty rectangle.
 */
#include "engine/directdraw/KGViewPortDirectDraw.h"

#include <cstring>
#include <new>

#include "platform/win_gdi.h"

// The header keeps the bounding rectangle of its making: the clipper reads
// only the rectangle that follows it.
KGViewPortDirectDraw::KGViewPortDirectDraw(KGraphicsEngine* engine, int id)
    : KGBoundObjectBase(engine), KGViewPort(engine, id), KGBoundObjectBaseDirectDraw(engine) {
  const RECT unit{0, 0, 1, 1};
  HRGN region = CreateRectRgnIndirect(&unit);
  // With a null buffer GetRegionData only returns the byte count it needs, which sizes the block
  // for the second call.
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  clipRegion_ = static_cast<RGNDATA*>(::operator new(bytes, std::nothrow));
  if (clipRegion_ != nullptr) GetRegionData(region, bytes, clipRegion_);
  DeleteObject(region);
}

KGViewPortDirectDraw::~KGViewPortDirectDraw() {
  DeleteBoundObjects();
  ::operator delete(clipRegion_);
}

RECT* KGViewPortDirectDraw::ClipRectangle() const {
  return clipRegion_ == nullptr ? nullptr : reinterpret_cast<RECT*>(clipRegion_->Buffer);
}

RECT KGViewPortDirectDraw::GetClipRectangle() const {
  RECT area{0, 0, 0, 0};
  if (const RECT* stored = ClipRectangle()) std::memcpy(&area, stored, sizeof area);
  return area;
}

void KGViewPortDirectDraw::ViewPortChanged() {
  if (RECT* stored = ClipRectangle()) std::memcpy(stored, &screen, sizeof screen);
}
