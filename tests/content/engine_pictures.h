// The game's pictures as the engine sees them: read with the engine's own
// PNG and PCX readers through the platform's file mapping, and loaded by the
// Direct3D back end into the 32-bit surface pixels it hands to its fonts and
// overlays.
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

// The picture as the Direct3D back end's surface loader makes it: ARGB with
// the colour key applied (0xFFFFFFFF black, 0xFFFFFFFE the top-left pixel's
// colour; transparent pixels 0); empty when the back end refuses the file.
std::optional<headless::Image> LoadAsSurface(const std::string& path, std::uint32_t key);

}  // namespace content_tests
