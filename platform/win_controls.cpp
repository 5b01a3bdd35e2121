// Child windows, the "BUTTON" and "EDIT" classes, and the key and mouse
// events of windows with children turned into messages.
#include "platform/win_controls.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/gdi_drawing.h"
#include "platform/message_queue.h"
#include "platform/text_fonts.h"
#include "platform/ui_test_seam.h"
#include "platform/win_gdi.h"
#include "platform/win_text.h"

namespace platform {
namespace {

constexpr int kCheckBoxSize = 13;
constexpr int kScrollBarWidth = 16;
constexpr int kMinimumThumb = 8;
constexpr int kWheelLines = 3;

// What a control keeps beyond its Window entry. Buttons use the two flags; edit boxes use `lines`,
// their text split up, and `topLine`, the index of the first line shown.
struct ControlState {
  bool checked = false;
  bool pressed = false;
  int topLine = 0;
  std::vector<std::string> lines;
};

std::map<HWND, ControlState>& States() {
  static std::map<HWND, ControlState> states;
  return states;
}

// Creates a default state the first time a control is asked about; ForgetControl removes it again.
ControlState& StateOf(HWND control) { return States()[control]; }

// The button that took the last left press. Until the release, PostMouse sends it the mouse
// messages even when the pointer is outside it.
HWND& Capture() {
  static HWND capture = nullptr;
  return capture;
}

// Updated by PostKey as key events leave SDL's queue, and read by GetKeyState.
bool& ShiftHeld() {
  static bool held = false;
  return held;
}

// The button's kind is in the low four bits of its style; the other bits must be masked off before
// comparing.
DWORD ButtonType(const Window& window) { return window.style & 0xF; }

// The halves are signed: a captured button sees negative coordinates when the pointer is left of
// or above it, so 0xFFFB has to read as -5.
POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam))),
               static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

bool Inside(const Window& window, POINT point) {
  const SIZE size = ClientSize(window);
  return point.x >= 0 && point.y >= 0 && point.x < size.cx && point.y < size.cy;
}

void Repaint(HWND handle) { InvalidateRect(handle, nullptr, TRUE); }

// A label's text without its "&" marks, and where the underlined letter is.
std::string LabelText(const std::string& text, std::size_t& underlined) {
  std::string shown;
  underlined = std::string::npos;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A mark is dropped and the character after it kept: "Save &As" shows "Save As" with index 5
    // underlined, and "R&&D" shows "R&D" with none. A "&" at the very end has nothing to mark and
    // is shown. With several marks the last one wins.
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&') underlined = shown.size();
    }
    shown += text[i];
  }
  return shown;
}

void DrawLabel(Window& window, HDC dc, int x, int y, const std::string& text, const RECT& clip) {
  std::size_t underlined = 0;
  const std::string shown = LabelText(text, underlined);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextLine(window, nullptr, x, y, shown, clip);
  if (underlined != std::string::npos) {
    // The line starts after the measured width of the text before the letter and lies in the
    // bottom pixel row of the character cell.
    const int left = x + TextWidth(nullptr, shown.substr(0, underlined));
    const int width = TextWidth(nullptr, shown.substr(underlined, 1));
    const int line = y + CellHeight(nullptr) - 1;
    FillClientRect(window, RECT{left, line, left + width, line + 1}, GetSysColor(COLOR_BTNTEXT));
  }
}

// Draws every other pixel along each edge, which gives the dotted focus outline.
void DrawFocusRect(Window& window, RECT rect) {
  for (int x = rect.left; x < rect.right; x += 2) {
    FillClientRect(window, RECT{x, rect.top, x + 1, rect.top + 1}, 0);
    FillClientRect(window, RECT{x, rect.bottom - 1, x + 1, rect.bottom}, 0);
  }
  for (int y = rect.top; y < rect.bottom; y += 2) {
    FillClientRect(window, RECT{rect.left, y, rect.left + 1, y + 1}, 0);
    FillClientRect(window, RECT{rect.right - 1, y, rect.right, y + 1}, 0);
  }
}

