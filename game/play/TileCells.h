// The pixel rules of one tile cell for the tile collider, over plain values
// so that they can be checked without an engine: the shape a cell's mirror
// flags make of a tile's solidity, the two edge tests, the slope step-up and
// the wrap of a level coordinate into a cell and an offset.
#pragma once

#include <cstdint>

namespace tile_cells {

constexpr std::uint8_t kShapeBits = 0x3F;
constexpr std::uint8_t kIgnoredBit = 0x40;
constexpr std::uint8_t kFloorFlag = 0x80;
constexpr std::uint16_t kHorzMirror = 0x2;
constexpr std::uint16_t kVertMirror = 0x4;
constexpr int kOneWayShape = 32;
// Edge flags of TestCellY: the box's first and last column of tiles.
constexpr int kFirstColumn = 1;
constexpr int kLastColumn = 2;

// The shape after the cell's mirrors, with the solidity's bits 6 and 7 kept.
std::uint8_t GetCellShape(std::uint8_t solidity, std::uint16_t settings);

// The box's top or bottom edge at pixel row py of the tile, over its pixel
// columns xFrom..xTo there. `solidity` is GetCellShape's result.
bool TestCellY(std::uint8_t solidity, int py, int xFrom, int xTo, int edgeFlags, double yStep, int tileWidth,
               int tileHeight);

// The box's left or right edge at pixel column px, over rows yFrom..yTo.
bool TestCellX(std::uint8_t solidity, int px, int yFrom, int yTo, int tileWidth);

// Whether a grounded box walking with xStep climbs this slope instead of
// being stopped by it.
bool StepsUpSlope(int shape, double xStep);

struct WrappedCoordinate {
  int cell;
  double offset;  // whole pixels inside the cell
};

// Wraps v into [0, pixelSize) and splits it into cell and offset.
WrappedCoordinate WrapCoordinate(double v, int pixelSize, int tileSize);

}  // namespace tile_cells
