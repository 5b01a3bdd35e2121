// One surface of the DirectDraw engine, as its lists hold it and as the game
// receives it from GetUserSurface and hands it to LockOtherSurface: fields
// are read by name. The record owns its surface and releases it when
// deleted.
#pragma once

#include <cstdint>

#include "platform/directdraw7/ddraw.h"

enum KGDirectDrawSurfaceType : std::int32_t {
  KGDirectDrawSystemMemory = 0,
  KGDirectDrawVideoMemory = 1,
};

// The clipping the software blit applies: none, to the destination surface,
// or to the clip limits.
enum KGDirectDrawClipMode : std::int32_t {
  KGDirectDrawClipNone = 0,
  KGDirectDrawClipToSurface = 1,
  KGDirectDrawClipToLimits = 2,
};

struct KGDirectDrawSurface {
  KGDirectDrawSurface() = default;
  KGDirectDrawSurface(const KGDirectDrawSurface&) = delete;
  KGDirectDrawSurface& operator=(const KGDirectDrawSurface&) = delete;
  ~KGDirectDrawSurface();

  // Its position among the surfaces of its kind, set by whoever lists it.
  int slot = 0;
  // The user-surface, owning tile set's or sprite-surface id; -1 none.
  int id = -1;
  IDirectDrawSurface7* surface = nullptr;
  KGDirectDrawSurfaceType kind = KGDirectDrawSystemMemory;
  KGDirectDrawSurfaceType requestedKind = KGDirectDrawSystemMemory;
  int width = 0;
  int height = 0;
  bool perPixelAlpha = false;
};
