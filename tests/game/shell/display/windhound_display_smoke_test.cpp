// The program on a real X display (run under Xvfb): a 640 x 480 window, 60
// frames, then the window's close request; a clean end and an empty log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/shell/data_mirror.h"
#include "tests/support/temp_folder.h"

namespace {

class WindhoundDisplayTest : public test_support::TempFolderTest {};

TEST_F(WindhoundDisplayTest, AWindowedRunOnTheDisplayEndsCleanlyWhenClosed) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
  shell_test::MirrorData("data", {});
  std::ofstream("events.txt") << "frame 60 close\n";
  const std::string command = "SDL_AUDIODRIVER=dummy PLATFORM_CLOCK=virtual PLATFORM_EVENT_SCRIPT=events.txt " +
                              std::string(WINDHOUND_PROGRAM) + " -win 2>program.err";
  const int status = std::system(command.c_str());
  std::ostringstream errors;
  errors << std::ifstream("program.err").rdbuf();
  ASSERT_TRUE(WIFEXITED(status)) << errors.str();
  EXPECT_EQ(WEXITSTATUS(status), 0) << errors.str();
  std::ostringstream log;
  log << std::ifstream("ErrorLog.txt").rdbuf();
  EXPECT_TRUE(std::filesystem::exists("ErrorLog.txt"));
  EXPECT_EQ(log.str(), "");
}

}  // namespace
