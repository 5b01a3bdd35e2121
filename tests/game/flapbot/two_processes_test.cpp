// One climb of course 0 played by two fresh starts of the game, each a
// process of its own: the test program runs its hidden recording case twice
// and compares what the two runs wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "game/shell/GameState.h"
#include "tests/game/flapbot/flapbot_session.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace flapbot {
namespace {

// Names the file the recording case writes its climb to.
constexpr const char* kRecordVariable = "FLAPBOT_CLIMB_RECORD";
constexpr const char* kRecordingCase = "ClimbRecording.DISABLED_WritesTheClimbToTheNamedFile";

class ClimbRecording : public FlapBotTest {};

// Run only by the comparison below, in a process of its own.
TEST_F(ClimbRecording, DISABLED_WritesTheClimbToTheNamedFile) {
  const char* path = std::getenv(kRecordVariable);
  ASSERT_NE(path, nullptr) << kRecordVariable << " names no file";
  ASSERT_TRUE(StartRun(1, 0));
  const ClimbResult climb = Climb(ExitSide::kRight);
  ASSERT_TRUE(climb.reachedTop);
  std::FILE* file = std::fopen(path, "w");
  ASSERT_NE(file, nullptr);
  // Hexadecimal floats, so that equal text means equal positions.
  std::fprintf(file, "steps %d, hero at %a, %a\n", climb.steps, climb.topX, climb.topY);
  std::fclose(file);
}

class TwoProcessesTest : public test_support::TempFolderTest {
 protected:
  // The recording case's climb, played by a new process of this program.
  static std::string ClimbInAProcessOfItsOwn(const std::string& recordName) {
    const std::filesystem::path folder = std::filesystem::current_path();
    const test_support::ProgramRun run = test_support::RunProgram(
        std::filesystem::read_symlink("/proc/self/exe").string(),
        {std::string("--gtest_filter=") + kRecordingCase, "--gtest_also_run_disabled_tests"}, folder.string(),
        {{kRecordVariable, (folder / recordName).string()}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return shell_test::ReadText(folder / recordName);
  }
};

TEST_F(TwoProcessesTest, TwoFreshStartsOfTheGameClimbCourseZeroInTheSameStepsToTheSamePlace) {
  const std::string first = ClimbInAProcessOfItsOwn("first.txt");
  const std::string second = ClimbInAProcessOfItsOwn("second.txt");
  ASSERT_NE(first, "") << "the first process recorded its climb";
  EXPECT_EQ(second, first);
}

}  // namespace
}  // namespace flapbot
