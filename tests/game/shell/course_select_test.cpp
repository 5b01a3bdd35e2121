// The course selection screen: the track that follows the difficulty, the
// chosen and plain looks with the active row's highlight and arrows, the
// automatic advance, the marathon's completed difficulties, and leaving by
// "The Button" or "Quit".
#include <gtest/gtest.h>

#include <string>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/effects/ScreenTint.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/InputActions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

using shell_test::ScreensTest;

// Drives the selection screen with real steps of 20 ms and reads the result from Game and Screens.
// Sound is switched on because several tests count how often an effect was played.
class CourseSelectTest : public ScreensTest {
 protected:
  Sound Sounds() const override { return Sound::kOn; }

  // The screen as the slide-in leaves it.
  void OpenSlidIn(int difficulty) {
    // The difficulty has to be set before the screen is shown, because showing it picks the track
    // from the difficulty and, in a marathon, may move the difficulty itself.
    Game.Difficulty = difficulty;
    ShowCourseSelect(true);
    // Starts the slide-in from its beginning by hand; 50 steps are 1000 ms, enough for it to end
    // and leave the state at -1.
    Game.TransitionState = 17;
    Game.TransitionTime = 0;
    Steps(50);
    ASSERT_EQ(Game.TransitionState, -1);
  }

  static std::string TrackName() { return Screens.MusicTrackNameText->GetText(0); }
};

TEST_F(CourseSelectTest, ShowingGivesTheDifficultyItsOwnTrack) {
  // Starting on track 0 makes the change to track 2 visible.
  Game.SelectedMusicTrack = 0;
  Game.Difficulty = 2;
  ShowCourseSelect(true);
  EXPECT_EQ(Game.ScreenMode, 3);
  EXPECT_EQ(Game.SelectedMusicTrack, 2);
  EXPECT_EQ(TrackName(), "Forbidden Horizon");
  EXPECT_TRUE(Screens.MusicTrackNameText->GetVisibility());
  EXPECT_TRUE(Screens.CourseSelectTitle->Draw()) << "\"Course Selection:\" draws with the menu font";
}

TEST_F(CourseSelectTest, OnlyTheActiveRowShowsItsHighlightAndArrowsBesideTheChoice) {
  OpenSlidIn(1);
  Steps(1);
  const double dx = Screens.CourseMenuPanels[1]->x;
  // The active panel of difficulty 1 stands at 248; the picture and arrows are checked as offsets
  // from it.
  EXPECT_DOUBLE_EQ(dx, 83.0 + 173.0 - 8.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Screens.CourseMenuPanels[i]->GetVisibility(), i == 1) << i;
    // Panels 0 to 2 are the chosen looks and 3 to 5 the plain ones, so exactly one of each pair is
    // visible.
    EXPECT_EQ(Screens.CourseMenuPanels[3 + i]->GetVisibility(), i != 1) << i;
    EXPECT_EQ(Screens.CourseMenuButtons[i]->GetVisibility(), i == 1) << i;
  }
  EXPECT_TRUE(Screens.CourseMenuPicture->GetVisibility());
  EXPECT_DOUBLE_EQ(Screens.CourseMenuPicture->x, dx + 7);
  EXPECT_DOUBLE_EQ(Screens.CourseMenuArrows[0]->x, dx - 28);
  EXPECT_DOUBLE_EQ(Screens.CourseMenuArrows[1]->x, dx + 143);
  EXPECT_FALSE(Screens.CourseMenuBadge->GetVisibility());
  EXPECT_FALSE(Screens.CourseMenuSmallArrows[0]->GetVisibility());

  // Direction 3 goes to the music row and direction 1 then picks the next track, from 1 to 2.
  MoveMenuCursor(3);
  MoveMenuCursor(1);
  Steps(1);
  EXPECT_EQ(Game.Difficulty, 1) << "the music row changes only the track";
  EXPECT_EQ(Game.SelectedMusicTrack, 2);
  EXPECT_EQ(TrackName(), "Forbidden Horizon");
  // Button 2 belongs to the chosen track 2, and the badge and small arrows are placed relative to
  // it.
  const double mx = Screens.CourseMenuButtons[2]->x;
  EXPECT_FALSE(Screens.CourseMenuPicture->GetVisibility());
  EXPECT_TRUE(Screens.CourseMenuBadge->GetVisibility());
  EXPECT_DOUBLE_EQ(Screens.CourseMenuBadge->x, mx + 5);
  EXPECT_DOUBLE_EQ(Screens.CourseMenuSmallArrows[0]->x, mx - 19);
  EXPECT_DOUBLE_EQ(Screens.CourseMenuSmallArrows[1]->x, mx + 72);
  EXPECT_EQ(Game.ShownMusicTrack, 2);

  Game.TransitionState = 18;
  Game.TransitionTime = 0;
  Steps(1);
  EXPECT_FALSE(Screens.CourseMenuBadge->GetVisibility()) << "none while a transition runs";
  EXPECT_FALSE(Screens.CourseMenuSmallArrows[1]->GetVisibility());
}

