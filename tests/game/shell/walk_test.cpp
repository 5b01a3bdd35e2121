// Walks through the real program as a player would take them, scripted: the
// logo skipped, the menu opened by a hold, the music turned down on the
// options page, captures of the title, the menu and the options, and Escape
// on the main page to leave; a short run started from the title, flown for a
// few seconds and left with Escape; and the instructions and the credits
// visited from the menu, each back to it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/shell/log_entries.h"
#include "tests/game/shell/scripted_program.h"
#include "tests/support/temp_folder.h"

namespace {

using shell_test::ReadBytes;
using shell_test::kCappedConfig;
using shell_test::Picture;
using shell_test::ReadPicture;
using shell_test::ReadText;

// Key taps at milliseconds of the program's virtual clock.
constexpr const char* kWalk =
    "1000ms keydown Z\n1100ms keyup Z\n"
    "4500ms keydown PrintScreen\n4550ms keyup PrintScreen\n"
    "5000ms keydown Z\n5300ms keyup Z\n"
    "5900ms keydown PrintScreen\n5950ms keyup PrintScreen\n"
    "6000ms keydown Down\n6050ms keyup Down\n6200ms keydown Down\n6250ms keyup Down\n"
    "6500ms keydown Z\n6550ms keyup Z\n"
    "7300ms keydown PrintScreen\n7350ms keyup PrintScreen\n"
    "7500ms keydown Down\n7550ms keyup Down\n7700ms keydown Down\n7750ms keyup Down\n"
    "7900ms keydown Down\n7950ms keyup Down\n"
    "8200ms keydown Left\n8250ms keyup Left\n"
    "8500ms keydown Down\n8550ms keyup Down\n8700ms keydown Down\n8750ms keyup Down\n"
    "8900ms keydown Down\n8950ms keyup Down\n9100ms keydown Down\n9150ms keyup Down\n"
    "9300ms keydown Down\n9350ms keyup Down\n"
    "9600ms keydown Z\n9650ms keyup Z\n"
    "10500ms keydown Escape\n10550ms keyup Escape\n"
    "20000ms close\n";

// The title tapped into the course selection, a capture of it, the run
// started there, the hound flown, a capture of the course, Escape to end the run, then the
// window closed.
constexpr const char* kRunWalk =
    "1000ms keydown Z\n1100ms keyup Z\n"
    "4000ms keydown Z\n4100ms keyup Z\n"
    "5700ms keydown PrintScreen\n5750ms keyup PrintScreen\n"
    "6000ms keydown Z\n6100ms keyup Z\n"
    "8500ms keydown Z\n9300ms keyup Z\n9600ms keydown Z\n10200ms keyup Z\n"
    "10300ms keydown PrintScreen\n10350ms keyup PrintScreen\n"
    "11000ms keydown Escape\n11050ms keyup Escape\n"
    "14000ms close\n";

// The background under the menus' tint of alpha 128.
int Tinted(const Picture& background, int x, int y, int c) { return background.Channel(x, y, c) * 127 / 255; }

struct Area {
  int left, top, right, bottom;
};

// Pixels of the area clearly brighter than the tinted background: text.
int TextPixels(const Picture& capture, const Picture& background, Area area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (capture.Channel(x, y, c) > Tinted(background, x, y, c) + 60) {
          ++count;
          break;
        }
      }
    }
  }
  return count;
}

class WalkTest : public test_support::TempFolderTest {
 protected:
  static int RunProgram(const char* script) { return shell_test::RunProgramOnScript(script); }
};

TEST_F(WalkTest, ALogoSkipAHoldAnOptionChangeThreeCapturesAndEscape) {
  const int status = RunProgram(kWalk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText("program.err");
  EXPECT_TRUE(shell_test::LogEntries(ReadText("ErrorLog.txt")).empty()) << ReadText("ErrorLog.txt");
  const std::vector<std::uint8_t> config = ReadBytes("config.dat");
  ASSERT_EQ(config.size(), 28u);
  std::vector<std::uint8_t> expected = kCappedConfig;
  expected[10] = 90;
  EXPECT_EQ(config, expected) << "music volume stepped down once, the rest kept";

  const Picture background = ReadPicture("data/source/titlescreen.png");
  const Picture title = ReadPicture("Screen000.png");
  const Picture menu = ReadPicture("Screen001.png");
  const Picture options = ReadPicture("Screen002.png");
  ASSERT_GT(background.channels, 0);
  ASSERT_GT(title.channels, 0);
  ASSERT_GT(menu.channels, 0);
  ASSERT_GT(options.channels, 0);
  for (const auto& [x, y] : {std::pair{5, 200}, std::pair{635, 300}, std::pair{60, 440}}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(title.Channel(x, y, c), background.Channel(x, y, c)) << x << "," << y << " channel " << c;
      EXPECT_NEAR(menu.Channel(x, y, c), Tinted(background, x, y, c), 2) << x << "," << y << " channel " << c;
    }
  }
  EXPECT_GT(TextPixels(menu, background, {176, 235, 470, 415}), 500) << "the main rows";
  EXPECT_GT(TextPixels(options, background, {200, 175, 400, 445}), 500) << "the option labels";
  EXPECT_GT(TextPixels(options, background, {450, 175, 630, 445}), 200) << "the option values";
  EXPECT_GT(TextPixels(menu, background, {176, 235, 196, 325}), 20) << "the main rows' left edge";
  EXPECT_EQ(TextPixels(options, background, {176, 235, 196, 325}), 0) << "no main row left on the options page";
}

