// The instructions screen: the demonstration it builds on the front-end
// level, the strips' slide and the fades of its first second, the pulse
// after it, the failures of the arrows' buffer and of the first arrow, the
// hiding, the buttons; then the screen reached and left through the real
// menu and frame driver, after which the next run makes its levels afresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/direct3d/KGDirect3DResources.h"
#include "game/effects/EffectTypes.h"
#include "game/effects/WindArrow.h"
#include "game/play/CourseSetUp.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/InputActions.h"
#include "game/shell/Instructions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenModes.h"
#include "tests/game/shell/front_end_fixture.h"
#include "tests/game/shell/log_entries.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

// Shows the instructions screen, sets its clock to chosen times and compares panels, actors and
// arrows with the values worked out for those times. InstructionsTest works on a small front-end
// level and calls the screen's functions directly; the last tests run the whole game through its
// frames. Wind arrows get special attention because they share one counted vertex buffer and
// because hiding the screen deletes the courses' arrows too, so the next run has to rebuild its
// levels.
KGOverlay* Panel(int k) { return Screens.InstructionPanels[k]; }

int SpriteAlpha(Actor* actor) { return actor->GetSpriteInstance()->GetPrimaryItem()->GetAlpha(); }

// The list keeps the position of the walk itself, as GetNext takes no argument. Copying the items
// out first lets a test work on them without a walk being open.
template <class T>
std::vector<T*> Items(KTLinkedP<T*>* list) {
  std::vector<T*> items;
  for (auto* item = list->GetFirst(); item != nullptr; item = list->GetNext()) items.push_back(item);
  return items;
}

// Collects the arrows of all levels, not just the screen's two. The engine may have no list for
// this kind of object, which counts as no arrows.
std::vector<KWindArrowDirect3D*> Arrows() {
  std::vector<KWindArrowDirect3D*> arrows;
  KGraphicsEngine::ObjectList* list = Game.Engine->GetCustomObjectList(KEffectWindArrow);
  for (KGBaseObject* o = list != nullptr ? list->GetFirst() : nullptr; o != nullptr; o = list->GetNext()) {
    arrows.push_back(dynamic_cast<KWindArrowDirect3D*>(o));
  }
  return arrows;
}

class InstructionsTest : public shell_test::FrontEndTest {
 protected:
  void TearDown() override {
    // Hides the screen while the engine still exists; when a test has already left the
    // instructions, this changes nothing.
    ShowInstructions(false);
    CloseLog();
    FrontEndTest::TearDown();
  }

  // The screen's step that ends at `t` ms.
  static void UpdateTo(unsigned int t) {
    // Places do not depend on earlier steps, so the clock can be set to any time, even backwards.
    // `t` must be at least 20, since the subtraction is unsigned and would wrap.
    Game.InstructionsTime = t - 20;
    UpdateInstructions(20);
  }

  int VertexBuffers() const { return Objects().GetVertexBuffers()->count; }

  static std::vector<std::string> Logged() {
    // The log is closed before it is read so that its entries are in the file.
    CloseLog();
    return shell_test::LogEntries(shell_test::ReadText("ErrorLog.txt"));
  }
};

