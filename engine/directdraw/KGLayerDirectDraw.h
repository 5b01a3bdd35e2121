// Tile-map layers on the DirectDraw back end: each draw copies the visible
// tiles from their system-memory tile pages into the locked frame buffer,
// offering each to the game's draw-tile hook first and skipping, when tile
// culling is on, those that one layer in front hides completely.
//
// The layer settings word (first word of the layer's settings block): bit 31
// must be set for the layer to be drawn here, bit 30 turns colour keying off
// for the whole layer. Cells mirror their tile by bit 1 (horizontally) and
// bit 2 (vertically).
#pragma once

#include <cstdint>

#include "engine/core/KGLevel.h"
#include "engine/directdraw/KGBoundObjectBaseDirectDraw.h"
#include "engine/directdraw/KGLockedSurfaceTable.h"

class KGLevelDirectDraw;
class KGTileDirectDraw;

inline constexpr std::uint32_t kLayerDrawBit = 0x80000000u;
inline constexpr std::uint32_t kLayerOpaqueBit = 0x40000000u;
inline constexpr std::uint32_t kCellMirrorHorizontal = 2;
inline constexpr std::uint32_t kCellMirrorVertical = 4;

class KGLayerDirectDraw : public KGLayer, public KGBoundObjectBaseDirectDraw {
 public:
  KGLayerDirectDraw(KGraphicsEngine* engine, KGLevel* level);
  ~KGLayerDirectDraw() override { DeleteBoundObjects(); }

  // Draws for the view the level has just computed into the layer.
  KGError Draw(int viewPortId) override;

 protected:
  // False when the frame buffer is not locked and nothing was drawn.
  bool DrawInternal();
  // Whether one layer in front covers the tile at the current position with
  // opaque tiles.
  bool TileNeedsCulling();

 private:
  bool RowHasNoVisibleTile(const KLayerRowInfo* info) const;
  void DrawRow(const unsigned int* rowStart, int row, const DDSURFACEDESC2& frame, const RECT& clip);
  void DrawCell(unsigned int cell, int column, int row, const DDSURFACEDESC2& frame, const RECT& clip);
  void DrawTile(const KGTileDirectDraw* tile, std::uint16_t shownId, unsigned int cell, int column, int row,
                const DDSURFACEDESC2& frame, const RECT& clip);
  bool LayerCovers(KGLayer* front, int dx, int dy);

  KGLevelDirectDraw* ddLevel;
  bool drawBit = false;
  bool opaqueBit = false;
  bool cullingOn = false;
  // The tile pages locked by this draw, indexed by page number.
  KGLockedSurfaceTable pageLocks;
  int currentX = 0;
  int currentY = 0;
};
