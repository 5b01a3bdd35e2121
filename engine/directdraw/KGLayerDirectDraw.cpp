// The DirectDraw layer pass: rows skipped by their used columns, cells walked
// with wrap at the layer's right and bottom edges, each tile page locked once
// per pass, the draw-tile hook offered every tile before it is copied, and
// tiles hidden by one front layer culled.
#include "engine/directdraw/KGLayerDirectDraw.h"

#include <new>

#include "engine/directdraw/KGBufferBlit.h"
#include "engine/directdraw/KGDrawTileInfoDD.h"
#include "engine/directdraw/KGLevelDirectDraw.h"
#include "engine/directdraw/KGTileSetDirectDraw.h"
#include "engine/directdraw/KGraphicsEngineDirectDraw.h"

namespace {

constexpr unsigned int kEmptyCell = 0xFFFF;

std::uint32_t SettingsWord(const KGLayer* layer) {
  const unsigned int* settings = layer->GetSettings();
  return settings != nullptr ? settings[0] : 0;
}

// Rounded toward minus infinity; a shift where the size is a power of two.
int TileIndex(int position, int size, bool powerOfTwo, int shift) {
  if (powerOfTwo) return position >> shift;
  const int quotient = position / size;
  return position % size != 0 && position < 0 ? quotient - 1 : quotient;
}

int WrapIndex(int index, int count) {
  const int remainder = index % count;
  return remainder < 0 ? remainder + count : remainder;
}

// The tile a cell shows now, or null for an empty cell.
KGTile* ShownTile(KGLayer* layer, unsigned int cell, std::uint16_t* shownId) {
  const unsigned int id = cell >> 16;
  *shownId = static_cast<std::uint16_t>(id);
  if (id == kEmptyCell) return nullptr;
  return layer->ComputeActualTile(layer->GetTileSet()->GetTile(static_cast<int>(id)), shownId);
}

}  // namespace

KGLayerDirectDraw::KGLayerDirectDraw(KGraphicsEngine* engine, KGLevel* level)
    : KGBoundObjectBase(engine), KGLayer(engine, level), KGBoundObjectBaseDirectDraw(engine),
      ddLevel(static_cast<KGLevelDirectDraw*>(level)) {}

KGError KGLayerDirectDraw::Draw(int) {
  if (record_ == nullptr) return KGError("No KLayer Attached");
  ddObjects = ddEngine->GetDirectDrawObjects();
  if (GetTileMap() == nullptr) return KGError("Can't Draw Layer - Tile Map Doesn't Exist");
  if (!pageLocks.Snapshot(ddObjects->GetTilePageSurfaces())) return KGError("Failed to Allocate Layer Lock Tables");
  const std::uint32_t settings = SettingsWord(this);
  drawBit = (settings & kLayerDrawBit) != 0;
  opaqueBit = (settings & kLayerOpaqueBit) != 0;
  cullingOn = GetCullLayer() && ddEngine->TileCullingAllowed();
  DrawInternal();
  pageLocks.Release(ddObjects);
  pageLocks.Free();
  return KGError();
}

bool KGLayerDirectDraw::DrawInternal() {
  const DDSURFACEDESC2* frame = ddEngine->GetFrameBuffer();
  if (frame == nullptr) return false;
  if (tileSet_ == nullptr || firstCell == nullptr) return true;
  const RECT clip{screenLeft, screenTop, screenRight, screenBottom};
  const auto width = static_cast<std::ptrdiff_t>(GetWidth());
  const int height = static_cast<int>(GetHeight());
  unsigned int* map = GetTileMap();
  int row = wrappedFirstRow;
  currentY = tileScreenY;
  for (int n = 0; n <= rowSpan; ++n) {
    if (!RowHasNoVisibleTile(record_->GetRowInfo(static_cast<unsigned int>(row))))
      DrawRow(map + row * width, row, *frame, clip);
    currentY += tileHeight_;
    if (++row == height) row = 0;
  }
  return true;
}

// The used columns of a row against the visible ones. A view as wide as the
// layer or wider sees every column, whatever the wrapped first and last
// columns say.
bool KGLayerDirectDraw::RowHasNoVisibleTile(const KLayerRowInfo* info) const {
  if (info == nullptr || info->empty) return true;
  const auto first = static_cast<std::uint32_t>(wrappedFirstColumn);
  const auto last = static_cast<std::uint32_t>(wrappedLastColumn);
  const bool leftOfView = first > info->lastColumn;
  const bool rightOfView = last < info->firstColumn;
  const bool seesEveryColumn = columnSpan + 1 >= static_cast<int>(GetWidth());
  if (first < last && !seesEveryColumn) return leftOfView || rightOfView;
  return leftOfView && rightOfView;
}

void KGLayerDirectDraw::DrawRow(const unsigned int* rowStart, int row, const DDSURFACEDESC2& frame, const RECT& clip) {
  const int width = static_cast<int>(GetWidth());
  int column = wrappedFirstColumn;
  currentX = tileScreenX;
  for (int n = 0; n <= columnSpan; ++n) {
    DrawCell(rowStart[column], column, row, frame, clip);
    currentX += tileWidth_;
    if (++column == width) column = 0;
  }
}

