// Writers of the tile-set and level files the scene tests load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scene_files {

// A cell: the tile id in the high 16 bits, the cell's settings below.
inline constexpr unsigned int kEmptyCell = 0xFFFF0000u;
inline unsigned int Cell(unsigned int tile, unsigned int settings = 0) { return tile << 16 | settings; }

// A 24-bit set of `count` tiles; tile n gets the predefined solidity mask
// solidities[n] (0 when the list is shorter).
bool WriteTileSet(const std::string& name, int internalId, int tileWidth, int tileHeight, int count,
                  const std::vector<int>& solidities = {});

// A 24-bit set whose tile n has the red, green, blue bytes tiles[n] (rows
// without padding) and the colour key `transparent` (0xRRGGBB).
bool WriteTileSetPixels(const std::string& name, int internalId, int tileWidth, int tileHeight,
                        std::uint32_t transparent, const std::vector<std::vector<unsigned char>>& tiles);

struct LayerFile {
  unsigned int width;
  unsigned int height;
  int tileSetId;
  // Row by row; missing cells stay empty (0xFFFF0000).
  std::vector<unsigned int> cells;
  // The first word of the layer's settings block.
  unsigned int settings = 0;
};

// The tile-set ids of the layers are registered with `tileCount` tiles each.
bool WriteLevel(const std::string& name, int levelId, const std::vector<LayerFile>& layers, int tileCount = 64);

}  // namespace scene_files
