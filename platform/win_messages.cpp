// PeekMessage and its companions, and the display's window events turned
// into messages.
#include "platform/win_messages.h"

#include "platform/clock.h"
#include "platform/event_script.h"
#include "platform/message_queue.h"
#include "platform/user_interface.h"
#include "platform/win_controls.h"

namespace platform {
namespace {

// Focus moving between two of the program's windows within one batch leaves
// the program active, so only the state after the whole batch counts.
void TakeDisplayEvents() {
  UserInterface& ui = UserInterface::Instance();
  PlayDueScriptedEvents();
  SDL_PumpEvents();
  TakeControlInput();
  HWND active = ui.active;
  SDL_Event event;
  // SDL_PeepEvents does not pump by itself, hence the call above. The range of a single event type
  // leaves all other events in SDL's queue.
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0) {
    const HWND handle = WindowOfSdlId(event.window.windowID);
    Window* window = FindWindow(handle);
    if (window == nullptr) {
      continue;
    }
    switch (event.window.event) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        active = handle;
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // Losing the focus counts just for the window still held as active. Whether B gains before
        // A loses or after, B ends up active; if A loses and nobody gains, the result is null.
        active = active == handle ? nullptr : active;
        break;
      case SDL_WINDOWEVENT_EXPOSED:
        InvalidateClient(*window, nullptr, false);
        break;
      case SDL_WINDOWEVENT_CLOSE:
        Enqueue(handle, WM_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT_MOVED:
        // The event carries the new client origin, while windowRect is the outer rectangle, so the
        // rectangle is shifted by the difference and keeps its size. With the origin at (108, 130)
        // and an event of (208, 180), the shift is (100, 50), and a left edge of 100 becomes 200.
        // A window that wants the full screen keeps its stored rectangle.
        if (!WantsFullScreen(*window)) {
          const POINT origin = ClientOrigin(*window);
          RECT& rect = window->windowRect;
          const LONG dx = event.window.data1 - origin.x;
          const LONG dy = event.window.data2 - origin.y;
          rect = RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
        }
        break;
      default:
        break;
    }
  }
  // Closing the last window also queues SDL_QUIT; WM_CLOSE already said it.
  SDL_FlushEvent(SDL_QUIT);
  ActivateWindow(active);
}

// The message is made from the window's state and never queued. Nothing is cleared here, so the
// same window is found again until BeginPaint resets its update region, even when the caller asked
// for removal.
std::optional<MSG> PaintMessage(HWND window, UINT filterMin, UINT filterMax) {
  for (const auto& [handle, candidate] : UserInterface::Instance().windows) {
    const bool needsPaint = candidate->update && (candidate->style & WS_VISIBLE) != 0;
    if (needsPaint && PassesFilter(handle, WM_PAINT, window, filterMin, filterMax)) {
      return MSG{handle, WM_PAINT, 0, 0, timeGetTime(), POINT{0, 0}};
    }
  }
  return std::nullopt;
}

}  // namespace
}  // namespace platform

BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (message == nullptr) {
    return FALSE;
  }
  // Before SDL's video is running there are no display events to take, but posted messages still
  // work.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    platform::TakeDisplayEvents();
  }
  std::optional<MSG> next =
      platform::TakeQueued(window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
  if (!next) {
    next = platform::PaintMessage(window, filterMin, filterMax);
  }
  if (!next) {
    return FALSE;
  }
  *message = *next;
  return TRUE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window passes the check, since it addresses the thread.
  if (window != nullptr && platform::FindWindow(window) == nullptr) {
    return FALSE;
  }
  platform::Enqueue(window, message, wParam, lParam);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  platform::Enqueue(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const platform::Window* target = platform::FindWindow(window);
  return target != nullptr ? target->procedure(window, message, wParam, lParam) : 0;
}

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr) {
    return 0;
  }
  return SendMessageA(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG*) { return FALSE; }
