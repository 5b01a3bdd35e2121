// The game's accelerator table: Alt with the characters "?" and "/" give
// command 104, nothing else does.
#include <gtest/gtest.h>

#include "tests/platform/window_test_support.h"

namespace {

using platform_test::WindowTest;

// Each test starts with a registered table, loads it by number and passes hand-made messages to
// TranslateAcceleratorA. The result is checked twice: by the return value and by the WM_COMMAND
// messages the window logged.
constexpr WORD kTable = 109;
constexpr WORD kCommand = 104;

class AcceleratorTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    platform::ProgramResources resources;
    // FALT without FVIRTKEY makes the key a character code, so it is matched against character
    // messages and not against key presses.
    resources.acceleratorTables[kTable] = {{FALT, '?', kCommand}, {FALT, '/', kCommand}};
    platform::RegisterProgramResources(std::move(resources));
  }
};

TEST_F(AcceleratorTest, TranslatesOnlyTheCharactersTypedWithAlt) {
  const HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTable));
  ASSERT_NE(table, nullptr);
  const HWND window = Create(WS_OVERLAPPEDWINDOW);
  struct Case {
    UINT message;
    WPARAM key;
    bool translated;
  };
  // WM_CHAR is a character typed without Alt, and WM_SYSKEYDOWN carries a virtual key code, so
  // neither may match even with the same number in wParam.
  const Case cases[] = {
      {WM_SYSCHAR, '?', true}, {WM_SYSCHAR, '/', true},  {WM_CHAR, '?', false},
      {WM_CHAR, '/', false},   {WM_SYSCHAR, 'x', false}, {WM_SYSKEYDOWN, '?', false},
  };
  for (const Case& c : cases) {
    // Without this, commands from an earlier case would be counted for the current one.
    Log().clear();
    const MSG message{window, c.message, c.key, 0, 0, POINT{0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(window, table, &message) != 0, c.translated) << c.key;
    const std::vector<WPARAM> commands = ReceivedBy(window, WM_COMMAND);
    if (c.translated) {
      // The high word 1 marks a command as coming from an accelerator, so the expected value is
      // 104 + 65536 = 65640.
      EXPECT_EQ(commands, std::vector<WPARAM>{kCommand | (1u << 16)}) << c.key;
    } else {
      EXPECT_TRUE(commands.empty()) << c.key;
    }
  }
}

TEST_F(AcceleratorTest, UnknownTablesTranslateNothing) {
  EXPECT_EQ(LoadAcceleratorsA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTable + 1)), nullptr);
  const HWND window = Create(WS_OVERLAPPEDWINDOW);
  const MSG message{window, WM_SYSCHAR, '?', 0, 0, POINT{0, 0}};
  // The character would match the registered table, so the zero is due to the null handle alone.
  EXPECT_EQ(TranslateAcceleratorA(window, nullptr, &message), 0);
}

}  // namespace
