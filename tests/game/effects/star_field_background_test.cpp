// The star-field background: the blur as a pure function, the creation
// errors, the tile grid it draws, and the glow's pixels with and without
// the baked stars; the init record's copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "game/effects/EffectInitData.h"
#include "game/effects/GlowBlur.h"
#include "game/effects/StarField.h"
#include "game/effects/StarFieldBackground.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"
#include "tests/support/case_names.h"

namespace {

using effects_test::Brightness;
using effects_test::EffectTest;

constexpr int kRadius = 20;

// The pitches are in bytes, four to a pixel, with no padding between rows.
std::vector<std::uint32_t> Blurred(const std::vector<std::uint32_t>& source, int width, int height) {
  std::vector<std::uint32_t> out(source.size(), 0);
  BlurGlow(source.data(), width * 4, out.data(), width * 4, width, height, kRadius);
  return out;
}

// The weight at distance d is (20 - d) squared: 400 in the middle, 19 * 19 = 361 beside it and 0
// at both ends. The sum is 400 + 2 * (1 + 4 + ... + 361) = 400 + 2 * 2470 = 5340.
TEST(GlowBlur, WeighsTheSquaredDistanceFromTheRadius) {
  const std::vector<int> weights = GlowBlurWeights(kRadius);
  ASSERT_EQ(weights.size(), 41u);
  EXPECT_EQ(weights[0], 0);
  EXPECT_EQ(weights[20], 400);
  EXPECT_EQ(weights[21], 361);
  EXPECT_EQ(weights[40], 0);
  int sum = 0;
  for (int w : weights) sum += w;
  EXPECT_EQ(sum, 5340);
}

// Near an edge the sum is divided by the weights of the taps inside the picture only; dividing by
// the full 5340 would darken the border. The source's top byte is zero, yet the result's is 0xFF.
TEST(GlowBlur, AUniformPictureStaysUniformUpToItsEdgesAndOpaque) {
  const std::vector<std::uint32_t> out = Blurred(std::vector<std::uint32_t>(90 * 70, 0x00336699), 90, 70);
  for (std::uint32_t pixel : out) ASSERT_EQ(pixel, 0xFF336699u);
}

struct LineCase {
  std::string name;
  // The white row, and after it the row whose level is checked.
  int lineRow;
  int row;
  int total;  // the weights of the taps inside the picture
};
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class GlowBlurLine : public ::testing::TestWithParam<LineCase> {};

// A white row spreads vertically by the weights, divided by those used.
TEST_P(GlowBlurLine, SpreadsAWhiteRowByItsWeights) {
  const int width = 60;
  const int height = 80;
  std::vector<std::uint32_t> source(width * height, 0);
  // The row spans the whole width, so blurring along it changes nothing and only the vertical
  // spread is left to see.
  for (int x = 0; x < width; ++x) source[GetParam().lineRow * width + x] = 0x00FFFFFF;
  const std::vector<std::uint32_t> out = Blurred(source, width, height);
  const int d = std::abs(GetParam().row - GetParam().lineRow);
  // The division drops the fraction. Five rows away the weight is 15 * 15 = 225, and 255 * 225 /
  // 5340 = 10.7 gives 10. The test of d also keeps the index inside the 41 weights: 21 rows away
  // would read past their end.
  const std::uint32_t level = d <= kRadius ? static_cast<std::uint32_t>(255 * GlowBlurWeights(kRadius)[kRadius + d] /
                                                                         GetParam().total)
                                           : 0;
  for (int x = 0; x < width; ++x) {
    ASSERT_EQ(out[GetParam().row * width + x], 0xFF000000u | level * 0x010101u) << x;
  }
}

// Row 0 has no rows above it, so its total is the middle weight and one side, 400 + 2470 = 2870.
// Its level is therefore 255 * 400 / 2870, cut to 35, against 19 for the same weight in the
// interior.
INSTANTIATE_TEST_SUITE_P(Rows, GlowBlurLine,
                         ::testing::Values(LineCase{"interior centre", 40, 40, 5340},
                                           LineCase{"interior five away", 40, 45, 5340},
                                           LineCase{"interior past the radius", 40, 61, 5340},
                                           LineCase{"top edge centre", 0, 0, 2870},
                                           LineCase{"top edge three below", 0, 3, 2870 + 324 + 289 + 256}),
                         test_support::ByPrintedCase());

TEST(StarFieldBackgroundRecord, ACopyOwnsAListOfItsOwn) {
  auto* original = new KStarFieldBackgroundInitData(0xFFFFFFFE, 0, 4, 0x004080FF, true);
  // This is a made-up address. The list only stores and compares it, and nothing may follow it.
  auto* field = reinterpret_cast<KStarField*>(0x1000);
  original->starFields->Add(field);
  KStarFieldBackgroundInitData copy(0, 0, 0, 0, false);
  // This is an assignment to a record that already has a list, not a copy construction.
  copy = *original;
  EXPECT_NE(copy.starFields, original->starFields);
  // The original goes first, so that the reads below would fail if the copy still shared its list.
  delete original;
  ASSERT_EQ(copy.starFields->itemCount, 1);
  EXPECT_EQ(copy.starFields->items[0], field);
  EXPECT_EQ(copy.glowColor, 0x004080FFu);
  EXPECT_TRUE(copy.bakeStars);
  EXPECT_EQ(copy.zOrder, 4);
}

KStarFieldInitData Field(int width, int height, float density, bool wrap) {
  return KStarFieldInitData(0xFFFFFFFE, 0, 10, 0, width, height, density, false, 0.5f, false, 1.0f, 1.0f, wrap, 0,
                            false, 1.0f, nullptr, nullptr, 1.0f);
}

class StarFieldBackgroundTest : public EffectTest {
 protected:
  KStarFieldDirect3D* AddField(int width, int height, bool wrap = false, float density = 0.003f) {
    KStarFieldInitData record = Field(width, height, density, wrap);
    return Create<KStarFieldDirect3D>(KEffectStarField, &record);
  }

