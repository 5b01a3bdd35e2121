// One scene built on each back end in turn, on the same 640 x 480 window, and
// what each shows compared: identical wherever both copy or colour-key,
// within 2 per channel where either blends (alpha 128, per-pixel alpha, and
// the fade: a gamma ramp here, a black quad on Direct3D).
//
// Left out, as the back ends differ there by design: turned sprites (nearest
// pixel here, filtered on Direct3D), scaled sprites (drawn at natural size
// here), layers that switch colour keying off, flipped sprites of odd width
// (Direct3D evens texture sizes and flips about the texture's width) and a
// text area's own clip rectangle (one column and row wider here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/KGFont.h"
#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/direct3d9/device_controls.h"
#include "tests/engine/core/SceneFiles.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"
#include "tests/support/png_files.h"

namespace ddraw_engine_test {
namespace {

constexpr int kTileSet = 1;
constexpr int kTileSetInternal = 7;
constexpr int kLevel = 2;
constexpr std::uint32_t kTileKey = 0x00FF00FF;
constexpr std::uint32_t kSheetKey = 0x0000FE01;
constexpr unsigned int kDrawnLayer = 0x80000000u;
constexpr int kCameraX = 40;
constexpr int kCameraY = 24;

// Tile n: red by the tile, green by the column, blue by the row; tile 1 has
// keyed holes.
std::vector<unsigned char> TilePicture(int n) {
  std::vector<unsigned char> rgb;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool keyed = n == 1 && (x + y) % 5 == 0;
      const std::uint32_t colour = keyed ? kTileKey
                                         : static_cast<std::uint32_t>((40 + 30 * n) << 16 | (x * 7) << 8 | y * 7);
      rgb.insert(rgb.end(), {static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 8),
                             static_cast<unsigned char>(colour)});
    }
  return rgb;
}

// Mirror bits 1 and 2 by the cell's place.
unsigned int CellOf(unsigned int tile, int column, int row) {
  return tile << 16 | static_cast<unsigned int>((column + row) % 4) << 1;
}

std::vector<unsigned int> LayerCells(int which) {
  std::vector<unsigned int> cells;
  for (int row = 0; row < 18; ++row)
    for (int column = 0; column < 24; ++column) {
      bool filled = which == 2 || (which == 1 && (column + 2 * row) % 3 == 0) ||
                    (which == 0 && (column * 7 + row * 3) % 11 == 0);
      cells.push_back(filled ? CellOf(static_cast<unsigned int>(which == 2 ? 0 : which == 1 ? 1 : 2), column, row)
                             : 0xFFFF0000u);
    }
  return cells;
}

std::vector<std::uint8_t> RgbBytes(const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t p : pixels)
    bytes.insert(bytes.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                               static_cast<std::uint8_t>(p)});
  return bytes;
}

// Where a sprite or overlay of the scene lands on the screen.
struct Placed {
  int left;
  int top;
  int width;
  int height;
};

// The sprites are 8 x 6 with origin (3, 2), placed by their anchor in the
// layer; the blended ones and the faded overlay are compared loosely.
constexpr Placed kBlended[] = {{317, 98, 8, 6}, {397, 98, 8, 6}, {350, 300, 32, 16}};

class SceneComparisonTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    platform::d3d::RestoreDefaultAdapter();
    platform::d3d::ClearFaults();
    MoveWindow(window, 0, 0, 640, 480, TRUE);
    settings.clearBackBuffer = true;
    settings.backBufferColor = 0xFF304050;
    WriteFiles();
  }

  void TearDown() override {
    platform::d3d::RestoreDefaultAdapter();
    EngineTest::TearDown();
  }

  void WriteFiles() {
    ASSERT_TRUE(scene_files::WriteTileSetPixels("scene.kgt", kTileSetInternal, 32, 32, kTileKey,
                                                {TilePicture(0), TilePicture(1), TilePicture(2)}));
    std::vector<scene_files::LayerFile> layers;
    for (int which = 0; which < 3; ++which)
      layers.push_back(scene_files::LayerFile{24, 18, kTileSetInternal, LayerCells(which), kDrawnLayer});
    ASSERT_TRUE(scene_files::WriteLevel("scene.kgl", 12, layers, 3));
    // The opaque sheet: its corner is its key, and so are a few sprite pixels.
    std::vector<std::uint32_t> sheet(64 * 16, kSheetKey);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        sheet[static_cast<std::size_t>(y) * 64 + 2 + x] =
            (x + y) % 7 == 3 ? kSheetKey : static_cast<std::uint32_t>(0x200000 | (x * 30) << 8 | (y * 40 + 10));
    ASSERT_TRUE(test_support::WritePngBytes("sheet.png", 64, 16, false, RgbBytes(sheet)));
    // The sheet with alpha: partial alpha across the sprite.
    std::vector<std::uint32_t> alphaSheet(16 * 8, 0xFF010203);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x)
        alphaSheet[static_cast<std::size_t>(y + 1) * 16 + 4 + x] =
            static_cast<std::uint32_t>((0x40 + 0x18 * x) << 24 | 0xE0 << 16 | (y * 30) << 8 | 0x60);
    ASSERT_TRUE(test_support::WriteArgbPng("alpha.png", 16, 8, alphaSheet));
    // The font: ten 4 x 4 white glyphs on black.
    std::vector<std::uint32_t> font(40 * 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 40; ++x) font[static_cast<std::size_t>(y) * 40 + x] = (x + y + x / 4) % 3 != 0 ? 0xFFFFFF : 0;
    ASSERT_TRUE(test_support::WritePngBytes("font.png", 40, 4, false, RgbBytes(font)));
    // The overlays' picture, without black.
    std::vector<std::uint32_t> picture(32 * 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x)
        picture[static_cast<std::size_t>(y) * 32 + x] = static_cast<std::uint32_t>(0x80 << 16 | (x * 8) << 8 | (y * 16 + 1));
    ASSERT_TRUE(test_support::WritePngBytes("picture.png", 32, 16, false, RgbBytes(picture)));
  }

  // The same calls on either engine.
  void BuildScene(KGraphicsEngine* scene) {
    ASSERT_FALSE(scene->LoadTileSet("scene.kgt", kTileSet).IsError());
    ASSERT_FALSE(scene->LoadLevel("scene.kgl", kLevel).IsError());
    ASSERT_FALSE(scene->CreateViewPort(0, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
    ASSERT_FALSE(scene->SetViewPortLevel(0, kLevel).IsError());
    ASSERT_TRUE(scene->SetCameraPos(0, kCameraX, kCameraY));
    ASSERT_FALSE(scene->LoadSpriteSurface("sheet.png", 1).IsError());
    ASSERT_FALSE(scene->LoadSpriteSurface("alpha.png", 2).IsError());
    ASSERT_TRUE(scene->NewSprite(1, 1, 2, 0, 8, 6, 3, 2));
    ASSERT_TRUE(scene->NewSprite(2, 2, 4, 1, 8, 6, 3, 2));
    Place(scene, 1, 160, 100, false, 255);
    Place(scene, 1, 240, 100, true, 255);
    Place(scene, 1, 320, 100, false, 128);
    Place(scene, 2, 400, 100, false, 255);
    KGFont* font = nullptr;
    ASSERT_FALSE(scene->LoadFont(&font, "font.png", nullptr, 4, 4, KGFontDigits, KGFontFixedWidth, 0).IsError());
    for (std::uint32_t colour : {0u, 0x00FFC040u}) {
      KGTextArea* text = nullptr;
      ASSERT_FALSE(scene
                       ->CreateTextArea(&text, KGTextAreaOneLinePerRow, KGTextAreaAlignLeft, KGTextAreaAlignTop,
                                        font->GetID(), 0, KGBindNoneOnTop, KGBindNoneOnTop, 20,
                                        colour == 0 ? 400 : 420, "0123456789", 0, 255, 0, 0, 0, 0, 0, 0, colour)
                       .IsError());
    }
    ASSERT_FALSE(scene->LoadBitmapToSurface("picture.png", 3, 0, 0, 0xFFFFFFFF).IsError());
    for (int k = 0; k < 2; ++k) {
      KGOverlay* overlay = nullptr;
      ASSERT_FALSE(
          scene->CreateOverlay(&overlay, 0, KGBindNoneOnTop, KGBindNoneOnTop, 3, 0, 0, 32, 16, 0, true).IsError());
      overlay->SetLocation(300.0 + 50 * k, 300.0);
      overlay->SetAlpha(k == 0 ? 255 : 128);
    }
  }

  // At (x, y) of the view; the layer is scrolled by the camera.
  void Place(KGraphicsEngine* scene, int sprite, float x, float y, bool flip, std::uint8_t alpha) {
    KGSpriteItemInstance* placed = PlaceSpriteItem(scene, nextObject++, sprite, kLevel);
    ASSERT_NE(placed, nullptr);
    placed->Move(x + kCameraX, y + kCameraY, false);
    placed->SetHorzFlip(flip, false);
    placed->SetAlpha(alpha);
  }

  static void Show(KGraphicsEngine* scene) {
    scene->SetTime(0);
    scene->UpdateFrame();
    scene->Interpolate(1.0f);
    const KGError error = scene->DrawFrame();
    ASSERT_FALSE(error.IsError()) << Message(error);
  }

  struct Shown {
    platform::ddraw::Pixels plain;
    platform::ddraw::Pixels faded;
  };

  Shown ShownByDirect3D() {
    KGDirect3DInit direct3dInit;
    direct3dInit.window = window;
    Shown shown;
    auto direct3d = std::make_unique<KGraphicsEngineDirect3D>(direct3dInit);
    EXPECT_FALSE(direct3d->Initialize(&settings).IsError());
    BuildScene(direct3d.get());
    IDirect3DDevice9* device = direct3d->GetD3DObjects()->GetDevice();
    for (bool fade : {false, true}) {
      if (fade) direct3d->CreateGammaFade(0.5f, nullptr);
      Show(direct3d.get());
      const platform::d3d::Pixels front = platform::d3d::ReadFrontBuffer(device);
      (fade ? shown.faded : shown.plain) = platform::ddraw::Pixels{front.width, front.height, front.argb};
    }
    return shown;
  }

  Shown ShownByDirectDraw() {
    Shown shown;
    EXPECT_FALSE(Start().IsError());
    BuildScene(engine.get());
    for (bool fade : {false, true}) {
      if (fade) {
        EXPECT_FALSE(engine->CreateGammaFade(0.5f, nullptr).IsError());
      }
      Show(engine.get());
      (fade ? shown.faded : shown.plain) = platform::ddraw::ShownPicture(window);
    }
    engine.reset();
    return shown;
  }

  static bool Blended(int x, int y) {
    for (const Placed& p : kBlended) {
      if (x >= p.left - 1 && x <= p.left + p.width && y >= p.top - 1 && y <= p.top + p.height) return true;
    }
    return false;
  }

  static int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                                static_cast<int>((b >> shift) & 0xFF)));
    return most;
  }

  int nextObject = 20;
};

