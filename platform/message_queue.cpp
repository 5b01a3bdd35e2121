// The posted messages of each thread, oldest first.
#include "platform/message_queue.h"

#include <algorithm>
#include <deque>

#include "platform/clock.h"

namespace platform {
namespace {

// Keeps posted messages in one queue per thread: Enqueue appends at the back and TakeQueued
// searches from the front. Being thread_local, the queue needs no lock, but a message can be taken
// only by the thread that enqueued it.
thread_local std::deque<MSG> queue;

}  // namespace

void Enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  queue.push_back(MSG{window, message, wParam, lParam, timeGetTime(), POINT{0, 0}});
}

bool PassesFilter(HWND messageWindow, UINT message, HWND window, UINT filterMin, UINT filterMax) {
  // Only 0 and 0 together lift the range test; 0 and 5 let messages 0 to 5 through.
  const bool anyMessage = filterMin == 0 && filterMax == 0;
  const bool inRange = anyMessage || (message >= filterMin && message <= filterMax);
  return inRange && (window == nullptr || window == messageWindow);
}

std::optional<MSG> TakeQueued(HWND window, UINT filterMin, UINT filterMax, bool remove) {
  const auto found = std::ranges::find_if(queue, [&](const MSG& queued) {
    return PassesFilter(queued.hwnd, queued.message, window, filterMin, filterMax);
  });
  if (found == queue.end()) {
    return std::nullopt;
  }
  // Copied first, because erase invalidates the iterator.
  const MSG message = *found;
  if (remove) {
    queue.erase(found);
  }
  return message;
}

void DiscardQueuedFor(HWND window) {
  std::erase_if(queue, [window](const MSG& queued) { return queued.hwnd == window; });
}

}  // namespace platform