void FrameRect(Window& window, RECT r, COLORREF color) {
  FillClientRect(window, RECT{r.left, r.top, r.right, r.top + 1}, color);
  FillClientRect(window, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
  FillClientRect(window, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
  FillClientRect(window, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

void PaintPushButton(HWND handle, Window& window, HDC dc) {
  const ControlState& state = StateOf(handle);
  const SIZE size = ClientSize(window);
  RECT face{0, 0, size.cx, size.cy};
  FillClientRect(window, face, GetSysColor(COLOR_BTNFACE));
  const bool isDefault = ButtonType(window) == BS_DEFPUSHBUTTON;
  if (isDefault) {
    FrameRect(window, face, GetSysColor(COLOR_3DDKSHADOW));
    // The dark outline of a default button takes one pixel on each side, so the edge is drawn
    // inside it.
    face = RECT{1, 1, size.cx - 1, size.cy - 1};
  }
  if (state.pressed) {
    FrameRect(window, face, GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawEdge(dc, &face, EDGE_RAISED, BF_RECT);
  }
  std::size_t underlined = 0;
  const int width = TextWidth(nullptr, LabelText(window.text, underlined));
  // Moving the label one pixel right and down makes the button look pushed in.
  const int shift = state.pressed ? 1 : 0;
  const int x = (size.cx - width) / 2 + shift;
  const int y = (size.cy - CellHeight(nullptr)) / 2 + shift;
  DrawLabel(window, dc, x, y, window.text, RECT{2, 2, size.cx - 2, size.cy - 2});
  if (UserInterface::Instance().focus == handle) DrawFocusRect(window, RECT{4, 4, size.cx - 4, size.cy - 4});
}

void PaintCheckBox(HWND handle, Window& window, HDC dc) {
  const ControlState& state = StateOf(handle);
  const SIZE size = ClientSize(window);
  FillClientRect(window, RECT{0, 0, size.cx, size.cy}, GetSysColor(COLOR_BTNFACE));
  const int top = (size.cy - kCheckBoxSize) / 2;
  RECT box{0, top, kCheckBoxSize, top + kCheckBoxSize};
  FillClientRect(window, box, GetSysColor(COLOR_WINDOW));
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  if (state.checked) {
    // The classic tick: three pixels thick, down and then up.
    for (int i = 0; i < 7; ++i) {
      const int x = 3 + i;
      // Relative to the box, the tick's top pixels lie in rows 5, 6, 7 and then 6, 5, 4, 3, each
      // drawn three rows high.
      const int y = top + (i < 3 ? 5 + i : 9 - i);
      FillClientRect(window, RECT{x, y, x + 1, y + 3}, GetSysColor(COLOR_WINDOWTEXT));
    }
  }
  const int textX = kCheckBoxSize + 4;
  const int textY = (size.cy - CellHeight(nullptr)) / 2;
  DrawLabel(window, dc, textX, textY, window.text, RECT{textX, 0, size.cx, size.cy});
  if (UserInterface::Instance().focus == handle) {
    std::size_t underlined = 0;
    const int width = TextWidth(nullptr, LabelText(window.text, underlined));
    // The outline surrounds the label only, and stops at the control's right edge if the label is
    // longer.
    DrawFocusRect(window, RECT{textX - 1, textY, std::min<LONG>(textX + width + 1, size.cx), textY + CellHeight(nullptr)});
  }
}

// The path shared by a mouse click and BM_CLICK. The check mark flips before the parent hears of
// it, so a handler that asks for BM_GETCHECK gets the new state. The send comes last: nothing here
// uses `window` after the parent's handler, which may destroy the button.
void ClickButton(HWND handle, Window& window) {
  if (ButtonType(window) == BS_AUTOCHECKBOX) StateOf(handle).checked = !StateOf(handle).checked;
  Repaint(handle);
  SendMessageA(window.parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(window.controlId), BN_CLICKED),
               reinterpret_cast<LPARAM>(handle));
}

// A press captures the mouse and draws the button down, moves redraw it as the pointer leaves and
// returns, and a release inside it counts as the click. Check boxes take the same path and differ
// in painting and in flipping their mark.
LRESULT CALLBACK ButtonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindWindow(handle);
  if (window == nullptr) return 0;
  ControlState& state = StateOf(handle);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(handle, &paint);
      if (ButtonType(*window) == BS_AUTOCHECKBOX) {
        PaintCheckBox(handle, *window, dc);
      } else {
        PaintPushButton(handle, *window, dc);
      }
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      Capture() = handle;
      state.pressed = true;
      SetFocus(handle);
      Repaint(handle);
      return 0;
    case WM_MOUSEMOVE:
      // Acts only when the pointer crosses the button's edge, so other moves cause no repaint.
      if (Capture() == handle && state.pressed != Inside(*window, PointOf(lParam))) {
        state.pressed = !state.pressed;
        Repaint(handle);
      }
      return 0;
    case WM_LBUTTONUP:
      // A release whose press began elsewhere is not a click on this button.
      if (Capture() != handle) return 0;
      // Capture and pressed state are cleared before ClickButton, because the parent's handler
      // runs inside that call and should find the press finished.
      Capture() = nullptr;
      state.pressed = false;
      Repaint(handle);
      // Letting go outside the button cancels the click.
      if (Inside(*window, PointOf(lParam))) ClickButton(handle, *window);
      return 0;
    case BM_CLICK:
      ClickButton(handle, *window);
      return 0;
    case WM_SETTEXT:
      window->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      Repaint(handle);
      return TRUE;
    case BM_GETCHECK:
      return state.checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      // Values other than BST_CHECKED clear the mark.
      state.checked = wParam == BST_CHECKED;
      Repaint(handle);
      return 0;
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

// How many whole lines fit between the one-pixel margins at top and bottom: a height of 102 with
// 13-pixel cells gives 100 / 13 = 7. The result is at least 1, so paging moves even in a tiny box.
int VisibleLines(const Window& window) {
  const int lineHeight = std::max(1, CellHeight(nullptr));
  return std::max(1, (ClientSize(window).cy - 2) / lineHeight);
}

// The furthest the text can scroll while still filling the box: 20 lines with 7 visible give 13.
// Text that fits gives 0.
int LastTopLine(const Window& window, const ControlState& state) {
  return std::max(0, static_cast<int>(state.lines.size()) - VisibleLines(window));
}

// Every scroll goes through here, which keeps `topLine` between 0 and LastTopLine. The sum is made
// in 64 bits because EM_LINESCROLL can pass any 32-bit distance.
void ScrollEdit(HWND handle, const Window& window, long long lines) {
  ControlState& state = StateOf(handle);
  const long long top = std::clamp<long long>(state.topLine + lines, 0, LastTopLine(window, state));
  if (top != state.topLine) {
    state.topLine = static_cast<int>(top);
    Repaint(handle);
  }
}

// Breaks only at "\r\n"; a lone "\n" stays inside its line. The rest after the last break is added
// even when empty, so "a\r\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

bool HasScrollBar(const Window& window) { return (window.style & WS_VSCROLL) != 0; }

// The scroll bar's track between its arrows, and the thumb in it.
struct ScrollGeometry {
  RECT up, down, thumb;
};

// Works out the bar from the client size and scroll position. Painting and clicking both use it,
// so the parts hit are the parts drawn. With a 70-pixel track, 20 lines and 7 visible, the thumb
// is 70 * 7 / 20 = 24 high. At the last top line, 13, it starts 46 pixels down and ends exactly at
// the lower arrow.
ScrollGeometry ScrollBarOf(const Window& window, const ControlState& state) {
  const SIZE size = ClientSize(window);
  const int left = size.cx - 1 - kScrollBarWidth;
  const int top = 1;
  const int bottom = size.cy - 1;
  const RECT up{left, top, left + kScrollBarWidth, top + kScrollBarWidth};
  const RECT down{left, bottom - kScrollBarWidth, left + kScrollBarWidth, bottom};
  // A box too short for both arrows would give a negative track, so it counts as 0.
  const int track = std::max(0, static_cast<int>(down.top - up.bottom));
  const int total = std::max<int>(1, static_cast<int>(state.lines.size()));
  const int visible = std::min(total, VisibleLines(window));
  // The outer `min` wins over the minimum height, so the thumb does not outgrow a very short
  // track.
  const int thumbHeight = std::min(track, std::max(kMinimumThumb, track * visible / total));
  const int last = LastTopLine(window, state);
  // When all the text fits, `last` is 0; the thumb then stays at the top and the division is
  // skipped.
  const int thumbTop = up.bottom + (last == 0 ? 0 : (track - thumbHeight) * state.topLine / last);
  return ScrollGeometry{up, down, RECT{left, thumbTop, left + kScrollBarWidth, thumbTop + thumbHeight}};
}

void DrawArrow(Window& window, const RECT& box, bool pointsUp) {
  const int middle = (box.left + box.right) / 2;
  const int tip = (box.top + box.bottom) / 2 + (pointsUp ? -2 : 2);
  for (int row = 0; row < 4; ++row) {
    const int y = pointsUp ? tip + row : tip - row;
    // The rows are 1, 3, 5 and 7 pixels wide, counted from the tip.
    FillClientRect(window, RECT{middle - row, y, middle + row + 1, y + 1}, GetSysColor(COLOR_BTNTEXT));
  }
}

void PaintEdit(HWND handle, Window& window, HDC dc) {
  const ControlState& state = StateOf(handle);
  const SIZE size = ClientSize(window);
  COLORREF background = GetSysColor(COLOR_WINDOW);
  // A read-only box asks its parent for a background brush while painting. If no colour comes back
  // for that brush, the ordinary window colour stays.
  if ((window.style & ES_READONLY) != 0) {
    const auto brush = reinterpret_cast<HGDIOBJ>(
        SendMessageA(window.parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(handle)));
    background = BrushColor(brush).value_or(background);
  }
  FillClientRect(window, RECT{0, 0, size.cx, size.cy}, background);
  if ((window.style & WS_BORDER) != 0) FrameRect(window, RECT{0, 0, size.cx, size.cy}, GetSysColor(COLOR_WINDOWTEXT));
  // The text is clipped short of the scroll bar, so long lines do not run under it.
  const int textRight = HasScrollBar(window) ? size.cx - 1 - kScrollBarWidth : size.cx - 1;
  const RECT textArea{1, 1, textRight, size.cy - 1};
  const int lineHeight = CellHeight(nullptr);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // Stops at the bottom of the box or at the end of the text, whichever comes first.
  for (int i = 0; i < VisibleLines(window) && state.topLine + i < static_cast<int>(state.lines.size()); ++i) {
    DrawTextLine(window, nullptr, 3, 1 + i * lineHeight, state.lines[static_cast<std::size_t>(state.topLine + i)], textArea);
  }
  if (!HasScrollBar(window)) return;
  ScrollGeometry bar = ScrollBarOf(window, state);
  // The track is filled first because the arrows and thumb are drawn on top of it.
  FillClientRect(window, RECT{bar.up.left, bar.up.bottom, bar.up.right, bar.down.top}, GetSysColor(COLOR_BTNHIGHLIGHT));
  for (RECT* box : {&bar.up, &bar.down, &bar.thumb}) {
    FillClientRect(window, *box, GetSysColor(COLOR_BTNFACE));
    DrawEdge(dc, box, EDGE_RAISED, BF_RECT);
  }
  DrawArrow(window, bar.up, true);
  DrawArrow(window, bar.down, false);
}

void ClickScrollBar(HWND handle, const Window& window, POINT point) {
  const ControlState& state = StateOf(handle);
  const ScrollGeometry bar = ScrollBarOf(window, state);
  // Left of the bar is the text, where a click does not scroll.
  if (point.x < bar.up.left) return;
  const int page = VisibleLines(window);
  if (point.y < bar.up.bottom) {
    ScrollEdit(handle, window, -1);
  } else if (point.y >= bar.down.top) {
    ScrollEdit(handle, window, 1);
  } else if (point.y < bar.thumb.top) {
    ScrollEdit(handle, window, -page);
  } else if (point.y >= bar.thumb.bottom) {
    ScrollEdit(handle, window, page);
  }
}

void EditKey(HWND handle, const Window& window, int key) {
  const int page = VisibleLines(window);
  // The number of lines is at least as far as the text can scroll, so Home and End move by it and
  // leave ScrollEdit to stop at the limit.
  const long long everything = static_cast<long long>(StateOf(handle).lines.size());
  switch (key) {
    case VK_UP: ScrollEdit(handle, window, -1); break;
    case VK_DOWN: ScrollEdit(handle, window, 1); break;
    case VK_PRIOR: ScrollEdit(handle, window, -page); break;
    case VK_NEXT: ScrollEdit(handle, window, page); break;
    case VK_HOME: ScrollEdit(handle, window, -everything); break;
    case VK_END: ScrollEdit(handle, window, everything); break;
    default: break;
  }
}

// Shows and scrolls text; the keys it handles move the view and do not change the text, which is
// replaced through WM_SETTEXT. Keys, wheel, scroll bar and EM_LINESCROLL all end in ScrollEdit.
LRESULT CALLBACK EditProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindWindow(handle);
  if (window == nullptr) return 0;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(handle, &paint);
      PaintEdit(handle, *window, dc);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_SETTEXT:
      window->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
      StateOf(handle).lines = SplitLines(window->text);
      StateOf(handle).topLine = 0;
      Repaint(handle);
      return TRUE;
    case EM_LINESCROLL:
      // Narrowing to LONG first restores the sign of a negative distance, which scrolls up.
      ScrollEdit(handle, *window, static_cast<long long>(static_cast<LONG>(lParam)));
      return TRUE;
    case WM_KEYDOWN:
      EditKey(handle, *window, static_cast<int>(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      // Turning the wheel up gives a positive delta but must lower the top line: 120 becomes -120
      // / 120 * 3 = -3. The division comes first, so less than a full notch scrolls nothing.
      ScrollEdit(handle, *window, -static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * kWheelLines);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(handle);
      if (HasScrollBar(*window)) ClickScrollBar(handle, *window, PointOf(lParam));
      return 0;
    default:
      return DefWindowProcA(handle, message, wParam, lParam);
  }
}

// Called for each child window created. `emplace` leaves a name that is already there alone, so
// repeating it changes nothing.
void RegisterSystemClasses() {
  auto& classes = UserInterface::Instance().classes;
  classes.emplace("BUTTON", WindowClass{0, &ButtonProc, nullptr});
  classes.emplace("EDIT", WindowClass{0, &EditProc, nullptr});
}

// Answers 0 for keys with no counterpart here. SDL names letter keys by their lower-case
// characters and Windows by upper-case ones, so SDLK_c becomes 'C'.
int VirtualKeyOf(SDL_Keycode key) {
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
    default: return key >= SDLK_a && key <= SDLK_z ? static_cast<int>(key - SDLK_a + 'A') : 0;
  }
}

// False for a null or destroyed handle too, so callers can pass the focus or capture without
// checking it first.
bool BelongsTo(HWND handle, HWND topLevel) {
  Window* window = FindWindow(handle);
  return window != nullptr && FindWindow(topLevel) == &TopLevelOf(*window);
}

void PostKey(HWND topLevel, const SDL_KeyboardEvent& key) {
  const int virtualKey = VirtualKeyOf(key.keysym.sym);
  if (virtualKey == VK_SHIFT) ShiftHeld() = key.type == SDL_KEYDOWN;
  if (virtualKey == 0) return;
  const HWND focus = UserInterface::Instance().focus;
  // Keys go to the focused control if it lies in this window, and otherwise to the window itself.
  const HWND target = BelongsTo(focus, topLevel) ? focus : topLevel;
  Enqueue(target, key.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey), 0);
}

// Sends the message to the capturing button, or else to what lies under the point, in that
// window's own coordinates. The target exists because TakeControlEvent has checked `topLevel`.
// With a button at x = 100 and the pointer at 95, the -5 travels as the word 0xFFFB and PointOf
// reads it back as -5.
void PostMouse(HWND topLevel, UINT message, POINT point, WPARAM wParam) {
  const HWND capture = Capture();
  const HWND target = capture != nullptr && BelongsTo(capture, topLevel) ? capture : WindowAtPoint(topLevel, point);
  const POINT offset = OffsetInTopLevel(*FindWindow(target));
  Enqueue(target, message, wParam,
          MAKELPARAM(static_cast<WORD>(point.x - offset.x), static_cast<WORD>(point.y - offset.y)));
}

// Takes the event when its window has children; the rest stay queued.
int TakeControlEvent(void*, SDL_Event* event) {
  Uint32 windowId = 0;
  switch (event->type) {
    case SDL_KEYDOWN: case SDL_KEYUP: windowId = event->key.windowID; break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: windowId = event->button.windowID; break;
    case SDL_MOUSEMOTION: windowId = event->motion.windowID; break;
    case SDL_MOUSEWHEEL: windowId = event->wheel.windowID; break;
    // For SDL's event filter, 1 keeps an event in the queue and 0 removes it.
    default: return 1;
  }
  const HWND topLevel = WindowOfSdlId(windowId);
  Window* window = FindWindow(topLevel);
  if (window == nullptr || !HasChildren(topLevel)) return 1;
  // Input for a disabled window is removed without a message, so it does not turn up once the
  // window is enabled again.
  if (window->disabled) return 0;
  int mouseX = 0;
  int mouseY = 0;
  switch (event->type) {
    case SDL_KEYDOWN: case SDL_KEYUP:
      PostKey(topLevel, event->key);
      break;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
      // Other buttons send nothing, but their events still leave the queue.
      if (event->button.button == SDL_BUTTON_LEFT) {
        PostMouse(topLevel, event->type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                  POINT{event->button.x, event->button.y}, 0);
      }
      break;
    case SDL_MOUSEMOTION:
      PostMouse(topLevel, WM_MOUSEMOVE, POINT{event->motion.x, event->motion.y}, 0);
      break;
    default:
      // The position is taken from the mouse as it is now, not from the event, which is why
      // InjectWheel moves the pointer before it pushes one.
      SDL_GetMouseState(&mouseX, &mouseY);
      PostMouse(topLevel, WM_MOUSEWHEEL, POINT{mouseX, mouseY},
                MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(event->wheel.y * WHEEL_DELTA))));
      break;
  }
  return 0;
}

}  // namespace

