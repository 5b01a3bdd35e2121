// Fonts through the headless back end: font creation, grid cutting with its
// size checks, the separator scan and its glyph errors, and character widths.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/core/HeadlessEngine.h"
#include "tests/support/case_names.h"

namespace {

using namespace headless;

// These tests build small images in memory, register them with an engine that needs no display,
// and load fonts from them through the fixture. Fixed width loads check the image size against the
// character set's grid, while variable width loads scan for separator columns and trim each glyph
// to its ink. A load hands back an error and a font pointer, and the tests compare the error text
// and then read the glyph metrics. In a glyph, index 0 belongs to the primary image and index 1 to
// the secondary.
constexpr std::uint32_t kKey = 0xFF00FF;
// The key colour with its top byte set to 0xFF, which is how a separator pixel is drawn into a
// strip.
constexpr std::uint32_t kSeparator = 0xFFFF00FF;
constexpr std::uint32_t kInk = 0xFFFFFFFF;

// A successful call carries a null message. Mapping it to "<null>" lets the case tables express
// success as text and avoids building a string from a null pointer.
std::string MessageOf(const KGError& error) {
  return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "<null>";
}

// One character per pixel column: '|' a separator, '#' ink in the middle
// row, '^' ink in the top row only, anything else empty.
Image Strip(const std::string& columns, int height = 3) {
  // The default height of 3 equals the cell height most variable width loads below ask for, and it
  // makes row 1 the middle row.
  Image image(static_cast<int>(columns.size()), height);
  for (int x = 0; x < image.width; ++x) {
    // A separator is marked in the top row only; the pixels below it stay empty.
    if (columns[x] == '|') image.Set(x, 0, kSeparator);
    if (columns[x] == '#') image.Set(x, 1, kInk);
    if (columns[x] == '^') image.Set(x, 0, kInk);
  }
  return image;
}

// A leading "|" plus n pieces that each end in "|" gives n cells between n + 1 separators.
std::string Repeat(const std::string& piece, int count) {
  std::string repeated;
  for (int i = 0; i < count; ++i) repeated += piece;
  return repeated;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(engine.Start().IsError()); }

  // Registers the images under the same names it then asks the engine to load, so registration has
  // to come first. Without a secondary image a null name is passed.
  KGError Load(const Image& primary, KGFontType type, KGFontStyle style, int width, int height,
               const Image* secondary = nullptr) {
    engine.AddImage("primary.png", primary);
    if (secondary != nullptr) engine.AddImage("secondary.png", *secondary);
    // Cleared before each load, so a non-null pointer afterwards can only come from this call.
    font = nullptr;
    return engine.LoadFont(&font, "primary.png", secondary != nullptr ? "secondary.png" : nullptr, width, height, type,
                           style, kKey);
  }

  HeadlessEngine engine;
  // Filled in by the engine; the tests read through it and never delete it.
  KGFont* font = nullptr;
};

// One grid check: the cell size, the image size and the expected text, where "<null>" means the
// load must succeed.
struct GridCase {
  const char* name;
  KGFontType type;
  int cellWidth, cellHeight, imageWidth, imageHeight;
  const char* message;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// raw bytes.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class FontGridTest : public FontTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(FontGridTest, TheImageMustMatchTheGridOfTheSet) {
  const GridCase& c = GetParam();
  const KGError error = Load(Image(c.imageWidth, c.imageHeight), c.type, KGFontFixedWidth, c.cellWidth, c.cellHeight);
  EXPECT_EQ(MessageOf(error), c.message);
  // The pointer must be set exactly when the load succeeds, so a refused image may not leave a
  // font behind.
  EXPECT_EQ(font == nullptr, error.IsError());
}

// The required size is columns times cell width by rows times cell height. Printable characters
// use 32 columns and 3 rows, so 8 x 8 cells need 256 x 24. Letters use 26 x 2, digits 10 x 1 and
// the punctuation set 36 x 2, hence 144 x 10 for 4 x 5 cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontGridTest,
    ::testing::Values(
        GridCase{"PrintableFits", KGFontPrintable, 8, 8, 256, 24, "<null>"},
        GridCase{"PrintableTooShort", KGFontPrintable, 8, 8, 256, 16,
                 "Fixed Width Font's Surface Dimensions Are Invalid\nActual: (256, 16)\nRequired: (256, 24)"},
        GridCase{"DigitsFit", KGFontDigits, 6, 9, 60, 9, "<null>"},
        GridCase{"LettersTooNarrow", KGFontLetters, 10, 12, 250, 24,
                 "Fixed Width Font's Surface Dimensions Are Invalid\nActual: (250, 24)\nRequired: (260, 24)"},
        GridCase{"PunctuationFits", KGFontLowerCaseDigitsPunctuation, 4, 5, 144, 10, "<null>"}),
    test_support::ByPrintedCase());

