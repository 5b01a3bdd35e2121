// Held draws, band by band.
#include "platform/direct3d9/held_frame.h"

#include <algorithm>
#include <climits>

namespace platform::d3d {

// The slot may still hold an earlier frame's contents, so the caller must set whatever DrawWithin
// will read. Adding a slot can move the others, so a returned reference is good only until the
// next call.
HeldFrame::HeldDraw& HeldFrame::Next() {
  if (count_ == draws_.size()) {
    draws_.emplace_back();
  }
  return draws_[count_++];
}

PreparedTriangles& HeldFrame::HoldTriangles(
    const std::array<ComRef<IDirect3DBaseTexture9>, kStageCount>& textures, UINT vertexCount) {
  heldVertices_ += vertexCount;
  HeldDraw& draw = Next();
  draw.fill = false;
  draw.textures = textures;
  return draw.triangles;
}

void HeldFrame::HoldFill(const PixelRect& rect, D3DCOLOR color) {
  HeldDraw& draw = Next();
  draw.fill = true;
  draw.fillRect = rect;
  draw.color = color;
}

void HeldFrame::Bin(HeldDraw& draw, int bandCount) const {
  // An empty range: first is not below end until a triangle widens it, and UINT_MAX lets the first
  // minimum take any index.
  draw.bands.assign(bandCount, Range{UINT_MAX, 0});
  const std::vector<RowSpan>& rows = draw.triangles.triangleRows();
  for (UINT index = 0; index < draw.triangles.triangleCount; ++index) {
    const RowSpan& span = rows[index];
    const int top = std::max(span.top, 0);
    const int bottom = std::min(span.bottom, bandCount * bandRows_);
    // Bottom is exclusive: with 16 rows a band, rows 10 to 40 touch bands 0, 1 and 2. The range
    // only encloses the triangles found, so 2 and 7 give 2 to 8 and those between are drawn
    // clipped to the band.
    for (int band = top / bandRows_; band < bandCount && band * bandRows_ < bottom; ++band) {
      Range& range = draw.bands[band];
      range.first = std::min(range.first, index);
      range.end = index + 1;
    }
  }
}

void HeldFrame::DrawWithin(const HeldDraw& draw, PixelBuffer& target, const PixelRect& band,
                           int bandIndex) {
  if (draw.fill) {
    FillRows(target, Intersection(draw.fillRect, band), draw.color);
    return;
  }
  const Range& range = draw.bands[bandIndex];
  const PixelRect scissor = Intersection(draw.triangles.scissor, band);
  if (range.first < range.end && scissor.top < scissor.bottom && scissor.left < scissor.right) {
    draw.triangles.Draw(RenderTarget{&target, scissor}, range.first, range.end);
  }
}

void HeldFrame::Draw(PixelBuffer& target, BandWorkers& workers) {
  if (count_ == 0) {
    return;
  }
  // Rounded up so that a partial last band is kept: 100 rows in bands of 16 make 7 bands, the last
  // covering rows 96 to 99.
  const int bandCount = (target.height() + bandRows_ - 1) / bandRows_;
  // All binning is done before the workers start; from then on they only read the held draws, and
  // each band writes its own rows of the target.
  for (std::size_t index = 0; index < count_; ++index) {
    if (!draws_[index].fill) {
      Bin(draws_[index], bandCount);
    }
  }
  workers.ForEachOf(bandCount, [&](int bandIndex) {
    const PixelRect band{0, bandIndex * bandRows_, target.width(),
                         std::min(target.height(), (bandIndex + 1) * bandRows_)};
    for (std::size_t index = 0; index < count_; ++index) {
      DrawWithin(draws_[index], target, band, bandIndex);
    }
  });
  Discard();
}

void HeldFrame::Discard() {
  for (std::size_t index = 0; index < count_; ++index) {
    // Dropping the references lets the textures go, while the slot and its vectors stay for the
    // next frame.
    draws_[index].textures = {};
  }
  count_ = 0;
  heldVertices_ = 0;
}

}  // namespace platform::d3d
