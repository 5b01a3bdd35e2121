// The uninstaller's window, headless: keys and clicks go in as the display
// delivers them, the painting is read back from the window's pixels.
#include "uninstall/UninstallWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/program_entry.h"
#include "platform/resources.h"
#include "platform/ui_test_seam.h"
#include "tests/support/temp_folder.h"
#include "tests/uninstall/install_log_writer.h"

namespace {

namespace fs = std::filesystem;
using uninstall::Program;

// COLORREF keeps red in the lowest byte, so this is red 0x80, green 0xA4, blue 0xFF.
constexpr COLORREF kBlue = 0xFFA480;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kFace = 0xC0C0C0;
constexpr int kLineHeight = 20;  // the height-20 fonts' cell

// `Program()` gives the same object to every test. `Open` fills it and `TearDown` empties it, so a
// field set in one and not cleared in the other would carry over into the next test.
class UninstallWindowTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    test_support::TempFolderTest::SetUp();
    root_ = fs::current_path().string();
  }

  void TearDown() override {
    uninstall::UninstallProgram& program = Program();
    if (program.mainWindow != nullptr && Exists(program.mainWindow)) {
      // A test may stop in the middle of a run. A fresh run that was never started takes its
      // place, so the window is destroyed with no uninstall under way.
      program.run = std::make_unique<uninstall::Uninstaller>(*program.accepted.log, program.accepted.paths,
                                                             program.files, program.view);
      DestroyWindow(program.mainWindow);
    }
    // Takes what the destruction left in the queue, a quit message included, so that the next test
    // does not receive it.
    Pump();
    program.mainWindow = nullptr;
    // The run goes before the accepted log, because it was built from that log and its paths.
    program.run.reset();
    program.accepted = uninstall::AcceptedLog{};
    test_support::TempFolderTest::TearDown();
  }

  // An installation of the given files, accepted, and the window open.
  void Open(std::vector<std::string> files, std::string title = "Windhound") {
    fs::create_directories("install");
    for (const std::string& file : files) std::ofstream("install/" + file) << "x";
    ASSERT_TRUE(install_log_test::WriteLog("install/install.log",
                                           install_log_test::StandardLog(title, root_ + "/install", files, {})));
    uninstall::UninstallProgram& program = Program();
    program.instance = GetModuleHandleA(nullptr);
    std::strcpy(program.className, "KUNINSTALL");
    uninstall::RegisterUninstallResources();
    uninstall::RegisterUninstallClass(program.instance);
    // `AcceptLog` answers with an error message, so the empty string is success. The run below
    // dereferences `accepted.log` and relies on it.
    ASSERT_EQ(uninstall::AcceptLog("\"" + root_ + "/install/install.log\"", program.accepted), "");
    program.run = std::make_unique<uninstall::Uninstaller>(*program.accepted.log, program.accepted.paths,
                                                           program.files, program.view);
    ASSERT_TRUE(uninstall::CreateUninstallWindow(program.instance, SW_SHOWNORMAL));
    Pump();
  }

  // Handles everything queued, as the program's loop does between steps.
  static bool Pump() {
    // A quit message is remembered and not dispatched, and the loop goes on until the queue is
    // empty. Tests call this before reading pixels, so that pending painting is done.
    bool quit = false;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        continue;
      }
      DispatchMessageA(&message);
    }
    return quit;
  }

  // `GetWindowRect` fails for a handle whose window is gone, so this also works on the old handle
  // left in `mainWindow`.
  static bool Exists(HWND window) {
    RECT rect;
    return GetWindowRect(window, &rect) != FALSE;
  }

  static void Press(int key) {
    platform::InjectKey(Program().mainWindow, key, true);
    platform::InjectKey(Program().mainWindow, key, false);
    Pump();
  }

  // Both positions are taken on the screen and then subtracted. With the client area starting at x
  // = 100 and a control at x = 120, the result is left = 20.
  static RECT ClientRectOf(HWND control) {
    RECT screen{};
    GetWindowRect(control, &screen);
    POINT origin{0, 0};
    ClientToScreen(Program().mainWindow, &origin);
    return RECT{screen.left - origin.x, screen.top - origin.y, screen.right - origin.x, screen.bottom - origin.y};
  }

  // Clicks the middle of the control through the main window, so the click has to find its control
  // by position as a real one would.
  static void ClickControl(int id) {
    const RECT r = ClientRectOf(GetDlgItem(Program().mainWindow, id));
    platform::InjectClick(Program().mainWindow, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    Pump();
  }

  static SIZE Client() {
    RECT client{};
    GetClientRect(Program().mainWindow, &client);
    return SIZE{client.right, client.bottom};
  }

  static int FocusId() { return GetDlgCtrlID(GetFocus()); }

  std::string root_;
};

