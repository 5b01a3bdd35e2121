// Each rule of the course check bites: a copy of the generated course files
// is broken in one way (through the engine's own level and tile-set
// classes, or an altered layout table) and the check must name the fault;
// the untouched copy passes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "content/course_checker.h"
#include "content/course_reader.h"
#include "content/course_rules.h"
#include "content/image_files.h"
#include "tests/support/temp_folder.h"

namespace {

namespace cr = content::course;
namespace fs = std::filesystem;
using sprite_layout::SpriteLayoutRow;

// Checks the course checker by breaking one thing at a time. The fixture gives each test its own
// copy of the data folders; a table row then supplies an edit to a level, a tile set, the sprite
// layout or a sheet image, and the checker runs over the result. A test passes when some reported
// line holds the expected text, so further complaints caused by the same edit do no harm. One test
// without any edit covers the opposite case and demands no complaints at all.
constexpr int kTropicIsle = 1;   // internal id 22, markers from 51
constexpr int kStormSurge = 12;  // internal id 35

// Returns a fresh vector, so a test can alter rows without touching the shared table that the
// other tests use.
std::vector<SpriteLayoutRow> sharedLayout() {
    return {std::begin(sprite_layout::kSpriteLayout), std::end(sprite_layout::kSpriteLayout)};
}

// The reference points into the vector and lasts only while the vector is not resized. An unknown
// id throws, which fails the test instead of letting an edit change nothing.
SpriteLayoutRow& rowOf(std::vector<SpriteLayoutRow>& layout, int spriteId) {
    for (SpriteLayoutRow& row : layout)
        if (row.spriteId == spriteId) return row;
    throw std::runtime_error("no sprite " + std::to_string(spriteId));
}

// Both texts must stand in the same line; a fault reported for one file and a matching text
// reported for another do not count.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& file, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(file) != std::string::npos && line.find(text) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

// Holds the copied files and the helpers that rewrite them. SetUp runs for each test, each table
// row included, so no edit reaches the next test.
class CourseFilesCopy : public test_support::TempFolderTest {
protected:
    void SetUp() override {
        // The base set-up comes first because the paths after it are relative and depend on the
        // working folder.
        TempFolderTest::SetUp();
        fs::create_directories("data");
        for (const char* folder : {"TileSets", "Levels", "source"})
            fs::copy(fs::path(WINDHOUND_DATA_DIR) / folder, fs::path("data") / folder, fs::copy_options::recursive);
    }

    static int tileCount(int course) {
        return content::readTileSetFile("data/" + cr::tileSetPath(course))->GetTiles()->GetNumTiles();
    }

    // Reads the level, applies the edit and writes it back to the same path. It returns void
    // because the ASSERT macros need that, and a failed ASSERT leaves only this helper, not the
    // calling test. The default difficulty of 1 matches the levelPath(1, ...) that the tests
    // search for.
    static void editLevel(int course, const std::function<void(KLevel&)>& edit, int difficulty = 1) {
        const std::string path = "data/" + cr::levelPath(difficulty, course);
        std::unique_ptr<KLevel> level = content::readLevelFile(path, cr::courseAt(course).internalId, tileCount(course));
        ASSERT_NE(level, nullptr) << path;
        edit(*level);
        // Opening with "wb" empties the file, so this must come after the level has been read and
        // edited.
        test_support::File file(std::fopen(path.c_str(), "wb"));
        ASSERT_TRUE(level->Write(file.get())) << path;
    }