  KStarFieldBackgroundInitData Record(std::vector<KStarField*> fields, bool bake, std::uint32_t glow = 0x004080FF) {
    KStarFieldBackgroundInitData record(0xFFFFFFFE, 0, 0, glow, bake);
    for (KStarField* field : fields) record.starFields->Add(field);
    return record;
  }

  KStarFieldBackground* AddBackground(std::vector<KStarField*> fields, bool bake) {
    KStarFieldBackgroundInitData record = Record(std::move(fields), bake);
    return Create<KStarFieldBackground>(KEffectStarFieldBackground, &record);
  }

  // Runs one frame under a recording device and keeps its DrawPrimitive calls. The tests that
  // count them bake the stars, which hides the fields, so the background's call is the only one
  // expected.
  std::vector<d3d_engine_test::DeviceCall> Draws(std::uint32_t time) {
    d3d_engine_test::DeviceRecording recording(Objects());
    FrameAt(time);
    std::vector<d3d_engine_test::DeviceCall> draws;
    for (const auto& call : recording.device.calls) {
      if (call.name == "DrawPrimitive") draws.push_back(call);
    }
    return draws;
  }
};

TEST_F(StarFieldBackgroundTest, RecordsWithoutUsableFieldsAreRefusedWithTheirCause) {
  const std::string prefix = "Star Field Blur Creation Failure\nCause: ";
  KStarFieldBackgroundInitData none(0xFFFFFFFE, 0, 0, 0, false);
  // The record owns its list, so it is deleted before the pointer is cleared.
  delete none.starFields;
  none.starFields = nullptr;
  EXPECT_EQ(CreationError(KEffectStarFieldBackground, &none), prefix + "Null Star Field List");
  KStarFieldBackgroundInitData empty = Record({}, false);
  EXPECT_EQ(CreationError(KEffectStarFieldBackground, &empty), prefix + "Empty Star Field List");
  // The widths agree and only the heights differ, so both dimensions have to be compared.
  KStarFieldBackgroundInitData mixed = Record({AddField(640, 480), AddField(640, 400)}, false);
  EXPECT_EQ(CreationError(KEffectStarFieldBackground, &mixed), prefix + "Not All Star Fields Have The Same Dimensions");
}

struct DeviceFailureCase {
  std::string name;
  platform::d3d::Fault fault;
  std::string cause;
};
void PrintTo(const DeviceFailureCase& c, std::ostream* out) { *out << c.name; }

class StarFieldBackgroundFailures : public StarFieldBackgroundTest,
                                    public ::testing::WithParamInterface<DeviceFailureCase> {};

TEST_P(StarFieldBackgroundFailures, NameTheStepThatFailed) {
  // The star field is created before the failure is armed, so that the failure meets the
  // background's own creation.
  KStarFieldBackgroundInitData record = Record({AddField(320, 240, true)}, false);
  platform::d3d::FailNext(GetParam().fault, D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(CreationError(KEffectStarFieldBackground, &record),
            "Star Field Blur Creation Failure\nCause: " + GetParam().cause);
}

// Each case lets one allocation fail and expects the cause of that step. When the system memory
// surface fails, the texture already exists, so the message speaks of filling it and not of
// creating it.
INSTANTIATE_TEST_SUITE_P(
    Steps, StarFieldBackgroundFailures,
    ::testing::Values(DeviceFailureCase{"vertex buffer", platform::d3d::Fault::kCreateVertexBuffer,
                                        "Failed to Create Vertex Buffer"},
                      DeviceFailureCase{"texture", platform::d3d::Fault::kCreateTexture, "Failed to Create Texture"},
                      DeviceFailureCase{"system memory copy", platform::d3d::Fault::kCreateSurface,
                                        "Failed to Fill Texture"}),
    test_support::ByPrintedCase());

// A repeating tile of the viewport's size can be scrolled so that parts of two show in each
// direction. That makes four tiles of two triangles: 4 * 6 = 24 vertices and 8 triangles.
TEST_F(StarFieldBackgroundTest, FieldsOfTheViewportsSizeAreTiledTwoByTwo) {
  KStarFieldBackground* background = AddBackground({AddField(640, 480, true)}, true);
  const auto draws = Draws(0);
  EXPECT_EQ(background->vertexCapacity, 24);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].first, static_cast<DWORD>(D3DPT_TRIANGLELIST));
  EXPECT_EQ(draws[0].value, 8u);
}

