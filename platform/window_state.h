// What a window looks like from outside, for tests and for the device layers
// that present into it, and the display events a test can make happen.
#pragma once

#include <optional>

#include "platform/win_types.h"

namespace platform {

// The frame size a full-screen window shows.
inline constexpr int kFullScreenWidth = 640;
inline constexpr int kFullScreenHeight = 480;

struct WindowState {
  DWORD style;
  DWORD exStyle;
  RECT windowRect;  // screen coordinates, frame included; kept while full screen
  RECT clientRect;  // screen coordinates
  bool visible;
  bool fullScreen;
  // Full screen only: whether the display switched to the frame's size, and
  // where on the screen the frame appears (scaled and centred on the desktop
  // when it did not switch).
  bool displayModeChanged;
  RECT frameOnScreen;
};

// Nothing for a window that does not exist.
std::optional<WindowState> ReadWindowState(HWND window);

// The cursor's display counter.
int CursorDisplayCount();

enum class WindowEvent { kFocusGained, kFocusLost, kExposed, kCloseRequested };

// Puts the event into SDL's event queue, as the display would; the next
// PeekMessage turns it into messages. False for a window that does not exist.
bool PushWindowEvent(HWND window, WindowEvent event);

// What EnumDisplaySettingsA reports for the current settings: the desktop's
// bits per pixel (0, the default, reports those of the stored pixel), and a
// failure of the next query alone.
void ReportDesktopBitsPerPixel(DWORD bitsPerPixel);
void FailNextCurrentSettingsQuery();

// The largest rectangle of the frame's proportions that fits the screen,
// centred on it (halves truncated).
RECT ScaledCentredFrame(int frameWidth, int frameHeight, int screenWidth, int screenHeight);

}  // namespace platform
