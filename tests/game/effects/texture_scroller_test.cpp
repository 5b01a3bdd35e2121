// The scrolling texture layer: the animation frame, the texture transform,
// and its pixels: additive, nothing at grey 0, moving with the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "game/effects/EffectInitData.h"
#include "game/effects/TextureScroller.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"
#include "tests/support/case_names.h"

namespace {

using effects_test::EffectTest;

struct FrameCase {
  double accumulated;
  double rate;
  int frame;
};
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.accumulated << " ms at rate " << c.rate; }

class CausticsFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CausticsFrames, AdvanceEveryThirtySecondOfACycle) {
  EXPECT_EQ(CausticsFrame(GetParam().accumulated, GetParam().rate), GetParam().frame);
}

// At rate 1 a cycle lasts 1000 ms and each of its 32 frames 31.25 ms, so 31.2 is still frame 0 and
// 1000 is back at 0. At rate 2, 62.5 ms count as 125, which is frame 4. After 1.0e12 ms the
// running count of frames is 3.2e10, too large for a 32-bit int, so it must be wrapped before it
// is narrowed.
INSTANTIATE_TEST_SUITE_P(Times, CausticsFrames,
                         ::testing::Values(FrameCase{0.0, 1.0, 0}, FrameCase{31.2, 1.0, 0}, FrameCase{31.25, 1.0, 1},
                                           FrameCase{999.0, 1.0, 31}, FrameCase{1000.0, 1.0, 0},
                                           FrameCase{62.5, 2.0, 4}, FrameCase{1.0e12, 1.0, 0}),
                         test_support::ByPrintedCase());

class TextureScrollerTest : public EffectTest {
 protected:
  // Two tall layers, the back one filled with tiles when asked.
  void ShowLayers(bool background) { ShowLevel(2, 40, 200, background ? std::vector<int>{1} : std::vector<int>{}); }

  KTextureScroller* AddScroller(double scale, std::uint8_t grey) {
    KTextureScrollerInitData record(effects_test::kLevel, 0, scale, 1.0, grey);
    return Create<KTextureScroller>(KEffectTextureScroller, &record);
  }
};

TEST_F(TextureScrollerTest, TheRecordTintsGreyAndDrawsOnTopBehindEverything) {
  const KTextureScrollerInitData record(effects_test::kLevel, 2, 4.0, 1.0, 0x40);
  EXPECT_EQ(record.color, 0x00404040u);
  // The record's z-order of 2 gets the top bit set. Read as an int that is a large negative
  // number, below all z-orders from zero up.
  EXPECT_EQ(record.zOrder, static_cast<int>(0x80000002u));
  EXPECT_TRUE(record.drawOnTop);
  EXPECT_EQ(record.viewPortId, 0u);
}

TEST_F(TextureScrollerTest, TheTextureTransformScalesAndFollowsTheCamera) {
  ShowLayers(false);
  AddScroller(3.0, 0x40);
  MoveCamera(320.0, 1000.0);
  // Recording starts once the layers, the scroller and the camera are in place, so it holds the
  // calls of a single frame.
  d3d_engine_test::DeviceRecording recording(Objects());
  FrameAt(0);
  const double cameraY = LayerAt(0)->GetCameraPos().y;
  int found = 0;
  for (const auto& call : recording.device.calls) {
    if (call.name != "SetTransform" || call.first != D3DTS_TEXTURE0) continue;
    ++found;
    EXPECT_EQ(call.matrix._11, 3.0f);
    EXPECT_EQ(call.matrix._22, 3.0f);
    // The offset is the camera's height in screens of 480 times the scale, reduced by the scale.
    // For a camera at 1000 that is 3 * 1000 / 480 = 6.25, which leaves 0.25. The camera's place is
    // read back from the layer and not taken from the MoveCamera argument.
    EXPECT_EQ(call.matrix._32, static_cast<float>(std::fmod(3.0 * cameraY / 480.0, 3.0)));
    EXPECT_EQ(call.matrix._31, 0.0f);
    EXPECT_EQ(call.matrix._33, 1.0f);
    EXPECT_EQ(call.matrix._44, 1.0f);
  }
  // Without this count the checks in the loop would pass on a frame that never set the transform.
  // It also pins the pass to one transform and one strip.
  EXPECT_EQ(found, 1);
  EXPECT_EQ(recording.device.CountState("DrawPrimitive", D3DPT_TRIANGLESTRIP, 0), 1);
}

TEST_F(TextureScrollerTest, ThePassOnlyBrightensAndAtGreyZeroChangesNothing) {
  ShowLayers(true);
  MoveCamera(320.0, 1000.0);
  const platform::d3d::Pixels without = FrameAt(0);
  KTextureScroller* dark = AddScroller(4.0, 0);
  EXPECT_EQ(FrameAt(0).argb, without.argb);
  // The dark scroller has to go before the bright one is added, so that the last frame holds a
  // single pass to compare with the bare background.
  Engine()->DeleteCustomObject(dark);
  AddScroller(4.0, 0x60);
  const platform::d3d::Pixels with = FrameAt(0);
  KeepPicture("texture_scroller", with);
  int brighter = 0;
  for (std::size_t k = 0; k < with.argb.size(); ++k) {
    // The three colour bytes are compared one by one, since a whole pixel can grow as a number
    // while one of its colours falls. The top byte is left out.
    for (int shift : {0, 8, 16}) {
      ASSERT_GE((with.argb[k] >> shift) & 0xFF, (without.argb[k] >> shift) & 0xFF) << k;
    }
    brighter += with.argb[k] != without.argb[k];
  }
  EXPECT_GT(brighter, 640 * 480 / 4);
}

// Caustics on black: the picture alone, so rows can be compared.
TEST_F(TextureScrollerTest, TheCausticsMoveExactlyWithTheCamera) {
  ShowLayers(false);
  AddScroller(4.0, 0xFF);
  MoveCamera(320.0, 1000.0);
  const platform::d3d::Pixels before = FrameAt(0);
  // At scale 4 the texture repeats every 480 / 4 = 120 rows, so a move of 120 must give the same
  // picture again. The move of 12 is a tenth of a tile and must show as a plain shift. All frames
  // use tick 0 to keep the animation out of the comparison.
  MoveCamera(320.0, 1000.0 + 120.0);
  const platform::d3d::Pixels tileLater = FrameAt(0);
  MoveCamera(320.0, 1000.0 + 12.0);
  const platform::d3d::Pixels shifted = FrameAt(0);
  int lit = 0;
  for (std::uint32_t pixel : before.argb) lit += effects_test::Brightness(pixel) > 30;
  // At least a tenth of the frame must be lit, or the two comparisons below could pass on black
  // pictures.
  ASSERT_GT(lit, 640 * 480 / 10);
  int differentTile = 0;
  int differentShift = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      differentTile += std::abs(effects_test::Brightness(before.At(x, y)) - effects_test::Brightness(tileLater.At(x, y))) > 6;
      // With the camera 12 rows further down, row y shows what row y + 12 showed before. The last
      // 12 rows have no partner in the first frame and are skipped.
      if (y + 12 < 480) {
        differentShift += std::abs(effects_test::Brightness(before.At(x, y + 12)) -
                                   effects_test::Brightness(shifted.At(x, y))) > 6;
      }
    }
  }
  // Texture filtering can change a pixel slightly, so a pixel counts as different above a
  // brightness step of 6, and fewer than one in a hundred, 3072 pixels, may do so.
  EXPECT_LT(differentTile, 640 * 480 / 100);
  EXPECT_LT(differentShift, 640 * 480 / 100);
}

}  // namespace
