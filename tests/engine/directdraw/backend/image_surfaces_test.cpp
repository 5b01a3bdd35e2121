// Image surfaces: user surfaces made, found and removed; PCX and PNG pictures
// converted into user and sprite surfaces; font pictures with their soft
// edge; sprites cut from the sheets. Every refusal leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/KGSprites.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/engine/files/pcx_test_writer.h"
#include "tests/support/case_names.h"
#include "tests/support/png_files.h"

namespace ddraw_engine_test {
namespace {

using platform::ddraw::Fault;
using platform::ddraw::FailNext;

class ImageSurfaceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_FALSE(Start().IsError());
    // Counted after the start, so the engine's own surfaces are part of the baseline and a later
    // difference is a surface the test made and did not get rid of.
    baseSurfaces = platform::ddraw::CountLive().surfaces;
  }

  // The 32-bit pixel (x, y) of a user surface.
  std::uint32_t PixelOf(int id, int x, int y) {
    // The surface is locked for this one read, so the caller must not hold a lock on it, and a
    // kLock fault armed earlier would be used up here.
    KGDirectDrawSurface* record = engine->GetUserSurface(id);
    EXPECT_NE(record, nullptr);
    if (record == nullptr) return 0xDEADBEEF;
    DDSURFACEDESC2 locked{};
    EXPECT_FALSE(Device().LockSurface(record->surface, &locked).IsError());
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(locked.lpSurface) +
                                                             y * locked.lPitch);
    const std::uint32_t value = row[x];
    Device().UnlockSurface(record->surface);
    return value;
  }

  // A picture whose pixel (x, y) is 0xAARRGGBB of the function.
  template <class Colour>
  void WritePng(const std::string& name, int width, int height, Colour colour) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(colour(x, y));
    ASSERT_TRUE(test_support::WriteArgbPng(name, width, height, pixels));
  }

  int baseSurfaces = 0;
};

TEST_F(ImageSurfaceTest, UserSurfacesAreMadeFoundAndRemovedById) {
  ASSERT_FALSE(engine->CreateUserSurface(4, 16, 8).IsError());
  KGDirectDrawSurface* record = engine->GetUserSurface(4);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->width, 16);
  EXPECT_FALSE(record->perPixelAlpha);
  EXPECT_EQ(PixelOf(4, 15, 7), 0u) << "a fresh surface is cleared";
  EXPECT_EQ(engine->GetUserSurface(5), nullptr);
  EXPECT_FALSE(engine->RemoveUserSurface(4).IsError());
  EXPECT_EQ(Message(engine->RemoveUserSurface(4)), "Could Not Find Surface");
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, baseSurfaces);
  FailNext(Fault::kCreateOffscreenSystem, DDERR_OUTOFMEMORY);
  EXPECT_EQ(Message(engine->CreateUserSurface(6, 4, 4)), "Could Not Create Surface");
}

TEST_F(EngineTest, ImageSurfacesNeedAStartedEngine) {
  // The test is built on EngineTest and swaps in an engine that is never started. It writes no
  // a.png, so the message also shows that the engine's state is checked before the file.
  engine = std::make_unique<TestEngine>(init);
  EXPECT_EQ(Message(engine->CreateUserSurface(1, 4, 4)), "Engine Not Initialized");
  EXPECT_EQ(Message(engine->LoadSpriteSurface("a.png", 1)), "Engine Not Initialized");
  EXPECT_EQ(engine->GetUserSurface(1), nullptr);
  EXPECT_FALSE(engine->NewSprite(1, 1, 0, 0, 1, 1, 0, 0));
}

// An empty message means that loading must succeed. An empty file means that nothing is written,
// so the load meets a name with no file behind it.
struct DecodeCase {
  std::string name;
  std::string file;       // written as a PNG first when not empty
  std::string loadAs;
  std::string message;

  friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
};

class DecodeTest : public ImageSurfaceTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, ThePictureFileIsJudgedByItsExtensionAndContents) {
  const DecodeCase& c = GetParam();
  if (!c.file.empty()) WritePng(c.file, 2, 2, [](int, int) { return 0xFF112233u; });
  // A failure is returned as the message, a line break and the file name, as in "Invalid PCX File"
  // followed by "File: b.pcx"; success is the empty string.
  const std::string expected = c.message.empty() ? "" : c.message + "\nFile: " + c.loadAs;
  EXPECT_EQ(Message(engine->LoadBitmapToSurface(c.loadAs.c_str(), 1, 0, 0, kNoTransparentColor)), expected);
  // Id 1 is used twice, because user surfaces and sprite sheets keep their ids apart. Both loaders
  // must give the same verdict, and a refusal must leave neither list with an entry.
  EXPECT_EQ(Message(engine->LoadSpriteSurface(c.loadAs.c_str(), 1)), expected);
  EXPECT_EQ(engine->GetUserSurface(1) != nullptr, c.message.empty());
  EXPECT_EQ(Device().GetSpriteSurfaces()->NumItems(), c.message.empty() ? 1 : 0);
}