// Creates a control inside `parent` with x and y in the parent's client coordinates. As in
// Windows, the menu argument carries the control's id. Answers null for an unknown class or
// parent, or when WM_CREATE is refused.
HWND CreateChildWindow(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                       int height, HWND parent, HMENU menu) {
  UserInterface& ui = UserInterface::Instance();
  RegisterSystemClasses();
  const auto found = ui.classes.find(className);
  if (found == ui.classes.end() || FindWindow(parent) == nullptr) return nullptr;
  auto window = std::make_unique<Window>(Window{
      .procedure = found->second.procedure,
      .classStyle = found->second.style,
      .sdl = nullptr,
      .style = style,
      .exStyle = exStyle,
      .windowRect = RECT{x, y, x + width, y + height},
      .menu = nullptr,
      .update = std::nullopt,
      .deviceContext = {},
      .parent = parent,
      .controlId = static_cast<int>(reinterpret_cast<std::uintptr_t>(menu)),
      .background = found->second.background,
      .text = windowName != nullptr ? windowName : "",
  });
  const HWND handle = ui.NewHandle();
  // The window must be in the table before a message is sent, because the control procedures look
  // it up by handle and do nothing if it is missing.
  Window& created = *ui.windows.emplace(handle, std::move(window)).first->second;
  // Storing the text is not enough for an edit box: WM_SETTEXT also splits it into the lines that
  // are painted.
  if (created.procedure == &EditProc) SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(created.text.c_str()));
  // An answer of -1 to WM_CREATE refuses the window, so it is taken down again.
  if (SendMessageA(handle, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) InvalidateClient(created, nullptr, true);
  return handle;
}

