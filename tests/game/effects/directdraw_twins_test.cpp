// The effects' DirectDraw twins on the engine's DirectDraw back end: the ids
// that back end takes, the tint blended over its viewport, the logo that
// draws nothing, the star stamps kept inside the current viewport, and the
// arrow that cannot start without its source picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/KGCustomObject.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/EffectRegistration.h"
#include "game/effects/Logo.h"
#include "game/effects/ScreenTint.h"
#include "game/effects/StarField.h"
#include "game/effects/WindArrow.h"
#include "game/shell/GameState.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"

namespace {

// Lies outside the ids 1 to 13 that the registration test tries.
constexpr int kProbeType = 60;
// Also serves as a mask: the top byte of a pixel is left out of the comparisons.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

// Draws what the test gives it, inside the engine's drawing pass.
class Probe : public KGCustomObject {
 public:
  Probe(KGraphicsEngine* engine, int typeId, int instanceId) : KGCustomObject(engine, typeId, instanceId) {}
  bool Draw() override {
    // Calling an empty std::function would throw, and a probe has none until AddProbe sets it.
    if (draw) draw();
    return true;
  }
  std::function<void()> draw;
};

class DirectDrawTwinsTest : public ddraw_engine_test::EngineTest {
 protected:
  // The settings come before Start, which creates the engine with them. Game.Engine is set before
  // the registration, which is given no engine of its own. The white background makes untouched
  // pixels recognisable.
  void SetUp() override {
    EngineTest::SetUp();
    settings.clearBackBuffer = true;
    settings.backBufferColor = kWhite;
    ASSERT_FALSE(Start().IsError());
    Game.Engine = engine.get();
    Game.Acceleration3D = false;
    RegisterEffectTypes(false);
  }

  void TearDown() override {
    // Game.Engine only borrows the fixture's engine, so it is cleared before the base class takes
    // that engine down. The flag goes back to true for the tests that follow in the same process.
    Game.Engine = nullptr;
    Game.Acceleration3D = true;
    EngineTest::TearDown();
  }

  void MakeViewPort(RECT rect) {
    ASSERT_FALSE(engine->CreateViewPort(0, rect, 640, 480, false).IsError());
  }

  // The cast is unchecked, so Object must be the class registered under that type id. A failed
  // creation is recorded as a test failure, and callers may then receive null.
  template <class Object, class Record>
  Object* Create(int type, Record* record) {
    KGCustomObject* object = nullptr;
    const KGError error = engine->CreateCustomObject(&object, type, record);
    EXPECT_FALSE(error.IsError()) << Message(error);
    return static_cast<Object*>(object);
  }

  Probe* AddProbe(std::function<void()> draw) {
    KEffectCreatorType<Probe> type(kProbeType);
    engine->RegisterCustomObjectType(&type);
    KGCustomObjectInitData data(0, KGBindNoneOnTop, KGBindNoneOnTop, 0, true, true);
    auto* probe = Create<Probe>(kProbeType, &data);
    // The engine constructs the probe, so its drawing code can only be attached afterwards.
    // Whatever that code captures by reference must outlive the frame.
    probe->draw = std::move(draw);
    return probe;
  }

