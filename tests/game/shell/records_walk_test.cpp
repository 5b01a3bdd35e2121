// The real program, scripted: from the menu's "High Scores" through the
// three tables and the record page with "The Button" and back to the title,
// with a capture on each screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "tests/game/shell/log_entries.h"
#include "tests/game/shell/scripted_program.h"
#include "tests/support/temp_folder.h"

namespace {

using shell_test::Picture;
using shell_test::ReadPicture;
using shell_test::ReadText;

// The logo skipped, the menu opened by a hold, three rows down to "High
// Scores" (the locked marathon row is skipped), chosen; the table screen
// comes in at about 6.8 s. Each page waits for the button; the record page
// takes it after its first second.
constexpr const char* kHighScoresWalk =
    "1000ms keydown Z\n1100ms keyup Z\n"
    "4000ms keydown Z\n4400ms keyup Z\n"
    "5000ms keydown Down\n5050ms keyup Down\n5200ms keydown Down\n5250ms keyup Down\n"
    "5400ms keydown Down\n5450ms keyup Down\n"
    "5800ms keydown Z\n5850ms keyup Z\n"
    "12000ms keydown PrintScreen\n12050ms keyup PrintScreen\n"
    "15000ms keydown Z\n15050ms keyup Z\n"
    "20000ms keydown Z\n20050ms keyup Z\n"
    "25000ms keydown Z\n25050ms keyup Z\n"
    "27000ms keydown PrintScreen\n27050ms keyup PrintScreen\n"
    "27500ms keydown Z\n27550ms keyup Z\n"
    "30000ms keydown PrintScreen\n30050ms keyup PrintScreen\n"
    "31000ms close\n";

bool Near(const Picture& a, int ax, int ay, const Picture& b, int bx, int by) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(a.Channel(ax, ay, c) - b.Channel(bx, by, c)) > 2) return false;
  }
  return true;
}

// Pixels of the area clearly brighter than the picture under it.
int BrighterPixels(const Picture& capture, const Picture& under, int left, int top, int right, int bottom, int dy) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (capture.Channel(x, y, c) > under.Channel(x, y + dy, c) + 60) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

class RecordsWalkTest : public test_support::TempFolderTest {};

TEST_F(RecordsWalkTest, HighScoresThroughEveryTableAndTheRecordPageAndBackToTheTitle) {
  const int status = shell_test::RunProgramOnScript(kHighScoresWalk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText("program.err");
  EXPECT_TRUE(shell_test::LogEntries(ReadText("ErrorLog.txt")).empty()) << ReadText("ErrorLog.txt");

  const Picture background = ReadPicture("data/source/highscores.png");
  const Picture icons = ReadPicture("data/source/icons.png");
  const Picture title = ReadPicture("data/source/titlescreen.png");
  const Picture table = ReadPicture("Screen000.png");
  const Picture records = ReadPicture("Screen001.png");
  const Picture back = ReadPicture("Screen002.png");
  ASSERT_GT(background.channels, 0);
  ASSERT_GT(icons.channels, 0);
  ASSERT_GT(table.channels, 0) << "the first table was captured";
  ASSERT_GT(records.channels, 0) << "the record page was captured";
  ASSERT_GT(back.channels, 0) << "the title was captured";
  // Four seconds in, the background has scrolled up by its whole screen.
  for (const auto& [x, y] : {std::pair{5, 200}, std::pair{635, 300}, std::pair{600, 470}}) {
    EXPECT_TRUE(Near(table, x, y, background, x, y + 480)) << x << "," << y;
    EXPECT_FALSE(Near(table, x, y, background, x, y)) << x << "," << y << ": not the unscrolled background";
  }
  EXPECT_GT(BrighterPixels(table, background, 100, 75, 480, 90, 480), 100) << "the first row's text";
  EXPECT_EQ(BrighterPixels(table, background, 100, 330, 480, 430, 480), 0) << "nothing below the latest-run row";
  // Easy's first course has no record: the no-record icon at (50, 79).
  int iconPixels = 0;
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 13; ++x) iconPixels += Near(records, 50 + x, 79 + y, icons, 72 + x, 43 + y) ? 1 : 0;
  }
  EXPECT_GT(iconPixels, 100) << "the first course icon";
  EXPECT_GT(BrighterPixels(records, background, 50, 79, 63, 94, 480), 20) << "the icon stands out";
  EXPECT_TRUE(Near(back, 5, 300, title, 5, 300)) << "back on the title";
  EXPECT_TRUE(Near(back, 635, 300, title, 635, 300));
}

}  // namespace
