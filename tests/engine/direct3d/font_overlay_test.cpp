// Direct3D fonts and overlays: font images passing through scratch surfaces,
// glyphs drawn as quads with their offsets, tints and advances, overlays cut
// from user surfaces and drawn tinted and faded, and the texture-stage
// set-up they share with sprites.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/KGFont.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/direct3d/KGFontDirect3D.h"
#include "engine/direct3d/KGOverlayDirect3D.h"
#include "tests/engine/direct3d/engine_fixture.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/support/png_files.h"

namespace d3d_engine_test {
namespace {

// Renders glyphs and overlays through the engine and compares single back-buffer pixels with known
// colours, while a recorder counts the device calls behind them. Font tests write small PNG files
// into a temporary folder, load them and draw through DrawAlone, which sets up a scene without the
// engine's frame. Overlay tests fill a user surface in memory, cut overlays from it and mostly
// draw whole frames. In both, the recorder has to exist before the drawing it is to count, and an
// injected fault has to be armed just before the call that should fail.
constexpr std::uint32_t kBackground = 0xFF202020;
constexpr std::uint32_t kMagenta = 0xFFFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;

// Each digit glyph of the fonts is opaque in a colour of its own.
std::uint32_t DigitColor(int digit) { return 0xFF000000 | static_cast<std::uint32_t>(40 + 20 * digit) << 8 | 0x30; }

// An ARGB image stored row by row from the top, starting fully transparent. Set does no bounds
// check, so callers keep x below width and y below height.
struct Picture {
  int width;
  int height;
  std::vector<std::uint32_t> pixels;

  // The cast comes before the multiplication so that the product is computed in size_t rather than
  // int.
  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  void Set(int x, int y, std::uint32_t argb) { pixels[static_cast<std::size_t>(y) * width + x] = argb; }
};

class FontOverlayTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The colour has to be in settings before Start hands them to Initialize; the whole-frame
    // tests rely on it as their clear colour.
    settings.backBufferColor = kBackground;
    ASSERT_FALSE(Start().IsError());
    real = Device();
    // mkdtemp replaces the six X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/d3d_fonts_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    EngineTest::TearDown();
  }

  // An RGBA PNG, written by libpng.
  std::string WritePng(const std::string& name, const Picture& picture) {
    const std::string path = (folder / name).string();
    EXPECT_TRUE(test_support::WriteArgbPng(path, picture.width, picture.height, picture.pixels));
    return path;
  }

  // Ten 4 x 4 digit cells, each filled with its digit's colour.
  std::string FixedDigits() {
    Picture picture(40, 4);
    // Integer division selects the digit: columns 4 to 7 give 1, columns 36 to 39 give 9.
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 4; ++y) picture.Set(x, y, DigitColor(x / 4));
    return WritePng("digits.png", picture);
  }

  // The same grid, but only the right half of each cell is drawn, in white.
  std::string FixedOutlines() {
    Picture picture(40, 4);
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 4; ++y)
        if (x % 4 >= 2) picture.Set(x, y, kWhite);
    return WritePng("outlines.png", picture);
  }

  // Loads the 4 x 4 digit font. A null secondary means a font with one image. The check is an
  // EXPECT because ASSERT cannot be used in a function that returns a value, so after a failed
  // load the test continues with whatever pointer LoadFont left.
  KGFontDirect3D* LoadFixed(const char* secondary = nullptr) {
    KGFont* font = nullptr;
    const std::string primary = FixedDigits();
    EXPECT_FALSE(
        engine->LoadFont(&font, primary.c_str(), secondary, 4, 4, KGFontDigits, KGFontFixedWidth, 0).IsError());
    return static_cast<KGFontDirect3D*>(font);
  }

  // Draws outside a frame, on the whole screen cleared to the background.
  template <class Draw>
  platform::d3d::Pixels DrawAlone(Draw draw) {
    real->BeginScene();
    real->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    Objects().ClipToScreen();
    // SetTexture skips a texture it believes is already bound. Emptying that memory makes the
    // first draw bind its own texture, whatever an earlier draw left behind.
    Objects().ClearLastTextures();
    draw();
    real->EndScene();
    // The pixels are copied out after EndScene, so a caller may compare them after the next
    // drawing has begun.
    return platform::d3d::ReadBackBuffer(real);
  }

  // Fetched in SetUp, before a test makes its recorder. The scene calls, the clear and the
  // read-back use this pointer instead of asking Objects() for the device.
  IDirect3DDevice9* real = nullptr;
  std::filesystem::path folder;
};

