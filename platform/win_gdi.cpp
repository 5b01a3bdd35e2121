// Painting: the update region, device contexts and solid brushes. A device
// context's handle is its window's handle, since each window has exactly one.
#include "platform/win_gdi.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/gdi_drawing.h"
#include "platform/user_interface.h"
#include "platform/win_messages.h"
#include "platform/text_fonts.h"
#include "platform/win_region.h"

namespace platform {
namespace {

// Brush handles start at 0x20000 and go up by 4, so the first two are 0x20000 and 0x20004. The
// counter never goes back, so the handle of a deleted brush is not given to a later one.
struct Brushes {
  std::map<HGDIOBJ, COLORREF> colors;
  std::uintptr_t nextHandle = 0x20000;
};

Brushes& LiveBrushes() {
  static Brushes brushes;
  return brushes;
}

// This handle is not in the map of live brushes, so BrushColor has to test for it by value, and
// erasing from the map cannot remove it.
HGDIOBJ StockWhiteBrush() { return reinterpret_cast<HGDIOBJ>(0x2000); }


// Edges are half-open: 0 to 10 and 10 to 20 share nothing, since left and right both become 10 and
// the answer is false. The rectangle is narrowed even then, so a caller must not use it after
// false.
bool Intersect(RECT& rect, const RECT& limit) {
  rect.left = std::max(rect.left, limit.left);
  rect.top = std::max(rect.top, limit.top);
  rect.right = std::min(rect.right, limit.right);
  rect.bottom = std::min(rect.bottom, limit.bottom);
  return rect.left < rect.right && rect.top < rect.bottom;
}

// A negative width or height extends the rectangle to the left or up.
RECT NormalizedRect(int x, int y, int width, int height) {
  // With x = 50 and width = -20 the result runs from 30 to 50.
  return RECT{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width),
              std::max(y, y + height)};
}

}  // namespace

// Empty for a handle that is neither the stock brush, a system brush nor a live one; SelectObject
// relies on this to refuse unknown objects.
std::optional<COLORREF> BrushColor(HGDIOBJ brush) {
  if (brush == StockWhiteBrush()) {
    return RGB(255, 255, 255);
  }
  if (const std::optional<COLORREF> system = SystemBrushColor(brush)) {
    return system;
  }
  const auto& colors = LiveBrushes().colors;
  const auto found = colors.find(brush);
  return found != colors.end() ? std::optional(found->second) : std::nullopt;
}

Window* WindowOfContext(HDC deviceContext) {
  return FindWindow(reinterpret_cast<HWND>(deviceContext));
}

// Works in client coordinates. Without a clip just the client area limits the drawing; with the
// empty clip that BeginPaint sets when nothing was invalidated, no rectangle has a visible part.
bool VisiblePart(const Window& window, RECT& rect) {
  const SIZE size = ClientSize(window);
  return Intersect(rect, RECT{0, 0, size.cx, size.cy}) &&
         (!window.deviceContext.clip || Intersect(rect, *window.deviceContext.clip));
}

// A rectangle with no visible part counts as success and leaves the drawn flag alone, so EndPaint
// has nothing to present on its account.
bool FillClientRect(Window& window, RECT rect, COLORREF color) {
  if (!VisiblePart(window, rect)) {
    return true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(TopLevelOf(window).sdl);
  if (surface == nullptr) {
    return false;
  }
  // The surface belongs to the top-level window, so a child's client coordinates are shifted by
  // its offset in there.
  const POINT offset = OffsetInTopLevel(window);
  const SDL_Rect area{rect.left + offset.x, rect.top + offset.y, rect.right - rect.left, rect.bottom - rect.top};
  // A COLORREF holds red in its lowest byte: 0x000000FF is pure red, 0x00FF0000 pure blue.
  const Uint32 pixel =
      SDL_MapRGB(surface->format, color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
  window.deviceContext.drawn = true;
  return SDL_FillRect(surface, &area, pixel) == 0;
}

}  // namespace platform

using platform::FindWindow;
using platform::Window;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
  Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  platform::InvalidateClient(*window, rect, erase != FALSE);
  return TRUE;
}

