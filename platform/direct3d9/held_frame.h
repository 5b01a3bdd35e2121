// A frame's draws held back and drawn band by band of rows: every held draw
// over one band before the next band, so that a band of the target stays in
// the processor's cache through all the draws that cover it, where a frame
// larger than the cache would otherwise stream through it once a draw.
// Within a band the draws run in call order, each clipped to the band as
// the band workers clip, so every pixel sees the sequence it would see
// drawn at once. Each draw is prepared once, when held, and binned by the
// bands its triangles touch, so a band sets up only the triangles in it.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "platform/direct3d9/band_workers.h"
#include "platform/direct3d9/primitive_drawer.h"
#include "platform/direct3d9/row_fill.h"

namespace platform::d3d {

class HeldFrame {
 public:
  bool empty() const { return count_ == 0; }
  // Whether it holds enough that it should be drawn before holding more: a
  // caller that never ends its scene must not hold without bound.
  bool full() const { return count_ >= kMostDraws || heldVertices_ >= kMostVertices; }
  // Takes effect from the next draw of what is held.
  void SetBandRows(int rows) { bandRows_ = std::max(1, rows); }

  // A slot for the next triangle draw of `vertexCount` vertices, which the
  // caller prepares; it keeps the draw's textures alive until it is drawn.
  PreparedTriangles& HoldTriangles(
      const std::array<ComRef<IDirect3DBaseTexture9>, kStageCount>& textures, UINT vertexCount);
  // Fills `rect` (within the target) with `color` in its turn.
  void HoldFill(const PixelRect& rect, D3DCOLOR color);

  // Draws what is held into `target`, band by band, whole bands shared out
  // on the workers, and empties the frame.
  void Draw(PixelBuffer& target, BandWorkers& workers);
  // Forgets what is held without drawing it.
  void Discard();

 private:
  struct Range {
    UINT first, end;
  };
  struct HeldDraw {
    bool fill = false;
    PixelRect fillRect{};
    D3DCOLOR color = 0;
    PreparedTriangles triangles;
    std::array<ComRef<IDirect3DBaseTexture9>, kStageCount> textures;
    // Of each band: the triangles from first to end may touch it.
    std::vector<Range> bands;
  };

  HeldDraw& Next();
  void Bin(HeldDraw& draw, int bandCount) const;
  static void DrawWithin(const HeldDraw& draw, PixelBuffer& target, const PixelRect& band,
                         int bandIndex);

  static constexpr std::size_t kMostDraws = 4096;
  static constexpr std::size_t kMostVertices = std::size_t{1} << 18;  // about 50 MB prepared

  // Slots are reused frame after frame, keeping their vectors' capacity.
  std::vector<HeldDraw> draws_;
  std::size_t count_ = 0;
  std::size_t heldVertices_ = 0;
  int bandRows_ = 1;
};

}  // namespace platform::d3d
