/*
 * Copies pixels between two described surfaces, converting between palette indexes and 3- or
 * 4-byte colours and scaling by dropping or repeating pixels. The setters build the two
 * descriptions, and their order matters: the type comes first, then size and byte order, then the
 * transparent colour, which is stored in the surface's own layout. Blit picks the direction, clips
 * each axis to a Span and passes both to CopyBitmap, which chooses rows, while CopyRow chooses
 * pixels and ConvertPixel translates each one. The transparency flags and use counts are gathered
 * along the way as by-products of the copy.
 */
#include "engine/directdraw/KGDirectDrawConversion.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/files/Palette.h"

namespace {

// Rounds the row's bytes up to a multiple of the alignment: 5 pixels of 3 bytes at alignment 4
// give (15 + 3) / 4 * 4 = 16. An alignment below 1 means no rounding, which also keeps the
// division away from zero.
int RoundedPitch(int bytesPerPixel, int width, int alignment) {
  const int pitch = bytesPerPixel * width;
  if (alignment == 1 || alignment < 1) return pitch;
  return (pitch + alignment - 1) / alignment * alignment;
}

bool IsColorSize(int bytesPerPixel) { return bytesPerPixel == 3 || bytesPerPixel == 4; }

bool Converts(int sourceBytes, int destinationBytes) {
  const bool sourceKnown = sourceBytes == 1 || IsColorSize(sourceBytes);
  const bool destinationKnown = destinationBytes == 1 || IsColorSize(destinationBytes);
  return sourceKnown && destinationKnown;
}

}  // namespace

// Keeps the address of the palette pointer, not the palette, so a surface described later picks up
// whichever palette is current then.
KGDirectDrawConversion::KGDirectDrawConversion(const unsigned char* const* palette) : surfacePalette(palette) {}

unsigned char KGDirectDrawConversion::FindClosestPaletteEntry(const unsigned char* rgb, const unsigned char* palette,
                                                              int count) {
  return FindNearestPaletteColor(rgb, palette, count);
}

unsigned char KGDirectDrawConversion::FindClosestPaletteEntryBGR(const unsigned char* bgr,
                                                                 const unsigned char* palette, int count) {
  // Palette entries are stored red first, so the pixel is turned round before the search.
  const unsigned char rgb[3] = {bgr[2], bgr[1], bgr[0]};
  return FindNearestPaletteColor(rgb, palette, count);
}

void KGDirectDrawConversion::SetBlitSurfaceData(KGDirectDrawBlitSurfaceID id, KGDirectDrawBlitSurfaceType type,
                                                void* data) {
  KGDirectDrawBlitSurface& surface = surfaces[id];
  surface.type = type;
  // A memory buffer brings only its address; its size and palette come from the other setters.
  // Alignment falls back to 1 here, so a wider one has to be set after this call. The address may
  // be null for a destination, which Blit then allocates.
  if (type == KGBlitMemoryBuffer) {
    surface.pixels = data;
    surface.rgbOrder = true;
    surface.alignment = 1;
    return;
  }
  if (type != KGBlitSurfaceDescription) return;
  surface.rgbOrder = false;
  const auto* description = static_cast<const DDSURFACEDESC2*>(data);
  // A null description changes the type and byte order but leaves the earlier pixels and sizes in
  // place.
  if (description == nullptr) return;
  surface.pixels = description->lpSurface;
  surface.width = static_cast<int>(description->dwWidth);
  surface.height = static_cast<int>(description->dwHeight);
  surface.pitch = description->lPitch;
  surface.bytesPerPixel = static_cast<int>(description->ddpfPixelFormat.dwRGBBitCount / 8);
  surface.palette = const_cast<unsigned char*>(*surfacePalette);
  surface.paletteEntries = 256;
  surface.alignment = 1;
  SetBlitDimensions(id, surface.width, surface.height);
}

void KGDirectDrawConversion::SetBlitSurfaceDimensions(KGDirectDrawBlitSurfaceID id, int width, int height,
                                                      int bitsPerPixel) {
  KGDirectDrawBlitSurface& surface = surfaces[id];
  // A described surface already has its size from the description, so this applies to memory
  // buffers alone.
  if (surface.type != KGBlitMemoryBuffer) return;
  surface.width = width;
  surface.height = height;
  surface.bytesPerPixel = bitsPerPixel / 8;
  surface.pitch = RoundedPitch(surface.bytesPerPixel, width, surface.alignment);
  // Resets the blit size to the whole surface; a different blit size must be set afterwards.
  SetBlitDimensions(id, width, height);
}