// a.Png shows that the case of the extension is ignored. a.pcx.bak is judged by its last
// extension, although the file holds a readable PNG. b.pcx holds PNG data, so the name picks the
// decoder and the contents then fail it.
INSTANTIATE_TEST_SUITE_P(
    Files, DecodeTest,
    ::testing::Values(DecodeCase{"MixedCasePng", "a.Png", "a.Png", ""},
                      DecodeCase{"NoExtension", "", "picture", "Image File Has No Filename Extension"},
                      DecodeCase{"Missing", "", "missing.png", "Can't Open Image File"},
                      DecodeCase{"OtherExtensionOpenedFirst", "a.pcx.bak", "a.pcx.bak",
                                 "Unsupported Image File Type"},
                      DecodeCase{"PngNamedPcx", "b.pcx", "b.pcx", "Invalid PCX File"},
                      DecodeCase{"PcxNamedPng", "", "c.png", "Can't Open Image File"}),
    test_support::ByPrintedCase());

TEST_F(ImageSurfaceTest, AnUnreadablePngIsRefused) {
  ASSERT_TRUE(test_support::WriteBytes("broken.png", {1, 2, 3, 4}));
  EXPECT_EQ(Message(engine->LoadBitmapToSurface("broken.png", 1, 0, 0, kNoTransparentColor)),
            "Invalid PNG File\nFile: broken.png");
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, baseSurfaces);
}

TEST_F(ImageSurfaceTest, APictureFillsOnlyItsRectangleOfAnExistingSurface) {
  ASSERT_FALSE(engine->CreateUserSurface(3, 64, 64).IsError());
  // Each pixel carries its own position, x in the green byte and y in the blue one, so (5, 7) is
  // 0xFF000507. Placed at (8, 4), the picture covers columns 8 to 39 and rows 4 to 19: (39, 19)
  // shows its last pixel, (31, 15) or 0xFF001F0F, and columns 7 and 40 stay zero.
  WritePng("p.png", 32, 16, [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(x << 8 | y); });
  ASSERT_FALSE(engine->LoadBitmapToSurface("p.png", 3, 8, 4, kNoTransparentColor).IsError());
  EXPECT_EQ(PixelOf(3, 8 + 5, 4 + 7), 0xFF000507u);
  EXPECT_EQ(PixelOf(3, 7, 4), 0u);
  EXPECT_EQ(PixelOf(3, 40, 19), 0u);
  EXPECT_EQ(PixelOf(3, 39, 19), 0xFF001F0Fu);
  EXPECT_FALSE(engine->GetUserSurface(3)->perPixelAlpha);
}

TEST_F(ImageSurfaceTest, APictureThatDoesNotFitRemovesTheSurface) {
  ASSERT_FALSE(engine->CreateUserSurface(3, 64, 64).IsError());
  WritePng("p.png", 32, 16, [](int, int) { return 0xFF808080u; });
  // Column 40 plus a width of 32 ends at 72, past the surface's 64. The refusal takes away the
  // surface that was there, so the next load, at -1, starts with id 3 free and must leave nothing
  // behind either.
  EXPECT_EQ(Message(engine->LoadBitmapToSurface("p.png", 3, 40, 4, kNoTransparentColor)),
            "Invalid Coordinates\nFile: p.png");
  EXPECT_EQ(engine->GetUserSurface(3), nullptr);
  EXPECT_EQ(Message(engine->LoadBitmapToSurface("p.png", 3, -1, 0, kNoTransparentColor)),
            "Invalid Coordinates\nFile: p.png");
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, baseSurfaces);
}

TEST_F(ImageSurfaceTest, APictureForANewIdMakesASurfaceOfItsSize) {
  WritePng("p.png", 32, 16, [](int, int) { return 0x80FFFFFFu; });
  ASSERT_FALSE(engine->LoadBitmapToSurface("p.png", 9, 0, 0, kNoTransparentColor).IsError());
  KGDirectDrawSurface* record = engine->GetUserSurface(9);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->width, 32);
  EXPECT_EQ(record->height, 16);
  EXPECT_TRUE(record->perPixelAlpha) << "alpha below 255 in the picture";
  EXPECT_EQ(PixelOf(9, 0, 0), 0x80FFFFFFu);
}