// The controls are placed from the client area's bottom and middle. For a client width of 390 the
// buttons, each 100 wide, span 85 to 185 and 205 to 305, with a gap of 20 about the centre.
TEST_F(UninstallWindowTest, ControlsTitleAndFocusAsTheWindowOpens) {
  Open({"a.txt"});
  const SIZE client = Client();
  const int W = client.cx;
  const int H = client.cy;
  struct Expected {
    int id;
    RECT rect;
    const char* text;
  };
  const Expected controls[] = {
      {100, {20, H - 65, 20 + W - 40, H - 50}, "Force removal of program folder and its contents."},
      {101, {W / 2 - 110, H - 35, W / 2 - 10, H - 10}, "&Uninstall"},
      {102, {W / 2 + 10, H - 35, W / 2 + 110, H - 10}, "&Cancel"}};
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.text);
    const RECT r = ClientRectOf(GetDlgItem(Program().mainWindow, c.id));
    // RECT has no comparison of its own; as vectors all four edges are compared and printed
    // together.
    EXPECT_EQ(std::vector<LONG>({r.left, r.top, r.right, r.bottom}),
              std::vector<LONG>({c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}));
    EXPECT_EQ(platform::WindowText(GetDlgItem(Program().mainWindow, c.id)), c.text);
  }
  EXPECT_EQ(platform::WindowText(Program().mainWindow), "Uninstall \"Windhound\"");
  EXPECT_EQ(FocusId(), 101);
  EXPECT_EQ(SendMessageA(GetDlgItem(Program().mainWindow, 100), BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  RECT window{};
  GetWindowRect(Program().mainWindow, &window);
  // The 400 by 200 is the outer size with the frame, which is why the layout above is worked out
  // from the measured client area.
  EXPECT_EQ(window.right - window.left, 400);
  EXPECT_EQ(window.bottom - window.top, 200);
}

TEST_F(UninstallWindowTest, TabAndShiftTabCycleThroughTheControls) {
  Open({"a.txt"});
  std::vector<int> forward;
  for (int i = 0; i < 3; ++i) {
    Press(VK_TAB);
    forward.push_back(FocusId());
  }
  // The focus starts on 101, so three presses visit the other two controls and come back. The
  // backward list starts from 101 again.
  EXPECT_EQ(forward, (std::vector<int>{102, 100, 101}));
  platform::InjectKey(Program().mainWindow, VK_SHIFT, true);
  std::vector<int> backward;
  for (int i = 0; i < 3; ++i) {
    Press(VK_TAB);
    backward.push_back(FocusId());
  }
  // The shift key is released by hand, as `Press` handles only its own key; left down, it would
  // still count as held for later keys.
  platform::InjectKey(Program().mainWindow, VK_SHIFT, false);
  Pump();
  EXPECT_EQ(backward, (std::vector<int>{100, 102, 101}));
}

// Enter acts on the control that has the focus, not on the uninstall button. The box starts
// checked and each of the three clicks turns it over, while the last check shows that no run was
// started.
TEST_F(UninstallWindowTest, EnterAndSpaceClickTheFocusedCheckBox) {
  Open({"a.txt"});
  const HWND box = GetDlgItem(Program().mainWindow, 100);
  Press(VK_TAB);
  Press(VK_TAB);
  ASSERT_EQ(GetFocus(), box);
  Press(VK_RETURN);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  Press(VK_SPACE);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
  ClickControl(100);
  EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
  EXPECT_FALSE(Program().run->Running());
}

TEST_F(UninstallWindowTest, EscapeOrCancelBeforeTheRunEndWithNothingDeleted) {
  struct Case {
    const char* name;
    bool byEscape;
  };
  for (const Case c : {Case{"Escape", true}, Case{"Cancel", false}}) {
    SCOPED_TRACE(c.name);
    Open({"a.txt"});
    if (c.byEscape) {
      Press(VK_ESCAPE);
    } else {
      ClickControl(102);
    }
    EXPECT_FALSE(Exists(Program().mainWindow));
    EXPECT_TRUE(fs::exists("install/a.txt"));
    EXPECT_FALSE(Program().run->Running());
    // The second case needs a new folder and window, so the fixture is taken down and set up by
    // hand. The final SetUp leaves it ready for the TearDown that GoogleTest calls itself.
    TearDown();
    SetUp();
  }
}

// Once a run has started, Escape, Cancel and a posted WM_CLOSE must all leave the window open.
TEST_F(UninstallWindowTest, WhileRunningCloseRequestsAndASecondPressAreIgnored) {
  Open({"a.txt", "b.txt"});
  Press(VK_RETURN);  // the focus is on "&Uninstall"
  ASSERT_TRUE(Program().run->Running());
  // Handling messages does not advance the run; the test takes each step itself. One step removes
  // the first file and brings the count to 2, and both must still hold after the second press.
  Program().run->UninstallStep();
  Press(VK_ESCAPE);
  ClickControl(102);
  PostMessageA(Program().mainWindow, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_TRUE(Exists(Program().mainWindow));
  ClickControl(101);
  EXPECT_EQ(Program().run->Progress(), 2) << "a second press started nothing new";
  EXPECT_FALSE(fs::exists("install/a.txt"));
  EXPECT_TRUE(fs::exists("install/b.txt"));
}

// The columns of one row of the client area that have the colour.
std::vector<int> ColumnsOf(HWND window, int row, int width, COLORREF color) {
  std::vector<int> columns;
  for (int x = 0; x < width; ++x) {
    if (platform::ClientPixel(window, POINT{x, row}) == color) columns.push_back(x);
  }
  return columns;
}

TEST_F(UninstallWindowTest, BarFillsByProgressBetweenItsEdges) {
  Open({"a.txt", "b.txt", "c.txt"});
  const HWND main = Program().mainWindow;
  const int W = Client().cx;
  // A row of the bar above the status text's letters (the inner edge covers
  // the bar's last row and column).
  const int barRow = kLineHeight + 46;
  Press(VK_RETURN);
  // Two steps out of three, because a third would paint the bar full and leave no white to
  // measure.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    Program().run->UninstallStep();
    Pump();
    const std::vector<int> blue = ColumnsOf(main, barRow, W, kBlue);
    const std::vector<int> white = ColumnsOf(main, barRow, W, kWhite);
    ASSERT_FALSE(blue.empty());
    const int a = blue.front();
    // The bar covers columns `a` to W - 10, both included. With W = 390 and a = 91 that is 290
    // columns.
    const int barWidth = W - a - 9;
    // The bar was painted before the item, at the progress before its count.
    const int paintedProgress = Program().run->Progress() - 1;
    // The fraction is cut off, not rounded: at 1 of 3, 290 columns give 96.67, so 96 are blue,
    // columns 91 to 186, and white starts at 187.
    const int filled = static_cast<int>(static_cast<double>(paintedProgress) / 3 * barWidth);
    EXPECT_EQ(static_cast<int>(blue.size()), filled);
    EXPECT_EQ(blue.back(), a + filled - 1);
    ASSERT_FALSE(white.empty());
    EXPECT_EQ(white.front(), a + filled);
    // Column W - 10 lies under the inner edge, so white from there on is not counted. In the same
    // example, columns 187 to 379 leave 193 white ones.
    const auto whiteInBar = std::count_if(white.begin(), white.end(), [&](int x) { return x <= W - 11; });
    EXPECT_EQ(whiteInBar, W - 11 - (a + filled) + 1) << "white from the fill to the inner edge";
    EXPECT_GT(a, 10) << "the bar begins after the bold \"Progress: \"";
    EXPECT_EQ(platform::ClientPixel(main, POINT{a - 2, barRow}), 0x808080u) << "the sunken edge's outer shadow";
  }
}

// The leftmost and rightmost dark columns in a band of rows.
std::pair<int, int> InkExtent(HWND window, int top, int bottom, int width) {
  int left = width;
  int right = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = platform::ClientPixel(window, POINT{x, y});
      if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
  }
  return {left, right};
}