void KGDirectDrawConversion::SetBlitSurfacePalette(KGDirectDrawBlitSurfaceID id, unsigned char* palette,
                                                   int entries) {
  KGDirectDrawBlitSurface& surface = surfaces[id];
  if (surface.type != KGBlitMemoryBuffer) return;
  // The array is not copied, so it must outlive the blits that use it.
  surface.palette = palette;
  surface.paletteEntries = entries;
}

// The blit size sets the scale: Blit compares the two surfaces' blit sizes, not their full sizes.
void KGDirectDrawConversion::SetBlitDimensions(KGDirectDrawBlitSurfaceID id, int width, int height) {
  KGDirectDrawBlitSurface& surface = surfaces[id];
  surface.blitWidth = width;
  surface.blitHeight = height;
  surface.bufferSize = surface.bytesPerPixel * width * height;
}

void KGDirectDrawConversion::SetBlitSurfaceAlignment(KGDirectDrawBlitSurfaceID id, int alignment) {
  KGDirectDrawBlitSurface& surface = surfaces[id];
  // Remembered as well as applied, so that a later change of dimensions rounds its pitch the same
  // way.
  surface.alignment = alignment;
  surface.pitch = RoundedPitch(surface.bytesPerPixel, surface.width, alignment);
}

void KGDirectDrawConversion::SetBlitSurfaceRGB(KGDirectDrawBlitSurfaceID id, int rgbOrder) {
  surfaces[id].rgbOrder = rgbOrder != 0;
}

// The first pixel stands for the key only once the pixels are known; before
// that 0xFFFFFFFE is taken as a colour like any other.
void KGDirectDrawConversion::SetSrcTransparent(KGDirectDrawBlitSurfaceID id, std::uint32_t value) {
  transparentValue = value;
  if (value == kNoTransparentColor) {
    // Zeros make black the key for 3-byte sources, which IsKeyed still compares with keyColor when
    // no colour was chosen.
    keyColor[0] = keyColor[1] = keyColor[2] = 0;
    return;
  }
  const KGDirectDrawBlitSurface& surface = surfaces[id];
  const auto* first = static_cast<const std::uint8_t*>(surface.pixels);
  const bool fromFirstPixel = value == kFirstPixelTransparent && first != nullptr;
  if (surface.bytesPerPixel == 1) {
    keyIndex = fromFirstPixel ? first[0] : static_cast<std::uint8_t>(value & 0xFF);
    return;
  }
  if (fromFirstPixel) {
    // Taken in memory order, so no swap is needed.
    if (IsColorSize(surface.bytesPerPixel)) std::copy(first, first + 3, keyColor);
    return;
  }
  const std::uint8_t red = static_cast<std::uint8_t>(value >> 16);
  const std::uint8_t green = static_cast<std::uint8_t>(value >> 8);
  const std::uint8_t blue = static_cast<std::uint8_t>(value);
  // Stored in the order the surface's bytes lie in, so that IsKeyed can compare them directly:
  // 0x00FF8000 on a surface that is not in RGB order becomes 00, 80, FF. Changing the byte order
  // later does not rearrange the key.
  keyColor[0] = surface.rgbOrder ? red : blue;
  keyColor[1] = green;
  keyColor[2] = surface.rgbOrder ? blue : red;
}

// Left and top are the first pixels inside; right and bottom are the first ones outside, as Clip
// treats them.
void KGDirectDrawConversion::SetClipLimits(int left, int top, int right, int bottom) {
  clipLeft = left;
  clipTop = top;
  clipRight = right;
  clipBottom = bottom;
}

// One axis of the clipping. Against the destination's size the source moves
// one pixel per clipped pixel whatever the scale; against the clip limits it
// moves by the source pixels the clipped part covers.
bool KGDirectDrawConversion::Clip(int sourcePosition, int position, int length, int sourceLength, int low, int high,
                                  Span* span) const {
  *span = Span{sourcePosition, position, length, 0.0};
  // Without clipping the span goes through unchecked, and the caller must keep it inside both
  // surfaces.
  if (clipMode == KGDirectDrawClipNone) return true;
  if (position <= low - length || position >= high) return false;
  if (position < low) {
    const int clipped = low - position;
    span->destinationStart = low;
    span->copyLength = length - clipped;
    if (clipMode == KGDirectDrawClipToSurface || sourceLength == length) {
      span->sourceStart = sourcePosition + clipped;
    } else if (sourceLength < length) {
      // Enlarging 10 source pixels to 20 with 5 clipped covers 2.5 of them: the source starts 2
      // further on, and the remaining 0.5 primes the accumulator so that the repeats stay in
      // phase.
      const double covered = static_cast<double>(clipped) * sourceLength / length;
      const double whole = std::trunc(covered);
      span->sourceStart = sourcePosition + static_cast<int>(whole);
      span->fraction = covered - whole;
    }
  }
  // Measured from the moved start, so both ends can be cut: position -5 and length 20 within 0 to
  // 10 leave 15, then 10.
  span->copyLength = std::min(span->copyLength, high - span->destinationStart);
  return true;
}