// Runs TakeControlEvent over the events now in SDL's queue and drops those it handled.
void TakeControlInput() { SDL_FilterEvents(&TakeControlEvent, nullptr); }

// Looks at the visible direct children and answers `topLevel` if none holds the point. The loop
// does not stop at a hit, so where children overlap the one created last wins. Right and bottom
// edges lie outside, so children that touch do not share a pixel.
HWND WindowAtPoint(HWND topLevel, POINT point) {
  HWND hit = topLevel;
  for (const auto& [handle, window] : UserInterface::Instance().windows) {
    if (window->parent != topLevel || (window->style & WS_VISIBLE) == 0) continue;
    const RECT& r = window->windowRect;
    if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom) hit = handle;
  }
  return hit;
}

// Searches through VirtualKeyOf itself, so the two directions agree. Keys that share a virtual key
// come back as one of them: VK_SHIFT gives the left Shift and VK_RETURN the main Enter key.
SDL_Keycode KeycodeOf(int virtualKey) {
  for (SDL_Keycode key : {SDLK_TAB, SDLK_RETURN, SDLK_ESCAPE, SDLK_SPACE, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_END,
                          SDLK_HOME, SDLK_UP, SDLK_DOWN, SDLK_LSHIFT}) {
    if (VirtualKeyOf(key) == virtualKey) return key;
  }
  return virtualKey >= 'A' && virtualKey <= 'Z' ? static_cast<SDL_Keycode>(SDLK_a + (virtualKey - 'A')) : SDLK_UNKNOWN;
}

