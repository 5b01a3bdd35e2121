/*
 * Answers whether a cell of the hero's layer blocks or carries, by masking the solidity byte that
 * one bounds-checked lookup fetches.
 */
#include "tests/game/flapbot/course_cells.h"

#include <cmath>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "game/play/Hero.h"

namespace {

constexpr std::uint8_t kShapeBits = 0x3F;
constexpr std::uint8_t kFloorFlag = 0x80;
constexpr std::uint16_t kNoTile = 0xFFFF;

}  // namespace

CourseCells::CourseCells(const Hero& hero)
    : layer_(hero.GetLayer()),
      tiles_(layer_->GetTileSet()),
      width_(static_cast<int>(layer_->GetWidth())),
      height_(static_cast<int>(layer_->GetHeight())) {}

std::uint8_t CourseCells::Solidity(int column, int row) const {
  // Outside the layer counts as empty, so FloorRows may probe row -1 from row 1.
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
  const std::uint16_t id = layer_->GetTileID(column, row);
  const KGTile* tile = id == kNoTile ? nullptr : tiles_->GetTile(id);
  return tile == nullptr ? 0 : tile->GetSolidity();
}

bool CourseCells::Blocks(int column, int row) const { return (Solidity(column, row) & kShapeBits) != 0; }

bool CourseCells::BlocksPoint(float x, float y) const {
  // Floor puts x = -5 in column -1, outside the layer; a bare cast would give column 0.
  return Blocks(static_cast<int>(std::floor(x / kSize)), static_cast<int>(std::floor(y / kSize)));
}

bool CourseCells::Standable(int column, int row) const {
  // A solidity of 0x80 alone passes here, yet Blocks masks it away.
  return (Solidity(column, row) & (kShapeBits | kFloorFlag)) != 0;
}
