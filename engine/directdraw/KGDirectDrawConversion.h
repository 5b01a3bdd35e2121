// The converting copy of the DirectDraw engine: a rectangle of pixels copied
// from one blit surface (a memory buffer or a locked surface) into the
// other, changing pixel size, byte order and palette, stretching or
// shrinking by nearest pixel, clipping, and turning colour-keyed pixels into
// transparent ones. Each copy reports whether it met transparent pixels and
// alpha below opaque. One conversion runs at a time.
#pragma once

#include <cstdint>

#include "engine/directdraw/KGDirectDrawSurface.h"

enum KGDirectDrawBlitSurfaceID : std::int32_t { KGBlitSurface0 = 0, KGBlitSurface1 = 1 };
enum KGDirectDrawBlitSurfaceType : std::int32_t { KGBlitMemoryBuffer = 0, KGBlitSurfaceDescription = 1 };
// 1 copies blit surface 0 into 1, 2 the other way.
enum KGDirectDrawBlitType : std::int32_t { KGBlit0To1 = 1, KGBlit1To0 = 2 };

struct KGDirectDrawBlitSurface {
  KGDirectDrawBlitSurfaceType type;
  void* pixels;
  int width;
  int height;
  int bytesPerPixel;
  unsigned char* palette;  // red, green, blue per entry
  int paletteEntries;
  bool rgbOrder;  // false: blue, green, red
  int pitch;
  int alignment;
  int blitWidth;
  int blitHeight;
  int bufferSize;
};

inline constexpr std::uint32_t kNoTransparentColor = 0xFFFFFFFF;
inline constexpr std::uint32_t kFirstPixelTransparent = 0xFFFFFFFE;

class KGDirectDrawConversion {
 public:
  // The palette every surface description takes: 256 entries.
  explicit KGDirectDrawConversion(const unsigned char* const* surfacePalette);

  void SetBlitSurfaceData(KGDirectDrawBlitSurfaceID id, KGDirectDrawBlitSurfaceType type, void* data);
  // Memory buffers only.
  void SetBlitSurfaceDimensions(KGDirectDrawBlitSurfaceID id, int width, int height, int bitsPerPixel);
  void SetBlitSurfacePalette(KGDirectDrawBlitSurfaceID id, unsigned char* palette, int entries);
  void SetBlitDimensions(KGDirectDrawBlitSurfaceID id, int width, int height);
  void SetBlitSurfaceAlignment(KGDirectDrawBlitSurfaceID id, int alignment);
  void SetBlitSurfaceRGB(KGDirectDrawBlitSurfaceID id, int rgbOrder);
  KGDirectDrawBlitSurface GetBlitSurface(KGDirectDrawBlitSurfaceID id) const { return surfaces[id]; }

  // The key describes the pixels of the named surface, the next source.
  void SetSrcTransparent(KGDirectDrawBlitSurfaceID id, std::uint32_t value);
  bool GetHasTransparency() const { return hasTransparency; }
  bool GetHasPerPixelTransparency() const { return hasPerPixelTransparency; }

  void SetClipMode(KGDirectDrawClipMode mode) { clipMode = mode; }
  KGDirectDrawClipMode GetClipMode() const { return clipMode; }
  // Right and bottom are the first column and row outside.
  void SetClipLimits(int left, int top, int right, int bottom);
  RECT GetClipLimits() const { return RECT{clipLeft, clipTop, clipRight, clipBottom}; }

  // While they exist, every non-transparent pixel written into a 1-byte
  // destination counts for its index.
  void SetPaletteUseCounts(std::uint32_t* counts) { useCounts = counts; }

  void Blit(KGDirectDrawBlitType type, int sourceX, int sourceY, int destinationX, int destinationY);

  static unsigned char FindClosestPaletteEntry(const unsigned char* rgb, const unsigned char* palette, int count);
  static unsigned char FindClosestPaletteEntryBGR(const unsigned char* bgr, const unsigned char* palette,
                                                  int count);

 private:
  struct Span {
    int sourceStart;
    int destinationStart;
    int copyLength;
    double fraction;
  };

  bool Clip(int source, int destination, int length, int sourceLength, int limitLow, int limitHigh,
            Span* span) const;
  void CopyBitmap(const std::uint8_t* sourceRow, std::uint8_t* destinationRow, const Span& columns,
                  const Span& rows);
  void CopyRow(const std::uint8_t* source, std::uint8_t* destination, const Span& columns);
  void ConvertPixel(const std::uint8_t* source, std::uint8_t* destination);
  bool IsKeyed(const std::uint8_t* source) const;
  void WriteTransparent(std::uint8_t* destination);
  void CountUse(unsigned char index);

  const unsigned char* const* surfacePalette;
  KGDirectDrawBlitSurface surfaces[2]{};
  std::uint32_t transparentValue = kNoTransparentColor;
  std::uint8_t keyIndex = 0;
  std::uint8_t keyColor[3] = {0, 0, 0};
  bool hasTransparency = false;
  bool hasPerPixelTransparency = false;
  std::uint32_t* useCounts = nullptr;
  KGDirectDrawClipMode clipMode = KGDirectDrawClipNone;
  int clipLeft = 0;
  int clipTop = 0;
  int clipRight = 0;
  int clipBottom = 0;
  // The pair of the blit in progress.
  KGDirectDrawBlitSurface* source = nullptr;
  KGDirectDrawBlitSurface* destination = nullptr;
  double xRatio = 0.0;
  double yRatio = 0.0;
};
