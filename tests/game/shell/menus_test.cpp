// The title and menu screens stepped by the frame driver: the letters, the
// title pulse and the attract start, the row colours, the accessible
// highlight, every option row with its saved byte, the hidden mode, and the
// cursor movement of the menu and the initials selection.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/shell/CourseSelect.h"
#include "game/shell/InputActions.h"
#include "game/shell/Menus.h"
#include "game/shell/ScreenObjects.h"
#include "game/shell/Settings.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

using shell_test::ReadBytes;
using shell_test::ScreensTest;

// Steps the title and menu screens in 20 ms logic steps and checks the result in the shared Game
// and Screens globals and in the saved "config.dat". The tests open a screen with a Show call, set
// Game.TransitionState to -1 where input or timers need an idle screen, then act through
// MoveMenuCursor, ActivateMenuItem, Act or Axis. Directions are numbered 0 left, 1 right, 2 up and
// 3 down. Text is compared with its colour escapes included, and a missing text line reads as an
// empty string here.
std::string Line(KGTextArea* area, int line) {
  const char* text = area->GetText(line);
  return text != nullptr ? text : "";
}

// Builds the escape the text areas hold in front of coloured text, with six upper-case hex digits:
// 0x808080 gives "^C808080^". The buffer of 16 also has room for a full 32-bit value.
std::string ColourEscape(std::uint32_t colour) {
  char escape[16];
  std::snprintf(escape, sizeof escape, "^C%.6X^", colour);
  return escape;
}

class MenusTest : public ScreensTest {
 protected:
  // ShowOptionsMenu(true) opens on the main page at row 0, so the options page and the row have to
  // be set after it.
  void OpenOptionsAt(int row) {
    ShowOptionsMenu(true);
    Game.MenuPage = 1;
    Game.MenuCursor = row;
  }

  // The little-endian word "config.dat" holds at `offset`.
  static std::uint32_t SavedWord(std::size_t offset) {
    const std::vector<std::uint8_t> bytes = ReadBytes("config.dat");
    // A missing or incomplete file gives a value that no option case expects, so the comparison
    // fails instead of reading past the end.
    if (bytes.size() != 28) return 0xFFFFFFFFu;
    // The top byte is widened before the shift, because as a promoted int a value of 128 or more
    // would be shifted into the sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
  }
};

TEST_F(MenusTest, TheLettersDropOnTheirClockWhichTheReturnFromTheCourseSelectionKeeps) {
  ShowMainMenu(true);
  Steps(30);
  EXPECT_EQ(Game.TitleLetterTime, 600);
  // The letters are placed from the clock as it stood before the step's 20 ms were added, so after
  // 600 ms they stand where 580 puts them.
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(Screens.TitleLetters[i]->y, TitleLetterY(i, 580)) << i;
  Game.TitleLetterTime = 5000;
  ShowCourseSelect(true);
  // Sets up the way back from the course selection. The 50 steps are 1000 ms, and the clock gains
  // all of them, 5000 to 6000, across the change of screen.
  Game.TransitionState = 18;
  Game.TransitionTime = 0;
  Steps(50);
  ASSERT_EQ(Game.ScreenMode, 1);
  EXPECT_EQ(Game.TitleLetterTime, 6000) << "the letters' clock went on instead of restarting";
  ShowMainMenu(true);
  EXPECT_EQ(Game.TitleLetterTime, 0);
}

TEST_F(MenusTest, TheTitlePulsesAndAfterTenSecondsStartsTheAttractShowing) {
  ShowMainMenu(true);
  Game.TransitionState = -1;
  Steps(75);
  EXPECT_EQ(Screens.TitleText->GetAlpha(), TitlePulseAlpha(1500));
  EXPECT_EQ(Screens.TitleText->GetAlpha(), 0);
  // 75 + 425 steps make exactly 10000 ms, which does not yet start the showing; the next step goes
  // past the limit and does.
  Steps(425);
  EXPECT_EQ(Game.ScreenTime, 10000);
  EXPECT_EQ(Game.TransitionState, -1);
  Steps(1);
  EXPECT_EQ(Game.TransitionState, 1);
}

