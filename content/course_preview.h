// The preview mode, for people reviewing the art: pictures of every tile
// set (all tiles on a grid with their ids), every sprite sheet (enlarged
// with its rectangles outlined) and every level (its layers stacked as the
// game stacks them). Written outside the data folder; not game data.
#pragma once

#include <string>

namespace content {

void writePreviews(const std::string& dataFolder, const std::string& outFolder);

}  // namespace content