  // Draws one frame and reads back what the window shows, so the checks cover the whole path to
  // the screen.
  platform::ddraw::Pixels DrawnFrame() {
    EXPECT_FALSE(engine->DrawFrame().IsError());
    return platform::ddraw::ShownPicture(window);
  }
};

// An id is taken when another type can no longer register under it.
TEST_F(DirectDrawTwinsTest, TheDirectDrawSetTakesOnlyTheIdsWithATwin) {
  std::vector<int> taken;
  for (int id = 1; id <= 13; ++id) {
    KEffectCreatorType<Probe> probe(id);
    // A refused registration means the id was already taken. A free id is used up by the probe,
    // which does no harm because each id is tried once.
    if (!engine->RegisterCustomObjectType(&probe)) taken.push_back(id);
  }
  EXPECT_EQ(taken, (std::vector<int>{1, 2, 3, 6, 8}));
}

TEST_F(DirectDrawTwinsTest, TheTintBlendsItsColourOverTheViewportOnly) {
  MakeViewPort(RECT{0, 0, 319, 239});
  // Black at strength 128 leaves 255 - 128 = 127 parts of the background: 255 x 127 = 32385, and
  // shifted down by 8 that is 126, or 0x7E.
  KScreenTintInitData record(0, 0, 0x00000000, 128);
  Create<KScreenTint>(KEffectScreenTint, &record)->SetVisibility(true);
  const platform::ddraw::Pixels shown = DrawnFrame();
  EXPECT_EQ(shown.At(0, 0) & kWhite, 0x7E7E7Eu) << "255 x 127 >> 8 in each byte";
  // The rectangle's right and bottom edges are inclusive: column 319 and row 239 are tinted, 320
  // and 240 are not.
  EXPECT_EQ(shown.At(319, 239) & kWhite, 0x7E7E7Eu);
  EXPECT_EQ(shown.At(320, 100) & kWhite, kWhite) << "right of the viewport";
  EXPECT_EQ(shown.At(100, 240) & kWhite, kWhite) << "below the viewport";
}

TEST_F(DirectDrawTwinsTest, TheLogoExistsAndDrawsNothing) {
  MakeViewPort(RECT{0, 0, 639, 479});
  KLogoInitData record(0.0015f);
  auto* logo = Create<KLogo>(KEffectLogo, &record);
  ASSERT_NE(logo, nullptr);
  EXPECT_FLOAT_EQ(logo->scrollSpeed, 0.0015f);
  // With fadeLevel at 255, a picture that stays white cannot be put down to a low fade value.
  logo->fadeLevel = 255;
  const platform::ddraw::Pixels shown = DrawnFrame();
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{98, 176}, {320, 240}, {541, 303}}) {
    EXPECT_EQ(shown.At(x, y) & kWhite, kWhite);
  }
}

// A stamp value at a star alpha of 255.
std::uint32_t Weight(std::uint32_t stampValue) { return (stampValue * 255) >> 8; }

// A 7 x 7 star at the viewport's right edge keeps its columns left of it.
TEST_F(DirectDrawTwinsTest, AStarIsStampedAtItsScreenPlaceAndClippedToTheCurrentViewport) {
  // Stars are checked on black, so the engine is started again with the new background. The old
  // one goes first, and Game.Engine must then be pointed at its successor. The effect types are
  // not registered again, as the star field is built directly.
  settings.backBufferColor = 0;
  engine.reset();
  ASSERT_FALSE(Start().IsError());
  Game.Engine = engine.get();
  MakeViewPort(RECT{0, 0, 319, 239});
  KStarFieldDirectDraw field(engine.get(), KEffectStarField, 0);
  // The star field is drawn from a probe so that the stamp falls inside the engine's drawing pass.
  // The place is cut to (317, 100), and radius 3 covers columns 314 to 320 and rows 97 to 103, so
  // only column 320 falls outside the viewport.
  AddProbe([&] { field.DrawStar(317.9, 100.2, kWhite, 3, 255); });
  const platform::ddraw::Pixels shown = DrawnFrame();
  // The stamp's centre value 255 becomes 255 x 255 >> 8 = 254. Two columns out, 192 becomes 191;
  // three rows up, 128 becomes 127.
  EXPECT_EQ(shown.At(317, 100) & kWhite, ColorBlend(0, kWhite, Weight(255)) & kWhite) << "the centre at the truncated place";
  EXPECT_EQ(shown.At(319, 100) & kWhite, ColorBlend(0, kWhite, Weight(192)) & kWhite) << "two to the right";
  EXPECT_EQ(shown.At(320, 100) & kWhite, 0u) << "outside the viewport";
  EXPECT_EQ(shown.At(317, 97) & kWhite, ColorBlend(0, kWhite, Weight(128)) & kWhite) << "the top of the stamp";
}

TEST_F(DirectDrawTwinsTest, AnArrowWithoutItsSourcePictureDoesNotStart) {
  // The viewport is there, so the error can be traced to the missing picture alone.
  MakeViewPort(RECT{0, 0, 639, 479});
  KWindArrowInitData record(0, 1, true, 4, 0, 0, nullptr, 0, nullptr);
  KGCustomObject* object = nullptr;
  // Calls the engine directly because the Create helper would count the expected error as a
  // failure.
  const KGError error = engine->CreateCustomObject(&object, KEffectWindArrow, &record);
  EXPECT_EQ(Message(error), "Failed to Locate Wind Arrow Source Surface");
}

}  // namespace
