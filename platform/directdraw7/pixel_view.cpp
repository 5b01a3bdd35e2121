/*
 * Fills and copies rectangles of pixels row by row through a PixelView, so padding between rows is
 * stepped over. Fill picks a pixel type by byte count. StretchCopy drops empty clips, sends
 * rectangles of equal size to a plain row copy and the rest to a nearest-pixel loop. Nothing here
 * checks a rectangle against its view, so callers must clip first.
 */
#include "platform/directdraw7/pixel_view.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace platform::ddraw {
namespace {

template <class Pixel>
void FillRows(const PixelView& view, const RECT& rect, Pixel value) {
  for (int y = rect.top; y < rect.bottom; ++y) {
    Pixel* row = reinterpret_cast<Pixel*>(view.Row(y)) + rect.left;
    std::fill_n(row, rect.right - rect.left, value);
  }
}

// The C library's wide-character fill stores 32-bit values at the speed of
// memset, well beyond what a plain loop reaches.
static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));

// The count is cast to size_t, so left must not exceed right: a negative width would become a huge
// count.
void FillRows32(const PixelView& view, const RECT& rect, std::uint32_t value) {
  const wchar_t wide = static_cast<wchar_t>(value);
  for (int y = rect.top; y < rect.bottom; ++y) {
    std::wmemset(reinterpret_cast<wchar_t*>(view.Row(y)) + rect.left, wide,
                 static_cast<std::size_t>(rect.right - rect.left));
  }
}

// The source column of each destination column of the clip, by the
// nearest-pixel rule.
std::vector<int> SourceColumns(const RECT& destRect, const RECT& clip, const RECT& sourceRect) {
  const std::int64_t w = destRect.right - destRect.left;
  const std::int64_t sw = sourceRect.right - sourceRect.left;
  std::vector<int> columns(static_cast<std::size_t>(clip.right - clip.left));
  for (int x = clip.left; x < clip.right; ++x) {
    const std::int64_t offset = x - destRect.left;
    // Doubling keeps the half-pixel centre in whole numbers. Two source columns stretched to four
    // give 1*2/8, 3*2/8, 5*2/8 and 7*2/8, so 0, 0, 1, 1. The last offset, w - 1, still lands below
    // sw, so the source's right edge is not passed.
    columns[x - clip.left] = sourceRect.left + static_cast<int>((2 * offset + 1) * sw / (2 * w));
  }
  return columns;
}

int SourceRow(int y, const RECT& destRect, const RECT& sourceRect) {
  const std::int64_t h = destRect.bottom - destRect.top;
  const std::int64_t sh = sourceRect.bottom - sourceRect.top;
  return sourceRect.top + static_cast<int>((2 * std::int64_t{y - destRect.top} + 1) * sh / (2 * h));
}

template <class Pixel>
void StretchRows(const PixelView& destination, const RECT& destRect, const RECT& clip,
                 const PixelView& source, const RECT& sourceRect) {
  // The column table is the same for each row, so the divisions are done once. Its entries already
  // include sourceRect.left, which is why the source row pointer below is not shifted.
  const std::vector<int> columns = SourceColumns(destRect, clip, sourceRect);
  for (int y = clip.top; y < clip.bottom; ++y) {
    const Pixel* from = reinterpret_cast<const Pixel*>(source.Row(SourceRow(y, destRect, sourceRect)));
    Pixel* to = reinterpret_cast<Pixel*>(destination.Row(y)) + clip.left;
    for (const int column : columns) {
      *to++ = from[column];
    }
  }
}

bool SameSize(const RECT& a, const RECT& b) {
  return a.right - a.left == b.right - b.left && a.bottom - a.top == b.bottom - b.top;
}

void CopyRows(const PixelView& destination, const RECT& destRect, const RECT& clip,
              const PixelView& source, const RECT& sourceRect) {
  const int bytes = destination.bytesPerPixel;
  // At equal size the mapping is a constant shift, so one offset per axis replaces the table.
  const int dx = sourceRect.left - destRect.left;
  const int dy = sourceRect.top - destRect.top;
  for (int y = clip.top; y < clip.bottom; ++y) {
    // memmove, not memcpy, because source and destination may overlap within a row of the same
    // surface.
    std::memmove(destination.Row(y) + clip.left * bytes, source.Row(y + dy) + (clip.left + dx) * bytes,
                 static_cast<std::size_t>(clip.right - clip.left) * bytes);
  }
}

}  // namespace

void Fill(const PixelView& view, const RECT& rect, DWORD value) {
  switch (view.bytesPerPixel) {
    case 1:
      FillRows(view, rect, static_cast<std::uint8_t>(value));
      break;
    case 2:
      FillRows(view, rect, static_cast<std::uint16_t>(value));
      break;
    default:
      FillRows32(view, rect, value);
      break;
  }
}

void StretchCopy(const PixelView& destination, const RECT& destRect, const RECT& clip,
                 const PixelView& source, const RECT& sourceRect) {
  // An intersection that misses comes out reversed, such as left 50 and right 40. SourceColumns
  // would turn that -10 into an enormous vector size.
  if (clip.left >= clip.right || clip.top >= clip.bottom) {
    return;
  }
  if (SameSize(destRect, sourceRect)) {
    CopyRows(destination, destRect, clip, source, sourceRect);
    return;
  }
  switch (destination.bytesPerPixel) {
    case 1:
      StretchRows<std::uint8_t>(destination, destRect, clip, source, sourceRect);
      break;
    case 2:
      StretchRows<std::uint16_t>(destination, destRect, clip, source, sourceRect);
      break;
    default:
      StretchRows<std::uint32_t>(destination, destRect, clip, source, sourceRect);
      break;
  }
}

}  // namespace platform::ddraw
