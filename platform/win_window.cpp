// The window-class and window calls over the window table.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/message_queue.h"
#include "platform/resources.h"
#include "platform/user_interface.h"
#include "platform/win_controls.h"
#include "platform/win_gdi.h"
#include "platform/win_messages.h"

namespace platform {
namespace {

// Creates, changes and destroys windows by keeping a table of Window records in step with their
// SDL windows. A class must be registered before a top-level window can be made from it. Calls
// that alter style or rectangle change the record first and then pass it to ApplyToSdl, most of
// them through Reshape. Focus and activation live in the shared UserInterface, so hiding or
// destroying a window has to update them too. Window procedures run in the middle of creation and
// destruction and may call back into these functions.
constexpr ATOM kFirstClassAtom = 0xC000;
constexpr RECT kDefaultWindowRect{0, 0, 640, 480};

// Windows lets small numbers stand in for name pointers. Such a value must not be read as a
// string, so callers test for it first.
bool IsResourceNumber(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

RECT InitialWindowRect(int x, int y, int width, int height) {
  RECT rect = kDefaultWindowRect;
  // Only x is tested: when it is CW_USEDEFAULT, y is ignored, and likewise height follows width.
  // Position (100, 50) with a default size gives (100, 50, 740, 530).
  if (x != CW_USEDEFAULT) {
    rect = RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
  }
  if (width != CW_USEDEFAULT) {
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
  }
  return rect;
}

void SetSdlIcon(SDL_Window* sdl, HICON icon) {
  const IconPicture* picture = IconPictureOf(icon);
  if (picture == nullptr) {
    return;
  }
  // SDL copies the pixels and never writes them.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(picture->rgba.data()), picture->width, picture->height, 32,
      picture->width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface != nullptr) {
    SDL_SetWindowIcon(sdl, surface);
    SDL_FreeSurface(surface);
  }
}

// Runs a change of the window's style or rectangle and brings the SDL window
// along, repainting when the class asks for it after a change of size.
template <typename Change>
BOOL Reshape(HWND handle, Change change) {
  Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  // The client size is taken on both sides of the change, so a pure move causes no repaint here,
  // while a style change that alters the client area can.
  const SIZE before = ClientSize(*window);
  change(*window);
  ApplyToSdl(*window);
  const SIZE after = ClientSize(*window);
  const bool resized = before.cx != after.cx || before.cy != after.cy;
  if (resized && (window->classStyle & (CS_HREDRAW | CS_VREDRAW)) != 0) {
    InvalidateClient(*window, nullptr, false);
  }
  return TRUE;
}

}  // namespace
}  // namespace platform

