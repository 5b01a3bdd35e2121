// What the DirectDraw layers hand to the draw-tile hook: the common record,
// then where the tile's pixels lie on its locked system-memory page. The game
// reads the fields by name.
#pragma once

#include <cstdint>

#include "engine/core/KGDrawTileInfo.h"

struct KGDrawTileInfoDD : KGDrawTileInfo {
  // As the layer would pass it to the blitter.
  bool colorKey = false;
  // Pixel (0, 0) of the page and its signed row step in bytes.
  std::uint8_t* sourcePixels = nullptr;
  std::int32_t sourcePitch = 0;
  // The tile's top-left on the page.
  std::int32_t sourceX = 0;
  std::int32_t sourceY = 0;
};
