// Text through FreeType with the DejaVu faces, drawn into the window surface
// with the glyphs' coverage as alpha.
#include "platform/win_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi_drawing.h"
#include "platform/text_fonts.h"
#include "platform/win_gdi.h"

namespace platform {
namespace {

// Turns font requests into FreeType faces and text into blended pixels. CreateFontA opens a face,
// scales it and files it under a handle; the drawing and measuring calls find the window behind a
// device context, take its selected font and walk the text one code point at a time. Glyphs are
// rendered on first use and kept with their font, so measuring and drawing share the same
// advances. A handle that names no live font falls back to the control font. The frame and system
// colour functions at the end need no font.
constexpr const char* kRegularFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kBoldWeight = 600;
// 8 * 96 / 72 is 10.67, rounded to 11. The minus sign makes CreateFontA take it as a character
// height, not a cell height.
constexpr int kControlFontHeight = -11;  // 8 points at 96 dots per inch
constexpr char32_t kReplacement = 0xFFFD;

// A rendered glyph: its coverage, size, offsets from the pen and advance.
struct Glyph {
  // One byte per pixel, rows * width of them from the top row down, with no padding between rows.
  std::vector<unsigned char> coverage;
  int width = 0;
  int rows = 0;
  int left = 0;
  int top = 0;
  int advance = 0;
};

struct Font {
  FT_Face face = nullptr;
  // Both measures are whole pixels: the full line height, and the distance from the top of the
  // cell down to the baseline.
  int cellHeight = 0;
  int ascent = 0;
  std::map<char32_t, Glyph> glyphs;
};

// Owns the library and the faces. A Font does not release its own face, so whoever removes an
// entry from the table must call FT_Done_Face first.
struct Fonts {
  FT_Library library = nullptr;
  std::map<HGDIOBJ, std::unique_ptr<Font>> live;
  std::uintptr_t nextHandle = 0x30000;
  HFONT control = nullptr;

