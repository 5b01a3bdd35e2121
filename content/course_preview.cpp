/*
 * Draws PNG previews of the tile sets, sprite sheets and levels found under a data folder.
 * writePreviews runs the passes in turn: the tile sets, which share one Lettering for their
 * labels, then the sprite sheets, then the levels of each difficulty and the front end. A pass
 * reads its source, paints it on a Canvas, quantises that and writes it under the output folder.
 * An unreadable source throws, which ends the whole run but leaves the pictures already written.
 */
#include "content/course_preview.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "content/course_reader.h"
#include "content/course_rules.h"
#include "content/image_files.h"
#include "content/lettering.h"
#include "content/palette.h"
#include "game/play/SpriteSheetLayout.h"

namespace content {

namespace {

namespace cr = course;
namespace fs = std::filesystem;
constexpr int kT = cr::kTileSide;

// A tile's pixels as the engine draws them: transparent where the colour is
// the set's transparent value or the alpha mask says so.
Rgba tilePixel(const TSClass& set, const TSTileClass& tile, int x, int y) {
    // Both arrays run row by row, three bytes a pixel for colour and one for alpha: x 5, y 2 gives
    // i = 69 and colour bytes from 207. x and y must stay within 0 to kT - 1.
    const int i = y * kT + x;
    const unsigned char* rgb = tile.GetGraphicData() + 3 * i;
    const int value = rgb[0] << 16 | rgb[1] << 8 | rgb[2];
    if (value == set.GetHeader()->GetTransparentValue()) return {0, 0, 0, 0};
    // The mask counts transparency, so it is inverted: 0 gives full opacity and 255 none.
    return {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, (255 - tile.GetAlphaMask()[i]) / 255.0f};
}

void checkerboard(Canvas& canvas, int x0, int y0, int w, int h) {
    // The parity of the 8-pixel block numbers picks the shade, counted from the tile's own corner
    // so that every tile gets the same pattern.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) canvas.set(x0 + x, y0 + y, ((x / 8 + y / 8) % 2) ? hex(0x9A9AA8) : hex(0xC8C8D4));
}

void label(Canvas& canvas, Lettering& lettering, const std::string& text, int x, int baseline) {
    // Subtracting the mask's own baseline lines up labels whose masks differ in height.
    const TextInk ink = lettering.line(Face::Sans, 10, text, 1);
    canvas.paint(ink.mask, x - 1, baseline - ink.baseline, palette::kInk);
}

void writeRgb(const Canvas& canvas, const fs::path& path) {
    fs::create_directories(path.parent_path());
    writePng(path.string(), quantise(canvas, 3));
}

void previewTileSet(const std::string& dataFolder, int course, const fs::path& out, Lettering& lettering) {
    const std::unique_ptr<TSClass> set = readTileSetFile(dataFolder + "/" + cr::tileSetPath(course));
    if (set == nullptr) throw std::runtime_error("cannot read " + cr::tileSetPath(course));
    // A cell leaves 12 pixels between tiles sideways and 16 below each one, where the label goes.
    const int count = set->GetTiles()->GetNumTiles(), columns = 16, cellW = kT + 12, cellH = kT + 16;
    // The row count rounds up so that a partly filled last row still fits: 56 tiles give 71 / 16 =
    // 4 rows and a canvas 712 by 200.
    Canvas canvas(columns * cellW + 8, (count + columns - 1) / columns * cellH + 8, palette::kCream);
    for (int id = 0; id < count; ++id) {
        const int x = 8 + id % columns * cellW, y = 8 + id / columns * cellH;
        checkerboard(canvas, x, y, kT, kT);
        const TSTileClass& tile = *set->GetTiles()->GetTile(id);
        // Blending rather than setting lets the checks show through transparent pixels.
        for (int py = 0; py < kT; ++py)
            for (int px = 0; px < kT; ++px) canvas.blend(x + px, y + py, tilePixel(*set, tile, px, py));
        // A solidity of 0 is left out, so a tile reads "23" or, with solidity 1, "23 s1".
        label(canvas, lettering, std::to_string(id) + (tile.GetSolidityInfo() ? " s" + std::to_string(tile.GetSolidityInfo()) : ""), x,
              y + kT + 11);
    }
    writeRgb(canvas, out / "tilesets" / (std::string(cr::courseAt(course).levelName) + ".png"));
}

void previewSheet(const std::string& dataFolder, const sprite_layout::SpriteSheetSize& sheet, const fs::path& out) {
    const std::string path = dataFolder + "/source/" + sheet.fileName;
    // The match is on a lower-case ".png" ending; any other name goes to the PCX reader.
    const std::optional<RawImage> image = std::string(sheet.fileName).ends_with(".png") ? readPng(path) : readPcx(path);
    if (!image) throw std::runtime_error("cannot read " + path);
    constexpr int kScale = 3;
    Canvas canvas(image->width * kScale, image->height * kScale);
    // Integer division repeats each source pixel as a 3 by 3 block: output columns 3 to 5 all read
    // source column 1.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const std::uint32_t argb = image->argb(x / kScale, y / kScale);
            // The top byte counts as alpha only for four-channel images; others are drawn opaque.
            canvas.set(x, y, hex(argb & 0xFFFFFF, image->channels == 4 ? (argb >> 24) / 255.0f : 1.0f));
        }
    for (const auto& row : sprite_layout::kSpriteLayout) {
        if (row.surfaceId != sheet.surfaceId) continue;
        // The outline runs just outside the rectangle so it hides none of the art: x 10 and width
        // 16 cover columns 30 to 77, and the lines fall on 29 and 78. At a sheet's edge this
        // reaches -1 or the canvas size.
        const int x0 = row.x * kScale - 1, y0 = row.y * kScale - 1, x1 = (row.x + row.width) * kScale, y1 = (row.y + row.height) * kScale;
        for (int x = x0; x <= x1; ++x) canvas.set(x, y0, palette::kGold), canvas.set(x, y1, palette::kGold);
        for (int y = y0; y <= y1; ++y) canvas.set(x0, y, palette::kGold), canvas.set(x1, y, palette::kGold);
        // The origin counts from the rectangle's corner, and the + 1 hits the middle of the
        // enlarged pixel.
        canvas.set((row.x + row.originX) * kScale + 1, (row.y + row.originY) * kScale + 1, palette::kCrimson);
    }
    fs::create_directories(out / "sprites");
    writePng((out / "sprites" / fs::path(sheet.fileName).stem().concat(".png")).string(), quantise(canvas, 4));
}

// Where a layer's view starts on one axis for a primary camera position.
double layerCamera(int scrollType, double camera, int layerPx, int primaryPx, int viewPx) {
    if (scrollType == 0 || scrollType == 1 || scrollType == 4) return 0;
    // Scales the camera so that both layers reach their bottom together: with a 960 layer, a 2560
    // primary and a 480 view, camera 1040 gives 240 and camera 2080 gives 480. The equality test
    // avoids dividing by zero.
    if (scrollType == 2) return primaryPx == viewPx ? 0 : double(layerPx - viewPx) * camera / (primaryPx - viewPx);
    return camera;
}

// The level as the camera climbs it, one screen below the other, at half size.
void previewLevel(const std::string& dataFolder, int difficulty, int course, const fs::path& out) {
    const std::unique_ptr<TSClass> set = readTileSetFile(dataFolder + "/" + cr::tileSetPath(course));
    // A negative difficulty selects the front end level; course then only chooses the tile set.
    const std::string file = difficulty < 0 ? cr::frontEndLevelPath() : cr::levelPath(difficulty, course);
    const std::unique_ptr<KLevel> level =
        set ? readLevelFile(dataFolder + "/" + file, set->GetHeader()->GetID(), set->GetTiles()->GetNumTiles()) : nullptr;
    if (level == nullptr) throw std::runtime_error("cannot read " + file);
    const KLayers* layers = level->GetLayers();
    const KLayer* primary = layers->GetLayer(cr::kPrimaryLayer);
    const int primaryPx = static_cast<int>(primary->GetHeight()) * kT;
    constexpr int kHalf = 2;
    Canvas canvas(cr::kScreenWidth / kHalf, primaryPx / kHalf, hex(0x000000));
    for (int top = 0; top < primaryPx; top += cr::kScreenHeight) {
        // The last screen is pulled up to end at the level's bottom: 2560 pixels give a last top
        // of 2400 but a camera of 2080.
        const int camera = std::min(top, primaryPx - cr::kScreenHeight);
        // Counting down paints the primary layer last, over the others, and leaves out the marker
        // layer below it.
        for (int index = layers->GetNumLayers() - 1; index >= cr::kPrimaryLayer; --index) {
            const KLayer* layer = layers->GetLayer(index);
            const int w = static_cast<int>(layer->GetWidth()) * kT, h = static_cast<int>(layer->GetHeight()) * kT;
            const bool isPrimary = index == cr::kPrimaryLayer;
            const double viewY = isPrimary ? camera : layerCamera(layer->GetScrollTypeY(), camera, h, primaryPx, cr::kScreenHeight);
            for (int sy = 0; sy < cr::kScreenHeight; sy += kHalf) {
                // Rows the previous screen already drew are skipped, here the first 320 when top
                // is 2400 and camera 2080.
                if (camera + sy < top) continue;
                for (int sx = 0; sx < cr::kScreenWidth; sx += kHalf) {
                    // Layers repeat in both directions. The second modulo is for a negative view
                    // start, which a proportional layer shorter than the screen gets: -100 in a
                    // 256 layer wraps to 156.
                    const int ly = ((static_cast<int>(viewY) + sy) % h + h) % h, lx = sx % w;
                    const std::uint32_t cell = layer->GetTile(lx / kT, ly / kT);
                    // The tile id sits in the upper 16 bits and the mirror flags in the lower
                    // ones, so kEmptyCell yields kNoTile.
                    const unsigned id = cell >> 16;
                    // Wind markers are emptied by the game's marker scan.
                    if (id == cr::kNoTile || id <= cr::kWindRight || static_cast<int>(id) >= set->GetTiles()->GetNumTiles())
                        continue;
                    int px = lx % kT, py = ly % kT;
                    // Mirroring flips the position read within the tile, so column 0 reads column
                    // 31; the two axes are independent.
                    if (cell & cr::kMirrorX) px = kT - 1 - px;
                    if (cell & cr::kMirrorY) py = kT - 1 - py;
                    canvas.blend(sx / kHalf, (camera + sy) / kHalf, tilePixel(*set, *set->GetTiles()->GetTile(static_cast<int>(id)), px, py));
                }
            }
        }
    }
    // The difficulty prefix, as in "Easy-StageA", keeps the same course's levels from overwriting
    // each other in one folder.
    const std::string name = difficulty < 0 ? "null" : cr::difficultyFolders()[difficulty] + "-" + cr::courseAt(course).levelName;
    writeRgb(canvas, out / "levels" / (name + ".png"));
}

}  // namespace

void writePreviews(const std::string& dataFolder, const std::string& outFolder) {
    const fs::path out(outFolder);
    Lettering lettering;
    for (int course = 0; course < cr::kCourseCount; ++course) previewTileSet(dataFolder, course, out, lettering);
    for (const auto& sheet : sprite_layout::kSpriteSheets) previewSheet(dataFolder, sheet, out);
    for (int difficulty = 0; difficulty < 3; ++difficulty)
        for (int course = 0; course < cr::kCourseCount; ++course) previewLevel(dataFolder, difficulty, course, out);
    previewLevel(dataFolder, -1, 0, out);
}

}  // namespace content
