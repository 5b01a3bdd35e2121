// The check mode's rules for the course files: the tile sets, the levels
// (including the climb search over each primary layer) and the sprite
// sheets against the shared layout table.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "game/play/SpriteSheetLayout.h"

namespace content {

// One line per problem, naming the file and the layer, cell or tile.
std::vector<std::string> checkCourseFiles(const std::string& dataFolder);

// The sheets below `dataFolder` against a layout table (the shared one in
// the check mode; tests pass altered copies).
std::vector<std::string> checkSpriteSheets(const std::string& dataFolder,
                                           std::span<const sprite_layout::SpriteLayoutRow> layout,
                                           std::span<const sprite_layout::SpriteSheetSize> sheets);

}  // namespace content
