// The records both back ends hand to the game's per-tile and per-sprite draw
// hooks, and the delegate types that carry those hooks.
#pragma once

#include <cstdint>

#include "engine/templates/KFunc.h"

class KGraphicsEngine;
class KGSprite;
class KGSpriteInstance;
class KGSpriteItemInstance;

// The common head of every back end's tile record.
struct KGDrawTileInfo {
  std::uint32_t callKind = 0;
  std::uint16_t tileId = 0;
  std::uint16_t settings = 0;
  std::int32_t column = 0;
  std::int32_t row = 0;
  float x = 0.0f;
  float y = 0.0f;
};

// What the sprite hook answers: 0 the engine draws the item, 1 the hook drew
// it, 2 the engine draws it and calls the hook around the draw.
enum KGSpriteDrawType : std::int32_t {
  KGSpriteDrawNormal = 0,
  KGSpriteDrawByHook = 1,
  KGSpriteDrawAroundHook = 2,
};

struct KGDrawSpriteInfo {
  std::int32_t callKind = 0;
  KGSprite* sprite = nullptr;
  KGSpriteInstance* spriteInstance = nullptr;
  KGSpriteItemInstance* itemInstance = nullptr;
};

using KGDrawTileFunc = KFunc<int, KArgList<KGraphicsEngine*, KArgList<KGDrawTileInfo*, KNullArg>>>;
using KGDrawSpriteFunc =
    KFunc<KGSpriteDrawType, KArgList<KGraphicsEngine*, KArgList<KGDrawSpriteInfo*, KNullArg>>>;
