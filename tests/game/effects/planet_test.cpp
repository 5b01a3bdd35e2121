// The planet: its quad and the refill after a lost buffer, the rotation and
// the quad's place, the pixels it changes, and a frame that stays on the
// back buffer inside a scene when the render-to-texture steps fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <ostream>
#include <string>

#include "engine/direct3d/KGDirect3DObjects.h"
#include "game/effects/Planet.h"
#include "game/shell/FrameDriver.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"
#include "tests/support/case_names.h"

namespace {

using effects_test::Brightness;
using effects_test::EffectTest;

// The angle is 2 * pi * time / 21600, so half the time gives pi.
TEST(PlanetMotion, TurnsOnceEvery21600Milliseconds) {
  EXPECT_EQ(PlanetAngle(0), 0.0f);
  EXPECT_EQ(PlanetAngle(21600), static_cast<float>(2.0 * std::numbers::pi));
  EXPECT_EQ(PlanetAngle(10800), static_cast<float>(std::numbers::pi));
}

// The top is 284 less 29 / 325 of the view position: 3250 * 29 / 325 = 290, and 284 - 290 = -6.
TEST(PlanetMotion, TheQuadSlides29PixelsPer325OfView) {
  EXPECT_EQ(PlanetQuadTop(0.0), 284.0f);
  EXPECT_EQ(PlanetQuadTop(3250.0), -6.0f);
}

// A device whose next call of one kind fails, counting the scenes.
class FaultyDevice : public d3d_engine_test::RecordingDevice {
 public:
  using RecordingDevice::RecordingDevice;

  // The flag is cleared as it is used, so only one call fails and a later one that restores the
  // target gets through. The failed call is not passed on, which leaves the real device's target
  // as it was.
  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override {
    if (failTarget) {
      failTarget = false;
      return D3DERR_INVALIDCALL;
    }
    return RecordingDevice::SetRenderTarget(index, surface);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    if (failBegin) {
      failBegin = false;
      return D3DERR_INVALIDCALL;
    }
    const HRESULT result = RecordingDevice::BeginScene();
    // Only calls that succeed are counted, as the comparison adds 1 or 0. A refused begin
    // therefore leaves the count alone.
    inScene += result == D3D_OK;
    return result;
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    const HRESULT result = RecordingDevice::EndScene();
    inScene -= result == D3D_OK;
    return result;
  }

  bool failTarget = false;
  bool failBegin = false;
  // One means that a scene is open, zero that none is.
  int inScene = 0;
};

class PlanetTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ShowLevel(2);
    // The sphere must be there before a planet is added. A fatal failure here keeps the test body
    // from running.
    ASSERT_TRUE(EnsureSphere());
  }

  KJupiter* AddPlanet() {
    KGCustomObjectInitData record(0, effects_test::kLevel, 0, 0x7FFFFFFF, false, true);
    return Create<KJupiter>(KEffectPlanet, &record);
  }
};

TEST_F(PlanetTest, ALostQuadIsWrittenAgainBeforeTheDraw) {
  KJupiter* planet = AddPlanet();
  FrameAt(0);
  auto* vertices = static_cast<KEffectVertex*>(Objects().LockVertexBuffer(planet->quadBuffer, 0));
  ASSERT_NE(vertices, nullptr);
  // One colour and one position are spoiled, so that the checks below can tell a real refill from
  // contents that merely survived.
  vertices[1].diffuse = 0;
  vertices[3].x = 7.0f;
  Objects().UnlockVertexBuffer(planet->quadBuffer);
  // Setting the flag by hand imitates a lost buffer; the next frame has to write the quad again
  // and clear the flag.
  planet->quadBuffer->lost = true;
  FrameAt(20);
  EXPECT_FALSE(planet->quadBuffer->lost);
  vertices = static_cast<KEffectVertex*>(Objects().LockVertexBuffer(planet->quadBuffer, 0));
  ASSERT_NE(vertices, nullptr);
  // The corners run top left, top right, bottom left, bottom right. Only the top right one has a
  // full alpha byte; the other three have zero.
  const std::uint32_t diffuse[4] = {0x00FDF131, 0xFFFFFFFF, 0x00DFA019, 0x00C24F02};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(vertices[k].x, k % 2 == 0 ? 0.0f : 224.0f) << k;
    EXPECT_EQ(vertices[k].y, k < 2 ? 0.0f : 512.0f) << k;
    EXPECT_EQ(vertices[k].z, 1.0f);
    EXPECT_EQ(vertices[k].normalZ, -1.0f);
    EXPECT_EQ(vertices[k].diffuse, diffuse[k]) << k;
    // The right edge of the texture is at 224 / 512 = 0.4375, in step with the quad's width of
    // 224.
    EXPECT_EQ(vertices[k].u1, k % 2 == 0 ? 0.0f : 0.4375f) << k;
  }
  Objects().UnlockVertexBuffer(planet->quadBuffer);
}

