// DirectDraw sprite instances inside real frames: items placed by their
// origin, mirrored, faded and clipped by the viewport through the blitter;
// turned items through the nearest-pixel copy, with its dead band, its key on
// red, green and blue alone and its box clipped at the viewport's edges; and
// nothing written outside the frame buffer when the viewport outgrows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KGSpriteInstances.h"
#include "engine/directdraw/KGSpriteInstanceDirectDraw.h"
#include "tests/engine/directdraw/backend/scene_fixture.h"
#include "tests/support/case_names.h"

namespace ddraw_engine_test {
namespace {

constexpr std::uint32_t kKey = 0xFFFF00FF;
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kCyan = 0xFF00FFFF, kYellow = 0xFFFFFF00, kGrey = 0xFF808080, kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kFirst = 0xFFAA0000, kSecond = 0xFF00BB00;
// Alpha 0, red 1: not the blitter's key, and not black for the turned copy.
constexpr std::uint32_t kAlmostNothing = 0x00010000;

// Sprite 1: 4 x 2 at (4, 0) of sheet 1, origin (1, 0).
constexpr std::uint32_t kPicture[2][4] = {{kRed, kGreen, kBlue, kWhite}, {kCyan, kYellow, kGrey, kOpaqueBlack}};
// Sprite 2: 10 x 1 at (16, 0), origin (3, 0), column i red 20 (i + 1).
std::uint32_t StripColour(int i) { return 0xFF000000u | static_cast<std::uint32_t>(20 * (i + 1)) << 16; }
// Sprite 3: 2 x 1 at (32, 0), origin (0, 0): kFirst, kSecond.
// Sprite 4: 2 x 1 of sheet 2, origin (0, 0): opaque black, kAlmostNothing.

class SpriteInstanceTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The sheets' top-left pixel is their transparent colour.
    Picture sheet(64, 16, kKey);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) sheet.Set(4 + x, y, kPicture[y][x]);
    for (int i = 0; i < 10; ++i) sheet.Set(16 + i, 0, StripColour(i));
    sheet.Set(32, 0, kFirst);
    sheet.Set(33, 0, kSecond);
    ASSERT_FALSE(engine->LoadSpriteSurface(WritePng("sheet.png", sheet).c_str(), 1).IsError());
    Picture keys(4, 1, kKey);
    keys.Set(2, 0, kOpaqueBlack);
    keys.Set(3, 0, kAlmostNothing);
    ASSERT_FALSE(engine->LoadSpriteSurface(WritePng("keys.png", keys).c_str(), 2).IsError());
    ASSERT_TRUE(engine->NewSprite(1, 1, 4, 0, 4, 2, 1, 0));
    ASSERT_TRUE(engine->NewSprite(2, 1, 16, 0, 10, 1, 3, 0));
    ASSERT_TRUE(engine->NewSprite(3, 1, 32, 0, 2, 1, 0, 0));
    ASSERT_TRUE(engine->NewSprite(4, 2, 2, 0, 2, 1, 0, 0));
  }

  // A one-item sprite object showing the sprite, placed on the level's layer
  // at (x, y) of the view (the camera stays at the layer's origin).
  KGSpriteItemInstance* Place(int spriteId, float x, float y, float degrees = 0.0f, bool flip = false) {
    const int objectId = nextObject++;
    KGSpriteObject* object = engine->NewSpriteObject(objectId, 0);
    KGSpriteObjectItem* item = object->NewSpriteObjectItem(KGSpriteObject::NoParent, 1, 0);
    item->CreateSpriteAnimSequence(1, spriteId, KGSpriteAnimLoop);
    KGSpriteInstance* instance = engine->NewSpriteInstance(objectId, kLevel, 0);
    EXPECT_NE(instance, nullptr);
    if (instance == nullptr) return nullptr;
    KGSpriteItemInstance* placed = instance->GetPrimaryItem();
    placed->Move(x, y, false);
    placed->Rotate(degrees, false);
    placed->SetHorzFlip(flip, false);
    return placed;
  }

  void Remove(KGSpriteItemInstance* item) { engine->DeleteSpriteInstance(item->GetOwner()); }

  int nextObject = 10;
};

struct ShownPixel {
  int x;
  int y;
  std::uint32_t colour;
};

struct PlacementCase {
  std::string name;
  int sprite;
  float x;
  float y;
  float degrees;
  bool flip;
  std::vector<ShownPixel> pixels;
};

