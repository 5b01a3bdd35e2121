// The table screen and its rows over the screen's clock: the pages, the
// held pages and the button's jumps, the end, the background, the flash and
// fades, the intro, the record text, and the rows' texts and route icons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/HighScoreTableRow.h"
#include "game/shell/HighScores.h"
#include "game/shell/HighScoresFile.h"
#include "game/shell/ScreenObjects.h"
#include "tests/game/shell/screens_fixture.h"
#include "tests/support/case_names.h"

namespace {

// Drives the high score table by its clock and checks which page, colour, alpha and place each
// chosen moment gives. ShowAt restarts the showing and jumps to a time in one update, while the
// browsing test takes 20 ms steps to see the clock held. Results are read from the global Game and
// Screens objects, so what one case leaves there, such as TransitionState, must be reset before
// the next. The route cases stand apart: they give RouteCourses a word whose top bits are the
// turns, 1 for right, and whose low bits count the finished courses.
constexpr std::uint32_t kRoute1101 = 0xD0000000u;  // right, right, left, right

struct RouteCase {
  const char* name;
  std::uint32_t route;
  std::vector<int> courses;
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class RouteCoursesTest : public ::testing::TestWithParam<RouteCase> {};

// A left turn from row r of the pyramid adds r + 1 to the course index and a right turn adds r +
// 2. So right, right, left, right from course 0 gives 2, 5, 8 and 13. Five courses need only four
// turns, as the first course is fixed.
TEST_P(RouteCoursesTest, FollowThePyramidFromTheFirstCourse) {
  int courses[kRouteIconsMax];
  const int count = RouteCourses(GetParam().route, courses);
  EXPECT_EQ(std::vector<int>(courses, courses + count), GetParam().courses);
}

// Two edges are covered here: turns without a finished course give no icons at all, and a count of
// fifteen is cut to the five courses of one way down the pyramid.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteCoursesTest,
    ::testing::Values(RouteCase{"none finished", 0xF0000000u, {}}, RouteCase{"one course", 1u, {0}},
                      RouteCase{"five courses right right left right", kRoute1101 | 5u, {0, 2, 5, 8, 13}},
                      RouteCase{"five courses all left", 5u, {0, 1, 3, 6, 10}},
                      RouteCase{"fifteen from a file stop at five", 0xFFFFFFF0u | 15u, {0, 2, 5, 9, 14}}),
    test_support::ByPrintedCase());

class HighScoreTableTest : public shell_test::ScreensTest {
 protected:
  Sound Sounds() const override { return Sound::kOn; }