TEST_F(UninstallWindowTest, TitleLinesAreCentredAndTheStatusStaysInTheBar) {
  Open({std::string(120, 'n') + ".txt"}, "Windhound Deluxe");
  const HWND main = Program().mainWindow;
  const int W = Client().cx;
  for (int line = 0; line < 2; ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    const int top = line == 0 ? 10 : kLineHeight + 15;
    // The two lines cover rows 10 to 29 and 35 to 54. Centring compares the blank columns on both
    // sides: for W = 390, ink from 100 to 288 leaves 100 and 101. The tolerance of 3 allows for
    // rounding and letter shapes.
    const auto [left, right] = InkExtent(main, top, top + kLineHeight, W);
    ASSERT_LT(left, right);
    EXPECT_NEAR(left, W - 1 - right, 3);
  }
  Press(VK_RETURN);
  Program().run->UninstallStep();
  Pump();
  // The file name has 124 characters, too many for the bar. The ink must end near the bar's right
  // end without reaching its edge, which shows a shortened text and not one that was dropped or
  // ran over.
  const auto [left, right] = InkExtent(main, kLineHeight + 45, kLineHeight + 65, W);
  EXPECT_LT(right, W - 10) << "the status text is clipped to the bar";
  EXPECT_GT(right, W - 40) << "the shortened text fills the bar";
  EXPECT_GT(left, 10);
}

