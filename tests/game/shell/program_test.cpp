// The real program, started as its own process from the build in a scratch
// folder that holds its data, headless on the virtual clock, and closed by an
// event script after its 120th frame.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/game/shell/game_fixture.h"
#include "tests/game/shell/log_entries.h"

namespace {

using shell_test::ReadBytes;
using shell_test::ReadText;

// The test compares all 28 bytes with config.dat, so a change in the file's length fails as well
// as a changed value. Only index 5 varies between cases.
const std::vector<std::uint8_t> kDefaultConfig = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                  0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x03, 0x00,
                                                  0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};

struct ProgramCase {
  const char* name;
  const char* arguments;
  std::set<std::string> leftOut;
  // The exact list of log entries expected. An empty list demands that the log has no entries, so
  // an unforeseen error fails the case.
  std::vector<std::string> entries;
  bool direct3d = true;
};

const ProgramCase kCases[] = {
    {"NoArguments", "", {}, {}},
    {"WithoutSound", "-nosound", {}, {}},
    {"OnTheDirectDrawBackEnd", "-2d", {}, {}, false},
    {"WithoutTheMenuSelectSound",
     "",
     {"sounds/menuselect.ogg"},
     {"Failed to Load Audio Resource 'menuselect.ogg'"}},
};

class ProgramTest : public test_support::TempFolderTest, public testing::WithParamInterface<ProgramCase> {};

// Needs the scratch folder as the current folder, because events.txt and program.err are relative
// paths. Returns the exit code, or -1 when no normal exit was reported, which can't be mistaken
// for success.
int RunProgram(const std::string& arguments) {
  std::ofstream("events.txt") << "frame 120 close\n";
  // The assignments in front of the program apply to that one command and leave the test's own
  // environment alone. Standard error goes to a file so that a failing case can print it.
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLATFORM_CLOCK=virtual "
                              "PLATFORM_EVENT_SCRIPT=events.txt " +
                              std::string(WINDHOUND_PROGRAM) + " " + arguments + " 2>program.err";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it has to be unpacked before it is
  // compared.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(ProgramTest, RunsUntilClosedAndLeavesItsFiles) {
  const ProgramCase& c = GetParam();
  shell_test::MirrorData("data", c.leftOut);
  EXPECT_EQ(RunProgram(c.arguments), 0) << ReadText("program.err");
  EXPECT_EQ(shell_test::LogEntries(ReadText("ErrorLog.txt")), c.entries);
  std::vector<std::uint8_t> expected = kDefaultConfig;
  // Cases with direct3d set expect 1 here and the "-2d" case expects 0; the other 27 bytes must
  // match the defaults.
  expected[5] = c.direct3d ? 1 : 0;
  EXPECT_EQ(ReadBytes("config.dat"), expected) << "the back end that started is saved";
}

std::string CaseName(const testing::TestParamInfo<ProgramCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Windhound, ProgramTest, testing::ValuesIn(kCases), CaseName);

class ProgramScriptTest : public test_support::TempFolderTest {};

TEST_F(ProgramScriptTest, AMalformedEventScriptStopsTheProgramWithAMessage) {
  // "soon" is neither a time in milliseconds nor a frame number, so the script's first line can't
  // be read.
  std::ofstream("events.txt") << "soon close\n";
  const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLATFORM_EVENT_SCRIPT=events.txt " +
                              std::string(WINDHOUND_PROGRAM) + " 2>program.err";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
  EXPECT_NE(ReadText("program.err").find("line 1: no \"<n>ms\" or \"frame <n>\""), std::string::npos)
      << ReadText("program.err");
  EXPECT_FALSE(std::filesystem::exists("ErrorLog.txt")) << "stopped before the program began";
}

}  // namespace
