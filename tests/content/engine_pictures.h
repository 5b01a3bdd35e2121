// The game's pictures as the engine sees them: read with the engine's own
// PNG and PCX readers through the platform's file mapping, and turned into
// the 32-bit surface pixels a back end hands to its fonts and overlays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/engine/core/HeadlessEngine.h"

namespace content_tests {

// The game's root folder, which holds the generated "data" folder.
std::string GameRoot();

// A game file name ("data\source\titlescreen.png") below the game's root.
std::string GamePath(const std::string& gameName);

// One picture exactly as the engine's reader decoded it, red first.
struct EnginePicture {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<std::uint8_t> pixels;   // rows from the top, bitsPerPixel / 8 bytes per pixel
    std::vector<std::uint8_t> palette;  // 256 red, green, blue triples for 8-bit pictures
};

// Picks the reader by the extension like the engine's surface loader; empty
// when the file cannot be opened or the reader refuses it.
std::optional<EnginePicture> ReadWithEngine(const std::string& path);

// The surface loader's conversion to ARGB with its colour key: 0xFFFFFFFF
// makes black transparent (32-bit pictures keep their alpha), 0xFFFFFFFE the
// colour of the top-left pixel, and every transparent pixel becomes 0.
headless::Image ToSurface(const EnginePicture& picture, std::uint32_t key);

}  // namespace content_tests