TEST_F(MenusTest, RowColoursPulseOnTheHighlightedRowsAndGreyTheLockedMarathon) {
  ShowOptionsMenu(true);
  Game.MenuCursor = 3;
  struct Case {
    int screenTime;
    std::uint32_t weight;
  };
  for (const Case& c : {Case{0, 255}, Case{125, 127}, Case{250, 0}}) {
    // ColourMenuRows colours for the time at the end of the step it is given, so the clock is set
    // 20 ms back. The weight falls from 255 to 0 over 250 ms: at 125 ms, 255 - 127.5 is cut to
    // 127.
    Game.ScreenTime = c.screenTime - 20;
    ColourMenuRows(20);
    const std::string colour = ColourEscape(ColorBlend(0xC0C000, 0xFFFFC0, c.weight));
    EXPECT_EQ(Line(Screens.MainMenuText, 3), colour + "Game Options^C000000^") << c.screenTime;
    // The locked row opens with grey and does not close it; the black escape in front of row 2
    // ends it. Once a completion flag unlocks the row, its grey escape goes.
    EXPECT_EQ(Line(Screens.MainMenuText, 1), "^C808080^Marathon Mode");
    EXPECT_EQ(Line(Screens.MainMenuText, 2), "^C000000^Instructions");
    EXPECT_EQ(Line(Screens.OptionsText, 0).rfind(colour, 0), 0u) << "the other page's row 0";
  }
  Game.CompletionFlags[1] = true;
  Game.MenuPage = 1;
  Game.MenuCursor = 4;
  ColourMenuRows(20);
  EXPECT_EQ(Line(Screens.MainMenuText, 1), "Marathon Mode");
  EXPECT_EQ(Line(Screens.OptionsText, 8).rfind("^C", 0), 0u);
  EXPECT_EQ(Line(Screens.OptionsText, 9), "100%^C000000^");
  EXPECT_EQ(Line(Screens.OptionsText, 6), "Music Volume: ");
}

TEST_F(MenusTest, TheAccessibleHighlightWaitsThenAdvancesOverTheLockedRow) {
  ShowOptionsMenu(true);
  Game.TransitionState = -1;
  Game.AccessibleMenus = true;
  // 37 steps are 740 ms, just short of the 750 ms wait; the 38th makes 760 and moves the
  // highlight.
  Steps(37);
  EXPECT_EQ(Game.MenuCursor, 0);
  Steps(1);
  EXPECT_EQ(Game.MenuCursor, 2) << "750 ms, skipping the locked marathon row";
  MoveMenuCursor(3);
  EXPECT_EQ(Game.MenuCursor, 3);
  // The 200th step ends the pause and also counts as the first 20 ms of a new 750 ms wait. The
  // move therefore comes at step 200 + 37 = 237, and 236 steps still show row 3. The 10 ms left
  // from the earlier move do not shorten this wait.
  Steps(199 + 37);
  EXPECT_EQ(Game.MenuCursor, 3) << "the pause of 4000 ms after a move counts its last step";
  Steps(1);
  EXPECT_EQ(Game.MenuCursor, 4);
  Act(kActionButton, false);
  EXPECT_EQ(Game.AutoAdvanceDelay, 1500);
  // The same sum with the shorter pause after a button release: 1500 ms end in step 75, and the
  // highlight moves in step 75 + 37 = 112.
  Steps(74 + 37);
  EXPECT_EQ(Game.MenuCursor, 4);
  Steps(1);
  EXPECT_EQ(Game.MenuCursor, 5);
  // Without a pause between moves the rest is carried over. The last move left 10 ms, so 37 steps
  // reach 750 and the next 38 reach 760: two moves in 75 steps.
  Steps(75);
  EXPECT_EQ(Game.MenuCursor, 0) << "two more rows: 6, then round to 0";
}

