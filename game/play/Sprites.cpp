/*
 * Registers the layout table's rows with the engine in table order; sprites accepted before a
 * refusal stay registered, and the engine must exist first.
 */
#include "game/play/Sprites.h"

#include "engine/core/KGraphicsEngine.h"
#include "game/play/SpriteSheetLayout.h"
#include "game/shell/GameState.h"

bool DefineSprites() {
  for (const sprite_layout::SpriteLayoutRow& row : sprite_layout::kSpriteLayout) {
    if (!Game.Engine->NewSprite(row.spriteId, row.surfaceId, row.x, row.y, row.width, row.height, row.originX,
                                row.originY)) {
      return false;
    }
  }
  return true;
}