// Answers 0 for an unknown handle and for a child window, which has no SDL window of its own.
Uint32 SdlIdOf(HWND topLevel) {
  const Window* window = FindWindow(topLevel);
  return window != nullptr && window->sdl != nullptr ? SDL_GetWindowID(window->sdl) : 0;
}

// The event goes through SDL's own queue, so it takes the same way to the program as a real key
// press.
void InjectKey(HWND topLevel, int virtualKey, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.windowID = SdlIdOf(topLevel);
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = KeycodeOf(virtualKey);
  SDL_PushEvent(&event);
}

// Pushes the press and then the release at the same point, since a button needs both to count a
// click.
void InjectClick(HWND topLevel, POINT point) {
  for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SdlIdOf(topLevel);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = point.x;
    event.button.y = point.y;
    SDL_PushEvent(&event);
  }
}

void InjectWheel(HWND topLevel, POINT point, int notches) {
  SDL_WarpMouseInWindow(FindWindow(topLevel) != nullptr ? FindWindow(topLevel)->sdl : nullptr, point.x, point.y);
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.windowID = SdlIdOf(topLevel);
  event.wheel.y = notches;
  SDL_PushEvent(&event);
}

// A child is drawn on its top-level window's surface, so the point is moved by the child's offset
// before the pixel is read. An unknown window or a point outside the surface gives 0, the same
// value as black.
COLORREF ClientPixel(HWND handle, POINT point) {
  Window* window = FindWindow(handle);
  if (window == nullptr) return 0;
  SDL_Surface* surface = SDL_GetWindowSurface(TopLevelOf(*window).sdl);
  const POINT offset = OffsetInTopLevel(*window);
  const int x = point.x + offset.x;
  const int y = point.y + offset.y;
  if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
  Uint32 value = 0;
  // SDL asks for a surface to be locked while its pixels are accessed directly.
  SDL_LockSurface(surface);
  // Rows are `pitch` bytes apart, which can be more than width times pixel size. Copying just the
  // pixel's own bytes leaves the rest of `value` at 0.
  std::memcpy(&value, static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel,
              surface->format->BytesPerPixel);
  SDL_UnlockSurface(surface);
  Uint8 r, g, b;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return RGB(r, g, b);
}