  ~Fonts() {
    // The faces go before the library, because FT_Done_FreeType destroys the faces that still
    // belong to it and they must not be released after that.
    for (auto& [handle, font] : live) FT_Done_Face(font->face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

Fonts& LiveFonts() {
  static Fonts fonts;
  return fonts;
}

Font* FontOf(HGDIOBJ handle) {
  Fonts& fonts = LiveFonts();
  const auto found = fonts.live.find(handle);
  return found != fonts.live.end() ? found->second.get() : nullptr;
}

// Null only when the control font cannot be made either, so callers still have to check.
Font* FontOrControl(HFONT handle) {
  Font* font = FontOf(handle);
  return font != nullptr ? font : FontOf(ControlFont());
}

// The next code point of UTF-8 text; an invalid sequence is one byte of
// replacement.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The high bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
  // byte in first place matches no case and gives 0.
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // A sequence cut off by the end of the text is caught here, before the loop below could read
  // past it.
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return kReplacement;
  }
  // The mask keeps the payload bits of the first byte. For the bytes C3 A9 it is 0x7F >> 2 = 0x1F,
  // leaving 3; the loop then makes (3 << 6) | 0x29 = 0xE9.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) {
      // Only the first byte is skipped, so the byte that broke the sequence is decoded afresh on
      // the next call. Each path moves the position on, which the callers' loops need in order to
      // end.
      ++at;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return code;
}

// Rendered once per font and code point: the window repaints the same few
// lines before every item it removes.
const Glyph& GlyphOf(Font& font, char32_t code) {
  const auto cached = font.glyphs.find(code);
  if (cached != font.glyphs.end()) return cached->second;
  Glyph glyph;
  // When loading fails the empty glyph is cached all the same: it draws nothing, has no advance
  // and is not tried again.
  if (FT_Load_Char(font.face, code, FT_LOAD_RENDER) == 0) {
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // FreeType gives the advance in 64ths of a pixel. Adding 32 rounds to the nearest pixel: 480
    // (7.5 pixels) becomes 512 >> 6 = 8.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // Rows in the bitmap lie pitch bytes apart, which may be more than the width, so they are
      // copied one by one and the padding is dropped.
      const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      glyph.coverage.insert(glyph.coverage.end(), line, line + bitmap.width);
    }
  }
  // Map entries stay in place when others are added, so the returned reference holds until the
  // font is deleted.
  return font.glyphs.emplace(code, std::move(glyph)).first->second;
}

int Advance(Font& font, char32_t code) { return GlyphOf(font, code).advance; }

// Mixes each colour channel by coverage out of 255, with 127 added to round to nearest. Coverage 0
// gives exactly the lower colour and 255 exactly the upper one; 128 of black over white gives (255
// * 127 + 127) / 255 = 127.
COLORREF Blend(COLORREF under, COLORREF over, unsigned coverage) {
  auto channel = [&](int shift) {
    const unsigned a = (under >> shift) & 0xFF;
    const unsigned b = (over >> shift) & 0xFF;
    return ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

// The clip is the only bound tested before pixels are touched, so it must lie within the surface,
// and the surface must be locked where SDL requires it.
void BlitGlyph(SDL_Surface* surface, const Glyph& glyph, int left, int top, const RECT& clip, COLORREF color) {
  for (int row = 0; row < glyph.rows; ++row) {
    const int y = top + row;
    if (y < clip.top || y >= clip.bottom) continue;
    for (int column = 0; column < glyph.width; ++column) {
      const int x = left + column;
      const unsigned coverage = glyph.coverage[static_cast<std::size_t>(row * glyph.width + column)];
      if (x < clip.left || x >= clip.right || coverage == 0) continue;
      auto* pixel = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * surface->format->BytesPerPixel;
      Uint32 value = 0;
      // Copying by the format's pixel size serves differing depths and leaves the neighbouring
      // pixel alone when a pixel is narrower than four bytes.
      std::memcpy(&value, pixel, surface->format->BytesPerPixel);
      Uint8 r, g, b;
      SDL_GetRGB(value, surface->format, &r, &g, &b);
      const COLORREF mixed = Blend(RGB(r, g, b), color, coverage);
      value = SDL_MapRGB(surface->format, mixed & 0xFF, (mixed >> 8) & 0xFF, (mixed >> 16) & 0xFF);
      std::memcpy(pixel, &value, surface->format->BytesPerPixel);
    }
  }
}

// A negative length means the text ends at its terminator; otherwise the length is taken as given,
// in bytes.
std::string_view TextOf(LPCSTR text, int length) {
  if (text == nullptr) return {};
  return length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length));
}

// The longest start of `head` that fits with the joint and the tail.
std::string PathEllipsis(HFONT font, std::string_view text, int width) {
  // The separator stays with the tail: "/home/user/a.txt" splits into "/home/user" and "/a.txt"
  // and may come out as "/home/u.../a.txt". Without a separator the tail is empty and the result
  // ends in "...".
  const std::size_t separator = text.find_last_of("/\\");
  const std::string_view tail = separator == std::string_view::npos ? std::string_view() : text.substr(separator);
  const std::string_view head = text.substr(0, text.size() - tail.size());
  const std::string joined = "..." + std::string(tail);
  // Counts bytes, shrinking by one until the whole string fits. At 0 only the dots and the tail
  // remain, even if they are still too wide; the clip in DrawTextLine then cuts them.
  std::size_t keep = head.size();
  while (keep > 0 && TextWidth(font, std::string(head.substr(0, keep)) + joined) > width) --keep;
  // Never split a UTF-8 sequence.
  while (keep > 0 && keep < head.size() && (static_cast<unsigned char>(head[keep]) & 0xC0) == 0x80) --keep;
  return std::string(head.substr(0, keep)) + joined;
}

}  // namespace

bool IsFont(HGDIOBJ object) { return FontOf(object) != nullptr; }

HGDIOBJ SelectFont(DeviceContext& context, HGDIOBJ font) {
  // A context with nothing selected reports the control font, so the caller has a handle to select
  // back later. The new handle is stored unchecked; an unknown one is resolved by FontOrControl
  // when used.
  const HGDIOBJ previous = context.selectedFont != nullptr ? context.selectedFont : ControlFont();
  context.selectedFont = font;
  return previous;
}

bool DeleteFont(HGDIOBJ font) {
  Fonts& fonts = LiveFonts();
  const auto found = fonts.live.find(font);
  // The control font is refused because its handle is kept in the shared state and is the fallback
  // for the other lookups.
  if (found == fonts.live.end() || font == fonts.control) return false;
  FT_Done_Face(found->second->face);
  fonts.live.erase(found);
  return true;
}

HFONT ControlFont() {
  Fonts& fonts = LiveFonts();
  // Made on first use. If that fails the handle stays null, so the next call tries again.
  if (fonts.control == nullptr) {
    fonts.control = CreateFontA(kControlFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS,
                                CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "MS Shell Dlg");
  }
  return fonts.control;
}

int CellHeight(HFONT font) {
  const Font* found = FontOrControl(font);
  return found != nullptr ? found->cellHeight : 0;
}

int TextWidth(HFONT font, std::string_view text) {
  Font* found = FontOrControl(font);
  if (found == nullptr) return 0;
  int width = 0;
  // Adds up the same rounded advances by which DrawTextLine moves its pen, without kerning, so the
  // measured width matches what is drawn.
  for (std::size_t at = 0; at < text.size();) width += Advance(*found, NextCodePoint(text, at));
  return width;
}

// The position and clip arrive in client coordinates and are shifted by the window's offset, since
// child windows draw into the surface of their top-level window.
void DrawTextLine(Window& window, HFONT font, int x, int y, std::string_view text, const RECT& clip) {
  Font* found = FontOrControl(font);
  RECT visible = clip;
  if (found == nullptr || !VisiblePart(window, visible)) return;
  SDL_Surface* surface = SDL_GetWindowSurface(TopLevelOf(window).sdl);
  if (surface == nullptr || SDL_LockSurface(surface) != 0) return;
  const POINT offset = OffsetInTopLevel(window);
  const RECT onSurface{visible.left + offset.x, visible.top + offset.y, visible.right + offset.x, visible.bottom + offset.y};
  // Clamps the clip to the surface, because BlitGlyph checks nothing else before it writes.
  const RECT limits{std::max<LONG>(onSurface.left, 0), std::max<LONG>(onSurface.top, 0),
                    std::min<LONG>(onSurface.right, surface->w), std::min<LONG>(onSurface.bottom, surface->h)};
  int penX = x + offset.x;
  // The given y is the top of the cell, while a glyph's top is measured upwards from the baseline.
  // With y 10, ascent 9 and a glyph top of 8, the baseline is 19 and the first row lands at 11.
  const int baseline = y + offset.y + found->ascent;
  for (std::size_t at = 0; at < text.size();) {
    const Glyph& glyph = GlyphOf(*found, NextCodePoint(text, at));
    BlitGlyph(surface, glyph, penX + glyph.left, baseline - glyph.top, limits, window.deviceContext.textColor);
    penX += glyph.advance;
  }
  SDL_UnlockSurface(surface);
  window.deviceContext.drawn = true;
}

}  // namespace platform

