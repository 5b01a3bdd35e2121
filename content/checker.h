// The check mode: validates a written data folder against what the game
// needs of every file (sizes, formats, the rectangles that must hold art,
// the font grids and separator columns, the sound files).
#pragma once

#include <string>
#include <vector>

#include "content/image_files.h"

namespace content {

// Returns one line per problem found; empty when the folder is complete.
std::vector<std::string> checkDataFolder(const std::string& dataFolder);

struct GlyphBox {
    int x, y, width, height;
};

// The engine's separator scan of a variable-width font sheet: the glyph
// boxes between columns holding `separator`, or an error text.
struct ScanResult {
    std::vector<GlyphBox> glyphs;
    std::string error;
};
ScanResult scanSeparatedGlyphs(const RawImage& sheet, std::uint32_t separator);

}  // namespace content
