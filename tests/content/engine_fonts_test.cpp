// Every font of the game loads through the engine's font cutter from the
// generated sheets, with the arguments the game passes, its pictures loaded
// and colour-keyed by the Direct3D back end; every glyph it cuts shows ink,
// and the menu font's outline stays inside the advance of its letter.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/content/engine_pictures.h"
#include "tests/engine/core/HeadlessEngine.h"

namespace {

using content_tests::GamePath;

constexpr std::uint32_t kFontPictureKey = 0xFFFFFFFFu;
// Below this the corner pixels that widen a menu glyph's box hide.
constexpr std::uint32_t kVisibleAlpha = 0x80;

// Notes for each surface whether the glyph handed to it holds a visible pixel.
class InkChar : public KGFontChar {
public:
    KGError Set(int index, const std::uint8_t* pixels, int pitch, int x, int y, int glyphWidth, int glyphHeight,
                int glyphX, int glyphY) override {
        const KGError error = KGFontChar::Set(index, pixels, pitch, x, y, glyphWidth, glyphHeight, glyphX, glyphY);
        if (error.IsError()) return error;
        for (int row = y; row < y + glyphHeight; ++row)
            for (int column = x; column < x + glyphWidth; ++column)
                if (pixels[row * pitch + column * 4 + 3] >= kVisibleAlpha) showsInk[index] = true;
        return KGError();
    }

    bool showsInk[2] = {false, false};
};

// Loads its pictures from the game's folder with the engine's readers.
class SheetFont : public headless::RecordingFont {
public:
    using RecordingFont::RecordingFont;

    KGError Load(const char* primaryFile, const char* secondaryFile) override {
        const auto primary = content_tests::LoadAsSurface(GamePath(primaryFile), kFontPictureKey);
        if (!primary) return KGError("Can't read the font picture %s", primaryFile);
        const headless::Image& primarySurface = *primary;
        headless::Image secondarySurface;
        if (secondaryFile != nullptr) {
            const auto secondary = content_tests::LoadAsSurface(GamePath(secondaryFile), kFontPictureKey);
            if (!secondary) return KGError("Can't read the font picture %s", secondaryFile);
            secondarySurface = *secondary;
        }
        return CreateChars(primarySurface.Bytes(), primarySurface.Pitch(), primarySurface.width, primarySurface.height,
                           secondaryFile != nullptr ? secondarySurface.Bytes() : nullptr, secondarySurface.Pitch(),
                           secondarySurface.width, secondarySurface.height);
    }

protected:
    KGFontChar* NewChar() override { return new InkChar(); }
};

class SheetEngine : public headless::HeadlessEngine {
public:
    SheetEngine() : KGBoundObjectBase(this) {}

protected:
    KGFont* NewFont() override { return new SheetFont(*this); }
};

struct FontCase {
    const char* global;
    const char* primary;
    const char* secondary;
    int width, height;
    KGFontType type;
    KGFontStyle style;
    std::uint32_t key;
    int glyphs;
};

void PrintTo(const FontCase& c, std::ostream* os) { *os << c.global; }

const FontCase kFonts[] = {
    {"Font8x8", "data\\source\\fonts\\font8x8.pcx", nullptr, 8, 8, KGFontPrintable, KGFontFixedWidth, 0xFFFFFFFF, 94},
    {"ScoreFont", "data\\source\\fonts\\score3.png", nullptr, 26, 32, KGFontDigits, KGFontFixedWidth, 0xFFFFFFFF, 10},
    {"SmallFont", "data\\source\\fonts\\comicsmall.png", nullptr, 10, 11, KGFontLowerCaseDigitsPunctuation,
     KGFontFixedWidth, 0xFFFFFFFF, 68},
    {"MenuFont", "data\\source\\fonts\\menusolid.png", "data\\source\\fonts\\menuoutline.png", 20, 42,
     KGFontPrintable, KGFontVariableWidth, 0x0000FF00, 94},
    {"NextAreaFont", "data\\source\\fonts\\nextareafont.png", nullptr, 7, 6, KGFontLowerCaseDigitsPunctuation,
     KGFontFixedWidth, 0xFFFFFFFF, 68},
};

class EngineFontTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(engine.Start().IsError()); }

    KGError Load(const FontCase& c) {
        return engine.LoadFont(&font, c.primary, c.secondary, c.width, c.height, c.type, c.style, c.key);
    }

    SheetEngine engine;
    KGFont* font = nullptr;
};

class EngineFontSetTest : public EngineFontTest, public testing::WithParamInterface<FontCase> {};

std::string MessageOf(const KGError& error) {
    return error.GetErrorMessage() != nullptr ? error.GetErrorMessage() : "";
}

TEST_P(EngineFontSetTest, LoadsWithEveryGlyphOfItsSet) {
    const FontCase& c = GetParam();
    const KGError error = Load(c);
    ASSERT_FALSE(error.IsError()) << MessageOf(error);
    const int surfaces = c.secondary != nullptr ? 2 : 1;
    for (int surface = 0; surface < surfaces; ++surface) {
        int cut = 0;
        for (int code = 0; code < KGFont::kNumChars; ++code) {
            const auto* slot = static_cast<const InkChar*>(font->GetChar(code));
            if (slot->width[surface] == -1) continue;
            ++cut;
            EXPECT_TRUE(slot->showsInk[surface]) << "glyph '" << char(code) << "' on surface " << surface << " is blank";
        }
        EXPECT_EQ(cut, c.glyphs) << "surface " << surface;
    }
}

INSTANTIATE_TEST_SUITE_P(GameFonts, EngineFontSetTest, testing::ValuesIn(kFonts),
                         [](const testing::TestParamInfo<FontCase>& info) { return info.param.global; });

// The outline is drawn over its letter at the offset between the two boxes,
// and the text advances by the solid glyph's width.
TEST_F(EngineFontTest, MenuOutlineStaysWithinTheAdvanceOfItsLetter) {
    const KGError error = Load(kFonts[3]);
    ASSERT_FALSE(error.IsError()) << MessageOf(error);
    for (int code = '!'; code <= '~'; ++code) {
        const KGFontChar* glyph = font->GetChar(code);
        EXPECT_GE(glyph->xOffset[1], glyph->xOffset[0]) << char(code);
        EXPECT_LE(glyph->xOffset[1] + glyph->width[1], glyph->xOffset[0] + glyph->width[0]) << char(code);
    }
}

}  // namespace