using platform::FindWindow;
using platform::UserInterface;
using platform::Window;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  static ATOM nextAtom = platform::kFirstClassAtom;
  if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) ||
      windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
      platform::IsResourceNumber(windowClass->lpszClassName)) {
    return 0;
  }
  // The large icon wins; the small one is used only when there is no large one.
  const HICON icon = windowClass->hIcon != nullptr ? windowClass->hIcon : windowClass->hIconSm;
  const bool added =
      UserInterface::Instance()
          .classes
          .emplace(windowClass->lpszClassName,
                   platform::WindowClass{windowClass->style, windowClass->lpfnWndProc, icon,
                                         windowClass->hbrBackground})
          .second;
  // An existing class name is not replaced and gives 0. The counter moves only on success, so
  // failed calls use up no atoms.
  return added ? nextAtom++ : 0;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE, LPVOID) {
  UserInterface& ui = UserInterface::Instance();
  if (className == nullptr || platform::IsResourceNumber(className)) {
    return nullptr;
  }
  // With a parent, only WS_CHILD windows are made, and CreateChildWindow does all of it. The rest
  // of this function serves top-level windows, which own an SDL window.
  if (parent != nullptr) {
    return (style & WS_CHILD) != 0 ? platform::CreateChildWindow(exStyle, className, windowName, style, x, y,
                                                                  width, height, parent, menu)
                                   : nullptr;
  }
  const auto found = ui.classes.find(className);
  // Video is started only once the class is known to exist.
  if (found == ui.classes.end() || !ui.EnsureVideo()) {
    return nullptr;
  }
  // Starts hidden at one pixel; ApplyToSdl brings it in line with the record once that is in the
  // table.
  SDL_Window* sdl =
      SDL_CreateWindow(windowName != nullptr ? windowName : "", SDL_WINDOWPOS_UNDEFINED,
                       SDL_WINDOWPOS_UNDEFINED, 1, 1, SDL_WINDOW_HIDDEN);
  if (sdl == nullptr) {
    return nullptr;
  }
  platform::SetSdlIcon(sdl, found->second.icon);
  auto window = std::make_unique<Window>(Window{
      .procedure = found->second.procedure,
      .classStyle = found->second.style,
      .sdl = sdl,
      .style = style,
      .exStyle = exStyle,
      .windowRect = platform::InitialWindowRect(x, y, width, height),
      .menu = menu,
      .update = std::nullopt,
      .deviceContext = {},
      .background = found->second.background,
      .text = windowName != nullptr ? windowName : "",
  });
  // The record must be in the table before WM_CREATE is sent, so that calls the procedure makes
  // with its new handle can find it.
  const HWND handle = ui.NewHandle();
  Window& created = *ui.windows.emplace(handle, std::move(window)).first->second;
  platform::ApplyToSdl(created);
  // Both parameters are zero, so a procedure gets no creation structure to read. An answer of -1
  // cancels the window, which then also receives WM_DESTROY.
  if (SendMessageA(handle, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) {
    platform::InvalidateClient(created, nullptr, true);
    platform::ActivateWindow(handle);
  }
  return handle;
}

BOOL DestroyWindow(HWND handle) {
  Window* window = FindWindow(handle);
  // The flag stops a second round when the WM_DESTROY handler itself calls DestroyWindow on the
  // same handle.
  if (window == nullptr || window->destroying) {
    return FALSE;
  }
  window->destroying = true;
  SendMessageA(handle, WM_DESTROY, 0, 0);
  platform::DiscardQueuedFor(handle);
  UserInterface& ui = UserInterface::Instance();
  // The children are gathered first because each nested DestroyWindow erases from the table, which
  // would upset a loop still running over it. They go after the parent's WM_DESTROY but before its
  // SDL window.
  std::vector<HWND> children;
  for (const auto& [child, candidate] : ui.windows) {
    if (candidate->parent == handle) children.push_back(child);
  }
  for (const HWND child : children) DestroyWindow(child);
  platform::ForgetControl(handle);
  if (window->sdl != nullptr) SDL_DestroyWindow(window->sdl);
  // This frees the record, so from here on only the handle may be used.
  ui.windows.erase(handle);
  if (ui.focus == handle) {
    ui.focus = nullptr;
  }
  if (ui.active == handle) {
    platform::ActivateWindow(nullptr);
  }
  return TRUE;
}

BOOL ShowWindow(HWND handle, int showCommand) {
  Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  // The answer is the earlier visibility, not success: showing a hidden window returns FALSE, as
  // an unknown handle does.
  const bool wasVisible = (window->style & WS_VISIBLE) != 0;
  if (showCommand == SW_HIDE) {
    window->style &= ~WS_VISIBLE;
    platform::ApplyToSdl(*window);
    if (UserInterface::Instance().active == handle) {
      platform::ActivateWindow(nullptr);
    }
  } else {
    // Any command other than SW_HIDE shows and activates the window. A full repaint is asked for
    // only if it was hidden before.
    window->style |= WS_VISIBLE;
    platform::ApplyToSdl(*window);
    if (!wasVisible) {
      platform::InvalidateClient(*window, nullptr, true);
    }
    platform::ActivateWindow(handle);
  }
  return wasVisible ? TRUE : FALSE;
}

HWND SetFocus(HWND handle) {
  UserInterface& ui = UserInterface::Instance();
  Window* window = FindWindow(handle);
  // A null handle is allowed and clears the focus, leaving the active window as it is. An unknown
  // handle changes nothing.
  if (handle != nullptr && window == nullptr) {
    return nullptr;
  }
  const HWND previous = ui.focus;
  ui.focus = handle;
  if (window != nullptr && window->parent != nullptr) {
    // A control's focus shows in its own painting.
    if (previous != nullptr && previous != handle) InvalidateRect(previous, nullptr, TRUE);
    InvalidateRect(handle, nullptr, TRUE);
    // A control cannot be active itself, so its top-level window is activated. TopLevelOf gives
    // the record, and the handle is found again through the SDL window's id.
    platform::ActivateWindow(platform::WindowOfSdlId(SDL_GetWindowID(platform::TopLevelOf(*window).sdl)));
  } else if (window != nullptr) {
    if ((window->style & WS_VISIBLE) != 0) {
      SDL_RaiseWindow(window->sdl);
    }
    platform::ActivateWindow(handle);
  }
  return previous;
}

HWND GetActiveWindow() { return UserInterface::Instance().active; }

LONG GetWindowLongA(HWND handle, int index) {
  const Window* window = FindWindow(handle);
  // 0 can mean an unknown window, an unsupported index or a style word that really is zero.
  if (window == nullptr) {
    return 0;
  }
  switch (index) {
    case GWL_STYLE:
      return static_cast<LONG>(window->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(window->exStyle);
    default:
      return 0;
  }
}

LONG SetWindowLongA(HWND handle, int index, LONG newLong) {
  if (index != GWL_STYLE && index != GWL_EXSTYLE) {
    return 0;
  }
  const LONG previous = GetWindowLongA(handle, index);
  // Goes through Reshape because new style bits can change the client size. The whole word is
  // replaced, so callers must pass on the bits they want to keep.
  platform::Reshape(handle, [&](Window& window) {
    DWORD& word = index == GWL_STYLE ? window.style : window.exStyle;
    word = static_cast<DWORD>(newLong);
  });
  return previous;
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  return platform::Reshape(handle, [&](Window& window) {
    RECT& rect = window.windowRect;
    // The move comes first and keeps the size; the new size is then measured from the moved
    // corner. (10, 10, 110, 60) moved to (50, 20) is (50, 20, 150, 70), and with size 200 by 100
    // ends as (50, 20, 250, 120).
    if ((flags & SWP_NOMOVE) == 0) {
      rect = RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
    }
    if ((flags & SWP_NOSIZE) == 0) {
      rect.right = rect.left + width;
      rect.bottom = rect.top + height;
    }
    // Only the two topmost markers have an effect; any other insertAfter leaves the order alone.
    if ((flags & SWP_NOZORDER) == 0 && insertAfter == HWND_TOPMOST) {
      window.exStyle |= WS_EX_TOPMOST;
    } else if ((flags & SWP_NOZORDER) == 0 && insertAfter == HWND_NOTOPMOST) {
      window.exStyle &= ~WS_EX_TOPMOST;
    }
  });
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
  const BOOL moved = platform::Reshape(handle, [&](Window& window) {
    window.windowRect = RECT{x, y, x + width, y + height};
  });
  // Asks for a repaint even when the size stayed the same, unlike Reshape, which does so only
  // after a resize and for certain class styles.
  if (moved && repaint) {
    platform::InvalidateClient(*FindWindow(handle), nullptr, true);
  }
  return moved;
}

BOOL GetClientRect(HWND handle, RECT* rect) {
  if (rect == nullptr) {
    return FALSE;
  }
  // The desktop has no record in the table, so its size comes from the first display's desktop
  // mode.
  if (handle == platform::DesktopHandle()) {
    SDL_DisplayMode desktop;
    if (!UserInterface::Instance().EnsureVideo() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
      return FALSE;
    }
    *rect = RECT{0, 0, desktop.w, desktop.h};
    return TRUE;
  }
  const Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  const SIZE size = platform::ClientSize(*window);
  *rect = RECT{0, 0, size.cx, size.cy};
  return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
  if (point == nullptr) {
    return FALSE;
  }
  // Desktop coordinates are already screen coordinates, so the point stays unchanged.
  if (handle == platform::DesktopHandle()) {
    return TRUE;
  }
  const Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  const POINT origin = platform::ClientOrigin(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

HMENU GetMenu(HWND handle) {
  const Window* window = FindWindow(handle);
  return window != nullptr ? window->menu : nullptr;
}

HWND GetDesktopWindow() { return platform::DesktopHandle(); }

LRESULT DefWindowProcA(HWND handle, UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // Even with nothing to draw the pair is run, since under the Windows rules BeginPaint is
      // what marks the area as painted. EndPaint follows only when BeginPaint gave a context.
      if (BeginPaint(handle, &paint) != nullptr) {
        EndPaint(handle, &paint);
      }
      return 0;
    }
    default:
      return 0;
  }
}
