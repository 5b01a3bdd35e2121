// Plain point lists, a colour at a time.
#include "platform/direct3d9/point_list_fast_path.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/direct3d9/point_list_avx2.h"
#include "platform/direct3d9/point_rasterizer.h"
#include "platform/direct3d9/span_avx2.h"

namespace platform::d3d {
namespace {

constexpr int kLanes = 4;

// The square of the point at `bytes` by the scalar functions themselves.
PixelRect PlaceOnePoint(const VertexTransform& transform, const PixelRect& scissor, float size,
                        const std::uint8_t* bytes) {
  float position[3];
  std::memcpy(position, bytes, sizeof position);
  float clip[4];
  TransformPosition(position, transform.worldViewProjection, clip);
  if (!InsideClipVolume(clip, transform)) {
    return PixelRect{0, 0, 0, 0};
  }
  const WindowPosition window = ToWindowPosition(clip, transform.viewport);
  return PointSquare(scissor, window.x, window.y, size);
}

bool HoldsPixels(const PixelRect& square) {
  return square.left < square.right && square.top < square.bottom;
}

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
    // Built from registers: a vector load of lanes stored one by one
    // would wait for the stores.
    float xyz[kLanes][3] = {};
    for (int lane = 0; lane < lanes; ++lane) {
      std::memcpy(xyz[lane], bytes + std::size_t(lane) * stride, sizeof xyz[lane]);
    }
    const D3DMATRIX& m = transform_.worldViewProjection;
    const __m128 x = _mm_setr_ps(xyz[0][0], xyz[1][0], xyz[2][0], xyz[3][0]);
    const __m128 y = _mm_setr_ps(xyz[0][1], xyz[1][1], xyz[2][1], xyz[3][1]);
    const __m128 z = _mm_setr_ps(xyz[0][2], xyz[1][2], xyz[2][2], xyz[3][2]);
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
    for (int lane = 0; lane < lanes; ++lane) {
      if ((finiteLanes >> lane & 1) == 0) {
        squares[lane] = PlaceOnePoint(transform_, scissor_, size_, bytes + std::size_t(lane) * stride);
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

// The colours of a list's points: each vertex's diffuse colour (white
// where the vertices have none) and the source shaded from it. Where every
// stage hands the diffuse colour on as it is and an opaque source replaces
// the target, an opaque point's one pixel simply becomes its diffuse
// colour, with no shading to look up.
class PointColours {
 public:
  PointColours(const ShadingSetup& shading, const VertexLayout& layout)
      : sources_(shading),
        diffuseOffset_(layout.diffuseOffset),
        storesOpaqueDiffuse_(PassesDiffuseOn(shading) && BlendReplacesTarget(shading.blend, kWhite)) {}

  std::uint32_t Diffuse(const std::uint8_t* vertex) const {
    std::uint32_t diffuse = 0xFFFFFFFF;
    if (diffuseOffset_ >= 0) {
      std::memcpy(&diffuse, vertex + diffuseOffset_, sizeof diffuse);
    }
    return diffuse;
  }

  // Whether an opaque point's one pixel becomes its diffuse colour as it
  // is. Whether a blend replaces the target depends on the source's alpha
  // alone.
  bool storesOpaqueDiffuse() const { return storesOpaqueDiffuse_; }

  const SourceCache::Source& SourceOf(std::uint32_t diffuse) { return sources_.Of(diffuse); }

 private:
  static bool SelectsDiffuse(DWORD operation, DWORD first, DWORD second) {
    const DWORD argument = operation == D3DTOP_SELECTARG1   ? first
                           : operation == D3DTOP_SELECTARG2 ? second
                                                            : ~DWORD{0};
    // The current colour is the diffuse one while every stage before
    // passes it on; an argument with modifier bits is no longer it.
    return argument == D3DTA_DIFFUSE || argument == D3DTA_CURRENT;
  }

  static bool PassesDiffuseOn(const ShadingSetup& shading) {
    return std::all_of(shading.stages, shading.stages + shading.stageCount, [](const StageSetup& stage) {
      return SelectsDiffuse(stage.colorOp, stage.colorArg1, stage.colorArg2) &&
             (stage.alphaOp == D3DTOP_DISABLE || SelectsDiffuse(stage.alphaOp, stage.alphaArg1, stage.alphaArg2));
    });
  }

  SourceCache sources_;
  int diffuseOffset_;
  bool storesOpaqueDiffuse_;
};

// The points of a list, placed first and drawn afterwards, in list order.
// Most are one pixel whose colour replaces the target's: those are kept as
// a pixel offset and a colour, and stored by a tight loop (the frame is
// larger than the cache, so the stores' misses overlap best with nothing
// else between them). Any other square is kept with its source and drawn
// in its turn between them.
class PlacedPoints {
 public:
  PlacedPoints(const RenderTarget& target, const BlendSetup& blend)
      : target_(target), blend_(blend), pitch_(target.pixels->pitch() / int{sizeof(std::uint32_t)}) {}

  int pitch() const { return pitch_; }

  void Add(const PixelRect& square, const SourceCache::Source& source) {
    const int offset = square.top * pitch_ + square.left;
    if (source.replacesTarget && square.right - square.left == 1 && square.bottom - square.top == 1) {
      AddPixel(offset, source.colour.ToArgb());
      return;
    }
    if (count_ == kBatch) {
      Draw();
    }
    offsets_[count_] = offset;
    squares_[squareCount_++] = Square{count_++, square, source.colour, source.replacesTarget};
  }

  // A pixel, `offset` pixels from the target's first, that becomes `argb`.
  void AddPixel(int offset, std::uint32_t argb) {
    if (count_ == kBatch) {
      Draw();
    }
    offsets_[count_] = offset;
    colours_[count_++] = argb;
  }

  // The pixels of the lanes set in `lanes`, in lane order: the count is
  // kept in a register, not stored and read back for every pixel.
  void AddPixels(const int (&offsets)[kPointLanes], const std::uint32_t (&argb)[kPointLanes], int lanes) {
    if (count_ > kBatch - kPointLanes) {
      Draw();
    }
    int count = count_;
    for (; lanes != 0; lanes &= lanes - 1) {
      const int lane = __builtin_ctz(static_cast<unsigned>(lanes));
      offsets_[count] = offsets[lane];
      colours_[count++] = argb[lane];
    }
    count_ = count;
  }

  void Draw() {
    for (int index = 0; index < std::min(squareCount_, kAhead); ++index) {
      FetchSquare(index);
    }
    int first = 0;
    for (int index = 0; index < squareCount_; ++index) {
      if (index + kAhead < squareCount_) {
        FetchSquare(index + kAhead);
      }
      const Square& square = squares_[index];
      StorePixels(first, square.position);
      FillPointSquare(target_, blend_, square.square, square.colour, square.replaces);
      first = square.position + 1;
    }
    StorePixels(first, count_);
    count_ = 0;
    squareCount_ = 0;
  }

 private:
  static constexpr int kBatch = 512;
  // Squares blend into the target, so their first pixels are fetched into
  // the cache this many squares ahead: a blend would otherwise wait for
  // its line before the next could start.
  static constexpr int kAhead = 16;

  struct Square {
    int position;  // in the batch
    PixelRect square;
    Rgba colour;
    bool replaces;
  };

  void FetchSquare(int index) const {
    _mm_prefetch(reinterpret_cast<const char*>(target_.pixels->Row(0) + offsets_[squares_[index].position]),
                 _MM_HINT_T0);
  }

  void StorePixels(int first, int end) {
    std::uint32_t* const pixels = target_.pixels->Row(0);
    for (int index = first; index < end; ++index) {
      pixels[offsets_[index]] = colours_[index];
    }
  }

  const RenderTarget& target_;
  const BlendSetup& blend_;
  const int pitch_;  // in pixels
  int offsets_[kBatch];
  std::uint32_t colours_[kBatch];
  Square squares_[kBatch];
  int count_ = 0;
  int squareCount_ = 0;
};

// Calls `add(diffuse, square)` for each point's square that holds pixels,
// in list order, placing four at a time.
template <class Add>
void PlaceInFours(const PixelRect& scissor, const VertexTransform& transform, const PointList& points,
                  const PointColours& colours, const Add& add) {
  const FourPointPlacer placer(transform, scissor, points.size);
  for (UINT first = 0; first < points.count; first += kLanes) {
    const int lanes = static_cast<int>(std::min<UINT>(kLanes, points.count - first));
    const std::uint8_t* bytes = points.data + std::size_t{first} * points.stride;
    PixelRect squares[kLanes];
    placer.Place(bytes, points.stride, lanes, squares);
    for (int lane = 0; lane < lanes; ++lane) {
      if (HoldsPixels(squares[lane])) {
        add(colours.Diffuse(bytes + std::size_t(lane) * points.stride), squares[lane]);
      }
    }
  }
}

// The same, eight at a time with AVX2, a run of groups placed at once; a
// point whose one pixel becomes its diffuse colour goes to
// `addPixel(offset, diffuse)` instead, and a group of only such points to
// `addPixels(squares, lanes)`.
template <class Add, class AddPixel, class AddPixels>
void PlaceInEights(const PointPlacement& placement, const PointList& points, const Add& add,
                   const AddPixel& addPixel, const AddPixels& addPixels) {
  constexpr UINT kGroups = 32;
  constexpr UINT kRun = kGroups * kPointLanes;
  PlacedGroup groups[kGroups];
  for (UINT first = 0; first < points.count; first += kRun) {
    const UINT count = std::min(kRun, points.count - first);
    const std::uint8_t* bytes = points.data + std::size_t{first} * points.stride;
    PlacePointGroupsAvx2(placement, bytes, points.stride, count, groups);
    for (UINT index = 0; index * kPointLanes < count; ++index) {
      const PlacedGroup& group = groups[index];
      const PointSquares& squares = group.squares;
      if (group.stored == (group.drawn | group.unplaced)) {
        addPixels(squares, group.stored);
        continue;
      }
      for (int remaining = group.drawn | group.unplaced; remaining != 0; remaining &= remaining - 1) {
        const int lane = __builtin_ctz(static_cast<unsigned>(remaining));
        if ((group.stored >> lane & 1) != 0) {
          addPixel(squares.offset[lane], squares.diffuse[lane]);
          continue;
        }
        const std::uint8_t* vertex = bytes + std::size_t{index * kPointLanes + lane} * points.stride;
        const PixelRect square =
            (group.unplaced >> lane & 1) != 0
                ? PlaceOnePoint(*placement.transform, placement.scissor, points.size, vertex)
                : PixelRect{squares.left[lane], squares.top[lane], squares.right[lane], squares.bottom[lane]};
        if (HoldsPixels(square)) {
          add(squares.diffuse[lane], square);
        }
      }
    }
  }
}

}  // namespace

bool IsFlatPointList(const ShadingSetup& shading, const VertexLayout& layout) {
  return layout.pointSizeOffset < 0 &&
         std::none_of(shading.stages, shading.stages + shading.stageCount,
                      [](const StageSetup& stage) { return stage.readsTexture; });
}

void DrawFlatPointList(const RenderTarget& target, const ShadingSetup& shading,
                       const VertexTransform& transform, const PointList& points) {
  PointColours colours(shading, *points.layout);
  PlacedPoints placed(target, shading.blend);
  const auto add = [&](std::uint32_t diffuse, const PixelRect& square) {
    const SourceCache::Source& source = colours.SourceOf(diffuse);
    if (!source.keepsTarget) {
      placed.Add(square, source);
    }
  };
  if (HasAvx2()) {
    const PointPlacement placement{&transform,
                                   target.scissor,
                                   points.size,
                                   placed.pitch(),
                                   points.layout->size,
                                   points.layout->diffuseOffset,
                                   colours.storesOpaqueDiffuse()};
    PlaceInEights(
        placement, points, add, [&](int offset, std::uint32_t diffuse) { placed.AddPixel(offset, diffuse); },
        [&](const PointSquares& squares, int lanes) { placed.AddPixels(squares.offset, squares.diffuse, lanes); });
  } else {
    PlaceInFours(target.scissor, transform, points, colours, add);
  }
  placed.Draw();
}

}  // namespace platform::d3d