TEST_F(InstructionsTest, ShowingBuildsTheDemonstrationOnTheFrontEndLevel) {
  ShowInstructions(true);
  EXPECT_EQ(Game.ScreenMode, kScreenInstructions);
  EXPECT_EQ(Game.InstructionsTime, 0u);

  ASSERT_NE(Game.ScreenHero, nullptr);
  EXPECT_EQ(Game.ScreenHero->GetObjectId(), 0);
  EXPECT_FLOAT_EQ(Game.ScreenHero->GetSpriteX(), 64.0f);
  EXPECT_FLOAT_EQ(Game.ScreenHero->GetSpriteY(), 128.0f);
  EXPECT_EQ(Game.ScreenHero->GetAnimSequence(2), 3);
  EXPECT_TRUE(Game.ScreenHero->IsAnimRunning(2));

  const std::vector<BonePickup*> bones = Items(Game.BoneList);
  ASSERT_EQ(bones.size(), 3u);
  const float boneAt[3][2] = {{448, 272}, {512, 208}, {576, 272}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(bones[k]->GetX(), boneAt[k][0]);
    EXPECT_FLOAT_EQ(bones[k]->GetY(), boneAt[k][1]);
    EXPECT_EQ(bones[k]->GetLevel(), Engine()->GetLevel(kPlaceholderLevel));
  }
  ASSERT_EQ(Game.EnemyList->NumItems(), 2);
  EXPECT_EQ(Game.EnemyList->Get(0)->GetObjectId(), StaticEnemy::kObjectTemplate);
  EXPECT_FLOAT_EQ(Game.EnemyList->Get(0)->GetX(), 64.0f);
  EXPECT_FLOAT_EQ(Game.EnemyList->Get(1)->GetY(), 400.0f);

  const std::vector<EffectSprite*> sparkles = Items(Game.EffectList);
  ASSERT_EQ(sparkles.size(), 2u);
  EXPECT_EQ(sparkles[0]->GetObjectId(), 600);
  EXPECT_EQ(sparkles[1]->GetObjectId(), 610);
  EXPECT_FLOAT_EQ(sparkles[1]->GetSpriteX(), 197.0f);
  EXPECT_FLOAT_EQ(sparkles[1]->GetSpriteY(), 381.0f);
  for (EffectSprite* sparkle : sparkles) {
    EXPECT_EQ(sparkle->GetAnimSequence(0), 1);
    EXPECT_TRUE(sparkle->IsAnimRunning(0));
    EXPECT_FLOAT_EQ(sparkle->GetItemInstance(0)->GetCurrentAnimInstance()->GetSpeed(), 0.75f);
  }

  // The first three panels are the strips, and each starts 425 pixels from its resting place: the
  // first and third to the right, the second to the left. The fourth is the prompt, which stays
  // where it is.
  const double panelAt[4][2] = {{789, 102}, {-372, 221}, {683, 338}, {210, 454}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_DOUBLE_EQ(Panel(k)->x, panelAt[k][0]);
    EXPECT_DOUBLE_EQ(Panel(k)->y, panelAt[k][1]);
    EXPECT_TRUE(Panel(k)->GetVisibility());
  }
  // Visible but with alpha 0: the prompt and the title are there from the start and only fade in.
  EXPECT_EQ(Panel(3)->GetAlpha(), 0);
  EXPECT_EQ(Panel(3)->GetColor(), 0xFFFFFFu);
  EXPECT_EQ(Screens.InstructionsTitle->GetDefaultAlpha(), 0);
  EXPECT_TRUE(Screens.InstructionsTitle->GetVisibility());
}

TEST_F(InstructionsTest, TwoArrowsOfSixSegmentsShareOneBufferOfEightyVertices) {
  const int buffersBefore = VertexBuffers();
  ShowInstructions(true);
  const std::vector<KWindArrowDirect3D*> arrows = Arrows();
  ASSERT_EQ(arrows.size(), 2u);
  // Both arrows together cost one buffer: 40 vertices each, the second starting where the first
  // ends.
  EXPECT_EQ(VertexBuffers(), buffersBefore + 1);
  KSharedVertexBuffer* shared = arrows[0]->GetSharedBuffer();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(arrows[1]->GetSharedBuffer(), shared);
  EXPECT_EQ(shared->references, 2) << "one per arrow, the showing's own given up";
  EXPECT_EQ(shared->buffer->vertexCount, 80);
  EXPECT_FALSE(shared->buffer->lost) << "unlocked";
  EXPECT_EQ(arrows[0]->GetFirstVertex(), 0);
  EXPECT_EQ(arrows[1]->GetFirstVertex(), 40);
  for (KWindArrowDirect3D* arrow : arrows) {
    EXPECT_EQ(arrow->GetSegments(), 6);
    EXPECT_EQ(arrow->GetLayer(), Engine()->GetLayer(kPlaceholderLevel, 1));
  }
  // Reading the stored vertices back shows that both arrows were written, each into its own half.
  // The lock has to be paired with the unlock below.
  auto* stored = static_cast<KEffectVertex*>(Objects().LockVertexBuffer(shared->buffer, 0));
  ASSERT_NE(stored, nullptr);
  EXPECT_FLOAT_EQ(stored[0].x, 272.0f) << "the first points right: its head ends the box at 320";
  EXPECT_FLOAT_EQ(stored[0].y, 64.0f);
  EXPECT_FLOAT_EQ(stored[40].x, 128.0f) << "the second points left from 128";
  EXPECT_FLOAT_EQ(stored[40].y, 128.0f);
  Objects().UnlockVertexBuffer(shared->buffer);
}