  static KHighScoreRow* RowOf(int d, int place) { return Game.HighScoreRows[d]->Get(place); }
  // GetText may give null for a line, and a std::string must not be built from null, so such a
  // line reads as empty.
  static std::string Line(KGTextArea* text, int line) {
    const char* s = text->GetText(line);
    return s != nullptr ? s : "";
  }
  static int IconCount(const KHighScoreRow* row) {
    int count = 0;
    for (const KGOverlay* icon : row->icons) count += icon != nullptr ? 1 : 0;
    return count;
  }
  // The screen shown, then one update that brings its clock to `t`.
  static void ShowAt(int t) {
    // Showing again sets the clock back, so a test may call ShowAt twice and still land on the
    // exact time it names.
    ShowHighScoreTable(true);
    UpdateHighScoreTable(t);
  }
};

// The cases fill the same row one after another, so going from five icons to one and then to none
// also proves that Fill removes the icons of the entry before.
TEST_F(HighScoreTableTest, ARowShowsTheEntryAndOneIconPerFinishedCourseAfterItsText) {
  KHighScoreEntry entry;
  std::memcpy(entry.initials, "AB7", 3);
  entry.bones = 1234;
  entry.time = 125;
  entry.day = 3;
  entry.month = 7;
  entry.year = 2009;
  KHighScoreRow* row = RowOf(0, 3);
  const struct {
    const char* name;
    std::uint32_t route;
    int icons;
  } cases[] = {{"five courses", kRoute1101 | 5u, 5}, {"one course", 1u, 1}, {"none", 0u, 0}, {"fifteen", 15u, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    entry.route = c.route;
    row->Fill(entry);
    EXPECT_EQ(IconCount(row), c.icons);
  }
  // Places count from 0 but are shown from 1, so place 3 reads "4.". The time of 125 seconds reads
  // 02:05, and the date puts the month before the day.
  EXPECT_EQ(Line(row->textArea, 0), "4.");
  EXPECT_EQ(Line(row->textArea, 1), "AB7");
  EXPECT_EQ(Line(row->textArea, 2), "001234");
  EXPECT_EQ(Line(row->textArea, 3), "02:05");
  EXPECT_EQ(Line(row->textArea, 4), "07/03/09");
  // The icons are filled again because the last case had another route; the location is then set
  // so that the five icons stand at x 480, 493, 506, 519 and 532, two pixels above the row's y.
  entry.route = kRoute1101 | 5u;
  row->Fill(entry);
  row->SetLocation(100, 135, true);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(row->icons[k]->x, 100 + 380 + 13 * k);
    EXPECT_EQ(row->icons[k]->y, 133);
  }
  std::memcpy(entry.initials, "%s%", 3);
  row->Fill(entry);
  EXPECT_EQ(Line(row->textArea, 1), "%s%") << "initials are shown as they are, never used as a format";
  KHighScoreRow* latest = Game.LatestRunRows[0];
  latest->Fill(entry);
  EXPECT_EQ(Line(latest->textArea, 0), "") << "no place and no name on the latest-run row";
  EXPECT_EQ(Line(latest->textArea, 1), "");
}

// The first page lasts 8500 ms and the next ones 5000 ms each, which puts the turns at 8500, 13500
// and 18500. Page 3 is the last, so later times stay on it.
TEST_F(HighScoreTableTest, APageFollowsEveryFiveSecondsAfterTheFirstAndTheBackgroundScrollsUp) {
  EXPECT_EQ(HighScorePageAt(0), 0);
  EXPECT_EQ(HighScorePageAt(8499), 0);
  EXPECT_EQ(HighScorePageAt(8500), 1);
  EXPECT_EQ(HighScorePageAt(13500), 2);
  EXPECT_EQ(HighScorePageAt(18500), 3);
  EXPECT_EQ(HighScorePageAt(40000), 3);
  EXPECT_DOUBLE_EQ(HighScoreBackgroundY(0), 0.0);
  // The scroll starts slowly: half of the 4000 ms covers only 78.75 of the 480 pixels. After 4000
  // ms it rests at -480.
  EXPECT_DOUBLE_EQ(HighScoreBackgroundY(2000), -78.75);
  EXPECT_DOUBLE_EQ(HighScoreBackgroundY(4000), -480.0);
  EXPECT_DOUBLE_EQ(HighScoreBackgroundY(9000), -480.0);
}

TEST_F(HighScoreTableTest, BrowsingHoldsEachPageUntilTheButtonAndLeavesAfterTheRecordPage) {
  Game.BrowseAllTables = true;
  ShowHighScoreTable(true);
  // The input handler chooses by screen mode, so the mode is set by hand to the table's 5 for Act
  // to reach this screen.
  Game.ScreenMode = 5;
  // 450 steps of 20 ms are 9000 ms, more than the whole first page, so a clock at 7500 can only
  // mean it was held, one second before the turn at 8500. The press moves it to 8000, and the last
  // half second then runs by itself.
  for (int k = 0; k < 450; ++k) UpdateHighScoreTable(20);
  EXPECT_EQ(Game.HighScoreTime, 7500) << "page 0 held";
  Act(0, true);
  Act(0, false);
  EXPECT_EQ(Game.HighScoreTime, 8000) << "the button turns to the next page";
  for (int k = 0; k < 450; ++k) UpdateHighScoreTable(20);
  EXPECT_EQ(Game.HighScoreTime, 12500) << "page 1 held";
  Act(0, true);
  EXPECT_EQ(Game.HighScoreTime, 13000);
  for (int k = 0; k < 450; ++k) UpdateHighScoreTable(20);
  Act(0, true);
  EXPECT_EQ(Game.HighScoreTime, 18000);
  // 800 ms from 18000 brings the clock to 18800, which is 300 ms into the record page. The press
  // there is ignored; after another 800 ms the page is 1100 ms old and the press counts.
  for (int k = 0; k < 40; ++k) UpdateHighScoreTable(20);
  EXPECT_TRUE(Screens.CourseRecordsText->GetVisibility()) << "the record page";
  Act(0, true);
  EXPECT_EQ(Game.TransitionState, -1) << "not in the record page's first second";
  for (int k = 0; k < 40; ++k) UpdateHighScoreTable(20);
  Act(0, true);
  EXPECT_EQ(Game.TransitionState, 2) << "back to the title";
}

TEST_F(HighScoreTableTest, TheShowingEndsByItselfAfterTenSecondsAfterARunAndAfterTheRecordPageOtherwise) {
  const struct {
    const char* name;
    bool afterRun;
    int lastHeld;
  } cases[] = {{"after a run", true, 10000}, {"attract", false, 23500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case ends in transition 2, and the second needs the idle state, -1, to start from.
    Game.TransitionState = -1;
    Game.TableAfterRun = c.afterRun;
    // The limit itself still belongs to the showing; only the 20 ms step beyond it starts the
    // transition. 23500 is the record page's start at 18500 plus its 5000 ms.
    ShowAt(c.lastHeld);
    EXPECT_EQ(Game.TransitionState, -1);
    UpdateHighScoreTable(20);
    EXPECT_EQ(Game.TransitionState, 2);
  }
}

TEST_F(HighScoreTableTest, TheTitleFlashesInWithColourThenItsSecondLayerFades) {
  Game.TableAfterRun = true;
  Game.Difficulty = 1;
  // The flash starts at 2000 ms, so this is 100 ms into it. An alpha of 102 is 255 * 100 / 250, a
  // rise over a quarter of a second, and the same number weighs the colour blend.
  ShowAt(2100);
  KGOverlay* first = Screens.HighScoreTitle[0];
  KGOverlay* second = Screens.HighScoreTitle[1];
  EXPECT_EQ(first->alpha, 102);
  EXPECT_EQ(first->color, ColorBlend(0x404040, 0xFFFFFF, 102));
  EXPECT_EQ(second->alpha, 0);
  UpdateHighScoreTable(525);  // u = 625
  EXPECT_EQ(first->alpha, 255);
  EXPECT_EQ(first->color, 0u) << "the first layer loses its colour";
  EXPECT_EQ(second->alpha, 127);
  EXPECT_EQ(second->color, ColorBlend(0xFFFFFF, 0x40FFFF, 128));
  // The difficulty's name flashes in step with the title: same blend weight, but towards its own
  // colour.
  EXPECT_EQ(Screens.DifficultyTitles[3]->color, ColorBlend(0xFFFFFF, 0x40FF80, 128));
  UpdateHighScoreTable(1000);
  EXPECT_EQ(second->alpha, 0) << "outside the flash";
}

TEST_F(HighScoreTableTest, APageFadesOutFromTheMiddleRowsAndTheRecordPageFadesIn) {
  // 250 ms before the page turns, the rows are at different stages of the fade, which is why a
  // middle row and the top row are compared.
  ShowAt(8250);
  EXPECT_EQ(RowOf(0, 4)->textArea->GetDefaultAlpha(), 0) << "a middle row is gone first";
  EXPECT_EQ(RowOf(0, 0)->textArea->GetDefaultAlpha(), 255) << "the top row still shows";
  EXPECT_EQ(RowOf(0, 0)->textArea->GetDefaultColor(), ColorBlend(0x202080, 0xFFFFFF, 255));
  // 500 ms into the record page, half of its one-second fade-in: 255 / 2 cut to 127.
  ShowAt(19000);
  EXPECT_TRUE(Screens.StatisticsTitle->GetVisibility());
  EXPECT_EQ(Screens.StatisticsTitle->alpha, 127);
  EXPECT_EQ(Screens.CourseRecordsText->GetDefaultAlpha(), 127);
  EXPECT_FALSE(Screens.HighScoreTitle[0]->GetVisibility());
  EXPECT_DOUBLE_EQ(Screens.DifficultyTitles[2]->x, 120 + 200 - Screens.DifficultyTitles[2]->GetWidth() / 2);
}

TEST_F(HighScoreTableTest, TheIntroRaisesTheRowsAndSlidesTheHeadingsIn) {
  Game.TableAfterRun = true;
  Game.Difficulty = 0;
  ShowAt(450);
  // What is left of the way is the cube of what is left of the time: at half time 0.5 cubed, or
  // 0.125, of the 480 pixels remains. Rows rest 20 pixels apart, so the last one ends at 75 + 180.
  EXPECT_DOUBLE_EQ(RowOf(0, 0)->textArea->y, 75 + 480 * 0.125);
  EXPECT_DOUBLE_EQ(RowOf(0, 9)->textArea->y, 75 + 180 + 480) << "the last row has not started";
  // The headings start from the right: the fifth has 0.625 of its time left while the first still
  // waits a full 640 pixels to the left of its place.
  EXPECT_DOUBLE_EQ(Screens.ColumnLabels[4]->x, 472 - 640 * std::pow(0.625, 3));
  EXPECT_DOUBLE_EQ(Screens.ColumnLabels[0]->x, 141 - 640.0);
  EXPECT_DOUBLE_EQ(Screens.NewestLabel->x, -200.0);
  UpdateHighScoreTable(3050);  // 3500
  EXPECT_DOUBLE_EQ(RowOf(0, 9)->textArea->y, 255.0);
  EXPECT_DOUBLE_EQ(Screens.NewestLabel->x, 246 - 446 * 0.125);
}

TEST_F(HighScoreTableTest, TheRecordTextShowsEachCourseAndTheMarathonOrItsPlaceholders) {
  // A record holds milliseconds and two counts packed into one word, the first in the high half.
  // Index 15 comes after the fifteen courses and is the marathon.
  Game.CourseRecords[0][0] = CourseRecord{83000, 3u << 16 | 7u};
  Game.CourseRecords[2][15] = CourseRecord{3723000, 45u << 16 | 60u};
  ShowHighScoreTable(true);
  KGTextArea* text = Screens.CourseRecordsText;
  EXPECT_EQ(Line(text, 6), "1:23");
  EXPECT_EQ(Line(text, 7), "03/07 ");
  EXPECT_EQ(Line(text, 8), "-:--");
  EXPECT_EQ(Line(text, 9), "--/-- ");
  EXPECT_EQ(Line(text, 90).rfind("^L16^", 0), 0u);
  EXPECT_EQ(Line(text, 97), "MARATHON   ");
  EXPECT_EQ(Line(text, 102), "--:--");
  EXPECT_EQ(Line(text, 103), "---/---");
  // Minutes are not carried into hours: 3723 seconds read as 62:03.
  EXPECT_EQ(Line(text, 106), "62:03");
  EXPECT_EQ(Line(text, 107), "045/060");
  ASSERT_NE(Game.CourseRecordIcons[0][0], nullptr);
  EXPECT_DOUBLE_EQ(Game.CourseRecordIcons[2][14]->x, 450);
  EXPECT_DOUBLE_EQ(Game.CourseRecordIcons[2][14]->y, 79 + 16 * 14);
  ShowHighScoreTable(false);
  EXPECT_EQ(Game.CourseRecordIcons[0][0], nullptr) << "hiding deletes the icons";
}

TEST_F(HighScoreTableTest, TheLatestRunRowBlinksAfterARunButNotAfterAMarathon) {
  const std::uint32_t blink = ColorBlend(0xFFB0EF, 0xFF4080, 153);
  const struct {
    const char* name;
    bool marathon;
    std::uint32_t colour;
  } cases[] = {{"course run", false, blink}, {"marathon", true, 0xFFFFFF}};
  // The marathon case expects the row still visible but plain white, so it is the blinking that
  // stops and not the row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game.MarathonMode = c.marathon;
    Game.TableAfterRun = true;
    Game.Difficulty = 2;
    Game.NewEntryIndex = 4;
    ShowAt(100);
    EXPECT_EQ(Game.LatestRunRows[2]->textArea->GetDefaultColor(), c.colour);
    EXPECT_TRUE(Game.LatestRunRows[2]->textArea->GetVisibility());
  }
}

}  // namespace
