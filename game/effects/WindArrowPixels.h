// The wind arrow of a software-composed frame: each part composed in the work
// area of the arrow's source picture (the scrolling pattern with the part's
// shape laid over it by its alpha), then blitted keyed and translucent into
// the frame, mirrored when the head is on the right.
#pragma once

#include <cstdint>

#include "game/effects/FrameAccess.h"

// The frame's clip rectangle; right and bottom are the last pixels inside.
struct ArrowClip {
  int left;
  int top;
  int right;
  int bottom;
};

struct ArrowPlacement {
  int x;  // the arrow box's left edge in the frame
  int y;  // its top edge
  int segments;
  bool headAtLeft;
  std::uint8_t alpha;
  int phase;  // 0 to 63: how far the pattern has moved
};

// The source picture's regions: the shapes at the left, the pattern from x
// 80 repeating every 64 pixels to x 191, the work area at (192, 0).
inline constexpr int kArrowSourceWidth = 240;
inline constexpr int kArrowSourceHeight = 32;

// Overwrites the work area of `source` and draws the arrow into `frame`.
void DrawWindArrowPixels(const LockedPixels& frame, ArrowClip clip, const LockedPixels& source,
                         const ArrowPlacement& arrow);