// One press on an option row. `before` puts the option in its starting state, `d` is -1 for left,
// 1 for right and 0 for the button, and `check` looks at the value in Game. `savedAt` is the
// offset in "config.dat" and `saved` the number expected there. The function pointers take lambdas
// without captures, so a case can reach globals but no locals of the test.
struct OptionCase {
  const char* name;
  int row;
  void (*before)();
  int d;
  bool (*check)();
  std::size_t savedAt;
  std::uint32_t saved;
};

TEST_F(MenusTest, EveryOptionRowStepsByItsRuleAndIsSavedAtOnce) {
  KTVector<int>* rates = Game.Engine->GetRefreshRateList();
  // The refresh cases step through this list, with 0 for "Optimal" in front of it. A rate that is
  // not listed, such as 72, counts as that 0, so right leads to 60.
  for (int rate : {60, 75, 85}) rates->Add(rate);
  const OptionCase cases[] = {
      {"accessible menus toggles", 0, [] { Game.AccessibleMenus = false; }, -1, [] { return Game.AccessibleMenus; }, 4, 1},
      {"3D acceleration toggles", 1, [] { Game.Acceleration3DOption = true; }, 0, [] { return !Game.Acceleration3DOption; }, 5, 0},
      {"refresh right from optimal", 2, [] { SetRefreshRateText(0); }, 1, [] { return Game.RefreshRate == 60; }, 6, 60},
      {"refresh right at the last stays", 2, [] { SetRefreshRateText(85); }, 1, [] { return Game.RefreshRate == 85; }, 6, 85},
      {"refresh button past the last wraps", 2, [] { SetRefreshRateText(85); }, 0, [] { return Game.RefreshRate == 0; }, 6, 0},
      {"refresh left from optimal stays", 2, [] { SetRefreshRateText(0); }, -1, [] { return Game.RefreshRate == 0; }, 6, 0},
      {"refresh not listed counts as optimal", 2, [] { Game.RefreshRate = 72; }, 1, [] { return Game.RefreshRate == 60; }, 6, 60},
      {"music right at 100 stays", 3, [] { SetMusicVolumeOption(100); }, 1, [] { return Game.MusicVolume == 100; }, 10, 100},
      {"music button at 100 wraps", 3, [] { SetMusicVolumeOption(100); }, 0, [] { return Game.MusicVolume == 0; }, 10, 0},
      {"music left", 3, [] { SetMusicVolumeOption(100); }, -1, [] { return Game.MusicVolume == 90; }, 10, 90},
      {"sound left at 0 stays", 4, [] { SetSoundVolumeOption(0); }, -1, [] { return Game.SoundVolume == 0; }, 14, 0},
      {"effects right at high stays", 5, [] { SetEffectsLevelText(3); }, 1, [] { return Game.EffectsLevel == 3; }, 18, 3},
      {"effects button at high wraps", 5, [] { SetEffectsLevelText(3); }, 0, [] { return Game.EffectsLevel == 0; }, 18, 0},
      {"effects left", 5, [] { SetEffectsLevelText(1); }, -1, [] { return Game.EffectsLevel == 0; }, 18, 0},
      {"smooth scrolling toggles", 6, [] { SetSmoothScrollingOption(true); }, 1, [] { return !Game.SmoothScrolling; }, 22, 0},
      {"cap right from none", 7, [] { SetFramerateCapOption(0); }, 1, [] { return Game.FramerateCap == 25; }, 23, 25},
      {"cap right at 100 stays", 7, [] { SetFramerateCapOption(100); }, 1, [] { return Game.FramerateCap == 100; }, 23, 100},
      {"cap button at 100 wraps", 7, [] { SetFramerateCapOption(100); }, 0, [] { return Game.FramerateCap == 0; }, 23, 0},
      {"cap absent steps as past the end", 7, [] { Game.FramerateCap = 30; }, -1, [] { return Game.FramerateCap == 100; }, 23, 100},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenOptionsAt(c.row);
    c.before();
    // Removed after `before` has run, so that the file read below can only come from
    // ActivateMenuItem.
    std::filesystem::remove("config.dat");
    ActivateMenuItem(c.d);
    EXPECT_TRUE(c.check());
    const std::uint32_t saved = SavedWord(c.savedAt);
    // The options at 4, 5 and 22 take a single byte and the next option follows directly, so the
    // rest of the word is masked off. The word read at 4, for example, also holds the byte at 5.
    EXPECT_EQ(c.savedAt == 4 || c.savedAt == 5 || c.savedAt == 22 ? saved & 0xFF : saved, c.saved);
  }
  OpenOptionsAt(8);
  ActivateMenuItem(-1);
  EXPECT_EQ(Game.TransitionState, -1) << "back to the main menu only by the button";
  ActivateMenuItem(0);
  EXPECT_EQ(Game.TransitionState, 11);
}