std::string WindowText(HWND handle) {
  const Window* window = FindWindow(handle);
  return window != nullptr ? window->text : std::string();
}

int FirstVisibleLine(HWND edit) {
  // Uses `find` and not StateOf, so that asking about a window does not create a state for it.
  const auto found = States().find(edit);
  return found != States().end() ? found->second.topLine : 0;
}

// Drops what is kept outside the window table. Giving up the capture matters for a button
// destroyed between press and release.
void ForgetControl(HWND handle) {
  States().erase(handle);
  if (Capture() == handle) Capture() = nullptr;
}

}  // namespace platform

using platform::FindWindow;
using platform::UserInterface;
using platform::Window;

// If several children share an id, the one created first is returned.
HWND GetDlgItem(HWND dialog, int id) {
  for (const auto& [handle, window] : UserInterface::Instance().windows) {
    if (window->parent == dialog && window->controlId == id) return handle;
  }
  return nullptr;
}

// Answers 0 for a top-level window, which has no control id.
int GetDlgCtrlID(HWND control) {
  const Window* window = FindWindow(control);
  return window != nullptr && window->parent != nullptr ? window->controlId : 0;
}

HWND GetParent(HWND handle) {
  const Window* window = FindWindow(handle);
  return window != nullptr ? window->parent : nullptr;
}

