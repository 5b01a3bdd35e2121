// Viewports: the screen rectangle and how it follows the resolution, the
// camera and its confinement to the level, clipping, the isometric view
// quad, drawing, and the tile queries by screen position.
#include "engine/core/KGViewPort.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"

// Sets the viewport up afresh without a level; the confinement border and automatic confinement
// keep their values. The screen size must be stored before ValidateBoundingBox, which clips
// against it, and the edge distances are taken from the clipped rectangle.
void KGViewPort::Set(RECT rect, int width, int height, bool iso) {
  tilt = 30.0;
  turn = 45.0;
  marginX = marginY = 0;
  isometric = iso;
  designScreenWidth = screenWidth = width;
  designScreenHeight = screenHeight = height;
  ValidateBoundingBox(&rect);
  design = rect;
  screen = rect;
  for (auto& type : edgeTypes) type = KGEdgeKeepDistance;
  cameraX = cameraY = 0.0;
  zoom = 1.0;
  UpdateViewSize();
  // Left and top are measured from 0, right and bottom from the screen size. A right edge of 639
  // on a 640 wide screen is kept as -1, which EdgeFor turns into 799 at a width of 800.
  edgeDistances[KGEdgeLeft] = rect.left;
  edgeDistances[KGEdgeTop] = rect.top;
  edgeDistances[KGEdgeRight] = rect.right - width;
  edgeDistances[KGEdgeBottom] = rect.bottom - height;
  level = nullptr;
  visible = true;
  ViewPortChanged();
}

// Must follow each change of the screen rectangle, because clipping and confinement use these
// sizes. Right and bottom are inclusive, hence the 1: edges 0 and 639 give a width of 640.
void KGViewPort::UpdateViewSize() {
  viewWidth = screen.right - screen.left + 1;
  viewHeight = screen.bottom - screen.top + 1;
  halfViewWidth = 0.5f * static_cast<float>(viewWidth);
  halfViewHeight = 0.5f * static_cast<float>(viewHeight);
}

// A rectangle that touches the screen is cut to it; one wholly outside collapses to zeros, which
// UpdateViewSize still measures as 1 by 1.
void KGViewPort::ValidateBoundingBox(RECT* rect) const {
  if (rect->left < screenWidth && rect->top < screenHeight && rect->right >= 0 && rect->bottom >= 0) {
    rect->left = std::max<LONG>(rect->left, 0);
    rect->top = std::max<LONG>(rect->top, 0);
    rect->right = std::min<LONG>(rect->right, screenWidth);
    rect->bottom = std::min<LONG>(rect->bottom, screenHeight);
  } else {
    *rect = RECT{0, 0, 0, 0};
  }
}

void KGViewPort::Move(int left, int top) {
  // The plain difference without the 1, so adding it to the new left gives an inclusive right edge
  // again.
  const LONG width = screen.right - screen.left;
  const LONG height = screen.bottom - screen.top;
  screen = RECT{left, top, left + width, top + height};
  ValidateBoundingBox(&screen);
  UpdateViewSize();
  ViewPortChanged();
}

namespace {

// Places one edge for a new resolution. The caller passes size 0 for left and top, whose distance
// counts from 0. Scaling cuts off the fraction: a design edge of 639 at a scale of 1.25 gives
// 798.75 and so 798.
LONG EdgeFor(KGViewPortEdgeType type, LONG current, int distance, int size, LONG designValue, double scale) {
  switch (type) {
    case KGEdgeKeepDistance:
      return distance + size;
    case KGEdgeScale:
      return static_cast<LONG>(designValue * scale);
    default:
      return current;
  }
}

}  // namespace

bool KGViewPort::SetCurrentResolution(int width, int height) {
  if (width == screenWidth && height == screenHeight) return false;
  screenWidth = width;
  screenHeight = height;
  // The ratio is taken against the design resolution, not the previous one, so rounding does not
  // build up over several changes. Set must have stored a design size other than 0 before.
  const double sx = static_cast<double>(width) / designScreenWidth;
  const double sy = static_cast<double>(height) / designScreenHeight;
  screen.left = EdgeFor(edgeTypes[KGEdgeLeft], screen.left, edgeDistances[KGEdgeLeft], 0, design.left, sx);
  screen.top = EdgeFor(edgeTypes[KGEdgeTop], screen.top, edgeDistances[KGEdgeTop], 0, design.top, sy);
  screen.right = EdgeFor(edgeTypes[KGEdgeRight], screen.right, edgeDistances[KGEdgeRight], width, design.right, sx);
  screen.bottom =
      EdgeFor(edgeTypes[KGEdgeBottom], screen.bottom, edgeDistances[KGEdgeBottom], height, design.bottom, sy);
  ValidateBoundingBox(&screen);
  UpdateViewSize();
  ViewPortChanged();
  return true;
}