TEST_F(InstructionsTest, TheStripsSlideInAndEverythingFadesInOverTheFirstSecond) {
  ShowInstructions(true);
  const struct {
    unsigned int t;
    double x[3];
    int prompt;
    int alpha;
    int arrows;
    int sparkles;
  } cases[] = {
      {300, {417.125, -192.949074, 683}, 0, 76, 57, 19},
      {600, {364, 37.259259, 383.925926}, 0, 153, 115, 38},
      {900, {364, 53, 259.967593}, 153, 229, 172, 57},
      {1000, {364, 53, 258}, 255, 255, 192, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Panel(k)->x, c.x[k], 1e-5) << "strip " << k;
    EXPECT_DOUBLE_EQ(Panel(1)->y, 221.0) << "only across";
    EXPECT_EQ(Panel(3)->GetAlpha(), c.prompt);
    EXPECT_EQ(Screens.InstructionsTitle->GetDefaultAlpha(), c.alpha);
    EXPECT_EQ(SpriteAlpha(Game.ScreenHero), c.alpha);
    EXPECT_EQ(SpriteAlpha(Game.EnemyList->Get(1)), c.alpha);
    for (BonePickup* bone : Items(Game.BoneList)) EXPECT_EQ(SpriteAlpha(bone), c.alpha);
    for (KWindArrowDirect3D* arrow : Arrows()) EXPECT_EQ(arrow->GetAlpha(), c.arrows);
    for (EffectSprite* sparkle : Items(Game.EffectList)) EXPECT_EQ(SpriteAlpha(sparkle), c.sparkles);
  }
}

TEST_F(InstructionsTest, AfterTheFirstSecondTheSparklesPulseAndThePromptFlashes) {
  ShowInstructions(true);
  UpdateTo(1000);
  const struct {
    unsigned int t;
    int sparkles;
  } sparkles[] = {{1020, 65}, {1750, 128}, {2125, 96}, {2500, 64}, {3250, 128}};
  for (const auto& c : sparkles) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    for (EffectSprite* sparkle : Items(Game.EffectList)) EXPECT_EQ(SpriteAlpha(sparkle), c.sparkles);
    EXPECT_EQ(Panel(3)->GetAlpha(), 255);
  }
  const struct {
    unsigned int t;
    std::uint32_t weight;
  } flashes[] = {{1250, 0}, {1125, 127}, {1500, 255}, {1375, 127}};
  for (const auto& c : flashes) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    EXPECT_EQ(Panel(3)->GetColor(), ColorBlend(0xC0C000, 0xFFFFFF, c.weight));
  }
  // Were both ends of the blend equal, the loop above would pass without any flash.
  EXPECT_NE(ColorBlend(0xC0C000, 0xFFFFFF, 0), ColorBlend(0xC0C000, 0xFFFFFF, 255)) << "the flash shows";
}

TEST_F(InstructionsTest, TheHoundBobsTheBonesBobAndTheWindFollowsTheClock) {
  ShowInstructions(true);
  const struct {
    unsigned int t;
    float y;
  } bobs[] = {{750, 144.0f}, {2250, 112.0f}, {3000, 128.0f}, {3750, 144.0f}};
  for (const auto& c : bobs) {
    SCOPED_TRACE(c.t);
    UpdateTo(c.t);
    EXPECT_NEAR(Game.ScreenHero->GetSpriteY(), c.y, 1e-4);
    EXPECT_FLOAT_EQ(Game.ScreenHero->GetSpriteX(), 64.0f);
    EXPECT_DOUBLE_EQ(WindPhase, c.t / 15.0);
  }
  BonePickup* bone = Items(Game.BoneList).front();
  const float before = bone->GetSpriteY();
  UpdateInstructions(225);
  EXPECT_NE(bone->GetSpriteY(), before);
  // The bones move by the steps they are given, and this one has had several already. A new
  // showing makes new bones, so that 225 ms leads to a known height.
  ShowInstructions(false);
  Game.ScreenMode = kScreenMenu;
  ShowInstructions(true);
  bone = Items(Game.BoneList).front();
  UpdateInstructions(225);
  EXPECT_FLOAT_EQ(bone->GetSpriteY(), 276.0f) << "half way up after 225 ms";
}