void KGDirectDrawConversion::Blit(KGDirectDrawBlitType type, int sourceX, int sourceY, int destinationX,
                                  int destinationY) {
  source = &surfaces[type == KGBlit0To1 ? 0 : 1];
  destination = &surfaces[type == KGBlit0To1 ? 1 : 0];
  // The new buffer starts zeroed and stays in the description, so later blits reuse it. Its size
  // comes from the blit dimensions, which must be set before this point. It is allocated even if
  // clipping then leaves nothing to copy.
  if (destination->pixels == nullptr && destination->type == KGBlitMemoryBuffer)
    destination->pixels = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(destination->bufferSize)]();
  const int sw = source->blitWidth;
  const int sh = source->blitHeight;
  const int w = destination->blitWidth;
  const int h = destination->blitHeight;
  // The smaller size over the larger, so it stays below 1 in both directions. Equal sizes leave
  // the old ratio alone because the copy loops do not use it then.
  if (sw != w) xRatio = static_cast<double>(std::min(sw, w)) / std::max(sw, w);
  if (sh != h) yRatio = static_cast<double>(std::min(sh, h)) / std::max(sh, h);
  const bool toSurface = clipMode == KGDirectDrawClipToSurface;
  Span columns{};
  Span rows{};
  if (!Clip(sourceX, destinationX, w, sw, toSurface ? 0 : clipLeft, toSurface ? destination->width : clipRight,
            &columns) ||
      !Clip(sourceY, destinationY, h, sh, toSurface ? 0 : clipTop, toSurface ? destination->height : clipBottom,
            &rows))
    return;
  const auto* sourceRow = static_cast<const std::uint8_t*>(source->pixels) +
                          static_cast<std::ptrdiff_t>(source->pitch) * rows.sourceStart +
                          source->bytesPerPixel * columns.sourceStart;
  auto* destinationRow = static_cast<std::uint8_t*>(destination->pixels) +
                         static_cast<std::ptrdiff_t>(destination->pitch) * rows.destinationStart +
                         destination->bytesPerPixel * columns.destinationStart;
  CopyBitmap(sourceRow, destinationRow, columns, rows);
}

void KGDirectDrawConversion::CopyBitmap(const std::uint8_t* sourceRow, std::uint8_t* destinationRow,
                                        const Span& columns, const Span& rows) {
  // The flags describe the last blit that got this far; one clipped away entirely keeps the
  // previous results.
  hasTransparency = false;
  hasPerPixelTransparency = false;
  const int sh = source->blitHeight;
  const int h = destination->blitHeight;
  double accumulator = rows.fraction;
  // When shrinking, the loop walks the source and copies a row each time the accumulator reaches
  // 1: 4 rows to 2 adds 0.5 per row and keeps rows 1 and 3.
  if (sh > h) {
    for (int row = 0; row < sh; ++row, sourceRow += source->pitch) {
      accumulator += yRatio;
      if (accumulator < 1.0) continue;
      CopyRow(sourceRow, destinationRow, columns);
      destinationRow += destination->pitch;
      accumulator -= 1.0;
    }
    return;
  }
  // Otherwise the loop walks the destination, and the source moves on only when the accumulator
  // reaches 1: 2 rows to 4 gives source rows 0, 0, 1, 1.
  for (int row = 0; row < rows.copyLength; ++row, destinationRow += destination->pitch) {
    CopyRow(sourceRow, destinationRow, columns);
    if (sh == h) {
      sourceRow += source->pitch;
      continue;
    }
    accumulator += yRatio;
    if (accumulator >= 1.0) {
      sourceRow += source->pitch;
      accumulator -= 1.0;
    }
  }
}