// Every load attempt takes the next font id, so the attempts below use ids 0
// to 3 and the scratch surfaces 0x7FFF0000 + 2 x id (+ 1 for the secondary).
TEST_F(FontOverlayTest, FontImagesPassThroughScratchSurfacesNamedByTheFontId) {
  const std::string digits = FixedDigits();
  const std::string outlines = FixedOutlines();
  const std::string missing = (folder / "missing.png").string();
  struct Case {
    std::string name;
    std::string primary;
    std::string secondary;
    int premadeSurface;
    int premadeWidth;
    std::string message;
  };
  // The order matters, because the surface ids in the last two cases follow from the font ids used
  // up before them: font 2 gives 0x7FFF0000 + 4 and font 3 gives 0x7FFF0000 + 6. Inserting or
  // removing a case shifts them.
  const Case cases[] = {
      {"font 0 without its primary image", missing, "", 0, 0,
       "Failure to Load a Font's Primary Source Bitmap\nFile: " + missing + "\nCause: Can't Open Image File\nFile: " +
           missing},
      {"font 1 without its secondary image", digits, missing, 0, 0,
       "Failure to Load a Font's Secondary Source Bitmap\nFile: " + missing +
           "\nCause: Can't Open Image File\nFile: " + missing},
      // A user surface too small for the image is already there: loading into it fails.
      {"font 2 meets a small surface 0x7FFF0004", digits, "", 0x7FFF0004, 1,
       "Failure to Load a Font's Primary Source Bitmap\nFile: " + digits + "\nCause: Invalid Coordinates\nFile: " +
           digits},
      {"font 3 loads into surfaces 0x7FFF0006 and 0x7FFF0007", digits, outlines, 0x7FFF0006, 40, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Surfaces made in advance show what loading does when the scratch id is already taken. The
    // case that should succeed has two images, so it also needs the next id, 40 pixels wide like
    // the picture.
    if (c.premadeSurface != 0) {
      ASSERT_FALSE(engine->CreateUserSurface(c.premadeSurface, c.premadeWidth, 4).IsError());
      if (c.message.empty()) {
        ASSERT_FALSE(engine->CreateUserSurface(c.premadeSurface + 1, 40, 4).IsError());
      }
    }
    KGFont* font = nullptr;
    const KGError error = engine->LoadFont(&font, c.primary.c_str(), c.secondary.empty() ? nullptr : c.secondary.c_str(),
                                           4, 4, KGFontDigits, KGFontFixedWidth, 0);
    EXPECT_EQ(Message(error), c.message);
    // The scan covers both ids of all four fonts. After each attempt, failed or not, none of them
    // may remain, not even a surface the test itself created.
    for (int id = 0x7FFF0000; id < 0x7FFF0008; ++id) EXPECT_EQ(Objects().GetMemorySurface(id, true), nullptr) << id;
  }
  // The three failed attempts used up ids 0 to 2, so the one font that loaded is number 3.
  ASSERT_NE(engine->GetFont(3), nullptr);
  EXPECT_TRUE(engine->GetFont(3)->HasSecondarySurface());
}

// One DrawChar call and its outcome. advancedX is the value expected in x afterwards, and draws
// tells a glyph that was drawn from one that was skipped, which the pixels alone could not.
struct CharCase {
  std::string name;
  char ch;
  double x;
  double y;
  KRect clip;
  bool integer;
  std::string message;
  double advancedX;
  int draws;
  // The glyph's expected top-left pixel, or -1 when nothing shows.
  int left;
  int top;
};

TEST_F(FontOverlayTest, DrawCharPlacesAdvancesAndRefuses) {
  KGFontDirect3D* font = LoadFixed();
  font->SetAlpha(255);
  // In the clip case the corner is subtracted from the position: 15 - 5 = 10 and 23 - 3 = 20,
  // while x itself advances from 15 to 19. In the truncating case the glyph lands on pixel 10, yet
  // x keeps its fraction and becomes 14.7.
  const CharCase cases[] = {
      {"a glyph", '1', 10, 20, KRect(), false, "", 14, 1, 10, 20},
      {"integer coordinates truncate", '1', 10.7, 20.2, KRect(), true, "", 14.7, 1, 10, 20},
      {"placed from the clip corner, not cut by it", '1', 15, 23, KRect(5, 3, 8, 4), true, "", 19, 1, 10, 20},
      {"a character without a glyph advances by the font width", 'a', 10, 20, KRect(), false, "", 14, 0, -1, -1},
      {"a byte above 127 is refused and does not advance", static_cast<char>(0xC8), 10, 20, KRect(), false,
       "Failure to Render a Font Character\nCause: Character Is Invalid", 10, 0, -1, -1},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One font serves the whole table, so both settings are written again for each case; otherwise
    // the clip corner of one row would shift the next.
    font->SetClipRect(c.clip);
    font->SetUseIntegerCoordinates(c.integer);
    double x = c.x;
    KGError error;
    DeviceRecording recording(Objects());
    const platform::d3d::Pixels frame = DrawAlone([&] { error = font->DrawChar(c.ch, &x, c.y); });
    EXPECT_EQ(Message(error), c.message);
    EXPECT_DOUBLE_EQ(x, c.advancedX);
    EXPECT_EQ(recording.device.Count("DrawPrimitive"), c.draws);
    // Pixel (10, 20) is where a glyph would have appeared for these rows. The checks below need a
    // real corner, so the row ends here.
    if (c.left < 0) {
      EXPECT_EQ(frame.At(10, 20), kBackground);
      continue;
    }
    // Two opposite corners prove the 4 x 4 size, and the pixels just outside the left, right and
    // top edges prove that nothing spills over. DigitColor(1) has green 40 + 20 = 60, giving
    // 0xFF003C30.
    EXPECT_EQ(frame.At(c.left, c.top), DigitColor(1));
    EXPECT_EQ(frame.At(c.left + 3, c.top + 3), DigitColor(1));
    EXPECT_EQ(frame.At(c.left - 1, c.top), kBackground);
    EXPECT_EQ(frame.At(c.left + 4, c.top), kBackground);
    EXPECT_EQ(frame.At(c.left, c.top - 1), kBackground);
  }
}

// Primary cells are solid, secondary cells only their right half in white;
// the secondary image is drawn over the primary, each with its own colour.
TEST_F(FontOverlayTest, EachImageOfAGlyphTakesItsOwnTint) {
  // The string must outlive the load, since LoadFixed receives only a pointer into it.
  const std::string outlines = FixedOutlines();
  KGFontDirect3D* font = LoadFixed(outlines.c_str());
  font->SetAlpha(255);
  struct Case {
    std::string name;
    std::uint32_t primaryColor;
    std::uint32_t secondaryColor;
    std::uint32_t left;
    std::uint32_t right;
  };
  const Case cases[] = {
      {"colour 0 shows the images' own colours", 0, 0, DigitColor(2), kWhite},
      {"a colour replaces the picture's colours", 0x00FF00, 0x0000FF, kGreen, kBlue},
      {"only the secondary tinted", 0, 0x0000FF, DigitColor(2), kBlue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument selects the image, 0 for the primary and 1 for the secondary. Both are
    // set for each case because the font keeps its colours between draws.
    font->SetColor(c.primaryColor, 0);
    font->SetColor(c.secondaryColor, 1);
    double x = 10.0;
    DeviceRecording recording(Objects());
    const platform::d3d::Pixels frame = DrawAlone([&] { font->DrawChar('2', &x, 20.0); });
    EXPECT_EQ(recording.device.Count("DrawPrimitive"), 2);
    // The glyph covers columns 10 to 13. Column 11 lies in the left half, where the secondary is
    // clear and the primary shows through; column 12 is the first one the secondary covers.
    EXPECT_EQ(frame.At(11, 21), c.left);
    EXPECT_EQ(frame.At(12, 21), c.right);
  }
}

// The texture factor is set twice although a single quad is drawn. The number of tint calls is
// therefore no measure of how many images a glyph has; DrawPrimitive is.
TEST_F(FontOverlayTest, AFontWithoutASecondaryImageStillSetsTheSecondTint) {
  KGFontDirect3D* font = LoadFixed();
  double x = 10.0;
  DeviceRecording recording(Objects());
  DrawAlone([&] { font->DrawChar('2', &x, 20.0); });
  EXPECT_EQ(recording.device.Count("DrawPrimitive"), 1);
  EXPECT_EQ(recording.device.CountState("SetRenderState", D3DRS_TEXTUREFACTOR, 0), 2);
}

// Variable-width digits between magenta separator columns. In the cell of
// digit d (columns 3d + 1 and 3d + 2) the primary glyph is column 3d + 2 on
// rows 2 and 3, the secondary glyph column 3d + 1 on rows 1 to 3. The glyph
// sits as low as its rows, and the secondary keeps its place beside the
// primary.
TEST_F(FontOverlayTest, VariableWidthGlyphsKeepTheirOffsets) {
  // Ten cells of 3 columns plus one closing separator make 31 columns.
  Picture primary(31, 4);
  Picture secondary(31, 4);
  for (int column = 0; column < 31; ++column) {
    for (int y = 0; y < 4; ++y) {
      if (column % 3 == 0) {
        primary.Set(column, y, kMagenta);
        secondary.Set(column, y, kMagenta);
      }
      // For digit 4 the primary is column 14 (14 % 3 = 2, 14 / 3 = 4) and the secondary is column
      // 13, one pixel to its left.
      if (column % 3 == 2 && y >= 2) primary.Set(column, y, DigitColor(column / 3));
      if (column % 3 == 1 && y >= 1) secondary.Set(column, y, kWhite);
    }
  }
  const std::string primaryFile = WritePng("narrow.png", primary);
  const std::string secondaryFile = WritePng("narrow-outline.png", secondary);
  KGFont* loaded = nullptr;
  // The last argument is the separator colour, kMagenta without its alpha byte.
  ASSERT_FALSE(engine
                   ->LoadFont(&loaded, primaryFile.c_str(), secondaryFile.c_str(), 3, 4, KGFontDigits,
                              KGFontVariableWidth, 0xFF00FF)
                   .IsError());
  auto* font = static_cast<KGFontDirect3D*>(loaded);
  font->SetAlpha(255);
  double x = 10.0;
  const platform::d3d::Pixels frame = DrawAlone([&] { font->DrawChar('4', &x, 20.0); });
  EXPECT_DOUBLE_EQ(x, 11.0) << "the primary glyph is one pixel wide";
  // Image row y appears at screen row 20 + y. The primary begins at row 2, so screen row 21 is
  // still empty and rows 22 and 23 are filled.
  EXPECT_EQ(frame.At(10, 21), kBackground);
  EXPECT_EQ(frame.At(10, 22), DigitColor(4));
  EXPECT_EQ(frame.At(10, 23), DigitColor(4));
  EXPECT_EQ(frame.At(9, 20), kBackground);
  // The secondary lands at x = 9, left of the pen position, because it keeps its distance of one
  // column from the primary. Its rows 1 to 3 become 21 to 23, leaving row 20 empty.
  EXPECT_EQ(frame.At(9, 21), kWhite);
  EXPECT_EQ(frame.At(9, 23), kWhite);
  EXPECT_EQ(frame.At(11, 22), kBackground);
}

// The first glyph cut ('0') gets no texture; the font still loads and the
// character advances without drawing.
TEST_F(FontOverlayTest, AGlyphWhoseTextureFailedDrawsNothing) {
  // The fault has to be armed before LoadFixed, which creates the glyph textures. It hits one
  // creation only: '0' loses its texture and '1' still gets one.
  platform::d3d::FailNext(platform::d3d::Fault::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  KGFontDirect3D* font = LoadFixed();
  ASSERT_NE(font, nullptr);
  auto* glyph = static_cast<KGFontCharDirect3D*>(font->GetChar('0'));
  EXPECT_EQ(glyph->GetTexture(0), nullptr);
  EXPECT_NE(static_cast<KGFontCharDirect3D*>(font->GetChar('1'))->GetTexture(0), nullptr);
  double x = 10.0;
  DeviceRecording recording(Objects());
  DrawAlone([&] { font->DrawChar('0', &x, 20.0); });
  // The advance comes from the glyph's width of 4, which is known even without a texture.
  EXPECT_DOUBLE_EQ(x, 14.0);
  EXPECT_EQ(recording.device.Count("DrawPrimitive"), 0);
}

TEST_F(FontOverlayTest, AGlyphRefusesAnUnknownImageAndReportsAFailedTexture) {
  // Sixteen pixels of 4 bytes form a 4 x 4 image with 16 bytes to a row.
  const std::vector<std::uint32_t> pixels(16, kWhite);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
  KGFontCharDirect3D glyph(engine.get());
  // Index 2 is one past the two images a glyph can hold. The refusal must leave the glyph
  // untouched, which is why width[0] is still -1.
  const KGError unknown = glyph.Set(2, bytes, 16, 0, 0, 4, 4, 0, 0);
  EXPECT_EQ(Message(unknown), "Invalid Index Value Passed To KGFontChar::Set()");
  EXPECT_EQ(glyph.width[0], -1);

  platform::d3d::FailNext(platform::d3d::Fault::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  const KGError failed = glyph.Set(1, bytes, 16, 0, 0, 4, 4, 0, 0);
  EXPECT_TRUE(failed.IsError());
  EXPECT_EQ(failed.GetErrorType(), KGErrorFormatted);
  // The pointer is checked directly because Message turns null into an empty string and would hide
  // the difference between no text and empty text.
  EXPECT_EQ(failed.GetErrorMessage(), nullptr);
  EXPECT_EQ(glyph.GetTexture(1), nullptr);

  // The same glyph accepts the image once the single fault is spent, so a failed Set does not
  // block a later one.
  EXPECT_FALSE(glyph.Set(1, bytes, 16, 0, 0, 4, 4, 0, 0).IsError());
  ASSERT_NE(glyph.GetTexture(1), nullptr);
  EXPECT_EQ(glyph.GetTexture(1)->width, 4);
}

// Here the characters go through a full DrawFrame instead of DrawAlone. With "10" starting at x =
// 100, the '1' fills columns 100 to 103, the '0' columns 104 to 107, and column 108 is background
// again.
TEST_F(FontOverlayTest, TextAreasDrawTheirCharactersThroughTheFont) {
  KGFontDirect3D* font = LoadFixed();
  KGTextArea* text = nullptr;
  ASSERT_FALSE(engine
                   ->CreateTextArea(&text, KGTextAreaOneLinePerRow, KGTextAreaAlignLeft, KGTextAreaAlignTop,
                                    font->GetID(), 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 100.0, 200.0, "10", 0, 255,
                                    0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0)
                   .IsError());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const platform::d3d::Pixels frame = platform::d3d::ReadBackBuffer(real);
  EXPECT_EQ(frame.At(100, 200), DigitColor(1));
  EXPECT_EQ(frame.At(103, 203), DigitColor(1));
  EXPECT_EQ(frame.At(104, 200), DigitColor(0));
  EXPECT_EQ(frame.At(108, 200), kBackground);
}

// Adds a 4 x 2 user surface whose left half has one opaque and one clear column and whose right
// half is white. The tests choose the half they need through the source rectangle.
class OverlayTest : public FontOverlayTest {
 protected:
  void SetUp() override {
    FontOverlayTest::SetUp();
    ASSERT_FALSE(engine->CreateUserSurface(kSurface, 4, 2).IsError());
    // Top row: green, clear, white, white; bottom row: blue, clear, white, white.
    const std::uint32_t pixels[8] = {kGreen, 0, kWhite, kWhite, kBlue, 0, kWhite, kWhite};
    // The eight values are copied in one run, which relies on the surface keeping its rows of 4
    // pixels next to each other.
    std::copy(std::begin(pixels), std::end(pixels), Objects().GetMemorySurface(kSurface, true)->pixels);
  }

  // Returns null when creation fails and passes the error on if the caller asked for it. The
  // engine keeps the overlay, so tests remove it with DeleteOverlay and do not delete it.
  KGOverlay* Make(int sourceX, int sourceY, int width, int height, KGError* error = nullptr) {
    KGOverlay* overlay = nullptr;
    const KGError result =
        engine->CreateOverlay(&overlay, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kSurface, sourceX, sourceY, width, height, 0, true);
    if (error != nullptr) *error = result;
    return result.IsError() ? nullptr : overlay;
  }

  static constexpr int kSurface = 7;
};

TEST_F(OverlayTest, TheTintReplacesColoursAndTheAlphaFades) {
  struct Case {
    std::string name;
    std::uint32_t color;
    std::uint8_t alpha;
    int draws;
    std::uint32_t opaque;
  };
  // The expected red is 0xFE, one step below the 0xFF of the tint, and is compared exactly. The
  // last row draws nothing at all: alpha 0 skips the quad instead of blending an invisible one.
  const Case cases[] = {
      {"colour 0: the picture's own colours", 0, 255, 1, kGreen},
      {"a red silhouette shaped by the picture's alpha", 0xFF0000, 255, 1, 0xFFFE0000},
      {"alpha 0 is not drawn", 0, 0, 0, kBackground},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KGOverlay* overlay = Make(0, 0, 2, 2);
    ASSERT_NE(overlay, nullptr);
    overlay->SetLocation(20.0, 30.0);
    overlay->SetColor(c.color);
    overlay->SetAlpha(c.alpha);
    DeviceRecording recording(Objects());
    ASSERT_FALSE(engine->DrawFrame().IsError());
    const platform::d3d::Pixels frame = platform::d3d::ReadBackBuffer(real);
    EXPECT_EQ(recording.device.Count("DrawPrimitive"), c.draws);
    EXPECT_EQ(frame.At(20, 30), c.opaque);
    EXPECT_EQ(frame.At(21, 30), kBackground) << "a clear pixel stays clear";
    EXPECT_EQ(frame.At(22, 30), kBackground) << "the picture is 2 pixels wide";
    // The overlay must go before the next case, or the next frame would draw both and the draw
    // count would be wrong.
    engine->DeleteOverlay(overlay);
  }
}

TEST_F(OverlayTest, HalfAlphaBlendsWithWhatIsBehind) {
  KGOverlay* overlay = Make(2, 0, 2, 2);
  overlay->SetLocation(20.0, 30.0);
  overlay->SetAlpha(128);
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const std::uint32_t pixel = platform::d3d::ReadBackBuffer(real).At(20, 30);
  // White at alpha 128 contributes about 128, and the background's blue of 32 at the remaining
  // 127/255 about 16, so roughly 144. The tolerance of 2 absorbs rounding in the blend.
  EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 128 + 16, 2);
}

TEST_F(OverlayTest, TheSourceRectangleMustLieInsideAUserSurface) {
  // This surface exists and has the right size, but it is created with false as its last argument,
  // so the user-surface lookup must not find it.
  ASSERT_NE(Objects().CreateMemorySurface(kSurface + 1, 4, 2, false), nullptr);
  const std::string invalid = "Overlay Source Coordinates Are Invalid";
  const std::string missing = "Couldn't Find Overlay Source Surface";
  struct Case {
    std::string name;
    int surface;
    int x;
    int y;
    int width;
    int height;
    std::string message;
  };
  // Width and height are 4 and 2, and the far edge counts: x = 1 with width 4 would end at 5.
  // Negative starts and empty rectangles get the same message as an overrun, while an unknown id
  // gets its own.
  const Case cases[] = {
      {"the whole surface", kSurface, 0, 0, 4, 2, ""},
      {"one pixel beyond the right edge", kSurface, 1, 0, 4, 2, invalid},
      {"one pixel beyond the bottom edge", kSurface, 0, 1, 4, 2, invalid},
      {"left of the surface", kSurface, -1, 0, 2, 2, invalid},
      {"above the surface", kSurface, 0, -1, 2, 2, invalid},
      {"width 0", kSurface, 0, 0, 0, 2, invalid},
      {"height 0", kSurface, 0, 0, 2, 0, invalid},
      {"no such surface", kSurface + 9, 0, 0, 2, 2, missing},
      {"a sprite surface is no user surface", kSurface + 1, 0, 0, 2, 2, missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KGOverlay* overlay = nullptr;
    const KGError error =
        engine->CreateOverlay(&overlay, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, c.surface, c.x, c.y, c.width, c.height, 0, true);
    EXPECT_EQ(Message(error), c.message);
    // overlay starts as null, so this also proves that a failed call did not write to it.
    EXPECT_EQ(overlay != nullptr, c.message.empty());
    if (overlay != nullptr) {
      EXPECT_EQ(static_cast<KGOverlayDirect3D*>(overlay)->GetTexture()->width, c.width);
      engine->DeleteOverlay(overlay);
    }
  }
}

TEST_F(OverlayTest, AFailedTextureLeavesNoOverlay) {
  platform::d3d::FailNext(platform::d3d::Fault::kCreateTexture, D3DERR_OUTOFVIDEOMEMORY);
  KGError error;
  EXPECT_EQ(Make(0, 0, 2, 2, &error), nullptr);
  EXPECT_EQ(Message(error), "Failed to Create Overlay Texture");
  DeviceRecording recording(Objects());
  // Drawing a frame shows that the half-made overlay was not left in the engine's list of things
  // to draw.
  ASSERT_FALSE(engine->DrawFrame().IsError());
  EXPECT_EQ(recording.device.Count("DrawPrimitive"), 0);
}

// Sprites, overlays and text areas leave the same stages behind them; any
// other kind (or none) means a full set-up.
TEST_F(OverlayTest, GlyphsAndOverlaysSkipTheSetUpAfterTheirOwnKinds) {
  KGFontDirect3D* font = LoadFixed();
  KGOverlay* overlay = Make(0, 0, 2, 2);
  ASSERT_NE(overlay, nullptr);
  struct Case {
    int lastType;
    bool setUp;
  };
  // KGObjectSpriteInstance still needs the full set-up; among sprites it is
  // KGObjectSpriteItemInstance that shares its stages with glyphs and overlays.
  const Case cases[] = {{-1, true}, {KGObjectSpriteInstance, true}, {3, true},
                        {KGObjectSpriteItemInstance, false}, {KGObjectOverlay, false}, {KGObjectTextArea, false}};
  for (const Case& c : cases) {
    for (const bool glyph : {true, false}) {
      SCOPED_TRACE(std::to_string(c.lastType) + (glyph ? " glyph" : " overlay"));
      // The kind is set by hand and the drawing bypasses DrawFrame, so the value is still in place
      // when the glyph or overlay looks at it.
      engine->SetLastObjectType(c.lastType);
      DeviceRecording recording(Objects());
      double x = 10.0;
      DrawAlone([&] {
        if (glyph) {
          font->DrawChar('1', &x, 20.0);
        } else {
          overlay->Draw();
        }
      });
      const RecordingDevice& device = recording.device;
      // The colour operation belongs to the set-up alone, so its count on stages 0 and 1 tells
      // whether the set-up ran.
      EXPECT_EQ(device.CountState("SetTextureStageState", 0, D3DTSS_COLOROP), c.setUp ? 1 : 0);
      EXPECT_EQ(device.CountState("SetTextureStageState", 1, D3DTSS_COLOROP), c.setUp ? 1 : 0);
      // The colour argument follows the tint on every draw.
      EXPECT_EQ(device.CountState("SetTextureStageState", 0, D3DTSS_COLORARG1), glyph ? 2 : 1);
      EXPECT_EQ(device.Count("DrawPrimitive"), 1);
    }
  }
}

}  // namespace
}  // namespace d3d_engine_test