TEST_F(ImageSurfaceTest, ALockThatFailsRemovesEvenASurfaceThatExistedBefore) {
  ASSERT_FALSE(engine->CreateUserSurface(3, 8, 8).IsError());
  WritePng("p.png", 2, 2, [](int, int) { return 0xFF808080u; });
  // Armed last, so that the fault falls on the lock inside the load. A failed load removes the id
  // it was given, whether or not it made that surface itself.
  FailNext(Fault::kLock, DDERR_GENERIC);
  EXPECT_EQ(Message(engine->LoadBitmapToSurface("p.png", 3, 0, 0, kNoTransparentColor)),
            "Could Not Lock Surface\nFile: p.png");
  EXPECT_EQ(engine->GetUserSurface(3), nullptr);
}

TEST_F(ImageSurfaceTest, An8BitPcxIsKeyedByItsPaletteIndex) {
  std::vector<std::uint8_t> palette(768, 0);
  // Entry n of the palette starts at byte 3 * n, so index 1 is 0x10, 0x20, 0x30 and index 4 is
  // pure red. The key passed to the load is the index 4, not a colour; unkeyed, pixel (1, 0) would
  // be 0xFFFF0000.
  palette[3 * 1 + 0] = 0x10;
  palette[3 * 1 + 1] = 0x20;
  palette[3 * 1 + 2] = 0x30;
  palette[3 * 4 + 0] = 0xFF;
  ASSERT_TRUE(test_support::WriteBytes("p.pcx", test_images::MakePcxFile({1, 4, 1, 4}, 2, 2, 1, palette)));
  ASSERT_FALSE(engine->LoadBitmapToSurface("p.pcx", 2, 0, 0, 4).IsError());
  EXPECT_EQ(PixelOf(2, 0, 0), 0xFF102030u);
  EXPECT_EQ(PixelOf(2, 1, 0), 0u) << "index 4 is the key";
}

TEST_F(ImageSurfaceTest, A24BitPcxStaysInRedGreenBlueOrder) {
  // 10, 20, 30 are 0x0A, 0x14, 0x1E, so a swap of red and blue would show as 0xFF1E140A. The third
  // pixel, at (0, 1), is black and is read back as 0 and not as 0xFF000000, although no key is
  // given.
  ASSERT_TRUE(test_support::WriteBytes("p.pcx", test_images::MakePcxFile({10, 20, 30, 1, 2, 3, 0, 0, 0, 9, 9, 9},
                                                                          2, 2, 3)));
  ASSERT_FALSE(engine->LoadBitmapToSurface("p.pcx", 2, 0, 0, kNoTransparentColor).IsError());
  EXPECT_EQ(PixelOf(2, 0, 0), 0xFF0A141Eu);
  EXPECT_EQ(PixelOf(2, 0, 1), 0u) << "black without a key";
}

TEST_F(ImageSurfaceTest, ASpriteSheetIsKeyedByItsCornerAndItsIdIsItsOwn) {
  // The corner pixel is green, so green becomes the key: columns 0 and 1 turn to zero and column 2
  // keeps its blue.
  WritePng("sheet.png", 64, 64, [](int x, int) { return x < 2 ? 0xFF00FF00u : 0xFF0000FFu; });
  ASSERT_FALSE(engine->CreateUserSurface(5, 4, 4).IsError());
  ASSERT_FALSE(engine->LoadSpriteSurface("sheet.png", 5).IsError()) << "user and sheet ids are apart";
  // The file does not exist, yet the answer is about the id, so the id is checked before the file
  // is opened.
  EXPECT_EQ(Message(engine->LoadSpriteSurface("missing.png", 5)), "Sprite Surface ID Already In Use");
  KGDirectDrawSurface* sheet = Device().GetSpriteSurfaces()->Get(0);
  EXPECT_EQ(sheet->slot, 0);
  DDSURFACEDESC2 locked{};
  ASSERT_FALSE(Device().LockSurface(sheet->surface, &locked).IsError());
  const auto* row = static_cast<const std::uint32_t*>(locked.lpSurface);
  EXPECT_EQ(row[1], 0u) << "the corner's colour is transparent";
  EXPECT_EQ(row[2], 0xFF0000FFu);
  Device().UnlockSurface(sheet->surface);
}

struct SpriteCase {
  std::string name;
  int sheet;
  int x;
  int width;
  int originX;
  bool accepted;

