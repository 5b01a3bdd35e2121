// A whole frame of the water course's effects at the highest effects level
// with bump mapping: two scrolling textures, three distortion pairs and the
// light beams over 12 tiled layers, drawn twice; the device calls each frame
// are exactly the ones the effects are made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/effects/EffectInitData.h"
#include "game/effects/LightBeams.h"
#include "game/effects/TextureScroller.h"
#include "game/effects/UnderwaterDistortion.h"
#include "tests/engine/direct3d/recording_device.h"
#include "tests/game/effects/effect_fixture.h"

namespace {

using effects_test::EffectTest;

// Counts the target switches and the clears made while a target other than
// the frame's own is set.
class CountingDevice : public d3d_engine_test::RecordingDevice {
 public:
  // `screen` is kept as a plain pointer without a reference of its own, so the caller must hold
  // the surface for as long as this device is in use.
  CountingDevice(IDirect3DDevice9* real, IDirect3DSurface9* screen) : RecordingDevice(real), screen_(screen) {}

  HRESULT STDMETHODCALLTYPE SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override {
    ++targetSwitches;
    // Surfaces are compared by address, so setting the frame's own target again counts as a switch
    // but puts the clears back on screen.
    onScreen_ = surface == screen_;
    return RecordingDevice::SetRenderTarget(index, surface);
  }
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    offScreenClears += !onScreen_;
    return RecordingDevice::Clear(count, rects, flags, color, z, stencil);
  }

  int targetSwitches = 0;
  int offScreenClears = 0;

 private:
  IDirect3DSurface9* screen_;
  // A frame starts on its own target, so clears before the first switch are not counted.
  bool onScreen_ = true;
};

// Set only while a frame is measured. Counted::Draw reads it without a check, so no counted effect
// may draw outside that time.
CountingDevice* counting = nullptr;
std::vector<std::string> drawsByEffect;

// An effect that notes "type:draws:target switches" of each of its draws.
template <class Effect>
class Counted : public Effect {
 public:
  Counted(KGraphicsEngine* engine, int typeId, int instanceId) : Effect(engine, typeId, instanceId) {}
  bool Draw() override {
    // The totals before and after the effect's own Draw are subtracted, so each note holds that
    // effect's calls alone. "71:1:1" is a distortion that drew once and switched the target once.
    const int draws = counting->Count("DrawPrimitive");
    const int switches = counting->targetSwitches;
    const bool drawn = Effect::Draw();
    drawsByEffect.push_back(std::to_string(this->GetObjectType()) + ":" +
                            std::to_string(counting->Count("DrawPrimitive") - draws) + ":" +
                            std::to_string(counting->targetSwitches - switches));
    return drawn;
  }
};

// Type ids for the counted versions of the effects; they reappear as the first number of each
// note.
constexpr int kScroller = 70;
constexpr int kDistortion = 71;
constexpr int kBeams = 72;

class WaterCourseTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ShowLevel(12, 40, 60, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The types must be registered before the first Create that names them.
    Register<KTextureScroller>(kScroller);
    Register<KUnderwaterDistortion>(kDistortion);
    Register<KLightBeams>(kBeams);
    KTextureScrollerInitData front(effects_test::kLevel, 2, 4.0, 1.0, 0x30);
    KTextureScrollerInitData back(effects_test::kLevel, 8, 2.0, 0.5, 0x20);
    Create<KGCustomObject>(kScroller, &front);
    Create<KGCustomObject>(kScroller, &back);
    // One record serves all six halves, so the later pairs take over the texture and shared block
    // made by the first capture.
    KUnderwaterDistortionInitData water(effects_test::kLevel, 11, nullptr, 0);
    // Capture layer, then apply layer. Each pair begins on the layer where the one before it ends,
    // so the distortions follow one another from back to front without overlapping.
    const std::uint32_t pairs[3][2] = {{11, 8}, {8, 4}, {4, 3}};
    for (const auto& pair : pairs) {
      water.capture = true;
      water.layerId = pair[0];
      water.scrollSpeed = 0.4;
      Create<KGCustomObject>(kDistortion, &water);
      water.capture = false;
      water.layerId = pair[1];
      Create<KGCustomObject>(kDistortion, &water);
    }
    KLightBeamsInitData beams(0, effects_test::kLevel, 2, 0x7FFFFFFF, true, true);
    beams.beamCount = 250;
    Create<KGCustomObject>(kBeams, &beams);
  }

  template <class Effect>
  void Register(int id) {
    // Registers the counting subclass in place of the effect itself, so the engine creates objects
    // that take notes.
    KEffectCreatorType<Counted<Effect>> type(id);
    Engine()->RegisterCustomObjectType(&type);
  }
};

TEST_F(WaterCourseTest, EachFrameSwitchesThreeTimesAndBackAndDrawsOncePerEffect) {
  IDirect3DSurface9* screen = nullptr;
  ASSERT_EQ(Objects().GetDevice()->GetRenderTarget(0, &screen), D3D_OK);
  platform::d3d::Pixels frames[2];
  for (int frame = 0; frame < 2; ++frame) {
    // A new device per frame starts the counts at zero.
    CountingDevice device(Objects().GetDevice(), screen);
    counting = &device;
    drawsByEffect.clear();
    IDirect3DDevice9* real = Objects().device;
    // The counting device stands in for the real one during this frame only. The real one is put
    // back before the counting device goes out of scope, or the engine would be left with a
    // dangling pointer.
    Objects().device = &device;
    frames[frame] = FrameAt(1000 + 20 * frame);
    Objects().device = real;
    counting = nullptr;
    // One clear for each of the three captures, made on the captured texture.
    EXPECT_EQ(device.offScreenClears, 3) << frame;
    // Sorting makes the comparison independent of the order in which the layers are drawn. The
    // nine notes are two scrollers, three captures that only switch, three applies that switch
    // back and draw, and the 250 beams in a single draw.
    std::vector<std::string> sorted = drawsByEffect;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"70:1:0", "70:1:0", "71:0:1", "71:0:1", "71:0:1", "71:1:1", "71:1:1",
                                                "71:1:1", "72:1:0"}))
        << frame;
  }
  screen->Release();
  KeepPicture("water_course", frames[1]);
  int lit = 0;
  for (std::uint32_t pixel : frames[1].argb) lit += (pixel & 0xFFFFFF) != 0;
  EXPECT_GT(lit, 640 * 480 / 2);
}

}  // namespace