// Closes the dialog one of three ways once it is open.
enum class Closer { kEnter, kOkButton, kCloseBox };
// A dialog procedure is a plain function and cannot capture anything, so the test passes the way
// of closing in, and gets the first visible line back, through these two variables.
Closer closer = Closer::kEnter;
int shownFirstLine = -1;

INT_PTR CALLBACK ClosingLogDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The real procedure runs first, so that the text is filled in and scrolled before its first
  // visible line is read.
  const INT_PTR answer = uninstall::LogDialogProc(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) {
    shownFirstLine = platform::FirstVisibleLine(GetDlgItem(dialog, uninstall::kLogDialogText));
    if (closer == Closer::kEnter) {
      // The input is queued here and handled once the dialog's own message loop runs, after this
      // message has been answered.
      platform::InjectKey(dialog, VK_RETURN, true);
    } else if (closer == Closer::kCloseBox) {
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    } else {
      RECT ok{};
      GetWindowRect(GetDlgItem(dialog, uninstall::kLogDialogOk), &ok);
      // The click wants client coordinates of the dialog, so its client origin is subtracted from
      // the button's centre on the screen.
      POINT origin{0, 0};
      ClientToScreen(dialog, &origin);
      platform::InjectClick(dialog, POINT{(ok.left + ok.right) / 2 - origin.x, (ok.top + ok.bottom) / 2 - origin.y});
    }
  }
  return answer;
}

TEST_F(UninstallWindowTest, LogDialogOpensAtItsLastLineAndClosesThreeWays) {
  std::vector<std::string> files;
  for (int i = 0; i < 30; ++i) files.push_back("file" + std::to_string(i) + ".txt");
  Open(files);
  Press(VK_RETURN);
  // 32 steps, two more than there are files, so the run has gone past its last file before the log
  // is shown.
  for (std::size_t i = 0; i < files.size() + 2; ++i) Program().run->UninstallStep();
  for (const Closer way : {Closer::kEnter, Closer::kOkButton, Closer::kCloseBox}) {
    SCOPED_TRACE(static_cast<int>(way));
    closer = way;
    // Stays -1 if the dialog never sends WM_INITDIALOG, so a value from the previous round cannot
    // satisfy the check.
    shownFirstLine = -1;
    // The call returns only when the dialog has ended, so a way of closing that does nothing would
    // hang the test here. All three ways must give the same answer, 1.
    EXPECT_EQ(DialogBoxParamA(Program().instance, MAKEINTRESOURCE(uninstall::kLogDialog), Program().mainWindow,
                              &ClosingLogDialog, 0),
              1);
    EXPECT_GT(shownFirstLine, 10) << "30 lines do not fit: the box starts scrolled to the end";
  }
}

}  // namespace
