// Underwater distortion: the bump map, the texture size and the scroll, the
// refused creation without bump mapping, and the pixels of capture and apply
// pairs, also when one of a pair is missing or a capture follows a capture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "game/effects/EffectInitData.h"
#include "game/effects/UnderwaterDistortion.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"
#include "tests/support/case_names.h"

namespace {

using effects_test::EffectTest;

// The texel at (x, y) and the offsets du and dv expected there.
struct TexelCase {
  int x;
  int y;
  int du;
  int dv;
};
void PrintTo(const TexelCase& c, std::ostream* out) { *out << "texel " << c.x << " " << c.y; }

// Runs once for each corner in the list below.
class BumpTexels : public ::testing::TestWithParam<TexelCase> {};

// Asks for the texel with one repetition, the last argument, so a single wave spans the map and
// the expected values stay easy to follow.
TEST_P(BumpTexels, FollowTheDiagonalWaveOfOneRepetition) {
  const BumpTexel texel = UnderwaterBumpTexel(GetParam().x, GetParam().y, 1);
  EXPECT_EQ(texel.du, GetParam().du);
  EXPECT_EQ(texel.dv, GetParam().dv);
}

// A step of 32 texels along either axis turns the pair (du, dv) by a quarter: (64, 0) at the
// origin, (0, 64) at x 32 and (-64, 0) at x 64. The texel at y 32 equals the one at x 32, which is
// what makes the wave diagonal.
INSTANTIATE_TEST_SUITE_P(Corners, BumpTexels,
                         ::testing::Values(TexelCase{0, 0, 64, 0}, TexelCase{32, 0, 0, 64}, TexelCase{64, 0, -64, 0},
                                           TexelCase{0, 32, 0, 64}),
                         test_support::ByPrintedCase());

// Sizes round up to a power of two: 640 gives 1024 and 480 gives 512, while 512 is one already and
// stays. A size of 1 gives 2, not 1.
TEST(UnderwaterSizes, AScreenOf640By480CapturesInto1024By512) {
  EXPECT_EQ(UnderwaterTextureSize(640), 1024);
  EXPECT_EQ(UnderwaterTextureSize(480), 512);
  EXPECT_EQ(UnderwaterTextureSize(1), 2);
  EXPECT_EQ(UnderwaterTextureSize(512), 512);
}

TEST(UnderwaterScroll, OneMapHeightPerViewportHeightOfCameraTravel) {
  EXPECT_DOUBLE_EQ(UnderwaterScroll(0.0, 1, 0.0, 240.0, 480), 0.5);
  EXPECT_DOUBLE_EQ(UnderwaterScroll(0.0, 1, 0.0, 480.0, 480), 0.0);
  EXPECT_DOUBLE_EQ(UnderwaterScroll(0.4, 2, 1000.0, 0.0, 480), 0.2);
}

// The wave count is a divisor, so zero needs a case of its own: 0.4 over one second stays 0.4, as
// with one wave.
TEST(UnderwaterScroll, AWaveCountOfZeroScrollsAsOne) {
  EXPECT_DOUBLE_EQ(UnderwaterScroll(0.4, 0, 1000.0, 0.0, 480), 0.4);
}

// Layers 0 to 2, the middle one tiled: a capture bound to the back layer
// and an apply bound to the front one enclose the tiles.
class UnderwaterTest : public EffectTest {
 protected:
  void ShowTiledMiddle() { ShowLevel(3, 40, 30, {1}); }

  // Both halves of a pair must go through the same record. The first creation leaves its texture
  // and shared block there and the second picks them up, so only the fields that differ between
  // the halves are rewritten here.
  KUnderwaterDistortion* AddHalf(KUnderwaterDistortionInitData& record, std::uint32_t layer, bool captures,
                                 double speed = 0.0) {
    record.layerId = layer;
    record.capture = captures;
    record.scrollSpeed = speed;
    return Create<KUnderwaterDistortion>(KEffectUnderwaterDistortion, &record);
  }

