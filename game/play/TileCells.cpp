/*
 * Describes each tile shape as an inequality between pixel row and column. A cell's shape is first
 * mirrored, then tested against a box edge: rows for vertical moves, columns for horizontal ones.
 * Shapes 2 to 5 are 45 degree halves of the tile, 6 to 9 are slopes half as steep, and unlisted
 * numbers are fully solid.
 */
#include "game/play/TileCells.h"

#include <cmath>

namespace tile_cells {

namespace {

int MirrorVertically(int shape) {
  switch (shape) {
    case 2: return 4;
    case 3: return 5;
    case 4: return 2;
    case 5: return 3;
    default: return shape;
  }
}

// Slopes 6 to 9 map as the game has always mapped them, which is not a true
// mirror for 6 and 7; no course mirrors a slope tile.
int MirrorHorizontally(int shape) {
  switch (shape) {
    case 2: return 3;
    case 3: return 2;
    case 4: return 5;
    case 5: return 4;
    case 6: return 8;
    case 7: return 9;
    case 8: return 5;
    case 9: return 7;
    default: return shape;
  }
}

// Row py is solid over a run of columns, and the box hits if its own run overlaps it. With
// 32-pixel tiles, shape 5 at row 10 gives my 21, so columns 21 to 31 are solid and a box reaching
// column 21 hits.
bool ShapeHitsY(int shape, int py, int xFrom, int xTo, int edgeFlags, double yStep, int tileWidth, int tileHeight) {
  const int my = tileHeight - py - 1;
  switch (shape) {
    case 0: return false;
    case 2: return xFrom <= my;
    case 3: return xTo >= py;
    case 4: return xFrom <= py;
    case 5: return xTo >= my;
    case 6: return xTo >= 2 * my;
    case 7: return xTo >= 2 * my - tileWidth;
    case 8: return xFrom <= 2 * py + 1;
    case 9: return xFrom <= 2 * py - tileWidth + 1;
    // Stops a box that is not rising, and only when its right end lies exactly on the diagonal: at
    // row 10 of a 32-pixel tile, column 21.
    case kOneWayShape: return yStep >= 0.0 && (edgeFlags & kLastColumn) != 0 && xTo == my;
    default: return true;
  }
}

}  // namespace

std::uint8_t GetCellShape(std::uint8_t solidity, std::uint16_t settings) {
  int shape = solidity & kShapeBits;
  // With both flags the vertical mirror goes first: shape 2 becomes 4, then 5.
  if (settings & kVertMirror) shape = MirrorVertically(shape);
  if (settings & kHorzMirror) shape = MirrorHorizontally(shape);
  return static_cast<std::uint8_t>(shape | (solidity & (kIgnoredBit | kFloorFlag)));
}

bool TestCellY(std::uint8_t solidity, int py, int xFrom, int xTo, int edgeFlags, double yStep, int tileWidth,
               int tileHeight) {
  if (ShapeHitsY(solidity & kShapeBits, py, xFrom, xTo, edgeFlags, yStep, tileWidth, tileHeight)) return true;
  // The floor flag makes the tile's top pixel row hold a box from above, whatever the shape; a
  // rising box passes.
  return (solidity & kFloorFlag) != 0 && py == 0 && yStep >= 0.0;
}

// The same shapes solved for the row. Shapes 2 and 3 fill from the top, so the upper end yFrom
// decides; 4 to 9 fill from the bottom, so yTo does.
bool TestCellX(std::uint8_t solidity, int px, int yFrom, int yTo, int tileWidth) {
  const int mx = tileWidth - px - 1;
  switch (solidity & kShapeBits) {
    case 0:
    case kOneWayShape: return false;
    case 2: return yFrom <= mx;
    case 3: return yFrom <= px;
    case 4: return yTo >= px;
    case 5: return yTo >= mx;
    case 6: return yTo >= (tileWidth >> 1) + (mx >> 1);
    case 7: return yTo >= (mx >> 1);
    case 8: return yTo >= (px >> 1);
    case 9: return yTo >= (tileWidth >> 1) + (px >> 1);
    default: return true;
  }
}

bool StepsUpSlope(int shape, double xStep) {
  if (xStep < 0.0) return shape == 4 || shape == 8 || shape == 9;
  if (xStep > 0.0) return shape == 5 || shape == 6 || shape == 7;
  return false;
}

WrappedCoordinate WrapCoordinate(double v, int pixelSize, int tileSize) {
  // Most coordinates lie inside the layer already, where the remainder,
  // slow to compute, is the coordinate itself.
  double r = v;
  if (v < 0.0 || v >= pixelSize) {
    r = std::fmod(v, static_cast<double>(pixelSize));
    // A negative remainder is shifted up: -5 in 640 pixels becomes 635, cell 19 and offset 27 with
    // 32-pixel tiles. An exact multiple stays 0, as adding the size would land one cell past the
    // end.
    if (v < 0.0 && r != 0.0) r += pixelSize;
  }
  const int i = static_cast<int>(r);
  return {i / tileSize, static_cast<double>(i % tileSize)};
}

}  // namespace tile_cells