bool KGViewPort::SetCameraPos(double x, double y) {
  if (level == nullptr) return false;
  cameraX = x;
  cameraY = y;
  ConfineCamera();
  // Told only after confinement, so the level reads the final camera position. Scroll leaves this
  // call out.
  level->CameraMoved(this);
  return true;
}

bool KGViewPort::Scroll(double dx, double dy) {
  if (level == nullptr) return false;
  cameraX += dx;
  cameraY += dy;
  ConfineCamera();
  return true;
}

void KGViewPort::SetLevelWrapping(bool horz, bool vert) {
  if (level != nullptr) level->SetWrapping(horz, vert);
}

// A level whose primary layer was deleted has nothing to confine to.
void KGViewPort::ConfineCamera() {
  if (!autoConfine || level == nullptr) return;
  KGLayer* primary = level->GetLayerPrimary();
  if (primary == nullptr) return;
  const double w = primary->GetPixelWidth();
  const double h = primary->GetPixelHeight();
  // A wrapping axis has no end to stop at, so the camera is confined only on axes that do not
  // wrap.
  if (!primary->GetHorzWrapping()) {
    if (isometric) {
      primary->RecomputeView(this);
    } else {
      cameraX = std::max(cameraX, static_cast<double>(confinement.left));
      // The far side is checked last and wins when the view is wider than the level: with no
      // border, a level of 320 and a view of 640 put the camera at -320. A level of 1000 stops it
      // at 360.
      if (cameraX + viewWidth > w + confinement.right) cameraX = w + confinement.right - viewWidth;
    }
  }
  if (!primary->GetVertWrapping()) {
    if (isometric) {
      ConfineIsometricY(primary, confinement.top, h + confinement.bottom);
    } else {
      cameraY = std::max(cameraY, static_cast<double>(confinement.top));
      if (cameraY + viewHeight > h + confinement.bottom) cameraY = h + confinement.bottom - viewHeight;
    }
  }
}

// Finds how far the corners of the layer's view quad reach past the top and bottom limits, then
// shifts the camera back by that much. Both overshoots start at 0, so a quad within the limits
// moves nothing.
void KGViewPort::ConfineIsometricY(KGLayer* primary, double top, double bottom) {
  primary->RecomputeView(this);
  double above = 0.0;
  double below = 0.0;
  for (const auto& corner : primary->quad) {
    above = std::min(above, corner.y - top);
    below = std::max(below, corner.y - bottom);
  }
  if (above != 0.0) {
    // The overshoot is negative here, so subtracting moves the camera down: a corner at -12 with a
    // top of 0 adds 12. The layer's view is recomputed to match the moved camera.
    cameraY -= above;
    primary->RecomputeView(this);
  }
  if (below != 0.0) {
    cameraY -= below;
    primary->RecomputeView(this);
  }
}

// Both ends count as inside, since right and bottom are the last pixels. The level check comes
// along so that the callers below can use the level without testing it.
bool KGViewPort::ValidateScreenCoords(int x, int y) const {
  return level != nullptr && screen.left <= x && x <= screen.right && screen.top <= y && y <= screen.bottom;
}

namespace {

// Cuts one axis of a block to 0 up to limit. Position -5, size 20 and source 0 become 0, 15 and 5:
// what is cut in front is skipped in the source too. An overhang at the far end only shortens the
// size.
bool ClipAxis(int* position, int* size, int* source, int limit) {
  if (*position < 0) {
    if (*position <= -*size) return false;
    *source -= *position;
    *size += *position;
    *position = 0;
  }
  const int overhang = *position + *size - limit;
  if (overhang > 0) {
    if (overhang >= *size) return false;
    *size -= overhang;
  }
  return true;
}

}  // namespace

// The values are good only on true: if x was cut and y then proves to be outside, the changes to x
// remain.
bool KGViewPort::ClipViewPortCoords(int* x, int* y, int* width, int* height, int* sourceX, int* sourceY) const {
  return ClipAxis(x, width, sourceX, viewWidth) && ClipAxis(y, height, sourceY, viewHeight);
}

