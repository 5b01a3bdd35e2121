// Point placement in eight lanes, compiled for AVX2 function by function so
// the rest of the library runs on any x86-64.
#include "platform/direct3d9/point_list_avx2.h"

#include <immintrin.h>

#include <limits>

namespace platform::d3d {
namespace {

__attribute__((target("avx2"))) __m256 Finite(__m256 value) {
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), value);
  return _mm256_cmp_ps(magnitude, _mm256_set1_ps(std::numeric_limits<float>::infinity()), _CMP_LT_OQ);
}

// A coordinate of each lane's position; lanes past `lanes` read as 0.
__attribute__((target("avx2"))) __m256 Coordinate(const std::uint8_t* bytes, __m256i offsets,
                                                  __m256 present, int axis) {
  return _mm256_mask_i32gather_ps(_mm256_setzero_ps(),
                                  reinterpret_cast<const float*>(bytes + axis * sizeof(float)),
                                  offsets, present, 1);
}

// The positions of eight whole vertices of at least four floats each,
// read four floats at a time and turned into lanes of x, y and z.
__attribute__((target("avx2"))) void Transposed(const std::uint8_t* bytes, unsigned stride, __m256& x,
                                                __m256& y, __m256& z) {
  const auto vertex = [&](int index) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(bytes + std::size_t(index) * stride));
  };
  // Vertices 0..3 in the low halves, 4..7 in the high ones.
  __m256 rows[4];
  for (int index = 0; index < 4; ++index) {
    rows[index] = _mm256_set_m128(vertex(index + 4), vertex(index));
  }
  const __m256 xy01 = _mm256_unpacklo_ps(rows[0], rows[1]);
  const __m256 xy23 = _mm256_unpacklo_ps(rows[2], rows[3]);
  const __m256 zw01 = _mm256_unpackhi_ps(rows[0], rows[1]);
  const __m256 zw23 = _mm256_unpackhi_ps(rows[2], rows[3]);
  x = _mm256_shuffle_ps(xy01, xy23, 0x44);
  y = _mm256_shuffle_ps(xy01, xy23, 0xEE);
  z = _mm256_shuffle_ps(zw01, zw23, 0x44);
}

// FirstPixelFrom(Snap(c)) of each lane: rounded half away from zero in
// double, as Snap rounds (−0 rounding to 0 either way). Inside the clip
// volume a window coordinate lies within the guard band, so its subpixels
// fit 32 bits.
__attribute__((target("avx2"))) __m128i RoundedSubpixels(__m128 coordinates) {
  const __m256d subpixels = _mm256_mul_pd(_mm256_cvtps_pd(coordinates), _mm256_set1_pd(double{kSubpixelOne}));
  const __m256d half = _mm256_or_pd(_mm256_set1_pd(0.5), _mm256_and_pd(subpixels, _mm256_set1_pd(-0.0)));
  return _mm256_cvttpd_epi32(_mm256_add_pd(subpixels, half));
}

__attribute__((target("avx2"))) __m256i FirstPixels(__m256 coordinates) {
  const __m256i subpixels = _mm256_set_m128i(RoundedSubpixels(_mm256_extractf128_ps(coordinates, 1)),
                                             RoundedSubpixels(_mm256_castps256_ps128(coordinates)));
  return _mm256_srai_epi32(_mm256_add_epi32(subpixels, _mm256_set1_epi32(kSubpixelOne - 1)), kSubpixelBits);
}

__attribute__((target("avx2"))) void Store(int* values, __m256i lanes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), lanes);
}

}  // namespace

