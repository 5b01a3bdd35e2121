// Engine-side reading of the generated pictures.
#include "tests/content/engine_pictures.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "engine/files/PCX.h"
#include "engine/files/PNG.h"
#include "platform/file_system.h"
#include "platform/win_user.h"

namespace content_tests {

namespace {

// Lets unique_ptr own a C file handle. unique_ptr skips its deleter for a null pointer, so a
// failed open never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Gives the text after the last dot in lower case, so "A.PNG" yields "png"; a path without a dot
// yields an empty string, which matches no reader. The unsigned char parameter matters because
// tolower is undefined for negative values.
std::string LowerExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Works with either reader class because both offer the same members. Everything is copied out,
// since the reader is destroyed on return.
template <typename Reader>
std::optional<EnginePicture> Decode(FILE* file) {
    Reader reader;
    if (!reader.Read(file, false)) return std::nullopt;
    EnginePicture picture;
    picture.width = static_cast<int>(reader.width);
    picture.height = static_cast<int>(reader.height);
    picture.bitsPerPixel = static_cast<int>(reader.bitsPerPixel);
    // rowSize is widened to size_t before the multiplication, so the byte count is not computed in
    // a narrower type.
    picture.pixels.assign(reader.GetData(), reader.GetData() + std::size_t{reader.rowSize} * reader.height);
    if (reader.palette != nullptr) picture.palette.assign(reader.palette, reader.palette + kPCXPaletteSize);
    return picture;
}

// One windowed Direct3D engine on the software device for every load, kept
// for the whole test program.
KGraphicsEngineDirect3D* BackEnd() {
    // The lambda runs once, on the first call. A failed start is remembered as null too, so later
    // calls do not try again and each LoadAsSurface returns empty.
    static KGraphicsEngineDirect3D* engine = [] {
        const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0, GetModuleHandleA(nullptr),
                                      nullptr, nullptr, nullptr, nullptr, "CONTENTTEST", nullptr};
        // The class must be registered before CreateWindowExA can find it by name.
        RegisterClassExA(&windowClass);
        KGDirect3DInit init;
        init.window = CreateWindowExA(0, "CONTENTTEST", "content", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        auto* started = new KGraphicsEngineDirect3D(init);
        KGraphicsEngineInit settings;
        settings.width = 640;
        settings.height = 480;
        settings.colorDepth = 32;
        return started->Initialize(&settings).IsError() ? nullptr : started;
    }();
    return engine;
}

}  // namespace

std::string GameRoot() { return WINDHOUND_GAME_ROOT; }

// Only joins the two parts: the game name keeps its backslashes and letter case, so the result
// needs the platform's file functions to open it.
std::string GamePath(const std::string& gameName) { return GameRoot() + "/" + gameName; }

std::optional<EnginePicture> ReadWithEngine(const std::string& path) {
    const std::unique_ptr<FILE, FileCloser> file(platform::OpenFile(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    const std::string extension = LowerExtension(path);
    if (extension == "pcx") return Decode<PCXClass>(file.get());
    if (extension == "png") return Decode<PNGClass>(file.get());
    return std::nullopt;
}

std::optional<headless::Image> LoadAsSurface(const std::string& path, std::uint32_t key) {
    constexpr int kSurface = 1;
    KGraphicsEngineDirect3D* engine = BackEnd();
    if (engine == nullptr || engine->LoadBitmapToSurface(path.c_str(), kSurface, 0, 0, key).IsError()) {
        return std::nullopt;
    }
    const KGDirect3DMemorySurface* loaded = engine->GetD3DObjects()->GetMemorySurface(kSurface, true);
    headless::Image surface(loaded->width, loaded->height);
    // The pixels are copied before the slot is released below; the returned image does not depend
    // on the engine's surface. Each load uses the same slot, so it is emptied again for the next
    // one.
    surface.pixels.assign(loaded->pixels, loaded->pixels + surface.pixels.size());
    engine->RemoveUserSurface(kSurface);
    return surface;
}

}  // namespace content_tests