using platform::Window;

HFONT CreateFontA(int height, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                  LPCSTR) {
  platform::Fonts& fonts = platform::LiveFonts();
  // The library is started by the first font and then shared by later ones.
  if (fonts.library == nullptr && FT_Init_FreeType(&fonts.library) != 0) return nullptr;
  const char* file = weight >= platform::kBoldWeight ? platform::kBoldFace : platform::kRegularFace;
  auto font = std::make_unique<platform::Font>();
  if (FT_New_Face(fonts.library, file, 0, &font->face) != 0) {
    std::fprintf(stderr, "font file missing: %s\n", file);
    return nullptr;
  }
  const FT_Face face = font->face;
  // The descender is negative below the baseline, so subtracting it gives the full cell in font
  // units. For a face with 1000 units per em, ascender 900 and descender -300, the cell is 1200:
  // height 24 gives an em of 20 and an ascent of 18, and height -20 gives the same em and a cell
  // of 24.
  const double unitsCell = static_cast<double>(face->ascender - face->descender);
  const int requested = height == 0 ? -platform::kControlFontHeight : std::abs(height);
  // A cell height sets the em so that ascent and descent fill it; a
  // character height is the em itself.
  const double em = height > 0 ? requested * face->units_per_EM / unitsCell : requested;
  // The floor of one pixel keeps a tiny request from rounding to zero. Width 0 tells FreeType to
  // use the height for both.
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(std::lround(std::max(1.0, em))));
  font->cellHeight = height > 0 ? requested : static_cast<int>(std::lround(em * unitsCell / face->units_per_EM));
  font->ascent = static_cast<int>(std::lround(font->cellHeight * face->ascender / unitsCell));
  const HGDIOBJ handle = reinterpret_cast<HGDIOBJ>(fonts.nextHandle);
  fonts.nextHandle += 4;
  fonts.live.emplace(handle, std::move(font));
  return static_cast<HFONT>(handle);
}