TEST_F(PlanetTest, OnlyTheRightEdgeChangesAndTheTurnRepeats) {
  // The picture without the planet is taken at the same time as the first one with it, so that
  // only the planet makes them differ.
  const platform::d3d::Pixels without = FrameAt(1000);
  AddPlanet();
  const platform::d3d::Pixels at = FrameAt(1000);
  KeepPicture("planet", at);
  int changed = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (at.At(x, y) == without.At(x, y)) continue;
      ++changed;
      // The quad is 224 pixels wide and ends at the right edge: 640 - 224 = 416.
      ASSERT_GE(x, 416) << x << ", " << y;
    }
  }
  EXPECT_GT(changed, 10000);
  // One full turn later the picture should repeat; half a turn later another side of the planet
  // faces the viewer.
  const platform::d3d::Pixels turned = FrameAt(1000 + 21600);
  const platform::d3d::Pixels half = FrameAt(1000 + 10800);
  int turnedDiffers = 0;
  int halfDiffers = 0;
  for (std::size_t k = 0; k < at.argb.size(); ++k) {
    // Differences of up to 12 are forgiven, so that small changes in shading or rounding do not
    // count as movement.
    turnedDiffers += std::abs(Brightness(at.argb[k]) - Brightness(turned.argb[k])) > 12;
    halfDiffers += std::abs(Brightness(at.argb[k]) - Brightness(half.argb[k])) > 12;
  }
  // Both limits scale with the planet's own pixels: under a hundredth may differ after a full
  // turn, over a tenth must after half of one.
  EXPECT_LT(turnedDiffers, changed / 100);
  EXPECT_GT(halfDiffers, changed / 10);
}

struct FaultCase {
  std::string name;
  bool failTarget;
  bool failBegin;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// PlanetTest is already a googletest fixture, so the parameter comes in through the interface
// class instead of TestWithParam, which would bring a second test base.
class PlanetFaults : public PlanetTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PlanetFaults, LeaveTheRestOfTheFrameOnTheBackBufferInsideAScene) {
  KJupiter* planet = AddPlanet();
  FrameAt(0);
  IDirect3DDevice9* real = Objects().device;
  FaultyDevice faulty(real);
  IDirect3DSurface9* backBuffer = nullptr;
  // GetRenderTarget adds a reference to the surface it returns, hence the two releases at the end.
  ASSERT_EQ(real->GetRenderTarget(0, &backBuffer), D3D_OK);
  Objects().device = &faulty;
  ASSERT_EQ(faulty.BeginScene(), D3D_OK);
  // The faults are armed only after the test has opened its own scene, or that call would take the
  // failure meant for the planet.
  faulty.failTarget = GetParam().failTarget;
  faulty.failBegin = GetParam().failBegin;
  // The draw reports success even though one of its steps failed.
  EXPECT_TRUE(planet->Draw());
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(real->GetRenderTarget(0, &target), D3D_OK);
  EXPECT_EQ(target, backBuffer);
  // The scene the test opened must be open again, exactly once, so that whatever is drawn after
  // the planet still lands in it.
  EXPECT_EQ(faulty.inScene, 1);
  EXPECT_EQ(faulty.EndScene(), D3D_OK);
  // The real device goes back before the wrapper leaves its scope, since the shared objects would
  // otherwise keep a pointer to it.
  Objects().device = real;
  target->Release();
  backBuffer->Release();
}

// In the first case the texture does not become the target. In the second it already is when the
// scene fails to open, so the planet has to undo the switch as well.
INSTANTIATE_TEST_SUITE_P(Steps, PlanetFaults,
                         ::testing::Values(FaultCase{"target switch fails", true, false},
                                           FaultCase{"scene in the texture fails", false, true}),
                         test_support::ByPrintedCase());

}  // namespace
