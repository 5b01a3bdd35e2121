// The game's per-tile draw hooks, one per back end: the tiles of tile set 31
// on layer 7 drawn as a half-transparent dark-red silhouette, and those of
// tile set 35 on layer 10 lit in the flash colour while a lightning flash is
// on. Every other tile is left to the engine.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/KGDrawTileInfo.h"
#include "platform/win_types.h"

class KGLayer;
struct KGDrawTileInfoDD;

// Direct3D: on kind 1, 1 claims the tile (draw class 1); on kind 0, 1 = drawn.
int DrawSpecialTileDirect3D(KGraphicsEngine* engine, KGDrawTileInfo* info);
// DirectDraw: 1 = drawn into the locked frame, the engine skips the tile.
int DrawSpecialTileDirectDraw(KGraphicsEngine* engine, KGDrawTileInfo* info);

// The flash colour at a flash level of 0 to 1.
std::uint32_t FlashColor(float flash);

// A locked frame of 32-bit pixels and the inclusive clip rectangle of the
// viewport being drawn.
struct SpecialTileFrame {
  void* pixels;
  std::int32_t pitch;
  RECT clip;
};

// The blitter's twenty arguments, in its order.
struct SpecialTileBlit {
  void* destination;
  std::int32_t destinationPitch;
  std::int32_t destinationX;
  std::int32_t destinationY;
  std::int32_t clipLeft;
  std::int32_t clipTop;
  std::int32_t clipRight;
  std::int32_t clipBottom;
  const void* source;
  std::int32_t sourcePitch;
  std::int32_t sourceX;
  std::int32_t sourceY;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t horizontalMirror;
  std::uint32_t verticalMirror;
  std::uint32_t colourKey;
  std::uint32_t translucency;
  std::uint32_t perPixelAlpha;
  std::uint32_t fillColour;
};

// What the DirectDraw hook blits for a tile of the layer; nothing when the
// engine draws the tile itself.
std::optional<SpecialTileBlit> PlanSpecialTileBlit(KGLayer* layer, const SpecialTileFrame& frame,
                                                   const KGDrawTileInfoDD& info);
// Blits the tile into the frame as planned; 1 when it did.
int DrawSpecialTileOnFrame(KGLayer* layer, const SpecialTileFrame& frame, const KGDrawTileInfoDD& info);
