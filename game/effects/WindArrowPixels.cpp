/*
 * Composes an arrow part by part in a scratch area of its own source picture and blits each
 * finished part to the frame. The scratch area is reused, so a part must reach the frame before
 * the next one is composed. The head goes first, then the cells from head to tail, with the
 * pattern running on across the joins.
 */
#include "game/effects/WindArrowPixels.h"

#include "engine/directdraw/BlitPixels32.h"

namespace {

// The pattern strip is 112 wide, 64 plus a head's 48, so a head window at phase 63 ends at x 190,
// still inside it.
constexpr int kPattern = 80;
constexpr int kWorkLeft = 192;
constexpr int kWorkHead = 208;  // where the head's top row of cells starts
constexpr int kCell = 16;
constexpr int kHeadWidth = 48;
constexpr int kTailShapeX = 48;
constexpr int kBodyShapeX = 64;

struct Block {
  int sourceX;
  int sourceY;
  int width;
  int height;
};

// Inside the source picture, clipped to its work strip.
void Compose(const LockedPixels& source, Block from, int toX, int toY, bool byAlpha) {
  BlitPixels32(source.pixels, source.pitch, toX, toY, 0, 0, kArrowSourceWidth, kArrowSourceHeight, source.pixels,
               source.pitch, from.sourceX, from.sourceY, from.width, from.height, 0, 0, 0, 0, byAlpha ? 1 : 0, 0);
}

// The blit receives alpha inverted, 192 as 63, and flips the part when the head is on the right.
void Put(const LockedPixels& frame, ArrowClip clip, const LockedPixels& source, const ArrowPlacement& arrow,
         Block from, int toX, int toY) {
  BlitPixels32(frame.pixels, frame.pitch, toX, toY, clip.left, clip.top, clip.right, clip.bottom, source.pixels,
               source.pitch, from.sourceX, from.sourceY, from.width, from.height, arrow.headAtLeft ? 0 : 1, 0, 1,
               255u - arrow.alpha, 0, 0);
}

// x is the head's left edge.
void DrawHead(const LockedPixels& frame, ArrowClip clip, const LockedPixels& source, const ArrowPlacement& arrow,
              int x) {
  // The upper row is 32 wide and starts 16 pixels in, so its pattern window is shifted by 16 to
  // line up with the row below.
  Compose(source, Block{kPattern + kCell + arrow.phase, 0, 2 * kCell, kCell}, kWorkHead, 0, false);
  Compose(source, Block{kPattern + arrow.phase, kCell, kHeadWidth, kCell}, kWorkLeft, kCell, false);
  Compose(source, Block{kCell, 0, 2 * kCell, kCell}, kWorkHead, 0, true);
  Compose(source, Block{0, kCell, kHeadWidth, kCell}, kWorkLeft, kCell, true);
  // Mirroring moves the empty 16 pixels of the upper row to the other side, so it then starts at x
  // itself.
  Put(frame, clip, source, arrow, Block{kWorkHead, 0, 2 * kCell, kCell}, arrow.headAtLeft ? x + kCell : x, arrow.y);
  Put(frame, clip, source, arrow, Block{kWorkLeft, kCell, kHeadWidth, kCell}, x, arrow.y + kCell);
}

void DrawCells(const LockedPixels& frame, ArrowClip clip, const LockedPixels& source, const ArrowPlacement& arrow,
               int headX) {
  const int cells = 2 * arrow.segments - 3;
  const int step = arrow.headAtLeft ? kCell : -kCell;
  int cellX = arrow.headAtLeft ? headX + kHeadWidth : headX - kCell;
  // Continues after the head's 48 pixels: phase 20 starts the cells at 4, then 20, 36 and so on.
  int q = (arrow.phase + kHeadWidth) % 64;
  for (int cell = 0; cell < cells; ++cell) {
    const bool tail = cell == cells - 1;
    // The plain copy wipes the previous cell before the shape is laid over it.
    Compose(source, Block{kPattern + q, kCell, kCell, kCell}, kWorkLeft, 0, false);
    Compose(source, Block{tail ? kTailShapeX : kBodyShapeX, kCell, kCell, kCell}, kWorkLeft, 0, true);
    Put(frame, clip, source, arrow, Block{kWorkLeft, 0, kCell, kCell}, cellX, arrow.y + kCell);
    q = (q + kCell) % 64;
    cellX += step;
  }
}

}  // namespace

void DrawWindArrowPixels(const LockedPixels& frame, ArrowClip clip, const LockedPixels& source,
                         const ArrowPlacement& arrow) {
  // For x 100 and three segments a right-hand head starts at 148, and the cells step back through
  // 132 and 116 to the tail at 100.
  const int headX = arrow.headAtLeft ? arrow.x : arrow.x + 32 * arrow.segments - kHeadWidth;
  DrawHead(frame, clip, source, arrow, headX);
  DrawCells(frame, clip, source, arrow, headX);
}
