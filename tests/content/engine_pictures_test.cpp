// Every picture of the data folder, opened by the name the game uses, decodes
// with the engine's own readers at the size and depth the game cuts it by,
// to the same pixels libpng and the generator's PCX reader see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "content/image_files.h"
#include "platform/file_system.h"
#include "tests/content/engine_pictures.h"

namespace {

using content_tests::GamePath;
using content_tests::ReadWithEngine;

// Chooses how a row's width and height are compared. With AtLeast a title screen larger than 640
// by 480 passes; with Exactly a font8x8 sheet 257 pixels wide fails.
enum class Size { AtLeast, Exactly };

// One row of the table below. Depending on size, width and height are either lower limits or the
// exact dimensions.
struct PictureCase {
    const char* gameName;
    int width, height;
    Size size;
    int bitsPerPixel;  // 0: 24 or 32
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// PictureCase; without it a failure would show the struct's raw bytes instead of the file name.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.gameName; }

// Fonts are cut on exact grids; the pictures only need their rectangles.
const PictureCase kPictures[] = {
    {"data\\source\\titlescreen.png", 640, 480, Size::AtLeast, 0},
    {"data\\source\\titlescreentext.png", 447, 78, Size::AtLeast, 0},
    {"data\\source\\larkmoor.png", 512, 128, Size::AtLeast, 32},
    {"data\\source\\logoletters.png", 568, 184, Size::AtLeast, 0},
    {"data\\source\\coursemenu.png", 626, 424, Size::AtLeast, 0},
    {"data\\source\\loading.png", 640, 480, Size::AtLeast, 0},
    {"data\\source\\highscores.png", 640, 960, Size::AtLeast, 0},
    {"data\\source\\highscorestitle.png", 147, 20, Size::AtLeast, 0},
    {"data\\source\\highscoresnewest.png", 148, 20, Size::AtLeast, 0},
    {"data\\source\\highscoresname.png", 68, 20, Size::AtLeast, 0},
    {"data\\source\\highscoresscore.png", 59, 20, Size::AtLeast, 0},
    {"data\\source\\highscorestime.png", 56, 20, Size::AtLeast, 0},
    {"data\\source\\highscoresdate.png", 56, 20, Size::AtLeast, 0},
    {"data\\source\\highscoresroute.png", 68, 20, Size::AtLeast, 0},
    {"data\\source\\instructions.png", 388, 241, Size::AtLeast, 0},
    {"data\\source\\overlay.png", 344, 78, Size::AtLeast, 0},
    {"data\\source\\statisticstitle.png", 151, 18, Size::AtLeast, 0},
    {"data\\source\\checkpoint.png", 196, 50, Size::AtLeast, 0},
    {"data\\source\\arrows.png", 240, 32, Size::AtLeast, 32},
    {"data\\source\\icons.png", 87, 58, Size::AtLeast, 0},
    {"data\\source\\congrats.pcx", 592, 193, Size::AtLeast, 0},
    {"data\\source\\jupiter.png", 1184, 512, Size::AtLeast, 32},
    {"data\\source\\stars.png", 30, 6, Size::AtLeast, 32},
    {"data\\source\\snowflake.png", 8, 8, Size::AtLeast, 32},
    {"data\\source\\underwaterlightbeam.png", 10, 10, Size::AtLeast, 0},
    {"data\\source\\highscorestitle-easy.png", 75, 26, Size::AtLeast, 0},
    {"data\\source\\highscorestitle-normal.png", 122, 26, Size::AtLeast, 0},
    {"data\\source\\highscorestitle-hard.png", 86, 26, Size::AtLeast, 0},
    {"data\\source\\caustics.png", 512, 256, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageA.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageB.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageC.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageD.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageE.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageF.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageG.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageH.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageI.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageJ.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageK.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageL.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageM.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageN.png", 300, 200, Size::AtLeast, 0},
    {"Data\\Source\\Credits\\stageO.png", 300, 200, Size::AtLeast, 0},
    // The sprite sheets, at least as large as the rows the game cuts from them.
    {"data\\source\\dogsprites.pcx", 98, 192, Size::AtLeast, 24},
    {"data\\source\\enemies.pcx", 390, 474, Size::AtLeast, 24},
    {"data\\source\\effects.pcx", 1, 1, Size::AtLeast, 24},
    {"data\\source\\bgsprites.pcx", 98, 98, Size::AtLeast, 24},
    {"data\\source\\bone.pcx", 70, 72, Size::AtLeast, 24},
    {"data\\source\\arrows-highlight.png", 1, 1, Size::AtLeast, 32},
    {"data\\source\\lightning.png", 1, 1, Size::AtLeast, 32},
    {"data\\source\\lasers.png", 224, 133, Size::AtLeast, 32},
    {"data\\source\\nextarea.pcx", 153, 128, Size::AtLeast, 24},
    {"data\\source\\ripple.png", 1, 1, Size::AtLeast, 32},
    {"data\\source\\endsprites.pcx", 1, 1, Size::AtLeast, 24},
    {"data\\source\\fonts\\font8x8.pcx", 256, 24, Size::Exactly, 0},
    {"data\\source\\fonts\\score3.png", 260, 32, Size::Exactly, 0},
    {"data\\source\\fonts\\comicsmall.png", 360, 22, Size::Exactly, 0},
    {"data\\source\\fonts\\nextareafont.png", 252, 12, Size::Exactly, 0},
};

// The menu font sheets have a free width but an exact height, and the
// outline must match the solid sheet.
const char* const kMenuSolid = "data\\source\\fonts\\menusolid.png";
// These two sheets are not rows of kPictures, so the parameterized tests do not run on them. The
// coverage test at the end has to add them by hand.
const char* const kMenuOutline = "data\\source\\fonts\\menuoutline.png";

// The unsigned char parameter keeps tolower defined for bytes above 127.
std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// gtest accepts only letters, digits and underscores in a parameter name, and the names must
// differ. "data\\source\\arrows-highlight.png" becomes "arrows_highlight_png". The folder is
// dropped, so two rows with the same file name in different folders would clash.
std::string PictureName(const testing::TestParamInfo<PictureCase>& info) {
    std::string name = info.param.gameName;
    name = name.substr(name.find_last_of('\\') + 1);
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

// Each TEST_P below runs once for every row of kPictures.
class EnginePictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(EnginePictureTest, DecodesAtTheSizeAndDepthTheGameCutsItBy) {
    const PictureCase& c = GetParam();
    const auto picture = ReadWithEngine(GamePath(c.gameName));
    // Stops here on an empty result, because dereferencing an empty optional is undefined.
    ASSERT_TRUE(picture) << "the engine cannot open or decode " << c.gameName;
    if (c.size == Size::Exactly) {
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
    } else {
        EXPECT_GE(picture->width, c.width);
        EXPECT_GE(picture->height, c.height);
    }
    // A zero depth still rules out 8-bit palette pictures: only 24 and 32 bits pass. The other
    // rows demand their one depth, such as 32 for stars.png.
    if (c.bitsPerPixel != 0) {
        EXPECT_EQ(picture->bitsPerPixel, c.bitsPerPixel);
    } else {
        EXPECT_TRUE(picture->bitsPerPixel == 24 || picture->bitsPerPixel == 32) << picture->bitsPerPixel;
    }
}

TEST_P(EnginePictureTest, DecodesToThePixelsTheGeneratorWrote) {
    // The generator's readers get the path as it is spelled on disk, not the game's backslash
    // name, so it is resolved first. Both decoders then read the same file.
    const std::string path = platform::ResolvePath(GamePath(GetParam().gameName).c_str(), false);
    ASSERT_FALSE(path.empty());
    const auto picture = ReadWithEngine(path);
    // The suffix test is case-sensitive, so a PCX file must end in lower-case ".pcx" on disk;
    // anything else goes to the PNG reader.
    const auto written = path.ends_with(".pcx") ? content::readPcx(path) : content::readPng(path);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(written);
    // Three channels must match 24 bits and four must match 32. Without equal depths the byte
    // comparison below would say nothing useful.
    ASSERT_EQ(picture->bitsPerPixel, written->channels * 8);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the pixel vectors.
    EXPECT_TRUE(picture->pixels == written->pixels);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, EnginePictureTest, testing::ValuesIn(kPictures), PictureName);

// The 42 rows equal the glyph height that the font tests pass for the menu font. Both sheets are
// checked for being readable before either is dereferenced.
TEST(EngineMenuFontSheets, AreFortyTwoRowsHighAndTheSameSize) {
    const auto solid = ReadWithEngine(GamePath(kMenuSolid));
    const auto outline = ReadWithEngine(GamePath(kMenuOutline));
    ASSERT_TRUE(solid);
    ASSERT_TRUE(outline);
    EXPECT_EQ(solid->height, 42);
    EXPECT_EQ(outline->width, solid->width);
    EXPECT_EQ(outline->height, solid->height);
}

// A picture the game does not name would go unchecked, and a picture the
// game names in another spelling would not be found.
TEST(EnginePictureTable, CoversEveryPictureOfTheDataFolder) {
    // Holds resolved paths, so two spellings of one file count once.
    std::set<std::string> named;
    for (const PictureCase& c : kPictures) named.insert(platform::ResolvePath(GamePath(c.gameName).c_str(), false));
    for (const char* sheet : {kMenuSolid, kMenuOutline}) named.insert(platform::ResolvePath(GamePath(sheet).c_str(), false));
    // Entries are compared with the resolved names as plain strings, so this root must be spelled
    // the way ResolvePath spells it, including the lower-case "data".
    const std::filesystem::path data = std::filesystem::path(content_tests::GameRoot()) / "data";
    int pictures = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        // Lower-casing the extension makes a file ending in ".PNG" count as a picture too; files
        // of other types are passed over.
        const std::string extension = LowerCase(entry.path().extension().string());
        if (extension != ".png" && extension != ".pcx") continue;
        ++pictures;
        EXPECT_TRUE(named.count(entry.path().string())) << entry.path() << " is no picture the game loads";
    }
    // The loop catches files that no row names; this count catches the reverse. If one named
    // picture is absent from the folder, named holds one entry more than the files counted.
    EXPECT_EQ(pictures, static_cast<int>(named.size()));
}

}  // namespace