bool KGViewPort::ClipScreenCoords(int* x, int* y, int* width, int* height, int* sourceX, int* sourceY) const {
  *x -= screen.left;
  *y -= screen.top;
  // The result is held so that x and y return to screen coordinates on failure as well.
  const bool visibleBlock = ClipViewPortCoords(x, y, width, height, sourceX, sourceY);
  *x += screen.left;
  *y += screen.top;
  return visibleBlock;
}

void KGViewPort::ComputeIsoViewQuad(KTPoint<double>* corners, KGPointReal center, unsigned int width,
                                    unsigned int height, double zoomFactor, bool margins) const {
  const double w = width == 0 ? viewWidth : width;
  const double h = height == 0 ? viewHeight : height;
  const double z = zoomFactor == 0.0 ? zoom : zoomFactor;
  // Zoom divides the extent, so a zoom of 2 covers half the width. The margins are added
  // afterwards and are not scaled by it.
  const double hw = w * 0.5 / z;
  const double hh = h * 0.5 / z;
  const double mx = margins ? marginX : 0.0;
  const double my = margins ? marginY : 0.0;
  const KTPoint<double> unturned[4] = {
      {-hw - mx, -hh - my}, {hw + mx, -hh - my}, {hw + mx, hh + my}, {-hw - mx, hh + my}};
  // The tilt is taken from 90 degrees: 30 gives 60, whose cosine of 0.5 doubles the height of the
  // quad. A tilt near 0 brings the divisor below close to 0.
  const double a = (90.0 - tilt) / 180.0 * std::numbers::pi;
  const double r = std::numbers::pi * (turn / -180.0);
  for (int i = 0; i < 4; ++i) {
    const double x = unturned[i].x;
    const double y = unturned[i].y / std::cos(a);
    corners[i] = KTPoint<double>(std::cos(r) * x - std::sin(r) * y + center.x, std::sin(r) * x + std::cos(r) * y + center.y);
  }
}

KGError KGViewPort::Draw() {
  if (!visible) return KGError();
  KGraphicsEngine* engine = GetBoundEngine();
  engine->SetCurrentViewPort(this);
  engine->DrawingViewport(id);
  DrawObjects(false);
  engine->SetCurrentLevel(level);
  // An error from the level does not end the drawing: the second batch of objects still follows
  // and the engine's current viewport is cleared before the error is returned.
  KGError error;
  if (level != nullptr) error = level->Draw(id);
  engine->SetCurrentLevel(nullptr);
  engine->SetCurrentLayer(nullptr);
  DrawObjects(true);
  engine->SetCurrentViewPort(nullptr);
  return error;
}

KTPoint<int> KGViewPort::GetTileCoordsByScreen(int x, int y, int layer) {
  if (!ValidateScreenCoords(x, y)) return KTPoint<int>(-1, -1);
  return level->GetTileCoordsByView(this, x - screen.left, y - screen.top, layer);
}

std::uint16_t KGViewPort::GetTileIDByScreen(int x, int y, int layer, int* column, int* row) {
  if (!ValidateScreenCoords(x, y)) return 0xFFFF;
  return level->GetTileIDByView(this, x - screen.left, y - screen.top, layer, column, row);
}

bool KGViewPort::SetTileIDByScreen(std::uint16_t tileId, int x, int y, int layer) {
  if (!ValidateScreenCoords(x, y)) return false;
  return level->SetTileIDByView(tileId, this, x - screen.left, y - screen.top, layer);
}

// True only says that the point lies in the viewport and a level is shown. Either output may be
// null, and both stay untouched on false.
bool KGViewPort::GetTileXY(int x, int y, int layer, int* column, int* row) {
  if (!ValidateScreenCoords(x, y)) return false;
  const KTPoint<int> tile = GetTileCoordsByScreen(x, y, layer);
  if (column != nullptr) *column = tile.x;
  if (row != nullptr) *row = tile.y;
  return true;
}

// Takes the cell directly, so neither the camera nor the screen rectangle matters. A missing level
// or layer gives 0xFFFF, the same value as an empty cell.
std::uint16_t KGViewPort::GetTileIDByTile(int column, int row, int layer) {
  KGLayer* found = level != nullptr ? level->GetLayer(layer) : nullptr;
  return found != nullptr ? found->GetTileIDByTile(column, row) : 0xFFFF;
}

bool KGViewPort::SetTileIDByTile(std::uint16_t tileId, int column, int row, int layer) {
  KGLayer* found = level != nullptr ? level->GetLayer(layer) : nullptr;
  return found != nullptr && found->SetTileIDByTile(tileId, column, row);
}