TEST_F(CourseSelectTest, AChangedChoiceSnapsItsHighlightInsteadOfGliding) {
  OpenSlidIn(0);
  Steps(1);
  MoveMenuCursor(1);
  Steps(1);
  const double moved = Screens.CourseMenuPanels[1]->x + 7;
  ASSERT_DOUBLE_EQ(Screens.CourseMenuPicture->x, moved);
  // Interpolating at 0 draws things where the step began. A highlight that glided would be drawn
  // at its old place here, so only a snapped one passes.
  Game.Engine->Interpolate(0.0f);
  Screens.CourseMenuPicture->Draw();
  // CurState is shared by all overlays and holds the one drawn last, so it must be read before the
  // next Draw.
  EXPECT_DOUBLE_EQ(KGOverlay::CurState.x, moved) << "drawn at the new place even at the start of the step";
  Screens.CourseMenuArrows[1]->Draw();
  EXPECT_DOUBLE_EQ(KGOverlay::CurState.x, Screens.CourseMenuPanels[1]->x + 143);
}

TEST_F(CourseSelectTest, TheDifficultyWrapsAndTheTrackFollowsIt) {
  OpenSlidIn(2);
  // Sounds are counted from a starting value, since opening the screen may have played some
  // already.
  const unsigned int before = TimesPlayed(100);
  MoveMenuCursor(1);
  EXPECT_EQ(Game.Difficulty, 0);
  EXPECT_EQ(Game.SelectedMusicTrack, 0);
  EXPECT_EQ(TrackName(), "Morning Flight");
  MoveMenuCursor(0);
  EXPECT_EQ(Game.Difficulty, 2);
  EXPECT_EQ(TimesPlayed(100), before + 2);
}

TEST_F(CourseSelectTest, AMarathonKeepsToCompletedDifficulties) {
  Game.MarathonMode = true;
  // Difficulty 2 is the only completed one, so opening at 0 has to move to it.
  Game.CompletionFlags[2] = true;
  OpenSlidIn(0);
  EXPECT_EQ(Game.Difficulty, 2) << "opened on the one it can play";
  const unsigned int before = TimesPlayed(100);
  MoveMenuCursor(0);
  // Either direction goes round to 2 again, and the move still makes its sound both times.
  MoveMenuCursor(1);
  EXPECT_EQ(Game.Difficulty, 2);
  EXPECT_EQ(TimesPlayed(100), before + 2);
  Game.CompletionFlags[2] = false;
  MoveMenuCursor(1);
  EXPECT_EQ(Game.Difficulty, 2) << "no completed difficulty: left as it is";
}

TEST_F(CourseSelectTest, TheChoiceAdvancesEvery1250MillisecondsWhenAccessible) {
  Game.AccessibleMenus = true;
  OpenSlidIn(0);
  Game.AutoAdvanceTime = 0;
  // At 20 ms a step, 62 steps are 1240 ms and fall short of 1250; the next one reaches 1260 and
  // advances the choice.
  Steps(62);
  EXPECT_EQ(Game.Difficulty, 0);
  Steps(1);
  EXPECT_EQ(Game.Difficulty, 1);
  EXPECT_EQ(Game.SelectedMusicTrack, 1);
  Game.ButtonHeld = true;
  Steps(100);
  EXPECT_EQ(Game.Difficulty, 1) << "a held button stops it";
  Game.ButtonHeld = false;
  // The two moves leave the difficulty row active, as the advance at the end shows, but each
  // restarts the pause.
  MoveMenuCursor(2);
  MoveMenuCursor(3);
  // The pause keeps 199 steps out of the count, and the 200th both ends it and counts. An advance
  // takes 63 counted steps, so it comes at step 262, one after these 261.
  Steps(199 + 62);
  EXPECT_EQ(Game.Difficulty, 1) << "a direction pauses it for 4000 ms";
  Steps(1);
  EXPECT_EQ(Game.Difficulty, 2);
}

TEST_F(CourseSelectTest, TheButtonStartsTheRunAndQuitSlidesBackToTheTitle) {
  ShowMainMenu(true);
  // Puts the title letters at the start of their drop, so that a later restart would show as a
  // time no greater than the one noted below.
  Game.TitleLetterTime = 0;
  OpenSlidIn(1);
  const unsigned int started = TimesPlayed(102);
  Act(kActionButton, true);
  EXPECT_EQ(Game.TransitionState, 0);
  EXPECT_EQ(TimesPlayed(102), started + 1);
  Act(kActionButton, false);
  Steps(100);
  ASSERT_EQ(Game.TransitionState, -1);
  ASSERT_EQ(Game.ScreenMode, 3) << "no run yet: the fade comes back to the selection";
  const unsigned int changed = TimesPlayed(100);
  const int letterTime = Game.TitleLetterTime;
  Act(kActionQuit, true);
  EXPECT_EQ(Game.TransitionState, 18);
  EXPECT_EQ(TimesPlayed(100), changed + 1);
  // The way back has two parts: state 18 slides the selection out, then the title comes up under
  // state 19, which takes up to 25 more steps.
  Steps(50);
  EXPECT_EQ(Game.ScreenMode, 1);
  EXPECT_EQ(Game.TransitionState, 19);
  EXPECT_GT(Game.TitleLetterTime, letterTime) << "the letters do not drop again";
  Steps(25);
  EXPECT_EQ(Game.TransitionState, -1);
  EXPECT_EQ(Screens.ScreenTint->alpha, 0);
}

}  // namespace
