// Start-ups that fail, each run as the program runs: WinMain with the data
// folder missing one file, or both back ends refused. Every one reports
// itself, shows its boxes, shuts down and ends with exit code 0.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/GameState.h"
#include "platform/direct3d9/device_controls.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/program_entry.h"
#include "tests/game/shell/game_fixture.h"
#include "tests/game/shell/log_entries.h"

namespace {

using shell_test::GameTest;
using shell_test::LogEntries;

// In `entries` an empty text accepts whatever that log entry says, while an empty list asks for
// exactly one entry of unspecified text. `boxes` holds the beginnings of the box lines, so "Error:
// " alone fits an error box with any message.
struct FailureCase {
  const char* name;
  std::set<std::string> leftOut;
  bool refuseDevice;
  std::vector<std::string> entries;
  std::vector<std::string> boxes;
};

// The bone case also leaves out ripple.png, yet expects no entry for it: that is how it shows that
// loading stops at the first missing picture. When both back ends are refused, three entries are
// expected but just one box.
const FailureCase kCases[] = {
    {"no loading picture",
     {"source/loading.png"},
     false,
     {"Can't Open Image File\nFile: data\\source\\loading.png"},
     {"Error: Can't Open Image File"}},
    {"no bone sprites, and nothing loaded after them",
     {"source/bone.pcx", "source/ripple.png"},
     false,
     {"Can't Open Image File\nFile: data\\source\\bone.pcx", "Failure To Load Source Graphics"},
     {"Error: Can't Open Image File", "Fatal Error: Failure To Load Source Graphics"}},
    {"no menu font outline", {"source/fonts/menuoutline.png"}, false, {}, {"Error: "}},
    {"no tile set of course C", {"TileSets/StageC.KGT"}, false, {}, {"Error: "}},
    {"no placeholder level", {"Levels/null.kgl"}, false, {}, {"Error: "}},
    {"both back ends refused",
     {},
     true,
     {"", "DirectDraw Object Creation Failure - Generic / Undefined Error",
      "DirectDraw Object Creation Failure - Generic / Undefined Error"},
     {"Error: DirectDraw Object Creation Failure"}},
};

class FailuresTest : public GameTest, public testing::WithParamInterface<FailureCase> {
 protected:
  std::set<std::string> LeftOut() const override { return GetParam().leftOut; }
};

// The lines the boxes wrote on standard error that start with a caption.
std::vector<std::string> BoxLines(const std::string& errorOutput) {
  std::vector<std::string> boxes;
  std::istringstream lines(errorOutput);
  std::string line;
  while (std::getline(lines, line)) {
    // A box's message can run over several lines; keeping only those that start with a caption
    // gives one line for each box.
    if (line.rfind("Error: ", 0) == 0 || line.rfind("Fatal Error: ", 0) == 0) boxes.push_back(line);
  }
  return boxes;
}

TEST_P(FailuresTest, ReportsShutsDownAndEndsWithExitCodeZero) {
  const FailureCase& c = GetParam();
  // The faults are set before WinMain, since it creates the device and the DirectDraw object
  // itself and returns only after the shutdown.
  if (c.refuseDevice) {
    platform::d3d::FailNext(platform::d3d::Fault::kCreateDevice, D3DERR_NOTAVAILABLE);
    platform::ddraw::FailNext(platform::ddraw::Fault::kCreateObject, DDERR_GENERIC);
  }
  // An array and not a literal, because WinMain takes its command line as a pointer to characters
  // that may be written.
  char commandLine[] = "-win";
  testing::internal::CaptureStderr();
  const int exitCode = WinMain(shell_test::ProgramInstance(), nullptr, commandLine, 1);
  const std::vector<std::string> boxes = BoxLines(testing::internal::GetCapturedStderr());
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(Game.Engine, nullptr);
  EXPECT_EQ(Game.ScreenMode, 11);

  const std::vector<std::string> entries = LogEntries(shell_test::ReadText("ErrorLog.txt"));
  if (c.entries.empty()) {
    EXPECT_EQ(entries.size(), 1u) << "one entry, the failure's own message";
  } else {
    // Stops on a different count, as the loop below uses one index for both lists.
    ASSERT_EQ(entries.size(), c.entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (!c.entries[i].empty()) {
        EXPECT_EQ(entries[i], c.entries[i]) << "entry " << i;
      }
    }
  }
  ASSERT_EQ(boxes.size(), c.boxes.size());
  // Position 0 makes rfind compare only the start of the box line with the expected text.
  for (std::size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(boxes[i].rfind(c.boxes[i], 0), 0u) << boxes[i];
  EXPECT_FALSE(std::filesystem::exists("config.dat")) << "nothing is saved after a failed start";
  if (c.refuseDevice) {
    EXPECT_EQ(shell_test::ReadText("PerformanceLog.txt"),
              "Frame Construction: 0.00 avg ms\nVideo Hardware: 0.00 avg ms\n")
        << "the refused DirectDraw engine drew no frame";
    EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
  }
}

// Test names may hold only letters, digits and underscores, so spaces and commas are dropped and
// the next letter is raised: "no loading picture" becomes "NoLoadingPicture".
std::string CaseName(const testing::TestParamInfo<FailureCase>& info) {
  std::string name;
  bool upper = true;
  for (const char* p = info.param.name; *p != '\0'; ++p) {
    if (*p == ' ' || *p == ',') {
      upper = true;
    } else {
      // The cast to unsigned char comes first because toupper is undefined for negative character
      // values.
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      upper = false;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Startup, FailuresTest, testing::ValuesIn(kCases), CaseName);

}  // namespace