void KGDirectDrawConversion::CopyRow(const std::uint8_t* sourcePixel, std::uint8_t* destinationPixel,
                                     const Span& columns) {
  const int sw = source->blitWidth;
  const int w = destination->blitWidth;
  const int sb = source->bytesPerPixel;
  const int db = destination->bytesPerPixel;
  // A pixel size other than 1, 3 or 4 bytes on either side leaves the row untouched.
  if (!Converts(sb, db)) return;
  double accumulator = columns.fraction;
  // The same stepping as for rows: 8 pixels to 2 adds 0.25 each and keeps pixels 3 and 7. The
  // destination advances only after a write, so kept pixels lie side by side.
  if (sw > w) {
    for (int x = 0; x < sw; ++x, sourcePixel += sb) {
      accumulator += xRatio;
      if (accumulator < 1.0) continue;
      ConvertPixel(sourcePixel, destinationPixel);
      destinationPixel += db;
      accumulator -= 1.0;
    }
    return;
  }
  for (int x = 0; x < columns.copyLength; ++x, destinationPixel += db) {
    ConvertPixel(sourcePixel, destinationPixel);
    if (sw == w) {
      sourcePixel += sb;
      continue;
    }
    accumulator += xRatio;
    if (accumulator >= 1.0) {
      sourcePixel += sb;
      accumulator -= 1.0;
    }
  }
}

// Without a key black is transparent in 1- and 3-byte sources; 4-byte
// sources then carry their transparency in alpha.
bool KGDirectDrawConversion::IsKeyed(const std::uint8_t* pixel) const {
  if (source->bytesPerPixel == 1) {
    // A chosen key compares indexes, so another entry of the same colour is still drawn; without
    // one, every entry that is black counts as transparent.
    if (transparentValue != kNoTransparentColor) return pixel[0] == keyIndex;
    const unsigned char* entry = source->palette + 3 * pixel[0];
    return entry[0] == 0 && entry[1] == 0 && entry[2] == 0;
  }
  if (source->bytesPerPixel == 4 && transparentValue == kNoTransparentColor) return false;
  // Only the three colour bytes are compared, so the alpha of a 4-byte source does not affect the
  // match.
  return pixel[0] == keyColor[0] && pixel[1] == keyColor[1] && pixel[2] == keyColor[2];
}

void KGDirectDrawConversion::WriteTransparent(std::uint8_t* pixel) {
  // Gives index 0 in a palette destination and alpha 0 in a 4-byte one. These pixels are left out
  // of the use counts.
  std::fill(pixel, pixel + destination->bytesPerPixel, std::uint8_t{0});
  hasTransparency = true;
}

void KGDirectDrawConversion::CountUse(unsigned char index) {
  if (useCounts != nullptr) ++useCounts[index];
}

void KGDirectDrawConversion::ConvertPixel(const std::uint8_t* from, std::uint8_t* to) {
  // Tested on the source pixel before conversion, since the key is held in the source's format.
  if (IsKeyed(from)) {
    WriteTransparent(to);
    return;
  }
  const int sb = source->bytesPerPixel;
  const int db = destination->bytesPerPixel;
  if (sb == 1 && db == 1) {
    // The same palette array lets the index pass unchanged and saves a search per pixel. Pointers
    // are compared, so an equal palette held in another array still goes through the search.
    const unsigned char index = source->palette == destination->palette
                                    ? from[0]
                                    : FindClosestPaletteEntry(source->palette + 3 * from[0], destination->palette,
                                                              destination->paletteEntries);
    to[0] = index;
    CountUse(index);
    return;
  }
  if (sb == 1) {
    const unsigned char* entry = source->palette + 3 * from[0];
    to[0] = destination->rgbOrder ? entry[0] : entry[2];
    to[1] = entry[1];
    to[2] = destination->rgbOrder ? entry[2] : entry[0];
    if (db == 4) to[3] = 0xFF;
    return;
  }
  if (db == 1) {
    // A 4-byte source loses its alpha here, and each pixel costs a palette search.
    to[0] = source->rgbOrder ? FindClosestPaletteEntry(from, destination->palette, destination->paletteEntries)
                             : FindClosestPaletteEntryBGR(from, destination->palette, destination->paletteEntries);
    CountUse(to[0]);
    return;
  }
  // Exchanging the outer bytes serves both directions, so only a difference in order matters.
  const bool swap = source->rgbOrder != destination->rgbOrder;
  to[0] = swap ? from[2] : from[0];
  to[1] = from[1];
  to[2] = swap ? from[0] : from[2];
  if (db != 4) return;
  to[3] = sb == 4 ? from[3] : 0xFF;
  // Reached with a value other than 0xFF only from a 4-byte source; keyed pixels have already
  // returned and set hasTransparency instead.
  if (to[3] != 0xFF) hasPerPixelTransparency = true;
}