TEST_F(FontTest, GridCellsBecomeTheGlyphs) {
  // 26 columns of 10 and 2 rows of 12 give exactly 260 x 24.
  ASSERT_FALSE(Load(Image(260, 24), KGFontLetters, KGFontFixedWidth, 10, 12).IsError());
  for (char ch : {'A', 'z'}) {
    EXPECT_EQ(font->GetChar(ch)->width[0], 10);
    EXPECT_EQ(font->GetChar(ch)->height[0], 12);
    EXPECT_EQ(font->GetChar(ch)->xOffset[0], 0);
  }
  // A digit is not in the letters set, so its width keeps the unset value -1. The same value marks
  // index 1 when no secondary image was loaded.
  EXPECT_EQ(font->GetChar('0')->width[0], -1);
  EXPECT_EQ(font->GetChar('A')->width[1], -1);
}

TEST_F(FontTest, TheSeparatorScanFindsEveryGlyph) {
  ASSERT_FALSE(Load(Strip("|" + Repeat("##|", 10)), KGFontDigits, KGFontVariableWidth, 5, 3).IsError());
  EXPECT_EQ(font->GetCharWidth('0'), 2);
  // The ink lies in the middle row only, so the glyph is trimmed to a height of 1 and its offset
  // of 1 records the empty row above, although the cell is 3 high.
  EXPECT_EQ(font->GetChar('9')->height[0], 1);
  EXPECT_EQ(font->GetChar('9')->yOffset[0], 1);
}

TEST_F(FontTest, TheXOffsetCountsFromTheCellAfterTheSeparator) {
  // The ten columns before the first separator belong to no glyph. That separator is column 10,
  // its cell starts at 11 and the ink is at 14, so the offset is 14 - 11 = 3. Nine more cells
  // complete the ten digits.
  const std::string strip = "..........|...#|" + Repeat("#|", 9);
  ASSERT_FALSE(Load(Strip(strip), KGFontDigits, KGFontVariableWidth, 5, 3).IsError());
  EXPECT_EQ(font->GetChar('0')->xOffset[0], 3);
  EXPECT_EQ(font->GetChar('0')->width[0], 1);
}

struct ScanErrorCase {
  const char* name;
  std::string strip;
  const char* message;
};

void PrintTo(const ScanErrorCase& c, std::ostream* os) { *os << c.name; }

class FontScanErrorTest : public FontTest, public ::testing::WithParamInterface<ScanErrorCase> {};

// A failed scan must also leave the font pointer null, even when several good glyphs came before
// the bad one.
TEST_P(FontScanErrorTest, ReportsTheGlyphAndItsColumns) {
  EXPECT_EQ(MessageOf(Load(Strip(GetParam().strip), KGFontDigits, KGFontVariableWidth, 5, 3)), GetParam().message);
  EXPECT_EQ(font, nullptr);
}

// The reported columns are those of the enclosing separators and glyphs count from 0. With two ink
// columns per cell, separators fall on 0, 3, 6 and so on, so the eleventh cell is glyph 10 between
// 30 and 33. Ink in the top row alone does not make a glyph, since that row carries the
// separators.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontScanErrorTest,
    ::testing::Values(
        ScanErrorCase{"Extra", "|" + Repeat("##|", 11),
                      "Extra Character Glyph Found\nPixel Columns: (30 - 33)\nGlyph #: 10"},
        ScanErrorCase{"TooFew", "|" + Repeat("##|", 9),
                      "Unexpected Number of Character Glyphs Found\nActual: 9\nRequired: 10"},
        ScanErrorCase{"Empty", "|##|..|", "Invalid Character Glyph Found\nPixel Columns: (3 - 6)\nGlyph #: 1"},
        ScanErrorCase{"TopRowOnly", "|^^|", "Invalid Character Glyph Found\nPixel Columns: (0 - 3)\nGlyph #: 0"}),
    test_support::ByPrintedCase());

TEST_F(FontTest, ImageSizesMustAgree) {
  // The strip also holds one glyph instead of ten, yet the height is what gets reported, so that
  // check comes before the count.
  EXPECT_EQ(MessageOf(Load(Strip("|#|", 4), KGFontDigits, KGFontVariableWidth, 5, 3)),
            "Variable Width Font's Surface Height Is Invalid\nActual: 4\nRequired: 3");
  // The primary fits the digit grid of 10 x 6 by 9, leaving the secondary's height as the only
  // mismatch.
  const Image secondary(60, 8);
  EXPECT_EQ(MessageOf(Load(Image(60, 9), KGFontDigits, KGFontFixedWidth, 6, 9, &secondary)),
            "Font's Secondary Surface Dimensions Do Not Match Its Primary Surface Dimensions\nPrimary: (60, 9)\n"
            "Secondary: (60, 8)");
}