TEST_F(InstructionsTest, AFailedBufferIsLoggedAndTheScreenGoesOnWithoutArrows) {
  OpenLog();
  const int buffersBefore = VertexBuffers();
  // Only the next buffer creation fails. The screen must treat the arrows as an extra: log it,
  // build the rest and keep updating without them.
  platform::d3d::FailNext(platform::d3d::Fault::kCreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY);
  ShowInstructions(true);
  EXPECT_TRUE(Arrows().empty());
  EXPECT_EQ(VertexBuffers(), buffersBefore);
  EXPECT_EQ(Items(Game.BoneList).size(), 3u) << "the rest of the demonstration is there";
  EXPECT_EQ(Game.ScreenMode, kScreenInstructions);
  UpdateTo(500);
  EXPECT_EQ(Logged(), std::vector<std::string>{"Failed To Create Wind Arrows Vertex Buffer\nLevel: Instructions Screen"});
}

class InstructionsWithoutArrowLayerTest : public InstructionsTest {
 protected:
  // The arrows are bound to layer 1, which a level with a single layer does not have, so creating
  // the first one fails.
  int FrontEndLayers() const override { return 1; }
};

// The first arrow takes a reference and is deleted when it fails; the
// showing's own reference keeps the buffer for the unlock, and it goes once.
TEST_F(InstructionsWithoutArrowLayerTest, AFailingFirstArrowLeavesTheBufferForTheUnlockAndFreesItOnce) {
  OpenLog();
  const int buffersBefore = VertexBuffers();
  ShowInstructions(true);
  EXPECT_TRUE(Arrows().empty());
  EXPECT_EQ(VertexBuffers(), buffersBefore) << "the buffer went with the last holder";
  EXPECT_EQ(Logged(), std::vector<std::string>{"Failed to Bind Object to Level or Viewport.\nViewport: 0  Level: 99  Layer: 1"})
      << "logged once: the second arrow is skipped";
  EXPECT_EQ(Items(Game.EffectList).size(), 2u) << "the rest of the demonstration is there";
  ASSERT_NE(Game.ScreenHero, nullptr);
}

TEST_F(InstructionsTest, HidingTakesTheDemonstrationAwayOnlyFromTheInstructions) {
  ASSERT_FALSE(Engine()->NewLevel(3, kFrontEndTileSet, 20, 60, 2, 3).IsError());
  // A course arrow on another level, with a buffer of its own, joins the screen's two; it shows
  // how far the hiding reaches.
  ASSERT_FALSE(CreateWindArrows(3, 1, {{0, 64, 3, true}}).IsError());
  const int buffersBefore = VertexBuffers();
  ShowInstructions(true);
  ASSERT_EQ(Arrows().size(), 3u);

  // ShowInstructions(false) looks at the screen mode first, so calling it from elsewhere must not
  // touch the demonstration.
  Game.ScreenMode = kScreenMenu;
  ShowInstructions(false);
  EXPECT_EQ(Arrows().size(), 3u) << "another screen's hiding leaves them";
  EXPECT_TRUE(Panel(0)->GetVisibility());

  Game.ScreenMode = kScreenInstructions;
  ShowInstructions(false);
  EXPECT_TRUE(Arrows().empty()) << "every wind arrow, the courses' too";
  // The count before the showing included the course arrow's buffer, so one less means that both
  // buffers are gone.
  EXPECT_EQ(VertexBuffers(), buffersBefore - 1);
  EXPECT_EQ(Game.BoneList->count, 0);
  EXPECT_EQ(Game.EnemyList->NumItems(), 0);
  EXPECT_EQ(Game.EffectList->count, 0);
  EXPECT_EQ(Game.ScreenHero, nullptr);
  for (KGOverlay* panel : Screens.InstructionPanels) EXPECT_FALSE(panel->GetVisibility());
  EXPECT_FALSE(Screens.InstructionsTitle->GetVisibility());
}

TEST_F(InstructionsTest, TheButtonOrQuitReturnsToTheMenuOnInstructions) {
  for (int action : {kActionButton, kActionQuit}) {
    SCOPED_TRACE(action);
    ShowInstructions(true);
    // While a transition runs the press must be ignored; the same event is then sent again in the
    // idle state and has to work.
    Game.TransitionState = kTransitionFadeIn;
    KIActionEvent press;
    press.actionId = action;
    press.state = 0;
    OnInputAction(&press);
    EXPECT_EQ(Game.ScreenMode, kScreenInstructions) << "not while a transition runs";
    Game.TransitionState = kTransitionIdle;
    OnInputAction(&press);
    EXPECT_EQ(Game.ScreenMode, kScreenMenu);
    EXPECT_EQ(Game.MenuCursor, 2);
    EXPECT_EQ(Game.TransitionState, kTransitionBackToMenu);
    EXPECT_TRUE(Arrows().empty());
    EXPECT_EQ(Game.ScreenHero, nullptr);
    EXPECT_FALSE(Panel(2)->GetVisibility());
    // The second action needs the same start as the first: no transition running, and no button
    // held over from a press that was never released.
    Game.TransitionState = kTransitionIdle;
    Game.ButtonHeld = false;
  }
}