TEST_F(SceneComparisonTest, BothBackEndsShowTheSameScene) {
  const Shown direct3d = ShownByDirect3D();
  const Shown directDraw = ShownByDirectDraw();
  ASSERT_EQ(direct3d.plain.width, 640);
  ASSERT_EQ(directDraw.plain.width, 640);
  ASSERT_EQ(directDraw.plain.height, 480);
  // Each part of the scene is there: an opaque overlay and sprite pixel, a
  // white and a coloured glyph pixel, a tile.
  const platform::ddraw::Pixels& shown = directDraw.plain;
  EXPECT_EQ(shown.At(300, 300) & 0xFFFFFF, 0x800001u) << "the opaque overlay";
  EXPECT_EQ(shown.At(159, 100) & 0xFF0000, 0x200000u) << "the opaque sprite";
  EXPECT_EQ(shown.At(21, 400) & 0xFFFFFF, 0xFFFFFFu) << "a white glyph pixel";
  EXPECT_EQ(shown.At(21, 420) & 0xFFFFFF, 0xFFC040u) << "a coloured glyph pixel";
  const std::uint32_t tileRed = (shown.At(600, 10) >> 16) & 0xFF;
  EXPECT_TRUE(tileRed == 40 || tileRed == 70 || tileRed == 100) << "a tile's red: " << tileRed;
  int differing = 0;
  int farApart = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const int plain = ChannelDistance(direct3d.plain.At(x, y), directDraw.plain.At(x, y));
      const bool loose = Blended(x, y);
      if (((loose && plain > 2) || (!loose && plain != 0)) && ++differing <= 5) {
        ADD_FAILURE() << "at " << x << ", " << y << ": " << std::hex << direct3d.plain.At(x, y) << " and "
                      << directDraw.plain.At(x, y);
      }
      if (ChannelDistance(direct3d.faded.At(x, y), directDraw.faded.At(x, y)) > 2 && ++farApart <= 5) {
        ADD_FAILURE() << "faded at " << x << ", " << y << ": " << std::hex << direct3d.faded.At(x, y) << " and "
                      << directDraw.faded.At(x, y);
      }
    }
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(farApart, 0);
}

}  // namespace
}  // namespace ddraw_engine_test
