// The scripted-event file of headless runs: what each line means, and which
// lines are refused with a message naming the line.
#include "platform/event_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Event = platform::ScriptedEvent;

// Feeds short scripts to platform::ParseEventScript and checks both outcomes. A good script yields
// a list of events, each with a trigger, a time or frame number and a kind, and key events also
// carry a scancode. A malformed one yields no list and fills the error string passed by reference.
TEST(EventScriptTest, ReadsEveryTriggerAndEvent) {
  std::string error;
  const auto events = platform::ParseEventScript(
      "# a comment\n"
      "\n"
      "250ms keydown Space\n"
      "frame 3 keyup Left\n"
      "frame 120 close\n"
      "0ms focuslost\n"
      "10ms focusgained\n",
      error);
  ASSERT_TRUE(events) << error;
  // Seven lines give five events, because the comment and the blank line produce none. The list
  // keeps the script's order and is not sorted by time: 250ms stays ahead of 0ms.
  ASSERT_EQ(events->size(), 5u);
  EXPECT_EQ((*events)[0].trigger, Event::Trigger::kMilliseconds);
  EXPECT_EQ((*events)[0].when, 250u);
  EXPECT_EQ((*events)[0].kind, Event::Kind::kKeyDown);
  EXPECT_EQ((*events)[0].scancode, 44) << "SDL's scancode of Space";
  EXPECT_EQ((*events)[1].trigger, Event::Trigger::kFrame);
  EXPECT_EQ((*events)[1].when, 3u);
  EXPECT_EQ((*events)[1].kind, Event::Kind::kKeyUp);
  EXPECT_EQ((*events)[1].scancode, 80) << "SDL's scancode of Left";
  EXPECT_EQ((*events)[2].kind, Event::Kind::kClose);
  EXPECT_EQ((*events)[2].when, 120u);
  EXPECT_EQ((*events)[3].kind, Event::Kind::kFocusLost);
  EXPECT_EQ((*events)[4].kind, Event::Kind::kFocusGained);
}

TEST(EventScriptTest, RefusesMalformedLinesNamingThem) {
  struct Case {
    const char* name;
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"no unit", "250 close\n", "line 1: no \"<n>ms\" or \"frame <n>\""},
      {"negative time", "-5ms close\n", "line 1: no \"<n>ms\" or \"frame <n>\""},
      {"frame without number", "frame close\n", "line 1: no \"<n>ms\" or \"frame <n>\""},
      {"unknown event", "0ms jump\n", "line 1: unknown event \"jump\""},
      {"unknown key", "0ms keydown Spacebar\n", "line 1: unknown key \"Spacebar\""},
      {"key without name", "0ms keyup\n", "line 1: unknown key \"\""},
      {"argument to close", "0ms close now\n", "line 1: unexpected \"now\""},
      {"second line", "0ms close\nframe 2 focus\n", "line 2: unknown event \"focus\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(platform::ParseEventScript(c.script, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
