// On a real X display (Xvfb): the uninstaller's window and its "Uninstall
// Log" dialog, each captured from the X server and kept as a PNG artefact.
#include <gtest/gtest.h>
#include <stdlib.h>
// After GoogleTest, whose templates the X11 macros would otherwise rewrite.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/program_entry.h"
#include "platform/resources.h"
#include "platform/sdl_window.h"
#include "tests/support/png_files.h"
#include "tests/support/temp_folder.h"
#include "tests/uninstall/install_log_writer.h"
#include "uninstall/UninstallWindow.h"

namespace {

namespace fs = std::filesystem;
using uninstall::Program;

// The pixels run row by row from the top. A width of 0 means that nothing was captured, so tests
// check it before they use the rest.
struct Capture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, as the X server holds them

  // There is no bounds check: x must be below width and y below height. The alpha byte is dropped
  // so that colours compare as 0xRRGGBB.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)] & 0xFFFFFF; }
};

Capture CaptureWindow(HWND window) {
  Capture capture;
  SDL_SysWMinfo info;
  // SDL reads this version to learn which layout of the structure the caller was built with, so it
  // has to be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(platform::SdlWindowOf(window), &info) || info.subsystem != SDL_SYSWM_X11) return capture;
  Display* display = info.info.x11.display;
  // Sends the buffered requests and waits until the server has handled them; otherwise the image
  // could lack the latest drawing.
  XSync(display, False);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, info.info.x11.window, &attributes);
  // X answers with an error unless the window is viewable, so it has to be shown before this call.
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return capture;
  capture.width = attributes.width;
  capture.height = attributes.height;
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      capture.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    }
  }
  XDestroyImage(image);
  return capture;
}

void Save(const Capture& capture, const std::string& name) {
  fs::create_directories(UNINSTALL_ARTEFACTS);
  EXPECT_TRUE(test_support::WriteArgbPng(std::string(UNINSTALL_ARTEFACTS) + "/" + name, capture.width,
                                         capture.height, capture.pixels));
}

// Handles what is queued without waiting for more. The limit of 10000 ends the loop if handlers
// keep posting, and WM_QUIT is taken off the queue and dropped.
void DispatchAll() {
  MSG message;
  for (int guard = 0; guard < 10000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (message.message != WM_QUIT) DispatchMessageA(&message);
  }
}

// Counts exact matches only, so blended edge pixels are left out. The row must lie within the
// capture.
int CountColour(const Capture& capture, int row, std::uint32_t colour) {
  int count = 0;
  for (int x = 0; x < capture.width; ++x) count += capture.At(x, row) == colour;
  return count;
}

// Ink is pure black, so grey edge pixels of smoothed text do not count. The bottom row is
// exclusive and is cut to the capture's height.
bool HasInk(const Capture& capture, int top, int bottom) {
  for (int y = top; y < bottom && y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      if (capture.At(x, y) == 0) return true;
    }
  }
  return false;
}

// The dialog procedure is a plain callback, so it leaves its results here; they can be read once
// DialogBoxParamA has returned.
Capture dialogCapture;
RECT dialogClient{};
constexpr UINT kCaptureNow = WM_USER + 1;

INT_PTR CALLBACK CapturingLogDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCaptureNow) {
    DispatchAll();
    SDL_Delay(200);  // lets the X server show what was drawn; no assertion depends on timing
    dialogCapture = CaptureWindow(dialog);
    GetClientRect(dialog, &dialogClient);
    // This 1 becomes the result of DialogBoxParamA, which shows the test that the capture branch
    // ran.
    EndDialog(dialog, 1);
    return TRUE;
  }
  const INT_PTR answer = uninstall::LogDialogProc(dialog, message, wParam, lParam);
  // Posted, not sent: the capture waits in the queue until WM_INITDIALOG has returned and the
  // dialog's message loop is running.
  if (message == WM_INITDIALOG) PostMessageA(dialog, kCaptureNow, 0, 0);
  return answer;
}

class UninstallDisplayTest : public test_support::TempFolderTest {};

