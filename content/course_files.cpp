/*
 * Builds tile sets and levels in memory with the engine's TSClass and KLevel and saves them below
 * the data folder. writeCourse paints the art once, writes the tile set from it, then plans and
 * writes one level per difficulty folder from the same art, so the tile count in each level agrees
 * with the tile set. Each writer finishes its document before handing publish a callback that
 * saves it, so a document that cannot be built leaves the existing file alone. Steps that report
 * failure end in a runtime_error naming the path.
 */
#include "content/course_files.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "content/course_rules.h"
#include "engine/files/KLevel.h"
#include "engine/files/TSClass.h"

namespace content {

namespace {

namespace cr = course;
// Taken only in publish, around open, write and close. It is not recursive, so a write callback
// must not call publish itself.
std::mutex encoderLock;

std::uint8_t byteOf(float v) { return static_cast<std::uint8_t>(clamp01(v) * 255 + 0.5f); }

// Writes through `write` to a temporary name and renames it into place, so
// a failed write leaves nothing under the final name.
void publish(const std::string& path, const std::function<bool(FILE*)>& write) {
    const std::filesystem::path target(path);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) throw std::runtime_error("cannot write " + path + ": " + error.message());
    const std::string partial = path + ".partial";
    bool written = false;
    {
        const std::lock_guard lock(encoderLock);
        FILE* file = std::fopen(partial.c_str(), "wb");
        if (file != nullptr) {
            written = write(file);
            // fclose stands first in the condition so the file is closed even after a failed
            // write, and so a flush that fails on closing counts as a failure too.
            written = std::fclose(file) == 0 && written;
        }
    }
    if (written) std::filesystem::rename(partial, target, error);
    if (!written || error) {
        // This call overwrites the earlier error code, which is why the throw below does not
        // depend on it.
        std::filesystem::remove(partial, error);
        throw std::runtime_error("cannot write " + path);
    }
}

// The tile-set format's pixels: red, green, blue, with black as the
// transparent value, and an alpha mask that counts transparency.
void tileBytes(const Canvas& picture, std::vector<unsigned char>& rgb, std::vector<unsigned char>& alpha) {
    // Presets each pixel to black and fully transparent, so the loop can skip clear pixels and the
    // buffers can be reused from tile to tile.
    rgb.assign(cr::kTileSide * cr::kTileSide * 3, 0);
    alpha.assign(cr::kTileSide * cr::kTileSide, 255);
    for (int y = 0; y < cr::kTileSide; ++y)
        for (int x = 0; x < cr::kTileSide; ++x) {
            const Rgba& c = picture.at(x, y);
            const std::uint8_t a = byteOf(c.a);
            if (a == 0) continue;
            const int i = y * cr::kTileSide + x;
            rgb[3 * i] = byteOf(c.r);
            rgb[3 * i + 1] = byteOf(c.g);
            rgb[3 * i + 2] = byteOf(c.b);
            // A visible pixel that rounds to pure black would read as transparent, so it gets a
            // blue of 1.
            if (rgb[3 * i] == 0 && rgb[3 * i + 1] == 0 && rgb[3 * i + 2] == 0) rgb[3 * i + 2] = 1;
            alpha[i] = static_cast<unsigned char>(255 - a);
        }
}

void setSettingsWord(KLayer* layer, std::uint32_t word) { layer->SetSettings(new unsigned int[1]{word}); }

}  // namespace