// Textures reach 1024 pixels, so the viewport is made small for this one.
TEST_F(StarFieldBackgroundTest, AFieldTwiceTheViewportsWidthIsOneTileAcross) {
  ASSERT_FALSE(Engine()->CreateViewPort(1, RECT{0, 0, 399, 299}, 640, 480, false).IsError());
  KStarFieldInitData fieldRecord = Field(1000, 300, 0.003f, true);
  // The field and the background must name the same small viewport, or the sizes would be compared
  // with the wrong one.
  fieldRecord.viewPortId = 1;
  KStarFieldBackgroundInitData record = Record({Create<KStarFieldDirect3D>(KEffectStarField, &fieldRecord)}, true);
  record.viewPortId = 1;
  auto* background = Create<KStarFieldBackground>(KEffectStarFieldBackground, &record);
  ASSERT_NE(background, nullptr);
  const auto draws = Draws(0);
  // One tile across and two down: 2 * 6 = 12 vertices and 4 triangles.
  EXPECT_EQ(background->vertexCapacity, 12);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].value, 4u);
}

// Without wrapping there is nothing to tile, so a strip of two triangles is enough.
TEST_F(StarFieldBackgroundTest, AFieldThatDoesNotRepeatIsOneScaledQuad) {
  AddBackground({AddField(400, 300)}, true);
  const auto draws = Draws(0);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].first, static_cast<DWORD>(D3DPT_TRIANGLESTRIP));
  EXPECT_EQ(draws[0].value, 2u);
}

TEST_F(StarFieldBackgroundTest, TheGlowIsSmoothOpaqueAndTheFieldsStillShowTheirStars) {
  KStarFieldDirect3D* field = AddField(640, 480, true, 0.002f);
  KStarFieldBackground* background = AddBackground({field}, false);
  EXPECT_TRUE(field->GetVisibility());
  const platform::d3d::Pixels frame = FrameAt(0);
  KeepPicture("star_field_background_glow", frame);
  ASSERT_NE(background->texture, nullptr);
  // The texture is read instead of the frame, because the frame also shows the sharp stars of the
  // field, which stays visible here.
  D3DLOCKED_RECT* locked = Objects().LockTexture(background->texture);
  ASSERT_NE(locked, nullptr);
  int steep = 0;
  int glowing = 0;
  // The pitch is in bytes and may be larger than four times the width, so each row is found
  // through a byte pointer.
  for (int y = 0; y < 480; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(locked->pBits) +
                                                             y * locked->Pitch);
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(row[x] >> 24, 0xFFu) << x << ", " << y;
      glowing += (row[x] & 0xFF) > 0;
      // A step of more than 8 in blue between neighbours would be the hard edge of a star that the
      // blur had not smoothed.
      if (x > 0) steep += std::abs(static_cast<int>(row[x] & 0xFF) - static_cast<int>(row[x - 1] & 0xFF)) > 8;
    }
  }
  Objects().UnlockTexture(background->texture);
  // At least a quarter of the texture must glow, since an all-black one would pass the smoothness
  // check too.
  EXPECT_GT(glowing, 640 * 480 / 4);
  EXPECT_EQ(steep, 0);
}

