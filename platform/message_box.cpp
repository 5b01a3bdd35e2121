// Message boxes through SDL, or on standard error without a display.
#include "platform/message_box.h"

#include <cstdio>
#include <cstring>

#include "platform/sdl_window.h"
#include "platform/user_interface.h"

namespace platform {
namespace {

// Tries SDL's message box and falls back to standard error. EnsureVideo has to come before the
// driver check, because SDL names no driver until video is initialised.
bool DisplayAvailable() {
  if (!UserInterface::Instance().EnsureVideo()) {
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") != 0 &&
         std::strcmp(driver, "offscreen") != 0;
}

}  // namespace
}  // namespace platform

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
  const char* shownText = text != nullptr ? text : "";
  const char* shownCaption = caption != nullptr ? caption : "";
  // The owner's window is looked up only when there is a display. SDL answers non-zero on failure,
  // which also sends the text to standard error.
  const bool shown = platform::DisplayAvailable() &&
                     SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, shownCaption, shownText,
                                              platform::SdlWindowOf(owner)) == 0;
  if (!shown) {
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  }
  return IDOK;
}