BOOL UpdateWindow(HWND handle) {
  const Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  if (window->update && (window->style & WS_VISIBLE) != 0) {
    SendMessageA(handle, WM_PAINT, 0, 0);
  }
  return TRUE;
}

HDC BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  Window* window = FindWindow(handle);
  if (window == nullptr || paint == nullptr) {
    return nullptr;
  }
  const HDC deviceContext = reinterpret_cast<HDC>(handle);
  *paint = PAINTSTRUCT{};
  paint->hdc = deviceContext;
  paint->fErase = window->eraseRequested ? TRUE : FALSE;
  paint->rcPaint = window->update.value_or(RECT{0, 0, 0, 0});
  // The clip and rcPaint must be taken before the update region is reset below. The reset is what
  // stops PeekMessageA from offering WM_PAINT again; an invalidation made while painting starts a
  // new region and so brings another WM_PAINT.
  window->deviceContext.clip = paint->rcPaint;
  window->update.reset();
  window->eraseRequested = false;
  // Without a background brush, or with one that has no known colour, fErase stays TRUE and tells
  // the program that the erasing is left to it.
  if (paint->fErase && window->background != nullptr) {
    if (const std::optional<COLORREF> color = platform::BrushColor(window->background)) {
      platform::FillClientRect(*window, paint->rcPaint, *color);
      paint->fErase = FALSE;
    }
  }
  return deviceContext;
}

BOOL EndPaint(HWND handle, const PAINTSTRUCT*) {
  Window* window = FindWindow(handle);
  if (window == nullptr) {
    return FALSE;
  }
  platform::DeviceContext& context = window->deviceContext;
  if (context.drawn) {
    SDL_UpdateWindowSurface(platform::TopLevelOf(*window).sdl);
  }
  // From here on drawing is limited by the client area alone, until the next BeginPaint.
  context.clip.reset();
  context.drawn = false;
  return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  platform::Brushes& brushes = platform::LiveBrushes();
  const HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(brushes.nextHandle);
  brushes.nextHandle += 4;
  brushes.colors.emplace(handle, color & 0x00FFFFFF);
  return static_cast<HBRUSH>(handle);
}

HGDIOBJ SelectObject(HDC deviceContext, HGDIOBJ object) {
  Window* window = platform::WindowOfContext(deviceContext);
  // Fonts are sorted out first, because BrushColor knows nothing of them and would make the call
  // fail.
  if (window != nullptr && platform::IsFont(object)) {
    return platform::SelectFont(window->deviceContext, object);
  }
  const std::optional<COLORREF> color = platform::BrushColor(object);
  if (window == nullptr || !color) {
    return nullptr;
  }
  platform::DeviceContext& context = window->deviceContext;
  const HGDIOBJ previous =
      context.selectedBrush != nullptr ? context.selectedBrush : platform::StockWhiteBrush();
  context.selectedBrush = object;
  context.brushColor = *color;
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  // The tables are tried in turn, and the search stops at the first one that held the handle.
  const bool deleted = platform::LiveBrushes().colors.erase(object) > 0 || platform::DeleteFont(object) ||
                       platform::DeleteRegion(object);
  return deleted ? TRUE : FALSE;
}

BOOL PatBlt(HDC deviceContext, int x, int y, int width, int height, DWORD rasterOperation) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr) {
    return FALSE;
  }
  COLORREF color = 0;
  switch (rasterOperation) {
    case PATCOPY:
      color = window->deviceContext.brushColor;
      break;
    case BLACKNESS:
      color = RGB(0, 0, 0);
      break;
    case WHITENESS:
      color = RGB(255, 255, 255);
      break;
    default:
      return FALSE;
  }
  const RECT rect = platform::NormalizedRect(x, y, width, height);
  return platform::FillClientRect(*window, rect, color) ? TRUE : FALSE;
}