TEST_F(FontTest, ASecondaryImageIsCutLikeThePrimary) {
  // Both strips have 31 columns and the same separators, but the secondary has ink in just one
  // column per cell. Each image is trimmed by itself, giving widths 2 and 1.
  const Image secondary = Strip("|" + Repeat("#.|", 10));
  ASSERT_FALSE(Load(Strip("|" + Repeat("##|", 10)), KGFontDigits, KGFontVariableWidth, 5, 3, &secondary).IsError());
  EXPECT_TRUE(font->HasSecondarySurface());
  EXPECT_EQ(font->GetChar('5')->width[0], 2);
  EXPECT_EQ(font->GetChar('5')->width[1], 1);
}

TEST_F(FontTest, WidthsFoldCaseAndFallBackToTheCellWidth) {
  // Only the last of the 26 letters is 3 pixels wide, so a width of 3 proves that 'Z' was folded
  // to 'z'.
  ASSERT_FALSE(Load(Strip("|" + Repeat("#|", 25) + "###|"), KGFontLowerCase, KGFontVariableWidth, 7, 3).IsError());
  EXPECT_EQ(font->GetCharWidth('Z'), 3);
  EXPECT_EQ(font->GetCharWidth('z'), 3);
  // A character outside the set takes the cell width passed to the load, here 7.
  EXPECT_EQ(font->GetCharWidth(' '), 7);
  EXPECT_EQ(font->CharToChar('Q'), 'q');
  // Where char is signed these values are negative, so the lookup must not use them directly as an
  // index.
  EXPECT_EQ(font->CharToChar(static_cast<char>(0xC8)), 0);
  EXPECT_EQ(font->GetCharWidth(static_cast<char>(0xE9)), 7);
}

TEST_F(FontTest, OnlyTwoColourSlotsExist) {
  ASSERT_FALSE(Load(Image(60, 9), KGFontDigits, KGFontFixedWidth, 6, 9).IsError());
  font->SetColor(0x123456, 0);
  font->SetColor(0x654321, 1);
  // An index past the last slot is ignored and must not spill into the two colours already set.
  font->SetColor(0xABCDEF, 2);
  EXPECT_EQ(font->GetColor(0), 0x123456u);
  EXPECT_EQ(font->GetColor(1), 0x654321u);
}

// Three loads fail in different ways, yet the next font gets id 1 and not 3, so not every failure
// uses up an id.
TEST_F(FontTest, FailedFontsAreNotListedAndUseUpTheirId) {
  EXPECT_EQ(MessageOf(engine.LoadFont(nullptr, "a", nullptr, 8, 8, KGFontDigits, KGFontFixedWidth, 0)),
            "Null Font Pointer Passed");
  engine.failNewObjects = true;
  EXPECT_EQ(MessageOf(engine.LoadFont(&font, "a", nullptr, 8, 8, KGFontDigits, KGFontFixedWidth, 0)),
            "Could Not Create New Font Object");
  engine.failNewObjects = false;
  engine.fontLoadError = "Can't Open Image File";
  EXPECT_EQ(MessageOf(engine.LoadFont(&font, "a", nullptr, 8, 8, KGFontDigits, KGFontFixedWidth, 0)),
            "Can't Open Image File");
  EXPECT_EQ(font, nullptr);
  EXPECT_EQ(engine.GetFont(0), nullptr);
  // With the injected error removed the same call succeeds, although this test registers no image
  // called "a".
  engine.fontLoadError.clear();
  ASSERT_FALSE(engine.LoadFont(&font, "a", nullptr, 8, 8, KGFontDigits, KGFontFixedWidth, 0).IsError());
  EXPECT_EQ(font->GetID(), 1);
  EXPECT_EQ(engine.GetFont(1), font);
}

TEST(FontCharTest, OnlyTwoImagesCanBeSet) {
  KGFontChar slot;
  // 2 and -1 are the nearest values on either side of the valid indices 0 and 1.
  EXPECT_EQ(MessageOf(slot.Set(2, nullptr, 0, 0, 0, 4, 5, 1, 1)), "Invalid Index Value Passed To KGFontChar::Set()");
  EXPECT_EQ(MessageOf(slot.Set(-1, nullptr, 0, 0, 0, 4, 5, 1, 1)), "Invalid Index Value Passed To KGFontChar::Set()");
  // A null image is accepted as long as the index is valid. Filling slot 1 leaves slot 0 at its
  // unset width of -1.
  EXPECT_FALSE(slot.Set(1, nullptr, 0, 0, 0, 4, 5, 1, 2).IsError());
  EXPECT_EQ(slot.width[1], 4);
  EXPECT_EQ(slot.yOffset[1], 2);
  EXPECT_EQ(slot.width[0], -1);
}

}  // namespace