TEST_F(WalkTest, ARunStartedFromTheTitleFlownAndLeftWithEscape) {
  const int status = RunProgram(kRunWalk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText("program.err");
  EXPECT_TRUE(shell_test::LogEntries(ReadText("ErrorLog.txt")).empty()) << ReadText("ErrorLog.txt");
  EXPECT_EQ(ReadBytes("config.dat"), kCappedConfig) << "a run changes no option";

  const Picture background = ReadPicture("data/source/titlescreen.png");
  const Picture selection = ReadPicture("Screen000.png");
  const Picture course = ReadPicture("Screen001.png");
  ASSERT_GT(background.channels, 0);
  ASSERT_GT(selection.channels, 0) << "the course selection was captured";
  ASSERT_GT(course.channels, 0) << "the course was captured";
  for (const auto& [x, y] : {std::pair{5, 200}, std::pair{635, 300}, std::pair{60, 440}}) {
    bool courseShowsTheTitle = true;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(selection.Channel(x, y, c), Tinted(background, x, y, c), 2) << x << "," << y << " channel " << c;
      courseShowsTheTitle = courseShowsTheTitle && std::abs(course.Channel(x, y, c) - Tinted(background, x, y, c)) <= 2;
    }
    EXPECT_FALSE(courseShowsTheTitle) << x << "," << y << ": the course, not the tinted title, is on screen";
  }
}

// The menu opened by a hold, "Instructions" chosen, a capture of them, the
// button back to the menu; "Credits" chosen three rows down, two captures of
// the scroll 4 s apart, a capture of the menu it ends in, and Escape.
constexpr const char* kScreensWalk =
    "1000ms keydown Z\n1100ms keyup Z\n"
    "5000ms keydown Z\n5300ms keyup Z\n"
    "6000ms keydown Down\n6050ms keyup Down\n"
    "6500ms keydown Z\n6550ms keyup Z\n"
    "8500ms keydown PrintScreen\n8550ms keyup PrintScreen\n"
    "9000ms keydown Z\n9050ms keyup Z\n"
    "10000ms keydown Down\n10050ms keyup Down\n10200ms keydown Down\n10250ms keyup Down\n"
    "10400ms keydown Down\n10450ms keyup Down\n"
    "10800ms keydown Z\n10850ms keyup Z\n"
    "15300ms keydown PrintScreen\n15350ms keyup PrintScreen\n"
    "19300ms keydown PrintScreen\n19350ms keyup PrintScreen\n"
    "56000ms keydown PrintScreen\n56050ms keyup PrintScreen\n"
    "57000ms keydown Escape\n57050ms keyup Escape\n"
    "62000ms close\n";

// The first row from the top of the area with a pixel much brighter than
// the tinted background (the credits' headings), -1 when none.
int TopBrightRow(const Picture& capture, const Picture& background, Area area) {
  for (int y = area.top; y < area.bottom; ++y) {
    if (TextPixels(capture, background, {area.left, y, area.right, y + 1}) > 0) return y;
  }
  return -1;
}

TEST_F(WalkTest, TheInstructionsAndTheCreditsFromTheMenuAndBack) {
  const int status = RunProgram(kScreensWalk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText("program.err");
  EXPECT_TRUE(shell_test::LogEntries(ReadText("ErrorLog.txt")).empty()) << ReadText("ErrorLog.txt");

  const Picture background = ReadPicture("data/source/titlescreen.png");
  const Picture strips = ReadPicture("data/source/instructions.png");
  const Picture instructions = ReadPicture("Screen000.png");
  const Picture earlyCredits = ReadPicture("Screen001.png");
  const Picture laterCredits = ReadPicture("Screen002.png");
  const Picture menu = ReadPicture("Screen003.png");
  ASSERT_GT(background.channels, 0);
  ASSERT_EQ(strips.channels, 4);
  ASSERT_GT(instructions.channels, 0) << "the instructions were captured";
  ASSERT_GT(earlyCredits.channels, 0) << "the credits were captured";
  ASSERT_GT(laterCredits.channels, 0);
  ASSERT_GT(menu.channels, 0) << "the menu was captured after the credits";

  // The first strip at rest, at (364, 102), shows its part of the picture.
  int opaque = 0;
  int matching = 0;
  for (int y = 0; y < 61; ++y) {
    for (int x = 0; x < 240; ++x) {
      if (strips.Channel(32 + x, 32 + y, 3) != 255) continue;
      ++opaque;
      bool same = true;
      for (int c = 0; c < 3; ++c) same = same && std::abs(instructions.Channel(364 + x, 102 + y, c) - strips.Channel(32 + x, 32 + y, c)) <= 2;
      matching += same ? 1 : 0;
    }
  }
  ASSERT_GT(opaque, 1000);
  EXPECT_GT(matching, opaque * 9 / 10) << matching << " of " << opaque << " strip pixels";

  // Shown about 11.3 s into the walk, the credits stand with their top near
  // 480 - 0.025 x 4000 at the first capture, the first heading's letters a
  // little under it, and 100 pixels higher 4 s later.
  const Area column{200, 180, 440, 480};
  const int early = TopBrightRow(earlyCredits, background, column);
  const int later = TopBrightRow(laterCredits, background, column);
  EXPECT_GE(early, 378);
  EXPECT_LE(early, 400);
  EXPECT_NEAR(early - later, 100, 2);

  for (const auto& [x, y] : {std::pair{5, 200}, std::pair{635, 300}, std::pair{60, 440}}) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(menu.Channel(x, y, c), Tinted(background, x, y, c), 2) << x << "," << y << " channel " << c;
    }
  }
  EXPECT_GT(TextPixels(menu, background, {176, 235, 470, 415}), 500) << "the main rows are back";
  EXPECT_EQ(TopBrightRow(menu, background, {0, 440, 640, 480}), -1) << "no credits left over the menu";
}

}  // namespace