TEST_F(UninstallDisplayTest, WindowAndLogDialogOnTheScreen) {
  // SDL reads both variables when it starts its subsystems, so they are set before any window is
  // made. The dummy audio driver does without a sound device.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::string root = fs::current_path().string();
  fs::create_directories("install");
  std::vector<std::string> files;
  for (int i = 0; i < 3; ++i) {
    files.push_back("file" + std::to_string(i) + ".dat");
    std::ofstream("install/" + files.back()) << "x";
  }
  ASSERT_TRUE(install_log_test::WriteLog("install/install.log",
                                         install_log_test::StandardLog("Windhound", root + "/install", files, {})));
  uninstall::UninstallProgram& program = Program();
  program.instance = GetModuleHandleA(nullptr);
  uninstall::RegisterUninstallResources();
  // The class name is a string resource, so the resources are registered first; the class
  // registration follows once the name is loaded.
  LoadStringA(program.instance, uninstall::kClassNameString, program.className, sizeof program.className);
  uninstall::RegisterUninstallClass(program.instance);
  // The path is passed in double quotes, as on a command line. The returned text is an error
  // message, and empty means accepted.
  ASSERT_EQ(uninstall::AcceptLog("\"" + root + "/install/install.log\"", program.accepted), "");
  program.run = std::make_unique<uninstall::Uninstaller>(*program.accepted.log, program.accepted.paths, program.files,
                                                         program.view);
  ASSERT_TRUE(uninstall::CreateUninstallWindow(program.instance, SW_SHOWNORMAL));
  SendMessageA(program.controls[0], BM_SETCHECK, BST_UNCHECKED, 0);
  program.run->Start();
  // One file of three leaves the bar partly filled, so both of its colours can be found in a
  // single row.
  program.run->UninstallStep();
  DispatchAll();
  SDL_Delay(200);  // lets the X server show what was drawn; no assertion depends on timing
  const Capture window = CaptureWindow(program.mainWindow);
  ASSERT_GT(window.width, 0) << "no X11 window";
  Save(window, "uninstall_window.png");
  RECT client{};
  GetClientRect(program.mainWindow, &client);
  // The captured X window matches the client area, whereas the 400 by 200 checked below is the
  // outer size.
  EXPECT_EQ(window.width, client.right);
  EXPECT_EQ(window.height, client.bottom);
  RECT outer{};
  GetWindowRect(program.mainWindow, &outer);
  EXPECT_EQ(outer.right - outer.left, 400);
  EXPECT_EQ(outer.bottom - outer.top, 200);
  const int barRow = 20 + 46;
  EXPECT_GT(CountColour(window, barRow, 0x80A4FF), 20) << "the filled part of the bar";
  EXPECT_GT(CountColour(window, barRow, 0xFFFFFF), 20) << "the empty part of the bar";
  EXPECT_TRUE(HasInk(window, 10, 30)) << "the first title line";
  EXPECT_TRUE(HasInk(window, 35, 55)) << "the second title line";

  // With three files these are five steps after the one already taken: the two files left, the
  // ends of both lists and one step beyond.
  for (std::size_t i = 0; i < files.size() + 2; ++i) program.run->UninstallStep();
  ShowWindow(program.mainWindow, SW_HIDE);
  EXPECT_EQ(DialogBoxParamA(program.instance, MAKEINTRESOURCE(uninstall::kLogDialog), program.mainWindow,
                            &CapturingLogDialog, 0),
            1);
  ASSERT_GT(dialogCapture.width, 0);
  Save(dialogCapture, "uninstall_log_dialog.png");
  EXPECT_EQ(dialogCapture.width, dialogClient.right);
  EXPECT_TRUE(HasInk(dialogCapture, 2, 40)) << "the result lines";

  DestroyWindow(program.mainWindow);
  // Clears what the destroyed window left in the queue, including a WM_QUIT.
  DispatchAll();
  // The run was built on the log inside program.accepted, so it goes before that is replaced.
  program.run.reset();
  program.accepted = uninstall::AcceptedLog{};
}

}  // namespace
