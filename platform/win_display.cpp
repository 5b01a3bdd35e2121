// Display modes from SDL's first display, and the cursor's display counter.
#include "platform/win_display.h"

#include <utility>

#include "platform/resources.h"
#include "platform/user_interface.h"
#include "platform/window_state.h"

namespace platform {
namespace {

int cursorCount = 0;
// Replaces the current mode's depth when nonzero; 0 means the depth of the real pixel format is
// reported.
DWORD reportedDesktopBits = 0;
bool failNextCurrentSettings = false;

// Reads and clears the flag in one step, so one armed failure spoils a single query and the next
// goes through to SDL.
bool TakeCurrentSettingsFailure() { return std::exchange(failNextCurrentSettings, false); }

DWORD ReportedBitsPerPixel(DWORD modeNumber, const SDL_DisplayMode& mode) {
  if (modeNumber == ENUM_CURRENT_SETTINGS && reportedDesktopBits != 0) {
    return reportedDesktopBits;
  }
  return BitsPerPixelOfFormat(mode.format);
}

// The armed failure is taken only by a current-settings query made with video available, so
// listing modes by number leaves it set.
bool ReadDisplayMode(DWORD modeNumber, SDL_DisplayMode* mode) {
  if (!UserInterface::Instance().EnsureVideo()) {
    return false;
  }
  if (modeNumber == ENUM_CURRENT_SETTINGS) {
    return !TakeCurrentSettingsFailure() && SDL_GetCurrentDisplayMode(0, mode) == 0;
  }
  const int index = static_cast<int>(modeNumber);
  // A mode number above the int range turns negative in the cast and is refused by the first test.
  return index >= 0 && index < SDL_GetNumDisplayModes(0) && SDL_GetDisplayMode(0, index, mode) == 0;
}

}  // namespace

int CursorDisplayCount() { return cursorCount; }

void ReportDesktopBitsPerPixel(DWORD bitsPerPixel) { reportedDesktopBits = bitsPerPixel; }

void FailNextCurrentSettingsQuery() { failNextCurrentSettings = true; }

}  // namespace platform

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, DEVMODEA* mode) {
  SDL_DisplayMode display;
  if (mode == nullptr || !platform::ReadDisplayMode(modeNumber, &display)) {
    return FALSE;
  }
  mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  mode->dmBitsPerPel = platform::ReportedBitsPerPixel(modeNumber, display);
  mode->dmPelsWidth = static_cast<DWORD>(display.w);
  mode->dmPelsHeight = static_cast<DWORD>(display.h);
  mode->dmDisplayFlags = 0;
  mode->dmDisplayFrequency = static_cast<DWORD>(display.refresh_rate);
  return TRUE;
}

// The counter moves even when video is unavailable, and calls must balance: two hides from 0 give
// -2, and the cursor returns only with the second show, at 0.
int ShowCursor(BOOL show) {
  int& count = platform::cursorCount;
  count += show ? 1 : -1;
  if (platform::UserInterface::Instance().EnsureVideo()) {
    SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
  }
  return count;
}

BOOL GetCursorInfo(CURSORINFO* info) {
  if (info == nullptr || info->cbSize != sizeof(CURSORINFO)) {
    return FALSE;
  }
  const bool showing = platform::cursorCount >= 0;
  info->flags = showing ? CURSOR_SHOWING : 0;
  info->hCursor = showing ? LoadCursorA(nullptr, IDC_ARROW) : nullptr;
  int x = 0;
  int y = 0;
  // Without video the position stays at 0, 0 and the call still succeeds.
  if (platform::UserInterface::Instance().EnsureVideo()) {
    SDL_GetGlobalMouseState(&x, &y);
  }
  info->ptScreenPos = POINT{x, y};
  return TRUE;
}