    // Works like editLevel for a tile set. Levels that use the set are not adjusted, so an edit
    // here can make the checker complain about them as well.
    static void editTileSet(int course, const std::function<void(TSClass&)>& edit) {
        const std::string path = "data/" + cr::tileSetPath(course);
        std::unique_ptr<TSClass> set = content::readTileSetFile(path);
        ASSERT_NE(set, nullptr) << path;
        edit(*set);
        test_support::File file(std::fopen(path.c_str(), "wb"));
        ASSERT_TRUE(set->SaveTileSet(file.get())) << path;
    }
};

KLayer& layerOf(KLevel& level, int index) { return *level.GetLayers()->GetLayer(index); }
KLayer& primaryOf(KLevel& level) { return layerOf(level, cr::kPrimaryLayer); }
unsigned rowsOf(KLevel& level) { return primaryOf(level).GetHeight(); }
// A cell keeps its tile number in the upper 16 bits; the lower half stays zero here. Tile 31
// becomes 0x001F0000.
std::uint32_t cellOf(unsigned tile) { return tile << 16; }

// Every wind cell of the primary layer, emptied or listed.
std::vector<std::pair<unsigned, unsigned>> windCells(KLayer& primary) {
    std::vector<std::pair<unsigned, unsigned>> cells;
    // The pairs are column first, row second, the order SetTile takes. Tile ids from 0 up to
    // kWindRight count as wind.
    for (unsigned r = 0; r < primary.GetHeight(); ++r)
        for (unsigned c = 0; c < primary.GetWidth(); ++c)
            if (primary.GetTileID(c, r) <= cr::kWindRight) cells.emplace_back(c, r);
    return cells;
}

// One broken level. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores; expected is only a part of the reported line.
struct LevelBreak {
    const char* name;
    int course;
    std::function<void(KLevel&)> edit;
    const char* expected;
};

// Coordinates are column, then row, and must agree with those in the expected text. Where a text
// holds a number, the edit produces it: kMarkerBase + 5 is tile 56 as the markers start at 51, and
// removing the last of five layers leaves the 4 that are reported.
const LevelBreak kLevelBreaks[] = {
    {"WindRunOfOne", kTropicIsle, [](KLevel& l) { primaryOf(l).SetTile(0, 23, cellOf(cr::kWindRight)); }, "wind run of 1"},
    {"NoWindRun", kTropicIsle,
     [](KLevel& l) {
         // windCells has finished its scan and returned a list before the first cell is emptied,
         // so the changes cannot disturb the search.
         for (auto [c, r] : windCells(primaryOf(l))) primaryOf(l).SetTile(c, r, cr::kEmptyCell);
     },
     "holds no wind run"},
    {"MarkerOnThePrimaryLayer", kTropicIsle, [](KLevel& l) { primaryOf(l).SetTile(5, 23, cellOf(cr::kMarkerBase + 1)); },
     "layer 1 cell (5, 23) holds actor marker"},
    {"WindTileOnABackgroundLayer", kTropicIsle, [](KLevel& l) { layerOf(l, 2).SetTile(0, 0, cellOf(cr::kWindLeft)); },
     "layer 2 cell (0, 0) holds wind marker tile 0"},
    {"MarkerOutsideTheCoursesRange", kTropicIsle, [](KLevel& l) { layerOf(l, 0).SetTile(5, 30, cellOf(cr::kMarkerBase + 5)); },
     "layer 0 cell (5, 30) holds tile 56, not a marker"},
    {"MarkerInRowZero", kTropicIsle, [](KLevel& l) { layerOf(l, 0).SetTile(5, 0, cellOf(cr::kMarkerBase)); },
     "layer 0 cell (5, 0) marker inside the summit"},
    {"NoFloorUnderTheStart", kTropicIsle, [](KLevel& l) { primaryOf(l).SetTile(9, rowsOf(l) - 1, cr::kEmptyCell); },
     "must be floor under the hero's start"},
    {"SolidTileInTheArrivalZone", kTropicIsle, [](KLevel& l) { primaryOf(l).SetTile(3, rowsOf(l) - 5, cellOf(31)); },
     "is floor inside the arrival zone"},
    {"SummitCellDiffers", kTropicIsle,
     [](KLevel& l) {
         // Flips the cell, filling an empty one and emptying a filled one, so it differs from the
         // pattern whichever of the two the course holds. A fixed value could happen to be the
         // right one.
         const bool empty = primaryOf(l).GetTile(19, 0) == cr::kEmptyCell;
         primaryOf(l).SetTile(19, 0, empty ? cellOf(cr::kJunctionFirst) : cr::kEmptyCell);
     },
     "layer 1 cell (19, 0) differs from the summit pattern"},
    {"NextAreaSignPlaceBlocked", kTropicIsle, [](KLevel& l) { primaryOf(l).SetTile(15, 24, cellOf(31)); },
     "layer 1 cell (15, 24) blocks a next-area sign's place"},
    {"TooFewLayersForTheId", kTropicIsle, [](KLevel& l) { l.GetLayers()->Remove(l.GetLayers()->GetNumLayers() - 1); },
     "4 layers, level id 22 needs 5"},
    {"LevelIdDiffersFromItsTileSet", kTropicIsle, [](KLevel& l) { l.GetHeader()->ChangeID(40); },
     "uses tile set 22, the level id is 40"},
    {"MarkerLayerSmallerThanThePrimary", kTropicIsle,
     [](KLevel& l) { layerOf(l, 0).ChangeDimensions(cr::kPrimaryColumns, rowsOf(l) - 1); },
     "layer 0 must be the primary layer's size"},
    {"PrimaryNotTwentyWide", kTropicIsle,
     [](KLevel& l) { primaryOf(l).ChangeDimensions(cr::kPrimaryColumns + 1, rowsOf(l)); }, "columns wide, must be 20"},
    {"SettingsWordWithoutTheDrawBit", kTropicIsle, [](KLevel& l) { layerOf(l, 3).SetSettings(new unsigned int[1]{0}); },
     "layer 3 settings word lacks bit 31"},
    {"StormLevelTooShort", kStormSurge,
     [](KLevel& l) {
         // Cuts both layers below the summit rows to the height of the limit itself, which must
         // still be refused because the level has to be taller than 4960 px. Layer 0 has to go
         // first: rowsOf reads the primary layer, layer 1, so cutting that one first would make
         // the count 0 for layer 0 and leave the two at different heights.
         const unsigned keep = 4960 / cr::kTileSide;
         for (int layer : {0, 1}) layerOf(l, layer).DeleteRow(cr::kSummitRows, rowsOf(l) - keep);
     },
     "the storm level must be taller than 4960 px"},
    {"StormFlashLayerOf1440Pixels", kStormSurge,
     [](KLevel& l) { layerOf(l, 10).ChangeDimensions(cr::kPrimaryColumns, 1440 / cr::kTileSide); },
     "layer 10 must be taller than 1440 px"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LevelBreak. Failures then show the row's name instead of its raw bytes.
void PrintTo(const LevelBreak& c, std::ostream* os) { *os << c.name; }

// The fixture is already a test class, so the parameter is mixed in through WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class LevelRuleTest : public CourseFilesCopy, public testing::WithParamInterface<LevelBreak> {};

TEST_P(LevelRuleTest, CheckNamesTheFault) {
    const LevelBreak& b = GetParam();
    editLevel(b.course, b.edit);
    const std::vector<std::string> lines = content::checkCourseFiles("data");
    EXPECT_TRUE(anyLineHas(lines, cr::levelPath(1, b.course), b.expected)) << joined(lines);
}

// The lambda replaces the default numbering, giving names such as
// BrokenLevels/LevelRuleTest.CheckNamesTheFault/WindRunOfOne, which can be picked with a test
// filter.
INSTANTIATE_TEST_SUITE_P(BrokenLevels, LevelRuleTest, testing::ValuesIn(kLevelBreaks),
                         [](const testing::TestParamInfo<LevelBreak>& info) { return std::string(info.param.name); });

// The broken cases ignore surplus complaints, so this is the test that notices a checker refusing
// good files. Comparing the joined lines makes a failure print each complaint.
TEST_F(CourseFilesCopy, GeneratedCourseFilesPass) {
    EXPECT_EQ(joined(content::checkCourseFiles("data")), "");
    EXPECT_EQ(joined(content::checkSpriteSheets("data", sharedLayout(), sprite_layout::kSpriteSheets)), "");
}

// Stands outside the table because its expected text is known only once a slope has been found in
// the course.
TEST_F(CourseFilesCopy, MirroredSlopeIsRefused) {
    const std::vector<int> solidity = content::solidityOf(*content::readTileSetFile("data/" + cr::tileSetPath(kTropicIsle)));
    std::string where;
    editLevel(kTropicIsle, [&](KLevel& l) {
        KLayer& primary = primaryOf(l);
        // A filled where ends both loops, so only the first slope cell, row by row, is mirrored.
        for (unsigned r = 0; r < primary.GetHeight() && where.empty(); ++r)
            for (unsigned c = 0; c < primary.GetWidth() && where.empty(); ++c) {
                const unsigned tile = primary.GetTileID(c, r);
                // The size test comes first because a cell's tile id may lie beyond the solidity
                // table and must not index it.
                if (tile < solidity.size() && solidity[tile] >= cr::kSlopeRisingLow) {
                    primary.SetTileSettings(c, r, cr::kMirrorX);
                    where = "layer 1 cell (" + std::to_string(c) + ", " + std::to_string(r) + ") mirrors slope";
                }
            }
    });
    // Without a slope nothing was mirrored, and an empty where would be found in any line naming
    // the level, so the test stops here.
    ASSERT_FALSE(where.empty()) << "the course holds no slope";
    const std::vector<std::string> lines = content::checkCourseFiles("data");
    EXPECT_TRUE(anyLineHas(lines, cr::levelPath(1, kTropicIsle), where)) << joined(lines);
}

struct TileSetBreak {
    const char* name;
    int course;
    std::function<void(TSClass&)> edit;
    const char* expected;
};

// Delete takes the first tile to drop and the number to drop, so starting at 300 and removing the
// count minus 300 leaves exactly 300 tiles, the number in the expected text. Flipping one bit with
// ^= changes the junction art whatever value the byte held.
const TileSetBreak kTileSetBreaks[] = {
    {"TwoSetsWithOneInternalId", kTropicIsle, [](TSClass& s) { s.GetHeader()->ChangeID(21); },
     "internal id 21 is also TileSets/StageA.KGT's"},
    {"TooFewTilesForTheAnimations", 2,
     [](TSClass& s) { s.GetTiles()->Delete(300, s.GetTiles()->GetNumTiles() - 300); },
     "300 tiles, its animations and markers need 329"},
    {"TooFewTilesForTheFirstCoursesMarkers", 0,
     [](TSClass& s) { s.GetTiles()->Delete(272, s.GetTiles()->GetNumTiles() - 272); },
     "272 tiles, its animations and markers need 276"},
    {"JunctionArtDiffers", kTropicIsle, [](TSClass& s) { s.GetTiles()->GetTile(25)->GetGraphicData()[100] ^= 0x40; },
     "junction tile 25 differs"},
};

void PrintTo(const TileSetBreak& c, std::ostream* os) { *os << c.name; }

class TileSetRuleTest : public CourseFilesCopy, public testing::WithParamInterface<TileSetBreak> {};

TEST_P(TileSetRuleTest, CheckNamesTheFault) {
    const TileSetBreak& b = GetParam();
    editTileSet(b.course, b.edit);
    const std::vector<std::string> lines = content::checkCourseFiles("data");
    // The line must name the tile set's own file; a complaint about a level that uses the set is
    // not enough.
    EXPECT_TRUE(anyLineHas(lines, cr::tileSetPath(b.course), b.expected)) << joined(lines);
}

INSTANTIATE_TEST_SUITE_P(BrokenTileSets, TileSetRuleTest, testing::ValuesIn(kTileSetBreaks),
                         [](const testing::TestParamInfo<TileSetBreak>& info) { return std::string(info.param.name); });

// Has no file or course, since its edit works on a layout in memory and the copied sheets stay as
// they are.
struct LayoutBreak {
    const char* name;
    std::function<void(std::vector<SpriteLayoutRow>&)> edit;
    const char* expected;
};

// Several rows sit right on a limit. Placing sprite 101 at x + width of sprite 100 leaves no pixel
// between them without overlapping, and an originY equal to the height is the first row outside,
// as valid rows run from 0 to height - 1.
const LayoutBreak kLayoutBreaks[] = {
    {"RectangleLeavesItsSheet", [](auto& l) { rowOf(l, 4000).x = 500; }, "sprite 4000 leaves its sheet"},
    {"RectanglesOverlap", [](auto& l) { rowOf(l, 101).x = rowOf(l, 100).x + 10; }, "sprite 100 overlaps or touches sprite 101"},
    {"RectanglesTouchWithoutAKeyPixel", [](auto& l) { rowOf(l, 101).x = rowOf(l, 100).x + rowOf(l, 100).width; },
     "sprite 100 overlaps or touches sprite 101"},
    {"RectangleCoversTheKeyPixel", [](auto& l) { rowOf(l, 10).x = 0, rowOf(l, 10).y = 0; }, "sprite 10 covers the key pixel"},
    {"OriginOutsideTheRectangle", [](auto& l) { rowOf(l, 5000).originY = rowOf(l, 5000).height; }, "sprite 5000 has its origin outside"},
    {"TellingRowOnePixelOff", [](auto& l) { rowOf(l, 17000).x += 1; }, "sprite 17000 differs from the row the game relies on"},
};

void PrintTo(const LayoutBreak& c, std::ostream* os) { *os << c.name; }

class LayoutRuleTest : public CourseFilesCopy, public testing::WithParamInterface<LayoutBreak> {};

TEST_P(LayoutRuleTest, CheckNamesTheFault) {
    std::vector<SpriteLayoutRow> layout = sharedLayout();
    GetParam().edit(layout);
    const std::vector<std::string> lines = content::checkSpriteSheets("data", layout, sprite_layout::kSpriteSheets);
    EXPECT_TRUE(anyLineHas(lines, "", GetParam().expected)) << joined(lines);
}

INSTANTIATE_TEST_SUITE_P(BrokenLayouts, LayoutRuleTest, testing::ValuesIn(kLayoutBreaks),
                         [](const testing::TestParamInfo<LayoutBreak>& info) { return std::string(info.param.name); });

struct SheetBreak {
    const char* name;
    const char* file;
    int x, y, w, h;  // painted with the key colour
    // Red, green and blue fill the lower three bytes. The top byte is alpha and is used for PNG
    // files only, so 0xFFFF00FF is opaque while 0x123456 paints 18, 52, 86.
    std::uint32_t colour;
    const char* expected;
};

// The PNG row gives the corner an alpha of 255, so there the opacity is at fault. The last row
// paints columns 32 to 69 and rows 32 to 71.
const SheetBreak kSheetBreaks[] = {
    {"TopLeftPixelNotTheKey", "source/enemies.pcx", 0, 0, 1, 1, 0x123456, "top-left pixel must be the key colour"},
    {"PngTopLeftPixelOpaque", "source/lasers.png", 0, 0, 1, 1, 0xFFFF00FF, "top-left pixel must be the key colour"},
    {"BlankSprite", "source/bone.pcx", 32, 32, 38, 40, 0xFF00FF, "sprite 1000 holds no art"},
};

void PrintTo(const SheetBreak& c, std::ostream* os) { *os << c.name; }

class SheetRuleTest : public CourseFilesCopy, public testing::WithParamInterface<SheetBreak> {};

TEST_P(SheetRuleTest, CheckNamesTheFault) {
    const SheetBreak& b = GetParam();
    const std::string path = std::string("data/") + b.file;
    // The file's ending settles three things together: the reader, the writer and whether alpha is
    // written.
    const bool png = std::string(b.file).ends_with(".png");
    content::RawImage image = *(png ? content::readPng(path) : content::readPcx(path));
    for (int y = b.y; y < b.y + b.h; ++y)
        for (int x = b.x; x < b.x + b.w; ++x) {
            // Pixels lie row by row with their channels side by side. In a 256 pixel wide image
            // with 3 channels, x 32 and y 32 start at (32 * 256 + 32) * 3 = 24672.
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * image.channels];
            p[0] = b.colour >> 16 & 0xFF, p[1] = b.colour >> 8 & 0xFF, p[2] = b.colour & 0xFF;
            // In an image of three channels, p[3] would already be the next pixel's red.
            if (png) p[3] = b.colour >> 24;
        }
    // Writes over the copy under the same name, so the checker below reads the painted sheet.
    png ? content::writePng(path, image) : content::writePcx(path, image);
    const std::vector<std::string> lines = content::checkSpriteSheets("data", sharedLayout(), sprite_layout::kSpriteSheets);
    EXPECT_TRUE(anyLineHas(lines, b.file, b.expected)) << joined(lines);
}

INSTANTIATE_TEST_SUITE_P(BrokenSheets, SheetRuleTest, testing::ValuesIn(kSheetBreaks),
                         [](const testing::TestParamInfo<SheetBreak>& info) { return std::string(info.param.name); });

}  // namespace
