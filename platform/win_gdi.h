// Painting a window: the update region, BeginPaint/EndPaint and the solid
// brush fill that the programs paint their backgrounds with. The update region
// is kept as one rectangle, the bounds of everything invalidated. Drawing goes
// into the SDL window's surface and reaches the display at EndPaint.
#pragma once

#include "platform/win_types.h"

struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;   // the invalidation asked for the background to be erased
  RECT rcPaint;  // what needs painting; drawing is clipped to it
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

// Raster operations of PatBlt.
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red | (green << 8) | (blue << 16));
}

// Adds a rectangle of the client area (null: all of it) to the update region.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// Sends WM_PAINT at once when a visible window needs painting.
BOOL UpdateWindow(HWND window);

// The device context of the window, clipped to the update region, which is
// then empty. Null for a window that does not exist.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HBRUSH CreateSolidBrush(COLORREF color);

// Returns the object selected before (a stock white brush at first).
HGDIOBJ SelectObject(HDC deviceContext, HGDIOBJ object);

// Frees brushes and regions. A device context keeps the colour of its brush,
// so deleting a brush that is still selected leaves nothing dangling.
BOOL DeleteObject(HGDIOBJ object);

// Fills the rectangle with the selected brush (PATCOPY), black or white.
BOOL PatBlt(HDC deviceContext, int x, int y, int width, int height, DWORD rasterOperation);
