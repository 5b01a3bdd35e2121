// Internal to the platform: the calling thread's queue of posted messages.
#pragma once

#include <optional>

#include "platform/win_messages.h"

namespace platform {

void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The oldest message that passes the filter of PeekMessage.
std::optional<MSG> TakeQueued(HWND window, UINT filterMin, UINT filterMax, bool remove);

void DiscardQueuedFor(HWND window);

// Whether a message for `messageWindow` passes PeekMessage's window and range
// filter.
bool PassesFilter(HWND messageWindow, UINT message, HWND window, UINT filterMin, UINT filterMax);

}  // namespace platform
