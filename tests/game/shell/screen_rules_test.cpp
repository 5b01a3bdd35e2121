// The screens' rules that need no engine: the title letters' drop, the title
// pulse, the course selection's slide, the option stepping and the one
// difficulty step.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>

#include "game/shell/CourseSelect.h"
#include "game/shell/GameState.h"
#include "game/shell/Menus.h"
#include "game/shell/Transitions.h"
#include "tests/support/case_names.h"

namespace {

// Checks the shell's timing and stepping functions against tables of expected numbers, with no
// engine started. Times go in as milliseconds and come back as positions or an alpha, so a row
// fixes one moment of an animation. The letter and slide tables are parameterised suites, the
// others loops inside one test. Only the difficulty test writes to the global Game, so it resets
// that state around its cases.
struct LetterCase {
  const char* name;
  int letter;
  int time;
  double y;
};

void PrintTo(const LetterCase& c, std::ostream* out) { *out << c.name; }

class TitleLetterTest : public ::testing::TestWithParam<LetterCase> {};

// Letter 3 starts first (order 0), letter 2 last (order 7, at 1400 ms).
INSTANTIATE_TEST_SUITE_P(Drop, TitleLetterTest,
                         ::testing::Values(LetterCase{"first letter at its start", 3, 0, -200.0},
                                           LetterCase{"last letter before its start", 2, 1399, -200.0},
                                           LetterCase{"first letter half way down", 3, 250, -98.0},
                                           LetterCase{"last letter just landed", 2, 1900, 8.0},
                                           LetterCase{"first letter top of first bounce", 3, 750, 4.0 + 70.0 * 0.9},
                                           LetterCase{"first letter between bounces", 3, 1000, 4.0},
                                           LetterCase{"first letter at rest", 3, 2500, 4.0},
                                           LetterCase{"letter four at rest long after", 4, 60000, 69.0}),
                         test_support::ByPrintedCase());

// Order 7 starting at 1400 ms means 200 ms per place, and a fall takes 500 ms, so letter 2 lands
// at 1900. At 250 ms letter 3 is midway between -200 and its rest at 4, which is -98.
TEST_P(TitleLetterTest, FallsThenBouncesToItsRest) {
  const LetterCase& c = GetParam();
  EXPECT_NEAR(TitleLetterY(c.letter, c.time), c.y, 1e-9);
}

TEST(TitlePulseTest, FullForASecondThenDipsToNothingAndBack) {
  struct Case {
    int time;
    int alpha;
  };
  for (const Case& c : {Case{0, 255}, Case{999, 255}, Case{1000, 254}, Case{1500, 0}, Case{1750, 74},
                        Case{2000, 254}, Case{2020, 255}}) {
    // While the sine is positive the cap keeps the alpha full. At 1500 ms the sine is -1 and gives
    // 0; at 1750 ms it is about -0.707, and 0.293 * 255 is cut to 74.
    const int expected = static_cast<int>(std::min(1.0 + std::sin(c.time / 1000.0 * std::numbers::pi), 1.0) * 255.0);
    EXPECT_EQ(TitlePulseAlpha(c.time), expected) << c.time << " ms";
    // The tolerance of one is for the whole seconds, where the sine is mere rounding error and the
    // truncation can give 254 or 255.
    EXPECT_NEAR(TitlePulseAlpha(c.time), c.alpha, 1) << c.time << " ms";
  }
}

struct SlideCase {
  int s;
  double difficultyX;  // base x of the difficulty pictures
  double musicX;       // base x of the music pictures
};

void PrintTo(const SlideCase& c, std::ostream* out) { *out << "at " << c.s << " ms"; }

class CourseSelectSlideTest : public ::testing::TestWithParam<SlideCase> {};

INSTANTIATE_TEST_SUITE_P(Slide, CourseSelectSlideTest,
                         ::testing::Values(SlideCase{0, -474.0, 640.0}, SlideCase{375, 83.0 - 278.5, 149.0 + 245.5},
                                           SlideCase{750, 83.0, 149.0}, SlideCase{875, 115.0, 117.0},
                                           SlideCase{1000, 83.0, 149.0}),
                         test_support::ByPrintedCase());

// The rows enter from opposite sides: at 375 ms each is half way (557 / 2 = 278.5 and 491 / 2 =
// 245.5), at 750 ms in place, at 875 ms 32 past it, and at 1000 ms back.
TEST_P(CourseSelectSlideTest, PlacesBothRowsFromTheirBase) {
  const SlideCase& c = GetParam();
  const CourseSelectSlide slide = CourseSelectSlideAt(c.s);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Both sets of three share their columns, but the first set's panels sit 8 further left: at
    // rest panel 1 is at 83 + 173 - 8 = 248 and panel 4 at 256.
    const double chosenOffset = i < 3 ? 8.0 : 0.0;
    EXPECT_NEAR(slide.panelX[i], c.difficultyX + 173.0 * (i % 3) - chosenOffset, 1e-9);
    EXPECT_NEAR(slide.buttonX[i], c.musicX + 140.0 * (i % 3), 1e-9);
  }
}

