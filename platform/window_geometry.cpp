// Window frames and rectangles: how a style's frame turns a window rectangle
// into a client area, and where a full-screen frame appears.
#include <algorithm>

#include "platform/user_interface.h"
#include "platform/window_state.h"

namespace platform {
namespace {

// Turns style bits into frame thicknesses, and those into client sizes and origins, using the
// stored window state without asking SDL. FrameInsets is the shared step: ClientSize and
// ClientOrigin take its insets off the window rectangle while AdjustWindowRectEx adds them, so the
// two directions cancel out. Child windows skip the frame, and their places add up through the
// chain of parents.
constexpr LONG kSizingFrame = 4;
constexpr LONG kFixedFrame = 3;
constexpr LONG kBorder = 1;
constexpr LONG kCaption = 19;
constexpr LONG kMenuBar = 19;

// The first match wins and widths do not add up: a style with both WS_THICKFRAME and WS_DLGFRAME
// gets 4, not 7.
LONG FrameWidth(DWORD style) {
  if ((style & WS_THICKFRAME) != 0) {
    return kSizingFrame;
  }
  if ((style & WS_DLGFRAME) != 0) {
    return kFixedFrame;
  }
  return (style & WS_BORDER) != 0 ? kBorder : 0;
}

}  // namespace

RECT FrameInsets(DWORD style, bool menu) {
  const LONG frame = FrameWidth(style);
  // WS_CAPTION is two bits and both must be set; WS_DLGFRAME alone gives a fixed frame without a
  // caption. WS_OVERLAPPEDWINDOW with a menu yields the insets 4, 42, 4, 4.
  const LONG caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
  const LONG menuBar = menu ? kMenuBar : 0;
  return RECT{frame, frame + caption + menuBar, frame, frame};
}

bool WantsFullScreen(const Window& window) {
  return (window.style & WS_POPUP) != 0 && (window.exStyle & WS_EX_TOPMOST) != 0;
}

SIZE ClientSize(const Window& window) {
  if (window.parent != nullptr) {
    return SIZE{window.windowRect.right - window.windowRect.left, window.windowRect.bottom - window.windowRect.top};
  }
  if (WantsFullScreen(window)) {
    return SIZE{kFullScreenWidth, kFullScreenHeight};
  }
  const RECT insets = FrameInsets(window.style, window.menu != nullptr);
  const RECT& outer = window.windowRect;
  // A window rectangle smaller than its own frame gives a client size of 0, never a negative one.
  return SIZE{std::max<LONG>(0, outer.right - outer.left - insets.left - insets.right),
              std::max<LONG>(0, outer.bottom - outer.top - insets.top - insets.bottom)};
}

POINT ClientOrigin(const Window& window) {
  if (window.parent != nullptr) {
    const Window* parent = FindWindow(window.parent);
    const POINT parentOrigin = parent != nullptr ? ClientOrigin(*parent) : POINT{0, 0};
    // A child's rectangle is relative to its parent's client area, so the recursion adds one
    // offset per level until it reaches a window without a parent.
    return POINT{parentOrigin.x + window.windowRect.left, parentOrigin.y + window.windowRect.top};
  }
  if (WantsFullScreen(window)) {
    return POINT{0, 0};
  }
  const RECT insets = FrameInsets(window.style, window.menu != nullptr);
  return POINT{window.windowRect.left + insets.left, window.windowRect.top + insets.top};
}

RECT ScaledCentredFrame(int frameWidth, int frameHeight, int screenWidth, int screenHeight) {
  if (frameWidth <= 0 || frameHeight <= 0) {
    return RECT{0, 0, 0, 0};
  }
  // Compares the two scale factors by cross-multiplying, in long long so that the products cannot
  // overflow int. A 640 x 480 frame on 1920 x 1080 gives 921600 against 691200, so the height
  // limits: the width is 691200 / 480 = 1440, and the frame spans 240 to 1680.
  const long long widthLimited = static_cast<long long>(screenWidth) * frameHeight;
  const long long heightLimited = static_cast<long long>(screenHeight) * frameWidth;
  int width = screenWidth;
  int height = screenHeight;
  if (widthLimited <= heightLimited) {
    height = static_cast<int>(widthLimited / frameWidth);
  } else {
    width = static_cast<int>(heightLimited / frameHeight);
  }
  const int left = (screenWidth - width) / 2;
  const int top = (screenHeight - height) / 2;
  return RECT{left, top, left + width, top + height};
}

Window& TopLevelOf(Window& window) {
  Window* parent = FindWindow(window.parent);
  return parent != nullptr ? TopLevelOf(*parent) : window;
}

// Unlike ClientOrigin, this leaves out the top-level window's own place and frame: a child at 10,
// 20 inside a child at 5, 5 answers 15, 25.
POINT OffsetInTopLevel(const Window& window) {
  const Window* parent = FindWindow(window.parent);
  if (parent == nullptr) {
    return POINT{0, 0};
  }
  const POINT above = OffsetInTopLevel(*parent);
  return POINT{above.x + window.windowRect.left, above.y + window.windowRect.top};
}

bool HasChildren(HWND handle) {
  for (const auto& [child, window] : UserInterface::Instance().windows) {
    if (window->parent == handle) {
      return true;
    }
  }
  return false;
}

}  // namespace platform

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD) {
  if (rect == nullptr) {
    return FALSE;
  }
  // With WS_OVERLAPPEDWINDOW and no menu, 0, 0, 640, 480 becomes -4, -23, 644, 484.
  const RECT insets = platform::FrameInsets(style, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}
