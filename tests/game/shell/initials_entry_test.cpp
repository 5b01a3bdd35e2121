// The initials entry: the blinking entry position, the accessible walk
// through the characters, the delete sign, the commit of the third initial
// into the table and the file, the flight off to the table, and the presses
// that must not count during a fade-out.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/KGTextArea.h"
#include "game/play/Actor.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScores.h"
#include "game/shell/InitialsEntry.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/shell/screens_fixture.h"

namespace {

// Plays the initials screen through the real input handler: Choose sets the selected character and
// presses the button, UpdateInitialsEntry moves the screen's clock alone, and Step runs the whole
// frame, transitions included. SetUp prepares a finished run that is to take place 2 of table 1,
// since the third initial writes that run's data into the table. Character indices 0 to 25 are A
// to Z, 26 to 35 the digits and 36 the delete sign.
constexpr int kButton = 0;
constexpr int kQuit = 1;

class InitialsEntryTest : public shell_test::ScreensTest {
 protected:
  Sound Sounds() const override { return Sound::kOn; }

  void SetUp() override {
    ScreensTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be looked
    // for here before going on.
    ASSERT_FALSE(HasFatalFailure());
    Game.Difficulty = 1;
    Game.NewEntryIndex = 2;
    Game.RunBones = 4321;
    Game.RunSeconds = 99;
    Game.RunCoursesDone = 2;
    Game.RunRoute = 0x80000000u;
    ShowInitialsEntry(true);
  }

  static std::string EntryLine() { return Screens.InitialsPrompt->GetText(1); }

  static void Choose(int character) {
    Game.InitialsCharacter = character;
    Act(kButton, true);
    Act(kButton, false);
  }