TEST_F(MenusTest, TheOptionValuesDrawWithTheMenuFont) {
  OpenOptionsAt(2);
  SetRefreshRateText(0);
  EXPECT_EQ(Line(Screens.OptionsText, 5), "Optimal");
  EXPECT_EQ(Line(Screens.OptionsText, 7), "100%");
  SetEffectsLevelText(2);
  EXPECT_EQ(Line(Screens.OptionsText, 11), "Medium");
  EXPECT_TRUE(Screens.OptionsText->Draw());
  EXPECT_TRUE(Screens.CourseSelectTitle->Draw());
}

TEST_F(MenusTest, FiveChangesArmTheHiddenModeAndASixthCancelsIt) {
  OpenOptionsAt(0);
  Game.TransitionState = -1;
  // Each change adds one to the counter. The fifth turns it into a countdown from -2000 ms, which
  // 100 steps bring to 0, and only then does the mode switch.
  for (int k = 0; k < 4; ++k) ActivateMenuItem(1);
  EXPECT_EQ(Game.HiddenModeCounter, 4);
  ActivateMenuItem(1);
  EXPECT_EQ(Game.HiddenModeCounter, -2000);
  Steps(99);
  EXPECT_FALSE(Game.UnlimitedTime);
  Steps(1);
  EXPECT_TRUE(Game.UnlimitedTime);
  EXPECT_EQ(Game.HiddenModeCounter, 0);
  for (int k = 0; k < 5; ++k) ActivateMenuItem(0);
  ActivateMenuItem(0);
  EXPECT_EQ(Game.HiddenModeCounter, 0) << "the sixth change cancelled the armed toggle";
  // The steps cover the whole 2000 ms countdown; had the toggle still been armed, UnlimitedTime
  // would have switched back to false.
  Steps(100);
  EXPECT_TRUE(Game.UnlimitedTime);
  struct Reset {
    const char* name;
    void (*act)();
  };
  for (const Reset& r : {Reset{"up", [] { MoveMenuCursor(2); }}, Reset{"down", [] { MoveMenuCursor(3); }},
                         Reset{"quit", [] { Act(kActionQuit, false); }}}) {
    // Up and down leave the cursor on another row, so each case starts again from row 0.
    Game.MenuCursor = 0;
    ActivateMenuItem(0);
    ActivateMenuItem(0);
    ASSERT_EQ(Game.HiddenModeCounter, 2) << r.name;
    r.act();
    EXPECT_EQ(Game.HiddenModeCounter, 0) << r.name;
  }
}