  friend void PrintTo(const SpriteCase& c, std::ostream* out) { *out << c.name; }
};

class NewSpriteTest : public ImageSurfaceTest, public ::testing::WithParamInterface<SpriteCase> {};

TEST_P(NewSpriteTest, ASpriteMustLieOnItsSheet) {
  WritePng("sheet.png", 64, 64, [](int, int) { return 0xFF0000FFu; });
  ASSERT_FALSE(engine->LoadSpriteSurface("sheet.png", 1).IsError());
  const SpriteCase& c = GetParam();
  EXPECT_EQ(engine->NewSprite(7, c.sheet, c.x, 0, c.width, 8, c.originX, 0), c.accepted);
  EXPECT_EQ(engine->GetSprite(7) != nullptr, c.accepted);
}

// On a sheet 64 wide, 32 + 32 ends exactly at the edge and is accepted, while 33 + 32 = 65 is
// refused. An origin of 8 is already outside a width of 8, so the origin has to stay below the
// width.
INSTANTIATE_TEST_SUITE_P(Rectangles, NewSpriteTest,
                         ::testing::Values(SpriteCase{"EndsAtTheEdge", 1, 32, 32, 0, true},
                                           SpriteCase{"OnePastTheEdge", 1, 33, 32, 0, false},
                                           SpriteCase{"OriginAtTheWidth", 1, 0, 8, 8, false},
                                           SpriteCase{"SheetNeverLoaded", 2, 0, 8, 0, false}),
                         test_support::ByPrintedCase());

TEST_F(ImageSurfaceTest, ASpriteIdInUseKeepsTheOldSprite) {
  WritePng("sheet.png", 64, 64, [](int, int) { return 0xFF0000FFu; });
  ASSERT_FALSE(engine->LoadSpriteSurface("sheet.png", 1).IsError());
  ASSERT_TRUE(engine->NewSprite(7, 1, 0, 0, 8, 8, 0, 0));
  KGSprite* first = engine->GetSprite(7);
  EXPECT_FALSE(engine->NewSprite(7, 1, 8, 0, 16, 8, 0, 0));
  EXPECT_EQ(engine->GetSprite(7), first);
  EXPECT_EQ(first->GetWidth(), 8);
}

class FontSurfaceTest : public ImageSurfaceTest {
 protected:
  // Glyphs of 16 x 16 in 10 columns and 4 rows; one white pixel in the first
  // glyph at (5, 5) and three of grey levels around (10, 10) in the second.
  void WriteFontPicture() {
    // 160 x 64 is 10 columns by 4 rows of 16. The second glyph's pixels at x 25, 26 and 27 get
    // 0x30, 0x60 and 0x90 in the green byte, whose mean is 0x60. Everything else is fully
    // transparent.
    WritePng("font.png", 160, 64, [](int x, int y) -> std::uint32_t {
      if (x == 5 && y == 5) return 0xFFFFFFFFu;
      if (y == 9 && x >= 16 + 9 && x <= 16 + 11) return 0xFF000000u | (0x30u * static_cast<std::uint32_t>(x - 24)) << 8;
      return 0;
    });
  }
};

TEST_F(FontSurfaceTest, GlyphsGetCellsTwoPixelsLargerWithASoftEdge) {
  WriteFontPicture();
  ASSERT_FALSE(engine->LoadFontToSurface("font.png", 20, 16, 16, 10, 4).IsError());
  KGDirectDrawSurface* font = engine->GetUserSurface(20);
  ASSERT_NE(font, nullptr);
  // Cells are 16 + 2 = 18 pixels, so 10 columns give 180 and 4 rows give 72.
  EXPECT_EQ(font->width, 180);
  EXPECT_EQ(font->height, 72);
  EXPECT_EQ(engine->GetUserSurface(0x7FFFFFFF), nullptr) << "the temporary surface is gone";
  EXPECT_EQ(PixelOf(20, 6, 6), 0xFFFFFFFFu) << "the glyph pixel sits at (1, 1) of its cell";
  // These four touch the white pixel at (6, 6) by a side or a corner. One opaque neighbour in a 3
  // x 3 block gives alpha 255 / 9 = 28, or 0x1C, and the colour stays full white; three give 765 /
  // 9 = 85, or 0x55. (4, 4) is two pixels away and stays empty.
  for (auto [x, y] : {std::pair{5, 5}, {7, 7}, {6, 5}, {5, 7}}) EXPECT_EQ(PixelOf(20, x, y), 0x1CFFFFFFu);
  EXPECT_EQ(PixelOf(20, 4, 4), 0u);
  // Second cell: its glyph pixels (9..11, 9) land at x 18 + 10..12, y 10.
  EXPECT_EQ(PixelOf(20, 18 + 11, 11), 0x55006000u) << "three neighbours: their mean green and alpha 85";
}