void writeTileSet(int course, const CourseArt& art, const std::string& path) {
    TSClass set;
    if (!set.New(cr::courseAt(course).internalId, cr::kTileSide, cr::kTileSide, 24) || !set.GetTiles()->Delete(0, 1))
        throw std::runtime_error("cannot start tile set " + path);
    std::vector<unsigned char> rgb, alpha;
    for (const CourseTile& tile : art.tiles) {
        tileBytes(tile.picture, rgb, alpha);
        // Copies the mask for the tile's solidity kind, giving Add a writable buffer of the size
        // the tile list reports.
        std::vector<unsigned char> solidity(set.GetSolidityMask(tile.solidity),
                                            set.GetSolidityMask(tile.solidity) + set.GetTiles()->GetSolidityMaskSize());
        if (!set.GetTiles()->Add(rgb.data(), alpha.data(), solidity.data(), -1))
            throw std::runtime_error("cannot add a tile to " + path);
    }
    publish(path, [&](FILE* file) { return set.SaveTileSet(file); });
}

// The plan needs at least one layer, and each layer needs width * height cells, row by row.
void writeLevel(const LevelPlan& plan, const std::string& path) {
    KLevel level;
    const LayerPlan& first = plan.layers.front();
    // The registry comes first: a layer refuses a tile set the level does not know.
    bool ok = level.AddTileSet(KTileSetInfo(plan.tileSetId, plan.tileCount)) &&
              level.New(plan.levelId, plan.tileSetId, first.width, first.height, 1);
    // Starts at 1 because New above already received the first layer's size. Once ok turns false,
    // the remaining steps are skipped.
    for (std::size_t i = 1; ok && i < plan.layers.size(); ++i) {
        const LayerPlan& layer = plan.layers[i];
        ok = level.GetLayers()->Add(static_cast<unsigned>(i), layer.width, layer.height, plan.tileSetId,
                                    KLayerScrollType{layer.scrollX}, KLayerScrollType{layer.scrollY}, KPoint(), KPoint());
    }
    ok = ok && level.GetHeader()->ChangePrimaryLayer(cr::kPrimaryLayer) &&
         level.GetHeader()->ChangeInitialViewType(KLayerInitialViewType{0}) && level.GetHeader()->ChangeInitialView(0, 0);
    // Layer 0 is included here because New took no scroll types for it.
    for (std::size_t i = 0; ok && i < plan.layers.size(); ++i) {
        const LayerPlan& layer = plan.layers[i];
        KLayer* target = level.GetLayers()->GetLayer(static_cast<int>(i));
        ok = target->ChangeScrollTypeX(KLayerScrollType{layer.scrollX}) &&
             target->ChangeScrollTypeY(KLayerScrollType{layer.scrollY});
        for (int r = 0; ok && r < layer.height; ++r)
            for (int c = 0; ok && c < layer.width; ++c)
                ok = target->SetTile(c, r, layer.cells[static_cast<std::size_t>(r) * layer.width + c]);
        setSettingsWord(target, cr::kDrawnLayer | (layer.opaque ? cr::kOpaqueLayer : 0));
    }
    if (!ok) throw std::runtime_error("cannot build level " + path);
    publish(path, [&](FILE* file) { return level.Write(file); });
}

void writeCourse(int course, const std::string& dataFolder) {
    const CourseArt art = paintCourseArt(course);
    writeTileSet(course, art, dataFolder + "/" + cr::tileSetPath(course));
    for (int difficulty = 0; difficulty < static_cast<int>(cr::difficultyFolders().size()); ++difficulty)
        writeLevel(planCourseLevel(course, difficulty, art), dataFolder + "/" + cr::levelPath(difficulty, course));
}

void writeFrontEndLevel(const std::string& dataFolder) {
    writeLevel(planFrontEndLevel(cr::requiredTileCount(0)), dataFolder + "/" + cr::frontEndLevelPath());
}

std::string encoderScratchFolder(const std::string& dataFolder) {
    std::filesystem::path data = std::filesystem::absolute(dataFolder).lexically_normal();
    // A trailing slash leaves an empty file name: without this step "/w/data/" would give
    // "/w/data/.coder", inside the data folder, instead of "/w/data.coder".
    if (data.filename().empty()) data = data.parent_path();
    const std::filesystem::path folder = data.parent_path() / (data.filename().string() + ".coder");
    return folder.string();
}

}  // namespace content
