// Plain point lists, a colour at a time.
#include "platform/direct3d9/point_list_fast_path.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/direct3d9/point_rasterizer.h"

namespace platform::d3d {
namespace {

constexpr int kLanes = 4;

// Four points' squares at once, each lane with the operations of the
// scalar functions (TransformPosition, InsideClipVolume, ToWindowPosition,
// PointSquare) in their order, none fused, so that every lane's square is
// the one they give; a lane with a coordinate that is not finite is placed
// by them.
class FourPointPlacer {
 public:
  FourPointPlacer(const VertexTransform& transform, const PixelRect& scissor, float size)
      : transform_(transform), scissor_(scissor), size_(size), half_(0.5f * size) {}

  // An empty square for each lane that draws nothing.
  void Place(const std::uint8_t* bytes, UINT stride, int lanes, PixelRect (&squares)[kLanes]) const {
    alignas(16) float position[3][kLanes] = {};
    for (int lane = 0; lane < lanes; ++lane) {
      float xyz[3];
      std::memcpy(xyz, bytes + std::size_t(lane) * stride, sizeof xyz);
      for (int axis = 0; axis < 3; ++axis) {
        position[axis][lane] = xyz[axis];
      }
    }
    const D3DMATRIX& m = transform_.worldViewProjection;
    const __m128 x = _mm_load_ps(position[0]);
    const __m128 y = _mm_load_ps(position[1]);
    const __m128 z = _mm_load_ps(position[2]);
    __m128 clip[4];
    for (int column = 0; column < 4; ++column) {
      clip[column] = _mm_add_ps(
          _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, _mm_set1_ps(m.m[0][column])),
                                _mm_mul_ps(y, _mm_set1_ps(m.m[1][column]))),
                     _mm_mul_ps(z, _mm_set1_ps(m.m[2][column]))),
          _mm_mul_ps(_mm_set1_ps(1.0f), _mm_set1_ps(m.m[3][column])));
    }
    const __m128 finite = _mm_and_ps(_mm_and_ps(Finite(clip[0]), Finite(clip[1])),
                                     _mm_and_ps(Finite(clip[2]), Finite(clip[3])));
    const __m128 inside = _mm_and_ps(finite, InsideFinite(clip));
    alignas(16) int left[kLanes], right[kLanes], top[kLanes], bottom[kLanes];
    const WindowLanes window = ToWindow(clip);
    SnapLanes(_mm_sub_ps(window.x, _mm_set1_ps(half_)), left);
    SnapLanes(_mm_add_ps(window.x, _mm_set1_ps(half_)), right);
    SnapLanes(_mm_sub_ps(window.y, _mm_set1_ps(half_)), top);
    SnapLanes(_mm_add_ps(window.y, _mm_set1_ps(half_)), bottom);
    const int insideLanes = _mm_movemask_ps(inside);
    const int finiteLanes = _mm_movemask_ps(finite);
    alignas(16) float clipLanes[4][kLanes];
    for (int column = 0; column < 4; ++column) {
      _mm_store_ps(clipLanes[column], clip[column]);
    }
    for (int lane = 0; lane < lanes; ++lane) {
      if ((finiteLanes >> lane & 1) == 0) {
        squares[lane] = PlaceOne(clipLanes, lane);
        continue;
      }
      squares[lane] = (insideLanes >> lane & 1) == 0
                          ? PixelRect{0, 0, 0, 0}
                          : PixelRect{std::max(scissor_.left, left[lane]), std::max(scissor_.top, top[lane]),
                                      std::min(scissor_.right, right[lane]),
                                      std::min(scissor_.bottom, bottom[lane])};
    }
  }

 private:
  struct WindowLanes {
    __m128 x, y;
  };

  static __m128 Finite(__m128 value) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), value);
    return _mm_cmplt_ps(magnitude, _mm_set1_ps(std::numeric_limits<float>::infinity()));
  }

  // InsideFiniteClipVolume; b − a is b + (−a) exactly.
  __m128 InsideFinite(const __m128 (&p)[4]) const {
    const __m128 zero = _mm_setzero_ps();
    const __m128 x = _mm_mul_ps(_mm_set1_ps(transform_.guardX), p[3]);
    const __m128 y = _mm_mul_ps(_mm_set1_ps(transform_.guardY), p[3]);
    const __m128 depth = _mm_and_ps(_mm_cmpge_ps(p[2], zero), _mm_cmpge_ps(_mm_sub_ps(p[3], p[2]), zero));
    const __m128 across = _mm_and_ps(_mm_cmpge_ps(_mm_add_ps(p[0], x), zero),
                                     _mm_cmpge_ps(_mm_sub_ps(x, p[0]), zero));
    const __m128 down = _mm_and_ps(_mm_cmpge_ps(_mm_add_ps(p[1], y), zero),
                                   _mm_cmpge_ps(_mm_sub_ps(y, p[1]), zero));
    return _mm_and_ps(depth, _mm_and_ps(across, down));
  }

  // ToWindowPosition's x and y.
  WindowLanes ToWindow(const __m128 (&p)[4]) const {
    const __m128 w = p[3];
    const __m128 divide = _mm_and_ps(_mm_cmpneq_ps(w, _mm_set1_ps(1.0f)), _mm_cmpneq_ps(w, _mm_setzero_ps()));
    const __m128 x = Select(divide, _mm_div_ps(p[0], w), p[0]);
    const __m128 y = Select(divide, _mm_div_ps(p[1], w), p[1]);
    const D3DVIEWPORT9& viewport = transform_.viewport;
    const __m128 half = _mm_set1_ps(0.5f);
    return WindowLanes{
        _mm_add_ps(_mm_set1_ps(float(viewport.X)),
                   _mm_mul_ps(_mm_mul_ps(_mm_add_ps(_mm_set1_ps(1.0f), x), half),
                              _mm_set1_ps(float(viewport.Width)))),
        _mm_add_ps(_mm_set1_ps(float(viewport.Y)),
                   _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(_mm_set1_ps(1.0f), y), half),
                              _mm_set1_ps(float(viewport.Height))))};
  }

  static __m128 Select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
  }

  // FirstPixelFrom(Snap(c)) of each lane. Inside the clip volume a window
  // coordinate lies within the guard band, so its subpixels fit 32 bits.
  static void SnapLanes(__m128 coordinates, int (&pixels)[kLanes]) {
    const __m128d one = _mm_set1_pd(double{kSubpixelOne});
    const __m128i low = RoundLanes(_mm_mul_pd(_mm_cvtps_pd(coordinates), one));
    const __m128i high = RoundLanes(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(coordinates, coordinates)), one));
    const __m128i subpixels = _mm_unpacklo_epi64(low, high);
    const __m128i first = _mm_srai_epi32(_mm_add_epi32(subpixels, _mm_set1_epi32(kSubpixelOne - 1)), kSubpixelBits);
    _mm_store_si128(reinterpret_cast<__m128i*>(pixels), first);
  }

  // Half away from zero, as Snap rounds (−0 rounding to 0 either way).
  static __m128i RoundLanes(__m128d subpixels) {
    const __m128d half = _mm_or_pd(_mm_set1_pd(0.5), _mm_and_pd(subpixels, _mm_set1_pd(-0.0)));
    return _mm_cvttpd_epi32(_mm_add_pd(subpixels, half));
  }

  PixelRect PlaceOne(const float (&clip)[4][kLanes], int lane) const {
    const float position[4] = {clip[0][lane], clip[1][lane], clip[2][lane], clip[3][lane]};
    if (!InsideClipVolume(position, transform_)) {
      return PixelRect{0, 0, 0, 0};
    }
    const WindowPosition window = ToWindowPosition(position, transform_.viewport);
    return PointSquare(scissor_, window.x, window.y, size_);
  }

  const VertexTransform& transform_;
  PixelRect scissor_;
  float size_;
  float half_;
};

