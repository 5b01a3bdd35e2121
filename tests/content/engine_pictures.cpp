// Engine-side reading of the generated pictures.
#include "tests/content/engine_pictures.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/files/PCX.h"
#include "engine/files/PNG.h"
#include "platform/file_system.h"

namespace content_tests {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

std::string LowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

template <typename Reader>
std::optional<EnginePicture> Decode(FILE* file) {
    Reader reader;
    if (!reader.Read(file, false)) return std::nullopt;
    EnginePicture picture;
    picture.width = static_cast<int>(reader.width);
    picture.height = static_cast<int>(reader.height);
    picture.bitsPerPixel = static_cast<int>(reader.bitsPerPixel);
    picture.pixels.assign(reader.GetData(), reader.GetData() + std::size_t{reader.rowSize} * reader.height);
    if (reader.palette != nullptr) picture.palette.assign(reader.palette, reader.palette + kPCXPaletteSize);
    return picture;
}

std::uint32_t Argb(const std::uint8_t* rgb, std::uint32_t alpha) {
    return (alpha << 24) | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
}

// The pixel's value in the key's terms: the palette index for 8 bits, the
// 24-bit colour, or the 32-bit colour with its alpha.
std::uint32_t KeyValue(const EnginePicture& picture, std::size_t index) {
    const std::uint8_t* p = &picture.pixels[index * (picture.bitsPerPixel / 8)];
    if (picture.bitsPerPixel == 8) return p[0];
    if (picture.bitsPerPixel == 24) return Argb(p, 0);
    return Argb(p, p[3]);
}

// The pixel as the surface holds it when it shows: opaque, or with its own
// alpha for 32 bits.
std::uint32_t SurfaceValue(const EnginePicture& picture, std::size_t index) {
    const std::uint8_t* p = &picture.pixels[index * (picture.bitsPerPixel / 8)];
    if (picture.bitsPerPixel == 8) return Argb(&picture.palette[std::size_t{p[0]} * 3], 0xFF);
    return Argb(p, picture.bitsPerPixel == 32 ? p[3] : 0xFF);
}

}  // namespace

std::string GameRoot() { return WINDHOUND_GAME_ROOT; }

std::string GamePath(const std::string& gameName) { return GameRoot() + "/" + gameName; }

std::optional<EnginePicture> ReadWithEngine(const std::string& path) {
    const std::unique_ptr<FILE, FileCloser> file(platform::OpenFile(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    const std::string extension = LowerExtension(path);
    if (extension == "pcx") return Decode<PCXClass>(file.get());
    if (extension == "png") return Decode<PNGClass>(file.get());
    return std::nullopt;
}

headless::Image ToSurface(const EnginePicture& picture, std::uint32_t key) {
    const bool blackKey = key == 0xFFFFFFFFu;
    std::uint32_t keyValue = key;
    if (blackKey) keyValue = 0;
    if (key == 0xFFFFFFFEu) keyValue = KeyValue(picture, 0) | (picture.bitsPerPixel == 32 ? 0xFF000000u : 0);
    const auto transparent = [&](std::size_t i) {
        if (picture.bitsPerPixel != 8) return KeyValue(picture, i) == keyValue;
        if (blackKey) return SurfaceValue(picture, i) == 0xFF000000u;
        return KeyValue(picture, i) == (keyValue & 0xFF);
    };
    headless::Image surface(picture.width, picture.height);
    for (std::size_t i = 0; i < surface.pixels.size(); ++i) surface.pixels[i] = transparent(i) ? 0 : SurfaceValue(picture, i);
    return surface;
}

}  // namespace content_tests