TEST_F(FontSurfaceTest, AfterAKeyedSheetLoadTheGlyphsAreStillUnkeyed) {
  // The sheet's corner is white, so loading it keys white. If that key were still in force for the
  // font, its white glyph pixel would come out as zero.
  WritePng("sheet.png", 4, 4, [](int, int) { return 0xFFFFFFFFu; });
  ASSERT_FALSE(engine->LoadSpriteSurface("sheet.png", 1).IsError());
  WriteFontPicture();
  ASSERT_FALSE(engine->LoadFontToSurface("font.png", 20, 16, 16, 10, 4).IsError());
  EXPECT_EQ(PixelOf(20, 6, 6), 0xFFFFFFFFu) << "a white glyph pixel survives the sheet's white key";
}

struct FontFailureCase {
  std::string name;
  std::string file;
  int surfaceInUse;
  int glyphWidth;
  std::string message;

  friend void PrintTo(const FontFailureCase& c, std::ostream* out) { *out << c.name; }
};

class FontFailureTest : public FontSurfaceTest, public ::testing::WithParamInterface<FontFailureCase> {};

TEST_P(FontFailureTest, ARefusedFontLeavesNoSurface) {
  const FontFailureCase& c = GetParam();
  WriteFontPicture();
  if (c.surfaceInUse != 0) {
    ASSERT_FALSE(engine->CreateUserSurface(c.surfaceInUse, 2, 2).IsError());
  }
  // Counted after the optional surface is made, so the IdInUse case must also leave that one in
  // place.
  const int before = platform::ddraw::CountLive().surfaces;
  EXPECT_EQ(Message(engine->LoadFontToSurface(c.file.c_str(), 20, c.glyphWidth, 16, 10, 4)), c.message);
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, before);
}

// The test writes no font.pcx, so a font's type is refused by its name before the file is opened.
// In WrongGrid 10 columns of 15 make 150, not the picture's 160.
INSTANTIATE_TEST_SUITE_P(
    Refusals, FontFailureTest,
    ::testing::Values(FontFailureCase{"IdInUse", "font.png", 20, 16, "Surface ID Already In Use"},
                      FontFailureCase{"NoExtension", "font", 0, 16, "Image File Has No Filename Extension"},
                      FontFailureCase{"NotPng", "font.pcx", 0, 16, "Unsupported Image File Type"},
                      FontFailureCase{"Missing", "other.png", 0, 16, "Can't Open Image File"},
                      FontFailureCase{"WrongGrid", "font.png", 0, 15, "Font Image File Dimensions Are Invalid"}),
    test_support::ByPrintedCase());

struct FontSurfaceFaultCase {
  std::string name;
  Fault fault;
  std::string message;

  friend void PrintTo(const FontSurfaceFaultCase& c, std::ostream* out) { *out << c.name; }
};

class FontSurfaceFaultTest : public FontSurfaceTest, public ::testing::WithParamInterface<FontSurfaceFaultCase> {};

TEST_P(FontSurfaceFaultTest, ASurfaceThatCannotBeMadeOrLockedIsCleanedUp) {
  const FontSurfaceFaultCase& c = GetParam();
  WriteFontPicture();
  FailNext(c.fault, DDERR_GENERIC);
  const int before = platform::ddraw::CountLive().surfaces;
  EXPECT_EQ(Message(engine->LoadFontToSurface("font.png", 20, 16, 16, 10, 4)), c.message);
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, before);
  EXPECT_EQ(engine->GetUserSurface(20), nullptr);
  EXPECT_EQ(engine->GetUserSurface(0x7FFFFFFF), nullptr);
}

// In the first case no surface comes into being. In the second the temporary surface exists when
// its lock fails, so the unchanged count shows that it was removed again.
INSTANTIATE_TEST_SUITE_P(
    Faults, FontSurfaceFaultTest,
    ::testing::Values(FontSurfaceFaultCase{"TemporaryNotMade", Fault::kCreateOffscreenSystem,
                                           "Could Not Create Temporary Surface"},
                      FontSurfaceFaultCase{"TemporaryNotLocked", Fault::kLock,
                                           "Could Not Lock Temporary Surface"}),
    test_support::ByPrintedCase());

}  // namespace
}  // namespace ddraw_engine_test