  // Counts the pixels with a different colour. The top byte is masked out because it carries no
  // colour, and both pictures must have the same size.
  static int Differing(const platform::d3d::Pixels& a, const platform::d3d::Pixels& b) {
    int n = 0;
    for (std::size_t k = 0; k < a.argb.size(); ++k) n += (a.argb[k] & 0xFFFFFF) != (b.argb[k] & 0xFFFFFF);
    return n;
  }

  // Pixels of `shown` whose colour appears nowhere within `reach` of their place in `plain`.
  static int Unexplained(const platform::d3d::Pixels& shown, const platform::d3d::Pixels& plain, int reach) {
    // The margin of `reach` keeps x + dx and y + dy inside the picture. Every fifth pixel in each
    // direction is sampled, so a reach of 6 tests 94 rows of 126 pixels, 11844 in all.
    int n = 0;
    for (int y = reach; y < 480 - reach; y += 5) {
      for (int x = reach; x < 640 - reach; x += 5) {
        bool found = false;
        for (int dy = -reach; dy <= reach && !found; ++dy) {
          for (int dx = -reach; dx <= reach && !found; ++dx) {
            const std::uint32_t a = shown.At(x, y);
            const std::uint32_t b = plain.At(x + dx, y + dy);
            // A candidate matches when red, green and blue each lie within 24 of the shown pixel.
            // The first match ends both neighbour loops.
            found = true;
            for (int shift : {0, 8, 16}) {
              found = found && std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) <= 24;
            }
          }
        }
        n += !found;
      }
    }
    return n;
  }
};

TEST_F(UnderwaterTest, WithoutBumpMappingADistortionCannotBeMade) {
  RestartWithoutPointSprites();
  // The engine is deleted before the adapter changes, so that StartGameEngine builds a new one on
  // an adapter whose only change is the missing bump mapping.
  delete Game.Engine;
  Game.Engine = nullptr;
  platform::d3d::RestoreDefaultAdapter();
  platform::d3d::WithoutBumpMapping(platform::d3d::Adapter());
  StartGameEngine();
  const int texturesBefore = Objects().GetTextures()->count;
  KUnderwaterDistortionInitData record(0xFFFFFFFE, 0, nullptr, 0);
  EXPECT_EQ(CreationError(KEffectUnderwaterDistortion, &record),
            "Failure to Create Underwater Distortion Bump Map Texture");
  // A refused creation leaves no texture behind and hands nothing on through the record.
  EXPECT_EQ(Objects().GetTextures()->count, texturesBefore);
  EXPECT_EQ(record.backgroundTexture, nullptr);
  EXPECT_EQ(record.sharedBlock, nullptr);
}

TEST_F(UnderwaterTest, ThePairSharesWhatTheFirstMadeThroughTheRecord) {
  ShowTiledMiddle();
  KUnderwaterDistortionInitData record(effects_test::kLevel, 2, nullptr, 0);
  KUnderwaterDistortion* capture = AddHalf(record, 2, true);
  KUnderwaterDistortion* apply = AddHalf(record, 0, false);
  EXPECT_EQ(capture->backgroundTexture, apply->backgroundTexture);
  EXPECT_EQ(capture->shared, apply->shared);
  // Only the background texture and the shared block are common to the pair; each half has its own
  // bump map. The capture, made first, owns the block, and only the apply needs a quad to draw.
  EXPECT_NE(capture->bumpTexture, apply->bumpTexture);
  EXPECT_TRUE(capture->ownsShared);
  EXPECT_FALSE(apply->ownsShared);
  EXPECT_EQ(capture->textureWidth, 1024);
  EXPECT_EQ(capture->textureHeight, 512);
  EXPECT_EQ(capture->quadBuffer, nullptr);
  EXPECT_NE(apply->quadBuffer, nullptr);
}

