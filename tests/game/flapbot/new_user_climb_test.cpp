// A new user's first climb, played on the real program: from the title
// through the course selection onto course 0 with the keyboard, pressing
// "The Button" when the flap-bot pressed it in the same climb played here in
// process, up to the top and on to the next course, whose arrival both
// captured alike.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/shell/GameState.h"
#include "tests/game/flapbot/flapbot_session.h"
#include "tests/game/shell/log_entries.h"
#include "tests/game/shell/scripted_program.h"

namespace flapbot {
namespace {

using shell_test::Picture;
using shell_test::ReadPicture;
using shell_test::ReadText;

// The logo skipped, the title into the course selection, and the run
// started there on its first course with the difficulty it offers.
constexpr const char* kToCourseZero =
    "1000ms keydown Z\n1100ms keyup Z\n"
    "4000ms keydown Z\n4100ms keyup Z\n"
    "6000ms keydown Z\n6100ms keyup Z\n";
// A frame well after the run has faded in: frames come at most one per
// 20 ms step, so it is at least 12 s into the program.
constexpr int kFirstPressFrame = 600;
// The script's press that starts the run, at 6000 ms: one frame per 20 ms.
constexpr int kRunStartFrame = 300;
constexpr int kStepsToLand = 150;
constexpr int kNormal = 1;

// The options of a new user, with the frame rate capped at one frame per
// logic step, so that the script's frames count the steps.
std::vector<std::uint8_t> OneFramePerStepConfig() {
  std::vector<std::uint8_t> config = shell_test::kCappedConfig;
  config[23] = 50;
  return config;
}

struct Area {
  const char* what;
  int left, top, right, bottom;
};

// What the same climb shows alike however long the front end took: the
// score and the seconds left in the HUD, and the new course's bottom floor
// where the camera came to rest (the sky's parallax runs on the program's
// time, and the hero's idle animations on its random numbers).
constexpr Area kSameOnBothRuns[] = {
    {"the bone score", 10, 5, 200, 40},
    {"the seconds left", 278, 5, 364, 40},
    {"the bottom floor", 100, 455, 640, 480},
};

// A line of the event script, due after the given frame.
std::string KeyAt(int frame, const char* event) { return "frame " + std::to_string(frame) + " " + event + "\n"; }

int DifferingPixels(const Picture& a, const Picture& b, const Area& area) {
  int differing = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      for (int c = 0; c < 3; ++c) {
        if (std::abs(a.Channel(x, y, c) - b.Channel(x, y, c)) > 2) {
          ++differing;
          break;
        }
      }
    }
  }
  return differing;
}

class NewUserClimbTest : public FlapBotTest {
 protected:
  void Tap(SDL_Scancode key) {
    for (bool down : {true, false}) {
      PushKeyEvent(key, down);
      ASSERT_TRUE(Step(true));
    }
  }

  // The button's state in each step of the bot's climb.
  std::vector<bool> ClimbRecordingTheButton(ExitSide side) {
    std::vector<bool> buttons;
    afterClimbStep_ = [this, &buttons] { buttons.push_back(buttonDown_); };
    const ClimbResult climb = Climb(side);
    afterClimbStep_ = nullptr;
    EXPECT_TRUE(climb.reachedTop);
    return buttons;
  }

  // The climb as timed key events: the hero stands still until the first
  // press, which comes at a frame of the script's choosing; every later
  // change of the button follows it by as many frames as steps.
  static std::string ClimbScript(const std::vector<bool>& buttons, int& captureFrame) {
    std::size_t first = 0;
    while (first < buttons.size() && !buttons[first]) ++first;
    std::string script;
    bool held = false;
    int frame = kFirstPressFrame;
    for (std::size_t step = first; step < buttons.size(); ++step, ++frame) {
      if (buttons[step] == held) continue;
      held = buttons[step];
      script += KeyAt(frame, held ? "keydown Z" : "keyup Z");
    }
    if (held) script += KeyAt(frame, "keyup Z");
    captureFrame = frame + kStepsToLand;
    return script;
  }
};

TEST_F(NewUserClimbTest, TheProgramClimbsCourseZeroWithTheKeyboardAndArrivesOnTheNextCourse) {
  const int beforeRun = stepsTaken_;
  ASSERT_TRUE(StartRun(kNormal, 0));
  // The program's hero stands from the fade's end to the script's first
  // press; this one stands as long, so that the droppers meet both climbs
  // at the same point of their sway and drops.
  for (int k = stepsTaken_ - beforeRun; k < kFirstPressFrame - kRunStartFrame; ++k) ASSERT_TRUE(Step(false));
  const std::vector<bool> buttons = ClimbRecordingTheButton(ExitSide::kLeft);
  ASSERT_EQ(Game.CourseIndex, 1);
  for (int k = 0; k < kStepsToLand - 1; ++k) ASSERT_TRUE(Step(true));
  Tap(SDL_SCANCODE_PRINTSCREEN);
  const Picture here = ReadPicture("Screen000.png");
  ASSERT_GT(here.channels, 0) << "the arrival was captured here";

  int captureFrame = 0;
  const std::string climb = ClimbScript(buttons, captureFrame);
  const std::string script = std::string(kToCourseZero) + climb + KeyAt(captureFrame, "keydown PrintScreen") +
                             KeyAt(captureFrame + 1, "keyup PrintScreen") + KeyAt(captureFrame + 10, "keydown Escape") +
                             KeyAt(captureFrame + 11, "keyup Escape") + KeyAt(captureFrame + 100, "close");
  std::filesystem::create_directory("program");
  std::filesystem::current_path("program");
  const int status = shell_test::RunProgramOnScript(script.c_str(), OneFramePerStepConfig());
  const std::string log = ReadText("ErrorLog.txt");
  const std::string errors = ReadText("program.err");
  const Picture there = ReadPicture("Screen000.png");
  std::filesystem::current_path("..");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
  EXPECT_TRUE(shell_test::LogEntries(log).empty()) << log;
  ASSERT_GT(there.channels, 0) << "the program captured the arrival";
  ASSERT_EQ(there.png.width, here.png.width);
  ASSERT_EQ(there.png.height, here.png.height);
  for (const Area& area : kSameOnBothRuns) {
    EXPECT_EQ(DifferingPixels(here, there, area), 0)
        << area.what << " (" << area.left << ", " << area.top << ")-(" << area.right << ", " << area.bottom << ")";
  }
}

}  // namespace
}  // namespace flapbot