// Worked out by hand from the origin, the mirror about the picture's width
// and the turn about the origin, clockwise on the screen.
const PlacementCase kPlacements[] = {
    {"plain by its origin", 1, 100, 50, 0, false,
     {{99, 50, kRed}, {100, 50, kGreen}, {102, 50, kWhite}, {99, 51, kCyan}, {102, 51, kOpaqueBlack},
      {98, 50, kClear}, {103, 50, kClear}, {99, 52, kClear}}},
    {"flipped: width 10, origin 3, left edge 6 pixels left of the anchor", 2, 100, 50, 0, true,
     {{94, 50, StripColour(9)}, {97, 50, StripColour(6)}, {103, 50, StripColour(0)}, {93, 50, kClear},
      {104, 50, kClear}}},
    {"unflipped strip starts 3 pixels left", 2, 100, 50, 0, false,
     {{97, 50, StripColour(0)}, {106, 50, StripColour(9)}, {96, 50, kClear}}},
    {"turned by pi: source (0, 0) to (px - 1, py - 1), (1, 0) to (px - 2, py - 1)", 3, 200, 100, 180, false,
     {{199, 99, kFirst}, {198, 99, kSecond}, {200, 100, kClear}, {199, 100, kClear}}},
    {"turned a quarter: the top row runs down the column left of the anchor", 1, 100, 50, 90, false,
     {{99, 49, kRed}, {99, 50, kGreen}, {99, 52, kWhite}, {98, 49, kCyan}, {98, 51, kGrey}, {100, 50, kClear}}},
};

TEST_F(SpriteInstanceTest, ItemsAreDrawnByTheirOriginMirroredAndTurned) {
  for (const PlacementCase& c : kPlacements) {
    SCOPED_TRACE(c.name);
    KGSpriteItemInstance* item = Place(c.sprite, c.x, c.y, c.degrees, c.flip);
    ASSERT_NE(item, nullptr);
    const platform::ddraw::Pixels frame = Frame();
    for (const ShownPixel& p : c.pixels) EXPECT_EQ(frame.At(p.x, p.y), p.colour) << p.x << ", " << p.y;
    Remove(item);
  }
}

