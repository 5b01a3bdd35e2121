// The eleven sprite sheets: each sprite of the shared layout table painted
// into its rectangle on a key-colour background.
#pragma once

#include <string>

#include "content/image_files.h"

namespace content {

constexpr std::uint32_t kSheetKey = 0xFF00FF;  // magenta, as the front-end pictures use

// The sheet of one sprite surface as the file holds it: RGB for PCX sheets,
// RGBA (key pixels with alpha 0) for PNG sheets.
RawImage paintSpriteSheet(int surfaceId);
void writeSpriteSheet(int surfaceId, const std::string& fileName, const std::string& dataFolder);

}  // namespace content