// A d of 1 or -1 stops at 0 and last, while a d of 0 adds one step and returns to 0 once past
// last. A value already above last, such as 4 with a last of 3, must come back into range
// whichever way it is stepped.
TEST(StepOptionTest, AdjustingStopsAtTheEdgesAndChoosingWraps) {
  struct Case {
    const char* name;
    int value;
    int d;
    int step;
    int last;
    int expected;
  };
  for (const Case& c : {Case{"volume right at 100", 100, 1, 10, 100, 100}, Case{"volume button at 100", 100, 0, 10, 100, 0},
                        Case{"volume left at 0", 0, -1, 10, 100, 0}, Case{"volume button at 90", 90, 0, 10, 100, 100},
                        Case{"effects right at 3", 3, 1, 1, 3, 3}, Case{"effects button at 3", 3, 0, 1, 3, 0},
                        Case{"effects left at 1", 1, -1, 1, 3, 0},
                        Case{"cap absent stepping right", 4, 1, 1, 3, 3}, Case{"cap absent stepping left", 4, -1, 1, 3, 3},
                        Case{"cap absent chosen", 4, 0, 1, 3, 0}}) {
    EXPECT_EQ(StepOption(c.value, c.d, c.step, c.last), c.expected) << c.name;
  }
}

// The plain cases leave every completion flag false, which shows that the flags count only in a
// marathon. There the search passes over uncompleted difficulties and may come round to its start,
// and it must still end when none is completed.
TEST(StepDifficultyTest, WrapsAndInAMarathonKeepsToCompletedDifficulties) {
  struct Case {
    const char* name;
    bool marathon;
    bool completed[3];
    int from;
    int step;
    int expected;
  };
  const Case cases[] = {
      {"plain right from hard wraps to easy", false, {false, false, false}, 2, 1, 0},
      {"plain left from easy wraps to hard", false, {false, false, false}, 0, -1, 2},
      {"marathon skips the uncompleted", true, {true, false, true}, 0, 1, 2},
      {"marathon left skips the uncompleted", true, {true, false, true}, 0, -1, 2},
      {"marathon with only hard stays on hard", true, {false, false, true}, 2, 1, 2},
      {"marathon with only hard stays on hard going left", true, {false, false, true}, 2, -1, 2},
      {"marathon with nothing completed keeps the difficulty", true, {false, false, false}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ResetGameState();
    Game.MarathonMode = c.marathon;
    for (int k = 0; k < 3; ++k) Game.CompletionFlags[k] = c.completed[k];
    EXPECT_EQ(StepDifficulty(c.from, c.step), c.expected) << c.name;
  }
  // Game is global, so the last case's marathon mode and flags would otherwise reach whichever
  // test runs next.
  ResetGameState();
}

}  // namespace