using InstructionsInTheGameTest = shell_test::ScreensTest;

TEST_F(InstructionsInTheGameTest, TheMenuItemLeadsThereAndTheNextRunMakesItsLevelsAfresh) {
  Game.Difficulty = 1;
  ASSERT_TRUE(SetUpCourseLevel());
  // The number of course arrows is remembered, as the screen adds its two to them and later takes
  // all of them away.
  const std::size_t courseArrows = Arrows().size();
  ASSERT_GT(courseArrows, 0u) << "the course set has wind arrows";

  ShowOptionsMenu(true);
  Game.MenuCursor = 2;
  // Starts only the transition; the 25 steps after it, 500 ms in all, carry the menu out and bring
  // the instructions up.
  ActivateMenuItem(0);
  EXPECT_EQ(Game.TransitionState, kTransitionToInstructions);
  Steps(25);
  EXPECT_EQ(Game.ScreenMode, kScreenInstructions);
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  EXPECT_EQ(Arrows().size(), courseArrows + 2);
  const unsigned int shownAt = Game.InstructionsTime;
  const int lettersAt = Game.TitleLetterTime;
  Steps(10);
  EXPECT_EQ(Game.InstructionsTime, shownAt + 200);
  EXPECT_EQ(Game.TitleLetterTime, lettersAt + 200) << "the letters go on dropping";

  Act(kActionButton, true);
  Act(kActionButton, false);
  EXPECT_EQ(Game.ScreenMode, kScreenMenu);
  EXPECT_TRUE(Arrows().empty());
  Steps(25);
  EXPECT_EQ(Game.TransitionState, kTransitionIdle);
  EXPECT_EQ(Screens.MainMenuText->GetDefaultAlpha(), 255);

  // Leaving the instructions has deleted the course arrows. Were the levels of the same difficulty
  // simply used again, the run would have no wind arrows, so the count must be back to the first
  // one.
  ASSERT_TRUE(SetUpCourseLevel());
  EXPECT_EQ(Arrows().size(), courseArrows) << "the same difficulty, set up afresh";
  EXPECT_TRUE(LogText().empty()) << LogText();
}

// On the front-end level of the generated data both arrows are in view: the
// frame differs from the same frame drawn without them inside the arrows'
// boxes and nowhere else.
TEST_F(InstructionsInTheGameTest, BothArrowsShowOnTheFrontEndLevel) {
  ShowOptionsMenu(true);
  Game.TransitionState = kTransitionIdle;
  ShowInstructions(true);
  // 600 ms into the showing the arrows have faded in far enough to be seen.
  Steps(30);
  auto* engine = dynamic_cast<KGraphicsEngineDirect3D*>(Game.Engine);
  ASSERT_FALSE(Game.Engine->DrawFrame().IsError());
  const platform::d3d::Pixels with = platform::d3d::ReadFrontBuffer(engine->GetD3DObjects()->GetDevice());
  // Between the two pictures only the arrows are deleted and no step is run, so nothing else has
  // moved and each differing pixel comes from them.
  Game.Engine->DeleteCustomObject(KEffectWindArrow, -1);
  ASSERT_FALSE(Game.Engine->DrawFrame().IsError());
  const platform::d3d::Pixels without = platform::d3d::ReadFrontBuffer(engine->GetD3DObjects()->GetDevice());
  // Right and bottom are not included, so boxes that touch share no pixels.
  auto changed = [&](int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) count += with.At(x, y) != without.At(x, y) ? 1 : 0;
    }
    return count;
  };
  EXPECT_GT(changed(128, 64, 320, 96), 500) << "the first arrow";
  EXPECT_GT(changed(128, 128, 320, 160), 500) << "the second arrow";
  // These two areas span the full width above y 64 and from y 160 down, where not one pixel may
  // differ.
  EXPECT_EQ(changed(0, 0, 640, 64) + changed(0, 160, 640, 480), 0) << "nothing beyond the arrows";
}

}  // namespace
