// The saved pixels of one engine surface: rows without padding, colour bytes
// red, green, blue (alpha fourth), at the surface's own pixel size.
#pragma once

#include <cstdint>

struct KGDirectDrawSurfaceInfo {
  KGDirectDrawSurfaceInfo() = default;
  KGDirectDrawSurfaceInfo(const KGDirectDrawSurfaceInfo&) = delete;
  KGDirectDrawSurfaceInfo& operator=(const KGDirectDrawSurfaceInfo&) = delete;
  ~KGDirectDrawSurfaceInfo() { delete[] pixels; }

  int bitsPerPixel = 0;
  std::uint8_t* pixels = nullptr;
  // The palette the indices of 1-byte pixels refer to; not owned.
  unsigned char* palette = nullptr;
  int paletteEntries = 0;
};