COLORREF SetTextColor(HDC deviceContext, COLORREF color) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr) return 0;
  const COLORREF previous = window->deviceContext.textColor;
  // Only the three colour bytes are kept.
  window->deviceContext.textColor = color & 0x00FFFFFF;
  return previous;
}

int SetBkMode(HDC deviceContext, int mode) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr) return 0;
  const int previous = window->deviceContext.transparentText ? TRANSPARENT : OPAQUE;
  window->deviceContext.transparentText = mode == TRANSPARENT;
  return previous;
}

BOOL TextOutA(HDC deviceContext, int x, int y, LPCSTR text, int length) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr || text == nullptr) return FALSE;
  // The clip is the whole client area. TRUE says the arguments were usable, not that any pixel
  // changed.
  const SIZE size = platform::ClientSize(*window);
  platform::DrawTextLine(*window, static_cast<HFONT>(window->deviceContext.selectedFont), x, y,
                         platform::TextOf(text, length), RECT{0, 0, size.cx, size.cy});
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC deviceContext, LPCSTR text, int length, SIZE* size) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr || text == nullptr || size == nullptr) return FALSE;
  const auto font = static_cast<HFONT>(window->deviceContext.selectedFont);
  size->cx = platform::TextWidth(font, platform::TextOf(text, length));
  size->cy = platform::CellHeight(font);
  return TRUE;
}

int DrawTextA(HDC deviceContext, LPCSTR text, int length, RECT* rect, UINT format) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr || text == nullptr || rect == nullptr) return 0;
  const auto font = static_cast<HFONT>(window->deviceContext.selectedFont);
  std::string shown(platform::TextOf(text, length));
  const int width = rect->right - rect->left;
  // The text is shortened only when it is too wide; the other format bits change nothing here.
  if ((format & DT_PATH_ELLIPSIS) != 0 && platform::TextWidth(font, shown) > width) {
    shown = platform::PathEllipsis(font, shown, width);
  }
  platform::DrawTextLine(*window, font, rect->left, rect->top, shown, *rect);
  return platform::CellHeight(font);
}

BOOL DrawEdge(HDC deviceContext, RECT* rect, UINT edge, UINT) {
  Window* window = platform::WindowOfContext(deviceContext);
  if (window == nullptr || rect == nullptr) return FALSE;
  // This one bit decides both rings; an edge without it is drawn raised.
  const bool sunken = (edge & BDR_SUNKENOUTER) != 0;
  // Outer ring, then inner ring: top-left colour and bottom-right colour.
  const COLORREF rings[2][2] = {
      {GetSysColor(sunken ? COLOR_BTNSHADOW : COLOR_3DLIGHT), GetSysColor(sunken ? COLOR_BTNHIGHLIGHT : COLOR_3DDKSHADOW)},
      {GetSysColor(sunken ? COLOR_3DDKSHADOW : COLOR_BTNHIGHLIGHT), GetSysColor(sunken ? COLOR_3DLIGHT : COLOR_BTNSHADOW)}};
  RECT r = *rect;
  for (const auto& ring : rings) {
    // The top and left strips stop one pixel short, leaving those corners to the bottom-right
    // colour. In a 10 by 10 rectangle the top strip covers x 0 to 8, and the right strip takes
    // column 9.
    platform::FillClientRect(*window, RECT{r.left, r.top, r.right - 1, r.top + 1}, ring[0]);
    platform::FillClientRect(*window, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, ring[0]);
    platform::FillClientRect(*window, RECT{r.left, r.bottom - 1, r.right, r.bottom}, ring[1]);
    platform::FillClientRect(*window, RECT{r.right - 1, r.top, r.right, r.bottom}, ring[1]);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  return TRUE;
}

DWORD GetSysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
    case COLOR_3DLIGHT:
      return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
      return RGB(128, 128, 128);
    default:
      return RGB(0, 0, 0);
  }
}

// The index is raised by one so that colour 0 does not become a null brush: COLOR_BTNFACE, 15,
// becomes 16.
HBRUSH GetSysColorBrush(int index) { return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1)); }

namespace platform {

std::optional<COLORREF> SystemBrushColor(HGDIOBJ brush) {
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  // Undoes the shift of GetSysColorBrush for values 1 to 31, so 16 gives the colour of index 15.
  // Null and larger values are not system brushes and give no colour.
  if (value == 0 || value > 31) return std::nullopt;
  return GetSysColor(static_cast<int>(value) - 1);
}

}  // namespace platform