TEST_F(UnderwaterTest, WhatLiesBetweenThePairShowsDisplacedAndTheRippleMoves) {
  ShowTiledMiddle();
  const int level = effects_test::kLevel;
  // Taken before the pair exists, as the undistorted reference.
  const platform::d3d::Pixels plain = FrameAt(0);
  KUnderwaterDistortionInitData record(level, 2, nullptr, 0);
  AddHalf(record, 2, true, 0.4);
  AddHalf(record, 0, false, 0.4);
  // This first frame with the pair is drawn and dropped, so the two compared frames both follow a
  // complete capture and apply.
  FrameAt(1000);
  const platform::d3d::Pixels first = FrameAt(1000);
  const platform::d3d::Pixels later = FrameAt(1100);
  KeepPicture("underwater", later);
  EXPECT_GT(Differing(first, plain), 640 * 480 / 4);
  // Displacement moves colours but makes no new ones, so fewer than 600 of the 11844 samples may
  // lack their colour within 6 pixels. The 100 ms to the later frame scroll the map by 0.4 * 0.1 =
  // 0.04 of its height.
  EXPECT_LT(Unexplained(first, plain, 6), 600);
  EXPECT_GT(Differing(first, later), 640 * 480 / 10);
}

TEST_F(UnderwaterTest, AnApplyWithoutItsCaptureDrawsNothing) {
  ShowTiledMiddle();
  const int level = effects_test::kLevel;
  const platform::d3d::Pixels plain = FrameAt(0);
  KUnderwaterDistortionInitData record(level, 2, nullptr, 0);
  KUnderwaterDistortion* capture = AddHalf(record, 2, true);
  AddHalf(record, 0, false);
  capture->SetVisibility(false);
  // Recording starts after the creations, so the count below holds the target switches of the one
  // frame drawn while it runs.
  d3d_engine_test::DeviceRecording recording(Objects());
  EXPECT_EQ(Differing(FrameAt(20), plain), 0);
  EXPECT_EQ(recording.device.Count("SetRenderTarget"), 0);
}

TEST_F(UnderwaterTest, ACaptureWithoutItsApplyLeavesTheNextFramesOnTheBackBuffer) {
  ShowTiledMiddle();
  const int level = effects_test::kLevel;
  KUnderwaterDistortionInitData record(level, 2, nullptr, 0);
  AddHalf(record, 2, true);
  KUnderwaterDistortion* apply = AddHalf(record, 0, false);
  // GetRenderTarget adds a reference to the surface it returns, hence the two releases at the end.
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(Objects().GetDevice()->GetRenderTarget(0, &back), D3D_OK);
  const platform::d3d::Pixels paired = FrameAt(0);
  apply->SetVisibility(false);
  FrameAt(20);
  apply->SetVisibility(true);
  // The scroll speed is 0 in this pair, so the frames at 0 and 40 can be equal pixel for pixel
  // although time has passed.
  EXPECT_EQ(Differing(FrameAt(40), paired), 0);
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(Objects().GetDevice()->GetRenderTarget(0, &target), D3D_OK);
  EXPECT_EQ(target, back);
  target->Release();
  back->Release();
}

TEST_F(UnderwaterTest, ACaptureAfterACaptureEndsTheFirstAndTheApplyShowsTheFrame) {
  ShowTiledMiddle();
  const int level = effects_test::kLevel;
  KUnderwaterDistortionInitData record(level, 2, nullptr, 0);
  AddHalf(record, 2, true);
  AddHalf(record, 0, false);
  const platform::d3d::Pixels paired = FrameAt(0);
  // The record already holds the pair's texture, so this third half joins them. It sits on the
  // tiled layer 1, between the first capture and the apply.
  AddHalf(record, 1, true);
  const platform::d3d::Pixels doubled = FrameAt(0);
  KeepPicture("underwater_capture_after_capture", doubled);
  // Two black frames would also be equal, so the picture must first prove to be more than half
  // lit.
  int lit = 0;
  for (std::uint32_t pixel : doubled.argb) lit += (pixel & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 640 * 480 / 2);
  // The first capture held only the empty back layer.
  EXPECT_EQ(Differing(doubled, paired), 0);
}

}  // namespace