  // Settled means the wanted screen with no transition running. The state is tested before each
  // step and once more after the last, so a screen reached on the final step still counts; an
  // error ends the wait at once.
  bool StepUntilSettled(int screen, int limit) {
    for (int k = 0; k < limit; ++k) {
      if (Game.ScreenMode == screen && Game.TransitionState == -1) return true;
      if (Step().IsError()) return false;
    }
    return Game.ScreenMode == screen && Game.TransitionState == -1;
  }
};

// Each sign stays for 200 ms. Choosing a character does not disturb the rhythm: at 600 ms the
// grave accent is due again, now one position further on.
TEST_F(InitialsEntryTest, TheEntryPositionBlinksBetweenTheMarkAndTheGraveAccent) {
  EXPECT_EQ(Game.ScreenMode, 6);
  UpdateInitialsEntry(20);
  EXPECT_EQ(EntryLine(), "___");
  UpdateInitialsEntry(180);  // 200
  EXPECT_EQ(EntryLine(), "`__");
  UpdateInitialsEntry(200);  // 400
  EXPECT_EQ(EntryLine(), "___");
  Choose(0);
  UpdateInitialsEntry(200);  // 600
  EXPECT_EQ(EntryLine(), "A`_") << "the blink moves on with the entry";
}

TEST_F(InitialsEntryTest, WithAccessibleMenusTheSelectionWalksAllCharactersInFourteenPointEightSeconds) {
  Game.AccessibleMenus = true;
  Game.AutoAdvanceDelay = 0;
  const unsigned int before = TimesPlayed(100);
  // Twenty steps of 20 ms are the 400 ms each character gets. 37 characters take 14800 ms, or 740
  // steps, with one sound for every move, the wrap to 0 included.
  for (int k = 0; k < 20; ++k) UpdateInitialsEntry(20);
  EXPECT_EQ(Game.InitialsCharacter, 1);
  for (int k = 20; k < 740; ++k) UpdateInitialsEntry(20);
  EXPECT_EQ(Game.InitialsCharacter, 0) << "wrapped after 37";
  EXPECT_EQ(TimesPlayed(100) - before, 37u);
  Game.AutoAdvanceDelay = 20;
  // 400 ms would be enough for a move, so an unchanged selection is due to the delay.
  UpdateInitialsEntry(400);
  EXPECT_EQ(Game.InitialsCharacter, 0) << "rests while the delay runs";
}

TEST_F(InitialsEntryTest, DeleteWithNothingEnteredOnlyPlaysTheSound) {
  const unsigned int before = TimesPlayed(101);
  Choose(36);
  EXPECT_EQ(TimesPlayed(101) - before, 1u);
  EXPECT_EQ(Game.InitialsCount, 0);
  Choose(7);
  Choose(36);
  EXPECT_EQ(Game.InitialsCount, 0);
  EXPECT_EQ(EntryLine(), "___") << "the letter is taken back";
}

TEST_F(InitialsEntryTest, TheThirdInitialEntersTheTableSavesAndFliesOffToTheTable) {
  Choose(2);
  Choose(27);
  // This update puts the hero in place before the last press, and the flight must start from
  // exactly that spot.
  UpdateInitialsEntry(20);
  const float x0 = Game.ScreenHero->GetX();
  const float y0 = Game.ScreenHero->GetY();
  Choose(25);
  EXPECT_EQ(EntryLine(), "C1Z") << "no mark or grave accent left";
  const KHighScoreEntry& entry = (*Game.HighScoreTables[1])[2];
  EXPECT_EQ(std::string(entry.initials, 3), "C1Z");
  EXPECT_EQ(entry.bones, 4321u);
  // The route keeps its turn in the top bit and gets the number of finished courses, 2, in the low
  // bits.
  EXPECT_EQ(entry.route, 0x80000002u);
  EXPECT_TRUE(std::filesystem::exists("highscore.dat"));
  EXPECT_EQ(Game.TransitionState, 20);
  // Five frames of 20 ms make the 100 ms given to InitialsFlightSpot below.
  Steps(5);
  ASSERT_NE(Game.ScreenHero, nullptr);
  const HeroSpot expected = InitialsFlightSpot(x0, y0, 100);
  EXPECT_FLOAT_EQ(Game.ScreenHero->GetX(), expected.x);
  EXPECT_FLOAT_EQ(Game.ScreenHero->GetY(), y0 - 25.6f);
  EXPECT_LT(Screens.InitialsPrompt->GetDefaultAlpha(), 255);
  ASSERT_TRUE(StepUntilSettled(5, 40));
  EXPECT_TRUE(Game.TableAfterRun);
  EXPECT_EQ(Game.NewEntryIndex, 2);
}

TEST_F(InitialsEntryTest, PressesDuringTheFadeOutAfterQuitEnterNothing) {
  Act(kQuit, true);
  ASSERT_EQ(Game.TransitionState, 2);
  Steps(10);
  // Three choices would fill the entry and commit it, so the untouched count, table row and
  // missing file show that none of them was taken.
  for (int k = 0; k < 3; ++k) Choose(4);
  EXPECT_EQ(Game.InitialsCount, 0);
  EXPECT_EQ(Game.TransitionState, 2);
  ASSERT_TRUE(StepUntilSettled(1, 200)) << "back to the title";
  EXPECT_EQ(std::string((*Game.HighScoreTables[1])[2].initials, 3), "AAA");
  EXPECT_FALSE(std::filesystem::exists("highscore.dat"));
}

TEST_F(InitialsEntryTest, TheHeroStandsUnderTheSelectedCharacter) {
  const struct {
    int selected;
    float x;
    // Both rows have characters 20 pixels apart: 70 + 25 * 20 is 570 for Z, and 220 + 10 * 20 is
    // 420 for the delete sign.
    float y;
  } cases[] = {{0, 70, 233}, {25, 570, 233}, {26, 220, 358}, {36, 420, 358}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selected);
    Game.InitialsCharacter = c.selected;
    UpdateInitialsEntry(20);
    EXPECT_FLOAT_EQ(Game.ScreenHero->GetX(), c.x);
    EXPECT_FLOAT_EQ(Game.ScreenHero->GetY(), c.y);
  }
}

}  // namespace
