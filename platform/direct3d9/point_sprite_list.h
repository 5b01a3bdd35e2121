// Lists of point sprites drawn on the fast path, as snowfall draws them:
// every sprite of a list shares its stages, textures and blend, so the
// span shader is set up once per list. Blended by source alpha, each
// square is shaded and blended at once; otherwise the rows of many small
// squares are shaded together in spans of up to kSpanChunk pixels, then
// blended row by row in list order. Filtered squares are filtered several
// rows at once. Each square's planes and texel walks are those the
// rectangle fast path finds for it; a sprite it would not draw as a
// rectangle goes to the per-sprite rasteriser (`DrawPoint`), which remains
// the definition these pixels equal.
#pragma once

#include <vector>

#include "platform/direct3d9/render_target.h"
#include "platform/direct3d9/span_shader.h"
#include "platform/direct3d9/square_filter.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {

class PointSpriteList {
 public:
  PointSpriteList(const RenderTarget& target, const ShadingSetup& shading);

  // Whether the list's sprites can be drawn here: some stage reads a
  // texture and none is a bump stage.
  static bool Draws(const ShadingSetup& shading);

  void Draw(const ScreenVertex& point, float size);

  // Blends what is shaded but not yet blended; before the list is left.
  void Flush();

 private:
  struct PendingRow {
    std::uint32_t* target;
    int first, count;
  };

  void FetchSquare(const ScreenVertex& point, float size) const;
  void Queue(const TexelWalk (&walks)[kStageCount], std::uint32_t diffuse, int width, int height,
             std::uint32_t* origin);
  // The square shaded and blended at once, where the blend is by source
  // alpha and the cascade has an AVX2 form.
  void ShadeSquare(const TexelWalk (&walks)[kStageCount], std::uint32_t diffuse, int width,
                   int height, std::uint32_t* origin);
  // A stage's texels of `rows` rows of `count` pixels from pixel (x, y)
  // of the square, row after row into `out`.
  void ReadRows(int stage, int x, int y, int count, int rows, std::uint32_t* out);

  const RenderTarget& target_;
  const ShadingSetup& shading_;
  const SpanShader shader_;
  const std::ptrdiff_t targetStride_;
  const bool shadesSquares_;
  WalkReader readers_[kStageCount];
  SquareFilter filters_[kStageCount];
  int pending_ = 0;
  std::vector<PendingRow> rows_;
  alignas(32) std::uint32_t texels_[kStageCount][kSpanChunk];
  alignas(32) std::uint32_t diffuse_[kSpanChunk];
  alignas(32) std::uint32_t sources_[kSpanChunk];
};

}  // namespace platform::d3d