TEST_F(StarFieldBackgroundTest, BakingPutsTheSharpStarsOnTheGlowAndHidesTheFields) {
  KStarFieldDirect3D* field = AddField(640, 480, true, 0.002f);
  KStarFieldBackground* baked = AddBackground({field}, true);
  EXPECT_FALSE(field->GetVisibility());
  const platform::d3d::Pixels frame = FrameAt(0);
  KeepPicture("star_field_background_baked", frame);
  int sharp = 0;
  int counted = 0;
  // Every seventh star is enough of a sample.
  for (std::uint32_t k = 0; k < field->starCount; k += 7) {
    const int x = static_cast<int>(field->stars[k].x);
    const int y = static_cast<int>(field->stars[k].y);
    // The border keeps the comparison pixel on the screen: 635 + 4 = 639 and 475 + 4 = 479 are the
    // last column and row.
    if (x < 4 || y < 4 || x > 635 || y > 475) continue;
    ++counted;
    // A baked star must stand out by more than 60 from the glow four pixels away on the diagonal.
    sharp += Brightness(frame.At(x, y)) > Brightness(frame.At(x + 4, y + 4)) + 60;
  }
  // Some stars may be dim or have a neighbour at the comparison pixel, so three in four will do.
  // The strict comparison also fails if no star was counted.
  EXPECT_GT(sharp, counted * 3 / 4);
  EXPECT_NE(baked->texture, nullptr);
}

// The glow is replaced by a picture whose red is the column and green the
// row, so that every screen pixel tells which texel it shows.
TEST_F(StarFieldBackgroundTest, TilesMeetWithoutASeam) {
  ShowLevel(1, 100, 30);
  // The tile is 256 by 200, so that each column and row number fits into one colour byte.
  KStarFieldInitData record(effects_test::kLevel, 0, 10, 0, 256, 200, 0.004f, false, 0.5f, false, 1.0f, 1.0f, true, 0,
                            false, 1.0f, nullptr, nullptr, 1.0f);
  auto* field = Create<KStarFieldDirect3D>(KEffectStarField, &record);
  KStarFieldBackgroundInitData backgroundRecord(effects_test::kLevel, 0, 0, 0x004080FF, false);
  backgroundRecord.starFields->Add(field);
  auto* background = Create<KStarFieldBackground>(KEffectStarFieldBackground, &backgroundRecord);
  // The field's own stars would cover some of the tiles' pixels, so they are hidden.
  field->SetVisibility(false);
  D3DLOCKED_RECT* locked = Objects().LockTexture(background->texture);
  ASSERT_NE(locked, nullptr);
  for (int y = 0; y < 200; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked->pBits) + y * locked->Pitch);
    for (int x = 0; x < 256; ++x) row[x] = 0xFF000000u | static_cast<std::uint32_t>(x) << 16 | static_cast<std::uint32_t>(y) << 8;
  }
  Objects().UnlockTexture(background->texture);
  // The move scrolls the field, so that the edges between tiles fall inside the picture.
  MoveCamera(1000.0, 900.0);
  const platform::d3d::Pixels frame = FrameAt(0);
  KeepPicture("star_field_background_tiles", frame);
  const int scrollX = static_cast<int>(field->scrollX);
  const int scrollY = static_cast<int>(field->scrollY);
  // The scroll has to be a whole number of pixels. With a fraction, a screen pixel would fall
  // between two texels and the exact comparison below would make no sense.
  ASSERT_EQ(field->scrollX, scrollX);
  ASSERT_EQ(field->scrollY, scrollY);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The texel repeats with the size of the tile. With a scroll of 100, for example, column 155
      // shows texel 255 and column 156 starts again at 0.
      const std::uint32_t texel = static_cast<std::uint32_t>((x + scrollX) % 256) << 16 |
                                  static_cast<std::uint32_t>((y + scrollY) % 200) << 8;
      // The mask keeps red and green, the two channels that carry the position.
      wrong += (frame.At(x, y) & 0x00FFFF00u) != texel;
    }
  }
  // No tolerance is given: a gap, an overlap or a shift by one pixel at a tile's edge would show
  // up here.
  EXPECT_EQ(wrong, 0);
}

}  // namespace
