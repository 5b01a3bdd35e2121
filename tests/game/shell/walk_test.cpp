// A walk through the real program as a player would take it, scripted: the
// logo skipped, the menu opened by a hold, the music turned down on the
// options page, captures of the title, the menu and the options, and Escape
// on the main page to leave.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/shell/data_mirror.h"
#include "tests/game/shell/log_entries.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/libpng_memory.h"
#include "tests/support/temp_folder.h"

namespace {

using shell_test::ReadBytes;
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

// The default options with a frame-rate cap of 25, so that the virtual clock
// draws 25 frames a second instead of one a millisecond.
const std::vector<std::uint8_t> kCappedConfig = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                 0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x03, 0x00,
                                                 0x00, 0x00, 0x01, 0x19, 0x00, 0x00, 0x00, 0x01};

struct Picture {
  test_support::LibpngPicture png;
  int channels = 0;

  int Channel(int x, int y, int c) const {
    return png.pixels[(static_cast<std::size_t>(y) * png.width + static_cast<std::size_t>(x)) * channels + c];
  }
};

Picture ReadPicture(const std::string& path) {
  Picture picture;
  if (!test_support::DecodeWithLibpng(ReadBytes(path), picture.png) || picture.png.height == 0) return picture;
  picture.channels = static_cast<int>(picture.png.pixels.size() / (picture.png.width * picture.png.height));
  return picture;
}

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

class WalkTest : public test_support::TempFolderTest {};

TEST_F(WalkTest, ALogoSkipAHoldAnOptionChangeThreeCapturesAndEscape) {
  shell_test::MirrorData("data", {});
  std::ofstream("walk.txt") << kWalk;
  shell_test::WriteFileBytes("config.dat", kCappedConfig);
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLATFORM_CLOCK=virtual "
                              "PLATFORM_EVENT_SCRIPT=walk.txt " +
                              std::string(WINDHOUND_PROGRAM) + " 2>program.err";
  const int status = std::system(command.c_str());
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

}  // namespace
