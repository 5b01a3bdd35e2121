// Span rasterising.
#include "platform/direct3d9/span_rasterizer.h"

#include <algorithm>

#include "platform/direct3d9/attribute_planes.h"
#include "platform/direct3d9/span_shader.h"
#include "platform/direct3d9/stage_sampling.h"
#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {
namespace {

// Division in C++ truncates toward zero, so a negative value is negated and its quotient rounded
// up before the sign returns: -7 by 4 gives -((7 + 3) / 4) = -2. The divisor must be positive.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

std::int64_t CeilDivide(std::int64_t value, std::int64_t divisor) {
  return -FloorDivide(-value, divisor);
}

// One edge as a function of the pixel column on a row: inside where
// value + step × (x − left) − bias >= 0.
struct EdgeRow {
  // Edge ends in subpixel units, the scale to which Narrow brings pixel coordinates before
  // evaluating the edge.
  std::int64_t fromX, fromY, toX, toY;
  std::int64_t step;  // per pixel along x
  std::int64_t bias;  // 1 where a centre on the edge is outside

  // Narrows [first, end) (pixels from `left`) to where the edge covers row y.
  void Narrow(int left, int y, std::int64_t& first, std::int64_t& end) const {
    const std::int64_t value =
        EdgeFunction(fromX, fromY, toX, toY, left * kSubpixelOne, y * kSubpixelOne) - bias;
    // The value grows to the right, so this edge bounds the row on its left. With value -10 and
    // step 4 the first covered pixel is ceil(10 / 4) = 3, where the function reaches 2.
    if (step > 0) {
      first = std::max(first, CeilDivide(-value, step));
    } else if (step < 0) {
      // The last covered pixel is floor(value / -step), and one more makes the end exclusive:
      // value 10 and step -4 give 3, as pixel 2 still has 2 and pixel 3 has -2. A negative value
      // gives an end of 0 or less, hence an empty row.
      end = std::min(end, FloorDivide(value, -step) + 1);
    } else if (value < 0) {
      // A horizontal edge has one value for the whole row, so it covers all of it or none. The
      // range stays empty whatever the remaining edges do, since they only raise first or lower
      // end.
      end = first;
    }
  }
};

// Holds what is constant over one triangle (edges, attribute planes, shader) and the buffers that
// each chunk of a row overwrites. The target and shading are kept by reference and must outlive
// it. It must not be copied, because inputs_ points into its own arrays.
class SpanDrawer {
 public:
  SpanDrawer(const RenderTarget& target, const ShadingSetup& shading, const SnappedTriangle& triangle)
      : target_(target),
        shading_(shading),
        shader_(shading, target.pixels->opaque()),
        planes_(MakeTrianglePlanes(triangle, shading)) {
    const int edges[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    const auto& t = triangle;
    for (int edge = 0; edge < 3; ++edge) {
      const int from = edges[edge][0];
      const int to = edges[edge][1];
      // Edge values are integers, so a bias of 1 excludes exactly the pixels whose value is 0, and
      // two triangles sharing an edge don't both draw them.
      edges_[edge] = EdgeRow{t.x[from], t.y[from], t.x[to], t.y[to],
                             -(t.y[to] - t.y[from]) * kSubpixelOne,
                             IsTopLeftEdge(t.x[from], t.y[from], t.x[to], t.y[to]) ? 0 : 1};
    }
    flatDiffuse_ = true;
    Rgba diffuse;
    std::uint8_t* channels[4] = {&diffuse.b, &diffuse.g, &diffuse.r, &diffuse.a};
    for (int channel = 0; channel < 4; ++channel) {
      const AttributePlane& plane = planes_.diffuse[channel];
      // Only when all four channels have no slope is the colour at the planes' base valid for
      // every pixel; one sloping channel makes ShadeChunk fill diffuse_ instead.
      flatDiffuse_ = flatDiffuse_ && plane.dx == 0 && plane.dy == 0;
      *channels[channel] = DiffuseChannel(plane.base);
    }
    inputs_.flatDiffuse = diffuse.ToArgb();
    inputs_.diffuse = flatDiffuse_ ? nullptr : diffuse_;
  }

  void DrawRow(int y, int left, int right) {
    std::int64_t first = 0;
    std::int64_t end = right - left;
    for (const EdgeRow& edge : edges_) {
      edge.Narrow(left, y, first, end);
    }
    std::uint32_t* row = target_.pixels->Row(y);
    // Chunks keep count within the kSpanChunk entries of the texel and diffuse buffers. An empty
    // range skips the loop.
    for (std::int64_t x = left + first; x < left + end; x += kSpanChunk) {
      const int count = static_cast<int>(std::min<std::int64_t>(kSpanChunk, left + end - x));
      ShadeChunk(static_cast<int>(x), y, count, row + x);
    }
  }

 private:
  void ShadeChunk(int x, int y, int count, std::uint32_t* pixels) {
    const std::int64_t dx = x - planes_.originX;
    const std::int64_t dy = y - planes_.originY;
    // Whether the stage before bumps, so `offsets_` moves this one's texels.
    bool offsetsPending = false;
    for (int stage = 0; stage < shading_.stageCount; ++stage) {
      const StageSetup& setup = shading_.stages[stage];
      // inputs_ survives from chunk to chunk, so a stage's pointer is set anew each time.
      inputs_.texels[stage] = nullptr;
      if (!setup.readsTexture) {
        // A stage without a texture ends the chain: offsets from a bump stage reach only the stage
        // directly after it.
        offsetsPending = false;
        continue;
      }
      const AttributePlane& u = planes_.texel[stage][0];
      const AttributePlane& v = planes_.texel[stage][1];
      const TexelRun run{PlaneAt(u, dx, dy), PlaneAt(v, dx, dy), u.dx, v.dx};
      if (setup.bump || offsetsPending) {
        // A stage that both receives and makes offsets passes offsets_ as input and output at
        // once.
        SampleBumpedSpan(setup, planes_.minifying[stage], run, count,
                         offsetsPending ? &offsets_ : nullptr, texels_[stage], &offsets_);
      } else {
        SampleSpan(setup.sampler, planes_.minifying[stage], run, count, texels_[stage]);
      }
      offsetsPending = setup.bump;
      inputs_.texels[stage] = texels_[stage];
    }
    if (!flatDiffuse_) {
      FillDiffuse(dx, dy, count);
    }
    shader_.Shade(inputs_, count, pixels);
  }

  void FillDiffuse(std::int64_t dx, std::int64_t dy, int count) {
    std::int64_t values[4];
    for (int channel = 0; channel < 4; ++channel) {
      values[channel] = PlaneAt(planes_.diffuse[channel], dx, dy);
    }
    // Along a row only dx matters, so each channel is evaluated once at the chunk's start and then
    // stepped by addition.
    for (int index = 0; index < count; ++index) {
      diffuse_[index] = Rgba{DiffuseChannel(values[0]), DiffuseChannel(values[1]),
                             DiffuseChannel(values[2]), DiffuseChannel(values[3])}
                            .ToArgb();
      for (int channel = 0; channel < 4; ++channel) {
        values[channel] += planes_.diffuse[channel].dx;
      }
    }
  }

  const RenderTarget& target_;
  const ShadingSetup& shading_;
  const SpanShader shader_;
  TrianglePlanes planes_;
  EdgeRow edges_[3];
  bool flatDiffuse_;
  SpanInputs inputs_{};
  std::uint32_t texels_[kStageCount][kSpanChunk];
  std::uint32_t diffuse_[kSpanChunk];
  SpanOffsets offsets_;
};

}  // namespace

void DrawTriangleSpans(const RenderTarget& target, const ShadingSetup& shading,
                       const SnappedTriangle& triangle) {
  const auto& t = triangle;
  const int left = std::max(target.scissor.left, FirstPixelFrom(std::min({t.x[0], t.x[1], t.x[2]})));
  // The right and bottom bounds are exclusive: the shift finds the last pixel at or before the
  // largest coordinate, and the edges then decide whether it is covered.
  const int right = std::min<std::int64_t>(target.scissor.right,
                                           (std::max({t.x[0], t.x[1], t.x[2]}) >> kSubpixelBits) + 1);
  const int top = std::max(target.scissor.top, FirstPixelFrom(std::min({t.y[0], t.y[1], t.y[2]})));
  const int bottom = std::min<std::int64_t>(target.scissor.bottom,
                                            (std::max({t.y[0], t.y[1], t.y[2]}) >> kSubpixelBits) + 1);
  if (left >= right || top >= bottom) {
    return;
  }
  SpanDrawer drawer(target, shading, triangle);
  for (int y = top; y < bottom; ++y) {
    drawer.DrawRow(y, left, right);
  }
}

}  // namespace platform::d3d
