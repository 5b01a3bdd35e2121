// The program's resources: its class name, two icons painted here (a folder
// with a red cross) and the "Uninstall Log" dialog.
#include <cstdint>
#include <cstdlib>

#include "platform/resources.h"
#include "uninstall/UninstallWindow.h"

namespace uninstall {
namespace {

// Paints from back to front, so the cross comes last and covers the folder. The measures scale
// with the size.
platform::IconPicture FolderWithCross(int size) {
  platform::IconPicture picture;
  picture.width = size;
  picture.height = size;
  // Pixels start with alpha 0, so whatever put leaves alone stays transparent.
  picture.rgba.assign(static_cast<std::size_t>(size * size * 4), 0);
  auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* pixel = &picture.rgba[static_cast<std::size_t>((y * size + x) * 4)];
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = 255;
  };
  // For size 32 the body fills rows 8 to 27 and columns 2 to 29.
  const int top = size / 4;
  for (int y = top; y < size - size / 8; ++y) {
    for (int x = size / 16; x < size - size / 16; ++x) put(x, y, 230, 190, 60);
  }
  // The tab on the left half: rows 4 to 7 and columns 2 to 15 for size 32.
  for (int y = top - size / 8; y < top; ++y) {
    for (int x = size / 16; x < size / 2; ++x) put(x, y, 230, 190, 60);
  }
  // Three pixels for size 32 and one for 16; the lower limit keeps the cross visible below size
  // 10.
  const int thickness = std::max(1, size / 10);
  for (int i = size / 4; i < size - size / 8; ++i) {
    for (int t = 0; t < thickness; ++t) {
      // put checks no bounds, so the column is held to the last one of its row.
      put(std::min(size - 1, i + t), i, 210, 20, 20);
      put(std::min(size - 1, size - i - 1 + t), i, 210, 20, 20);
    }
  }
  return picture;
}

platform::DialogTemplate LogDialog() {
  platform::DialogTemplate dialog;
  dialog.caption = "Uninstall Log";
  dialog.width = 330;
  dialog.height = 182;
  dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  dialog.exStyle = WS_EX_DLGMODALFRAME;
  dialog.fontFace = "MS Shell Dlg";
  dialog.pointSize = 8;
  // The text takes the upper 160 of 182 units; the button, 50 wide from 140, is centred below it.
  dialog.controls = {
      {"BUTTON", kLogDialogOk, "&OK", 140, 165, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
      {"EDIT", kLogDialogText, "", 0, 0, 330, 160,
       ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_AUTOVSCROLL | ES_AUTOHSCROLL},
  };
  return dialog;
}

}  // namespace

// Must run before WinMain loads the class name and RegisterUninstallClass loads the icons.
void RegisterUninstallResources() {
  platform::ProgramResources resources;
  resources.strings[kClassNameString] = "KUNINSTALL";
  resources.icons[kLargeIcon] = FolderWithCross(32);
  resources.icons[kSmallIcon] = FolderWithCross(16);
  resources.dialogs[kLogDialog] = LogDialog();
  platform::RegisterProgramResources(std::move(resources));
}

}  // namespace uninstall