// Unturned, the blitter draws opaque black (its key is 0 on all 32 bits);
// turned, the copy leaves it out.
TEST_F(SpriteInstanceTest, TurnsWithinTheDeadBandAreDrawnUnturned) {
  struct Case {
    std::string name;
    double radians;
    bool turned;
  };
  const Case cases[] = {{"0.001", 0.001, false},   {"6.2820", 6.2820, false}, {"-0.001 (about 6.2822)", -0.001, false},
                        {"0.0021", 0.0021, true},  {"6.2810", 6.2810, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KGSpriteItemInstance* item = Place(1, 100, 50, static_cast<float>(c.radians * 180.0 / 3.14159265358979323846));
    ASSERT_NE(item, nullptr);
    const platform::ddraw::Pixels frame = Frame();
    EXPECT_EQ(frame.At(100, 50), kGreen);
    EXPECT_EQ(frame.At(102, 51), c.turned ? kClear : kOpaqueBlack);
    Remove(item);
  }
}

TEST_F(SpriteInstanceTest, TheTurnedCopyKeysOnColourAloneAndIgnoresTheAlpha) {
  for (std::uint8_t alpha : {255, 100}) {
    SCOPED_TRACE(static_cast<int>(alpha));
    KGSpriteItemInstance* item = Place(4, 300, 100, 180);
    ASSERT_NE(item, nullptr);
    item->SetAlpha(alpha);
    const platform::ddraw::Pixels frame = Frame();
    EXPECT_EQ(frame.At(299, 99), kClear) << "opaque black is left out";
    EXPECT_EQ(frame.At(298, 99), kAlmostNothing) << "copied whole, its alpha byte 0 included";
    Remove(item);
  }
}

// Weights 128 and 127 over 256: red (255 x 128 + 0x20 x 127) / 256 = 143,
// green 0x30 x 127 / 256 = 23, blue 0x40 x 127 / 256 = 31.
TEST_F(SpriteInstanceTest, TheItemsAlphaFadesAnUnturnedPicture) {
  KGSpriteItemInstance* item = Place(1, 100, 50);
  ASSERT_NE(item, nullptr);
  item->SetAlpha(128);
  EXPECT_EQ(Frame().At(99, 50), 0x008F171Fu);
}

struct EdgeCase {
  std::string name;
  int sprite;
  float x;
  float y;
  float degrees;
  std::vector<ShownPixel> pixels;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class SpriteEdgeTest : public SpriteInstanceTest, public ::testing::WithParamInterface<EdgeCase> {
 protected:
  void SetUp() override {
    SpriteInstanceTest::SetUp();
    ShowLevelIn(RECT{100, 100, 299, 199});
  }
};

// The viewport covers (100, 100) to (299, 199); positions are in the view.
// Turned by pi, sprite 3 shows kFirst one pixel up and left of its anchor
// and kSecond one further left (its box reaches 2 left, 1 right); sprite 1
// shows red one row above its anchor and cyan one further up (its box
// reaches 2 up, 1 down); unturned, sprite 1 starts one column left.
TEST_P(SpriteEdgeTest, OnlyThePixelsInsideTheViewportAreDrawn) {
  const EdgeCase& c = GetParam();
  KGSpriteItemInstance* item = Place(c.sprite, c.x, c.y, c.degrees);
  ASSERT_NE(item, nullptr);
  const platform::ddraw::Pixels frame = Frame();
  for (const ShownPixel& p : c.pixels) EXPECT_EQ(frame.At(p.x, p.y), p.colour) << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, SpriteEdgeTest,
    ::testing::Values(
        EdgeCase{"turned across the left edge", 3, 1, 1, 180, {{100, 100, kFirst}, {99, 100, kClear}}},
        EdgeCase{"turned wholly left", 3, -2, 1, 180, {{99, 100, kClear}, {100, 100, kClear}}},
        EdgeCase{"turned across the right edge", 3, 201, 10, 180, {{299, 109, kSecond}, {300, 109, kClear}}},
        EdgeCase{"turned starting at the width", 3, 202, 10, 180, {{299, 109, kClear}, {300, 109, kClear}}},
        EdgeCase{"turned across the top edge", 1, 10, 1, 180, {{110, 100, kRed}, {110, 99, kClear}}},
        EdgeCase{"turned wholly above", 1, 10, -2, 180, {{110, 100, kClear}, {110, 99, kClear}}},
        EdgeCase{"turned across the bottom edge", 1, 10, 101, 180, {{110, 199, kCyan}, {110, 200, kClear}}},
        EdgeCase{"turned starting at the height", 1, 10, 102, 180, {{110, 199, kClear}, {110, 200, kClear}}},
        EdgeCase{"unturned across the left edge", 1, 0, 10, 0, {{100, 110, kGreen}, {99, 110, kClear}}},
        EdgeCase{"unturned across the right edge", 1, 199, 10, 0,
                 {{298, 110, kRed}, {299, 110, kGreen}, {300, 110, kClear}}}),
    test_support::ByPrintedCase());

TEST_F(SpriteInstanceTest, WithoutAFrameOrAViewportNothingIsDrawnOrLocked) {
  KGSpriteItemInstance* item = Place(1, 100, 50);
  ASSERT_NE(item, nullptr);
  KGDirectDrawSurface* sheet = Device().GetSpriteSurfaces()->Get(0);
  const platform::ddraw::SurfaceCounts before = CountsOf(sheet);
  EXPECT_FALSE(item->Draw()) << "no frame being composed";
  EXPECT_EQ(CountsOf(sheet).locks, before.locks);
  bool drawnOutsideViewports = true;
  AddProbe([&] { drawnOutsideViewports = item->Draw(); });
  const platform::ddraw::Pixels frame = Frame();
  EXPECT_FALSE(drawnOutsideViewports) << "no current viewport";
  EXPECT_EQ(frame.At(100, 50), kGreen) << "drawn by its layer";
  EXPECT_FALSE(item->GetOwner()->Draw()) << "an instance has no picture of its own";
}

// A larger resolution does not rebuild the 640 x 480 buffers, but the
// viewport grows with it; with padding after every row the stand-in sees any
// write past the frame buffer's right edge, and the rows below are guarded.
TEST_F(SpriteInstanceTest, AViewportLargerThanTheFrameBufferDrawsOnlyInsideIt) {
  platform::ddraw::Driver().extraRowPadding = 16;
  ASSERT_FALSE(engine->ChangeResolution(800, 600).IsError());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  ASSERT_EQ(engine->GetViewPort(0)->screen.right, 799);
  for (float degrees : {0.0f, 180.0f}) {
    SCOPED_TRACE(degrees);
    // Unturned: red and green on the last column, blue beyond it; turned:
    // kSecond on the last column, kFirst beyond it.
    KGSpriteItemInstance* item = degrees == 0 ? Place(1, 639, 479) : Place(3, 641, 480, degrees);
    ASSERT_NE(item, nullptr);
    KGSpriteItemInstance* far = Place(1, 700, 550, degrees);
    const platform::ddraw::Pixels frame = Frame();
    EXPECT_EQ(frame.At(639, 479), degrees == 0 ? kGreen : kSecond);
    Remove(item);
    Remove(far);
  }
}

TEST_F(SpriteInstanceTest, FarPositionsDrawNothing) {
  for (float far : {1e20f, -1e20f}) {
    SCOPED_TRACE(far);
    KGSpriteItemInstance* item = Place(1, far, far);
    ASSERT_NE(item, nullptr);
    const platform::ddraw::Pixels frame = Frame();
    EXPECT_EQ(frame.At(0, 0), kClear);
    Remove(item);
  }
}

}  // namespace
}  // namespace ddraw_engine_test
