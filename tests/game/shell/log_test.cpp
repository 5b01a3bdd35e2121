// "ErrorLog.txt": the time prefix, the indented further lines, and what is
// written for errors that hold no failure.
#include <gtest/gtest.h>

#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::ShellTest;

class LogTest : public ShellTest {};

TEST_F(LogTest, EntriesCarryTheSecondsSinceStartAndIndentFurtherLines) {
  struct Case {
    const char* name;
    std::uint32_t millisecondsLater;
    const char* text;
    const char* entry;
  };
  // The clock stands at 1000 ms, so 2048 ms since start puts the start time
  // past the wrap of the 32-bit counter.
  const Case cases[] = {
      {"one line at 65.432 s", 65432, "Window Creation Failure", "    65.432 seconds - Window Creation Failure\n"},
      {"three lines", 2500, "first\nsecond\nthird",
       "     2.500 seconds - first\n                     second\n                     third\n"},
      {"a trailing line end", 0, "text\n", "     0.000 seconds - text\n                     \n"},
      {"an empty text", 1, "", "     0.001 seconds - \n"},
      {"no text", 1, nullptr, "     0.001 seconds - \n"},
      {"the 49.7-day wrap", 2048, "wrapped", "     2.048 seconds - wrapped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenLog();
    Game.StartTime = timeGetTime() - c.millisecondsLater;
    WriteLog(c.text);
    EXPECT_EQ(LogText(), c.entry);
  }
}

TEST_F(LogTest, OnlyErrorsThatHoldAFailureAreLogged) {
  OpenLog();
  LogError(KGError());
  LogError(KGError(KGErrorNotFailure, "not a failure"));
  EXPECT_FALSE(CheckFatal(KGError()));
  LogError(KGError("Failed to Load Audio Resource '%s'", "menuselect.ogg"));
  EXPECT_EQ(LogText(), "     0.000 seconds - Failed to Load Audio Resource 'menuselect.ogg'\n");
}

TEST_F(LogTest, NothingIsWrittenWithoutAnOpenLog) {
  std::filesystem::create_directory("ErrorLog.txt");
  OpenLog();
  WriteLog("lost");
  EXPECT_EQ(Game.LogFile, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory("ErrorLog.txt"));
}

TEST(TextOrEmptyTest, NullBecomesEmptyAndTextStays) {
  EXPECT_STREQ(TextOrEmpty(nullptr), "");
  EXPECT_STREQ(TextOrEmpty("Device Lost"), "Device Lost");
}

}  // namespace