// The shaded source of recent diffuse colours: effects draw their points
// from a small palette.
class SourceCache {
 public:
  explicit SourceCache(const ShadingSetup& shading) : shading_(shading) {}

  struct Source {
    Rgba colour;
    bool keepsTarget;
    bool replacesTarget;
  };

  const Source& Of(std::uint32_t diffuse) {
    unsigned slot = Slot(diffuse);
    for (; entries_[slot].filled; slot = (slot + 1) % kEntries) {
      if (entries_[slot].diffuse == diffuse) {
        return entries_[slot].source;
      }
    }
    // Half full at most, so that every search ends soon on an empty slot.
    if (used_ == kEntries / 2) {
      std::fill(std::begin(entries_), std::end(entries_), Entry{});
      used_ = 0;
      slot = Slot(diffuse);
    }
    ++used_;
    entries_[slot] = Entry{diffuse, true, Shade(diffuse)};
    return entries_[slot].source;
  }

 private:
  static constexpr unsigned kEntries = 64;

  static unsigned Slot(std::uint32_t diffuse) {
    return static_cast<unsigned>(diffuse * 0x9E3779B97F4A7C15ull >> 58);
  }

  Source Shade(std::uint32_t diffuse) const {
    Rgba texels[kStageCount];
    std::fill(std::begin(texels), std::end(texels), kWhite);
    const Rgba source = CombineStages(shading_, Rgba::FromArgb(diffuse), texels);
    return Source{source, BlendKeepsTarget(shading_.blend, source),
                  BlendReplacesTarget(shading_.blend, source)};
  }

  struct Entry {
    std::uint32_t diffuse;
    bool filled;
    Source source;
  };
  const ShadingSetup& shading_;
  Entry entries_[kEntries] = {};
  unsigned used_ = 0;
};

}  // namespace

bool IsFlatPointList(const ShadingSetup& shading, const VertexLayout& layout) {
  return layout.pointSizeOffset < 0 &&
         std::none_of(shading.stages, shading.stages + shading.stageCount,
                      [](const StageSetup& stage) { return stage.readsTexture; });
}

void DrawFlatPointList(const RenderTarget& target, const ShadingSetup& shading,
                       const VertexTransform& transform, const PointList& points) {
  SourceCache sources(shading);
  const FourPointPlacer placer(transform, target.scissor, points.size);
  const int diffuseOffset = points.layout->diffuseOffset;
  for (UINT first = 0; first < points.count; first += kLanes) {
    const int lanes = static_cast<int>(std::min<UINT>(kLanes, points.count - first));
    const std::uint8_t* bytes = points.data + std::size_t{first} * points.stride;
    PixelRect squares[kLanes];
    placer.Place(bytes, points.stride, lanes, squares);
    for (int lane = 0; lane < lanes; ++lane) {
      const PixelRect& square = squares[lane];
      if (square.left >= square.right || square.top >= square.bottom) {
        continue;
      }
      std::uint32_t diffuse = 0xFFFFFFFF;
      if (diffuseOffset >= 0) {
        std::memcpy(&diffuse, bytes + std::size_t(lane) * points.stride + diffuseOffset,
                    sizeof diffuse);
      }
      const SourceCache::Source& source = sources.Of(diffuse);
      if (source.keepsTarget) {
        continue;
      }
      if (source.replacesTarget && square.right - square.left == 1 && square.bottom - square.top == 1) {
        target.pixels->Row(square.top)[square.left] = source.colour.ToArgb();
        continue;
      }
      FillPointSquare(target, shading.blend, square, source.colour, source.replacesTarget);
    }
  }
}

}  // namespace platform::d3d