__attribute__((target("avx2"))) PlacedLanes PlacePointsAvx2(const VertexTransform& transform,
                                                            const PixelRect& scissor, float size, int pitch,
                                                            const std::uint8_t* bytes, unsigned stride,
                                                            int lanes, PointSquares& squares) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256 present = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), lane));
  const __m256i offsets = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(stride)));
  __m256 x, y, z;
  if (lanes == kPointLanes && stride >= 4 * sizeof(float)) {
    Transposed(bytes, stride, x, y, z);
  } else {
    x = Coordinate(bytes, offsets, present, 0);
    y = Coordinate(bytes, offsets, present, 1);
    z = Coordinate(bytes, offsets, present, 2);
  }
  const D3DMATRIX& m = transform.worldViewProjection;
  __m256 clip[4];
  for (int column = 0; column < 4; ++column) {
    clip[column] = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(m.m[0][column])),
                                    _mm256_mul_ps(y, _mm256_set1_ps(m.m[1][column]))),
                      _mm256_mul_ps(z, _mm256_set1_ps(m.m[2][column]))),
        _mm256_mul_ps(_mm256_set1_ps(1.0f), _mm256_set1_ps(m.m[3][column])));
  }
  const __m256 finite = _mm256_and_ps(_mm256_and_ps(Finite(clip[0]), Finite(clip[1])),
                                      _mm256_and_ps(Finite(clip[2]), Finite(clip[3])));
  // InsideFiniteClipVolume; −a + b is b − a exactly.
  const __m256 zero = _mm256_setzero_ps();
  const __m256 guardX = _mm256_mul_ps(_mm256_set1_ps(transform.guardX), clip[3]);
  const __m256 guardY = _mm256_mul_ps(_mm256_set1_ps(transform.guardY), clip[3]);
  const __m256 depth = _mm256_and_ps(_mm256_cmp_ps(clip[2], zero, _CMP_GE_OQ),
                                     _mm256_cmp_ps(_mm256_sub_ps(clip[3], clip[2]), zero, _CMP_GE_OQ));
  const __m256 across = _mm256_and_ps(_mm256_cmp_ps(_mm256_add_ps(clip[0], guardX), zero, _CMP_GE_OQ),
                                      _mm256_cmp_ps(_mm256_sub_ps(guardX, clip[0]), zero, _CMP_GE_OQ));
  const __m256 down = _mm256_and_ps(_mm256_cmp_ps(_mm256_add_ps(clip[1], guardY), zero, _CMP_GE_OQ),
                                    _mm256_cmp_ps(_mm256_sub_ps(guardY, clip[1]), zero, _CMP_GE_OQ));
  const __m256 inside = _mm256_and_ps(_mm256_and_ps(present, finite),
                                      _mm256_and_ps(depth, _mm256_and_ps(across, down)));
  // ToWindowPosition's x and y.
  const __m256 w = clip[3];
  const __m256 divide = _mm256_and_ps(_mm256_cmp_ps(w, _mm256_set1_ps(1.0f), _CMP_NEQ_UQ),
                                      _mm256_cmp_ps(w, zero, _CMP_NEQ_UQ));
  // Orthographic lists divide nowhere.
  const bool divides = _mm256_movemask_ps(_mm256_and_ps(divide, present)) != 0;
  const __m256 projectedX = divides ? _mm256_blendv_ps(clip[0], _mm256_div_ps(clip[0], w), divide) : clip[0];
  const __m256 projectedY = divides ? _mm256_blendv_ps(clip[1], _mm256_div_ps(clip[1], w), divide) : clip[1];
  const D3DVIEWPORT9& viewport = transform.viewport;
  const __m256 one = _mm256_set1_ps(1.0f);
  const __m256 halfOne = _mm256_set1_ps(0.5f);
  const __m256 windowX = _mm256_add_ps(
      _mm256_set1_ps(float(viewport.X)),
      _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(one, projectedX), halfOne), _mm256_set1_ps(float(viewport.Width))));
  const __m256 windowY = _mm256_add_ps(
      _mm256_set1_ps(float(viewport.Y)),
      _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one, projectedY), halfOne), _mm256_set1_ps(float(viewport.Height))));
  // PointSquare.
  const __m256 half = _mm256_set1_ps(0.5f * size);
  const __m256i left = _mm256_max_epi32(_mm256_set1_epi32(scissor.left), FirstPixels(_mm256_sub_ps(windowX, half)));
  const __m256i top = _mm256_max_epi32(_mm256_set1_epi32(scissor.top), FirstPixels(_mm256_sub_ps(windowY, half)));
  const __m256i right = _mm256_min_epi32(_mm256_set1_epi32(scissor.right), FirstPixels(_mm256_add_ps(windowX, half)));
  const __m256i bottom =
      _mm256_min_epi32(_mm256_set1_epi32(scissor.bottom), FirstPixels(_mm256_add_ps(windowY, half)));
  const __m256i holdsPixels = _mm256_and_si256(_mm256_cmpgt_epi32(right, left), _mm256_cmpgt_epi32(bottom, top));
  const __m256i onePixel = _mm256_set1_epi32(1);
  const __m256i single = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_sub_epi32(right, left), onePixel),
                                          _mm256_cmpeq_epi32(_mm256_sub_epi32(bottom, top), onePixel));
  Store(squares.left, left);
  Store(squares.top, top);
  Store(squares.right, right);
  Store(squares.bottom, bottom);
  Store(squares.offset, _mm256_add_epi32(_mm256_mullo_epi32(top, _mm256_set1_epi32(pitch)), left));
  const int presentLanes = _mm256_movemask_ps(present);
  const int drawn = _mm256_movemask_ps(_mm256_and_ps(inside, _mm256_castsi256_ps(holdsPixels)));
  return PlacedLanes{drawn, drawn & _mm256_movemask_ps(_mm256_castsi256_ps(single)),
                     presentLanes & ~_mm256_movemask_ps(finite)};
}

}  // namespace platform::d3d