TEST_F(MenusTest, TheCursorWrapsOnEachPageAndStepsOverTheLockedRow) {
  ShowOptionsMenu(true);
  Game.TransitionState = -1;
  MoveMenuCursor(2);
  EXPECT_EQ(Game.MenuCursor, 6) << "up from the first main row";
  MoveMenuCursor(3);
  EXPECT_EQ(Game.MenuCursor, 0);
  MoveMenuCursor(3);
  EXPECT_EQ(Game.MenuCursor, 2) << "over the locked marathon row";
  MoveMenuCursor(2);
  EXPECT_EQ(Game.MenuCursor, 0);
  // Either completion flag unlocks the marathon row: the first one here, the second in the row
  // colour test.
  Game.CompletionFlags[0] = true;
  MoveMenuCursor(3);
  EXPECT_EQ(Game.MenuCursor, 1);
  Game.MenuPage = 1;
  Game.MenuCursor = 8;
  MoveMenuCursor(3);
  EXPECT_EQ(Game.MenuCursor, 0);
  MoveMenuCursor(2);
  EXPECT_EQ(Game.MenuCursor, 8);
  Game.TransitionState = 11;
  MoveMenuCursor(3);
  EXPECT_EQ(Game.MenuCursor, 8) << "the cursor stays while a transition runs";
}

TEST_F(MenusTest, TheInitialsSelectionWrapsAndIgnoresUpAndDown) {
  Game.ScreenMode = 6;
  Game.TransitionState = -1;
  // The characters run from 0 to 36, so left from 0 wraps to 36 and right from 36 wraps to 0.
  MoveMenuCursor(0);
  EXPECT_EQ(Game.InitialsCharacter, 36);
  MoveMenuCursor(1);
  EXPECT_EQ(Game.InitialsCharacter, 0);
  MoveMenuCursor(2);
  MoveMenuCursor(3);
  EXPECT_EQ(Game.InitialsCharacter, 0);
  Game.TransitionState = 20;
  MoveMenuCursor(1);
  EXPECT_EQ(Game.InitialsCharacter, 0);
}

TEST_F(MenusTest, AHeldDirectionMovesAtOnceAfter500MillisecondsThenEvery100) {
  ShowOptionsMenu(true);
  Game.TransitionState = -1;
  // With the marathon row unlocked, each repeat moves the cursor by exactly one row and the row
  // number counts the moves.
  Game.CompletionFlags[0] = true;
  Act(kActionDown, true);
  EXPECT_EQ(Game.MenuCursor, 1);
  // 24 steps are 480 ms, and the 25th reaches the first repeat at 500. After that 5 steps make one
  // move, so 10 steps make two.
  Steps(24);
  EXPECT_EQ(Game.MenuCursor, 1);
  Steps(1);
  EXPECT_EQ(Game.MenuCursor, 2);
  Steps(5);
  EXPECT_EQ(Game.MenuCursor, 3);
  Steps(10);
  EXPECT_EQ(Game.MenuCursor, 5);
  Act(kActionDown, false);
  Steps(20);
  EXPECT_EQ(Game.MenuCursor, 5);
}

TEST_F(MenusTest, AnAxisGoingFromLeftStraightToRightMovesOncePerSide) {
  ShowCourseSelect(true);
  Game.TransitionState = -1;
  Game.Difficulty = 1;
  Axis(kActionHorizontalAxis, -1.0);
  EXPECT_EQ(Game.Difficulty, 0);
  Axis(kActionHorizontalAxis, -0.5);
  EXPECT_EQ(Game.Difficulty, 0) << "staying on one side";
  // The axis jumps across without reporting 0 in between, so this one event has to release left
  // and press right. Otherwise both directions would stay held.
  Axis(kActionHorizontalAxis, 1.0);
  EXPECT_EQ(Game.Difficulty, 1);
  EXPECT_TRUE(Game.DirectionHeld[1]);
  EXPECT_FALSE(Game.DirectionHeld[0]);
  Axis(kActionHorizontalAxis, 0.0);
  EXPECT_FALSE(Game.DirectionHeld[1]);
  EXPECT_EQ(Game.LastHorizontalAxis, 0);
}

}  // namespace