void KGLayerDirectDraw::DrawCell(unsigned int cell, int column, int row, const DDSURFACEDESC2& frame,
                                 const RECT& clip) {
  std::uint16_t shownId = 0;
  KGTile* shown = ShownTile(this, cell, &shownId);
  if (shown == nullptr) return;
  ddLevel->CountTileDrawn();
  if (cullingOn && TileNeedsCulling()) {
    ddLevel->CountTileCulled();
    return;
  }
  if (drawBit) DrawTile(static_cast<const KGTileDirectDraw*>(shown), shownId, cell, column, row, frame, clip);
}

// A tile without a system-memory page in this pass's table (none made, or
// one the pass cannot lock) is skipped; a later tile of the page retries.
void KGLayerDirectDraw::DrawTile(const KGTileDirectDraw* tile, std::uint16_t shownId, unsigned int cell, int column,
                                 int row, const DDSURFACEDESC2& frame, const RECT& clip) {
  KGDirectDrawSurface* page = tile->GetSystemSurface();
  const DDSURFACEDESC2* locked = page != nullptr ? pageLocks.Lock(ddObjects, page) : nullptr;
  if (locked == nullptr) return;
  const bool colourKey = !opaqueBit && tile->GetTransparent();
  const KGDrawTileFunc& hook = ddEngine->GetDrawTileFunc();
  if (!hook.IsNull()) {
    KGDrawTileInfoDD info;
    info.tileId = shownId;
    info.settings = static_cast<std::uint16_t>(cell & 0xFFFF);
    info.column = column;
    info.row = row;
    info.x = static_cast<float>(currentX);
    info.y = static_cast<float>(currentY);
    info.colorKey = colourKey;
    info.sourcePixels = static_cast<std::uint8_t*>(locked->lpSurface);
    info.sourcePitch = locked->lPitch;
    info.sourceX = tile->GetSurfaceX();
    info.sourceY = tile->GetSurfaceY();
    if (hook(ddEngine, &info) != 0) return;
  }
  KGBufferBlitSource source;
  source.pixels = locked->lpSurface;
  source.pitch = locked->lPitch;
  source.x = tile->GetSurfaceX();
  source.y = tile->GetSurfaceY();
  source.width = tileWidth_;
  source.height = tileHeight_;
  source.horizontalMirror = (cell & kCellMirrorHorizontal) != 0;
  source.verticalMirror = (cell & kCellMirrorVertical) != 0;
  source.colourKey = colourKey;
  BlitInsideRect(frame, currentX, currentY, clip, source);
}

// Front layers are those with smaller indices, drawn after this one. A front
// layer that is not drawn on this back end hides nothing.
bool KGLayerDirectDraw::TileNeedsCulling() {
  const int dx = currentX - screenLeft;
  const int dy = currentY - screenTop;
  for (int i = ddLevel->GetDrawnLayerIndex() - 1; i >= 0; --i) {
    KGLayer* front = ddLevel->GetLayer(i);
    if (front == nullptr || !front->GetVisibility() || front->GetIgnoreWhileCulling()) continue;
    if ((SettingsWord(front) & kLayerDrawBit) == 0) continue;
    if (LayerCovers(front, dx, dy)) return true;
  }
  return false;
}

// The front layer is taken as wrapping on both axes.
bool KGLayerDirectDraw::LayerCovers(KGLayer* front, int dx, int dy) {
  const int frontWidth = front->GetTileWidth();
  const int frontHeight = front->GetTileHeight();
  const int columns = static_cast<int>(front->GetWidth());
  const int rows = static_cast<int>(front->GetHeight());
  const unsigned int* map = front->GetTileMap();
  if (front->GetTileSet() == nullptr || map == nullptr || frontWidth < 1 || frontHeight < 1 || columns < 1 || rows < 1)
    return false;
  const bool powerOfTwo = front->HasPowerOfTwoTiles();
  const int x0 = front->viewLeft + dx;
  const int y0 = front->viewTop + dy;
  const int c0 = TileIndex(x0, frontWidth, powerOfTwo, front->GetTileShiftX());
  const int c1 = TileIndex(x0 + tileWidth_ - 1, frontWidth, powerOfTwo, front->GetTileShiftX());
  const int r0 = TileIndex(y0, frontHeight, powerOfTwo, front->GetTileShiftY());
  const int r1 = TileIndex(y0 + tileHeight_ - 1, frontHeight, powerOfTwo, front->GetTileShiftY());
  int row = WrapIndex(r0, rows);
  for (int r = r0; r <= r1; ++r) {
    int column = WrapIndex(c0, columns);
    for (int c = c0; c <= c1; ++c) {
      std::uint16_t shownId = 0;
      const auto* shown = static_cast<const KGTileDirectDraw*>(
          ShownTile(front, map[static_cast<std::ptrdiff_t>(row) * columns + column], &shownId));
      if (shown == nullptr || shown->GetTransparent()) return false;
      if (++column == columns) column = 0;
    }
    if (++row == rows) row = 0;
  }
  return true;
}
