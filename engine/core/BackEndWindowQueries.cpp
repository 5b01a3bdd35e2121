#include "engine/core/BackEndWindowQueries.h"

#include "platform/win_user.h"

RECT ClientAreaOf(HWND window) {
  RECT client{0, 0, 0, 0};
  if (window != nullptr) GetClientRect(window, &client);
  return client;
}

RECT ClientScreenAreaOf(HWND window) {
  const RECT client = ClientAreaOf(window);
  POINT topLeft{client.left, client.top};
  POINT bottomRight{client.right, client.bottom};
  if (window != nullptr) {
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
  }
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

bool BackEndColorDepthSupported(int depth) { return depth == 32; }