HWND GetFocus() { return UserInterface::Instance().focus; }

// Shift is the one key tracked. The high bit makes the short negative, so callers can test for a
// value below 0.
short GetKeyState(int virtualKey) {
  return virtualKey == VK_SHIFT && platform::ShiftHeld() ? static_cast<short>(0x8000) : 0;
}

LONG_PTR GetWindowLongPtrA(HWND handle, int index) {
  const Window* window = FindWindow(handle);
  return window != nullptr && index == GWLP_WNDPROC ? reinterpret_cast<LONG_PTR>(window->procedure) : 0;
}

// Replaces the window's procedure and answers the old one, which the new procedure can pass to
// CallWindowProcA for messages it does not handle. Other indexes and a null procedure change
// nothing and give 0.
LONG_PTR SetWindowLongPtrA(HWND handle, int index, LONG_PTR newLong) {
  Window* window = FindWindow(handle);
  if (window == nullptr || index != GWLP_WNDPROC || newLong == 0) return 0;
  const LONG_PTR previous = reinterpret_cast<LONG_PTR>(window->procedure);
  window->procedure = reinterpret_cast<WNDPROC>(newLong);
  return previous;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

BOOL SetWindowTextA(HWND handle, LPCSTR text) {
  Window* window = FindWindow(handle);
  if (window == nullptr) return FALSE;
  // A control gets its text through its own procedure, so that an edit box splits its lines anew
  // and a button repaints. A top-level window's text is its title and goes straight to SDL.
  if (window->parent != nullptr) {
    return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
  }
  window->text = text != nullptr ? text : "";
  SDL_SetWindowTitle(window->sdl, window->text.c_str());
  return TRUE;
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
  if (rect == nullptr) return FALSE;
  if (handle == platform::DesktopHandle()) return GetClientRect(handle, rect);
  const Window* window = FindWindow(handle);
  if (window == nullptr) return FALSE;
  if (window->parent == nullptr) {
    *rect = window->windowRect;
    return TRUE;
  }
  // A child's `windowRect` is relative to its parent, so its place on the screen is worked out
  // from its client origin and size.
  const POINT origin = platform::ClientOrigin(*window);
  const SIZE size = platform::ClientSize(*window);
  *rect = RECT{origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  return TRUE;
}
