// Point placement in eight lanes, compiled for AVX2 function by function so
// the rest of the library runs on any x86-64.
#include "platform/direct3d9/point_list_avx2.h"

#include <immintrin.h>

#include <limits>

#include "platform/direct3d9/lane_mask_avx2.h"

namespace platform::d3d {
namespace {

// Turns runs of vertices into clipped pixel squares, eight points per step. PlacePointGroupsAvx2
// builds one GroupPlacer for the whole run and calls its Place once for each group. Place loads
// the vertices as lanes, transforms them to clip space, tests them against the clip volume, maps
// them to the window, rounds the edges to pixels and clamps them to the scissor. The results go
// into a PlacedGroup, whose bit masks tell which lanes of its arrays mean anything. Lanes that the
// 32-bit rounding cannot handle are flagged for the caller instead of being decided here.
constexpr int kPositionFloats = 3;
// Read at once from each vertex where its format has that many bytes (the
// stride alone may leave the last vertex shorter).
constexpr int kFourFloats = 4 * sizeof(float);
// A vertex read as four floats holds its diffuse colour in the fourth
// where the colour follows the position (the plain coloured point).
constexpr int kDiffuseAfterPosition = kPositionFloats * sizeof(float);

// Clearing the sign bit leaves the magnitude, and the ordered comparison is false for NaN as well
// as for infinity, so one test rejects both.
__attribute__((target("avx2"))) __m256 Finite(__m256 value) {
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), value);
  return _mm256_cmp_ps(magnitude, _mm256_set1_ps(std::numeric_limits<float>::infinity()), _CMP_LT_OQ);
}

// FirstPixelFrom(Snap(c)) of each lane, in 32-bit lanes. With t = 2|c| in
// subpixels (exact: a power of two times c), Snap's rounding half away from
// zero is ±((⌊t⌋ + 1) >> 1), which needs no addition of ½ that could round;
// `far` gains the lanes whose t does not fit 31 bits, for the scalar
// functions to place.
__attribute__((target("avx2"))) __m256i FirstPixels(__m256 coordinates, __m256& far) {
  const __m256 twice = _mm256_mul_ps(coordinates, _mm256_set1_ps(float(2 * kSubpixelOne)));
  const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), twice);
  // "Not less than" is also true for unordered operands, so a NaN lane counts as far too. The
  // largest float below 2^31 is 2147483520, so a lane that passes still has room for the + 1
  // below.
  far = _mm256_or_ps(far, _mm256_cmp_ps(magnitude, _mm256_set1_ps(2147483648.0f), _CMP_NLT_UQ));
  // Truncation is the floor here because the magnitude is not negative. For 2.5 subpixels t is 5
  // and (5 + 1) >> 1 gives 3; for 2.4, t is 4.8, cut to 4, and (4 + 1) >> 1 gives 2.
  const __m256i rounded =
      _mm256_srai_epi32(_mm256_add_epi32(_mm256_cvttps_epi32(magnitude), _mm256_set1_epi32(1)), 1);
  // The arithmetic shift spreads the sign bit over the lane: -1 for a negative coordinate, 0
  // otherwise.
  const __m256i negative = _mm256_srai_epi32(_mm256_castps_si256(twice), 31);
  // Two's complement negation where the mask is -1, no change where it is 0: 3 becomes (3 ^ -1) +
  // 1 = -3. Negative zero still ends as 0.
  const __m256i subpixels = _mm256_sub_epi32(_mm256_xor_si256(rounded, negative), negative);
  // The shift rounds down, for negative values too, so adding one subpixel less than a pixel first
  // makes it round up, while a coordinate exactly on a pixel stays there.
  return _mm256_srai_epi32(_mm256_add_epi32(subpixels, _mm256_set1_epi32(kSubpixelOne - 1)), kSubpixelBits);
}

// Unaligned, because the int arrays of PointSquares promise no 32-byte alignment.
__attribute__((target("avx2"))) void Store(int* values, __m256i lanes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), lanes);
}

// A group's vertices as lanes of x, y, z and the diffuse colour.
struct VertexLanes {
  __m256 x, y, z;
  __m256i diffuse;
};

// The list's constants, broadcast once.
class GroupPlacer {
 public:
  __attribute__((target("avx2"))) explicit GroupPlacer(const PointPlacement& placement)
      : placement_(placement),
        guardX_(_mm256_set1_ps(placement.transform->guardX)),
        guardY_(_mm256_set1_ps(placement.transform->guardY)),
        viewportX_(_mm256_set1_ps(float(placement.transform->viewport.X))),
        viewportY_(_mm256_set1_ps(float(placement.transform->viewport.Y))),
        viewportWidth_(_mm256_set1_ps(float(placement.transform->viewport.Width))),
        viewportHeight_(_mm256_set1_ps(float(placement.transform->viewport.Height))),
        half_(_mm256_set1_ps(0.5f * placement.size)),
        scissorLeft_(_mm256_set1_epi32(placement.scissor.left)),
        scissorTop_(_mm256_set1_epi32(placement.scissor.top)),
        scissorRight_(_mm256_set1_epi32(placement.scissor.right)),
        scissorBottom_(_mm256_set1_epi32(placement.scissor.bottom)),
        pitch_(_mm256_set1_epi32(placement.pitch)),
        stored_(placement.storesOpaqueDiffuse ? _mm256_set1_epi32(-1) : _mm256_setzero_si256()) {
    const D3DMATRIX& m = placement.transform->worldViewProjection;
    for (int column = 0; column < 4; ++column) {
      for (int row = 0; row < 4; ++row) {
        matrix_[row][column] = _mm256_set1_ps(m.m[row][column]);
      }
    }
  }

  // `lanes` runs from 1 to kPointLanes. All eight entries of each array in `group.squares` are
  // written even for a short group, so readers must go by the masks.
  __attribute__((target("avx2"))) void Place(const std::uint8_t* bytes, unsigned stride, int lanes,
                                             PlacedGroup& group) const {
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i present = FirstLanes(lanes);
    // The transposing path reads 16 bytes from each of eight vertices, which is allowed only for a
    // full group whose vertices are that long. A short group, or a vertex of 12 bytes, could
    // otherwise be read past its end, so those go through masked gathers.
    const VertexLanes vertices =
        lanes == kPointLanes && placement_.vertexSize >= kFourFloats
            ? Transposed(bytes, stride)
            : Gathered(bytes, _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(stride))), present);
    __m256 clip[4];
    for (int column = 0; column < 4; ++column) {
      // The position's w is taken as 1. The grouping of the sums matters: another order, or a
      // fused multiply-add, could round differently and move an edge away from the scalar result.
      clip[column] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(vertices.x, matrix_[0][column]),
                                                               _mm256_mul_ps(vertices.y, matrix_[1][column])),
                                                 _mm256_mul_ps(vertices.z, matrix_[2][column])),
                                   _mm256_mul_ps(_mm256_set1_ps(1.0f), matrix_[3][column]));
    }
    const __m256 finite = _mm256_and_ps(_mm256_and_ps(Finite(clip[0]), Finite(clip[1])),
                                        _mm256_and_ps(Finite(clip[2]), Finite(clip[3])));
    // An absent lane holds the position (0, 0, 0), which may well transform to a visible point, so
    // `present` has to remove it here.
    const __m256 inside = _mm256_and_ps(_mm256_and_ps(_mm256_castsi256_ps(present), finite), Inside(clip));
    __m256 windowX, windowY;
    ToWindow(clip, present, windowX, windowY);
    // PointSquare.
    __m256 far = _mm256_setzero_ps();
    // A square wholly outside the scissor comes out inverted rather than needing its own test:
    // with a scissor from 0 to 640, edges 650 and 653 give left 650 and right 640, which
    // `holdsPixels` rejects. The four calls all add to the same `far`.
    const __m256i left = _mm256_max_epi32(scissorLeft_, FirstPixels(_mm256_sub_ps(windowX, half_), far));
    const __m256i top = _mm256_max_epi32(scissorTop_, FirstPixels(_mm256_sub_ps(windowY, half_), far));
    const __m256i right = _mm256_min_epi32(scissorRight_, FirstPixels(_mm256_add_ps(windowX, half_), far));
    const __m256i bottom = _mm256_min_epi32(scissorBottom_, FirstPixels(_mm256_add_ps(windowY, half_), far));
    // Present lanes that are not finite or are far. The clip test plays no part, so a point
    // outside the volume can be flagged too; the scalar path then gives it an empty square.
    const __m256 unplaced = _mm256_andnot_ps(_mm256_andnot_ps(far, finite), _mm256_castsi256_ps(present));
    const __m256i holdsPixels = _mm256_and_si256(_mm256_cmpgt_epi32(right, left), _mm256_cmpgt_epi32(bottom, top));
    const __m256i onePixel = _mm256_set1_epi32(1);
    // Measured after clamping, so a larger square of which the scissor leaves one pixel counts as
    // single too.
    const __m256i single = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_sub_epi32(right, left), onePixel),
                                            _mm256_cmpeq_epi32(_mm256_sub_epi32(bottom, top), onePixel));
    const __m256i opaque = _mm256_cmpeq_epi32(_mm256_srli_epi32(vertices.diffuse, 24), _mm256_set1_epi32(0xFF));
    PointSquares& squares = group.squares;
    Store(squares.left, left);
    Store(squares.top, top);
    Store(squares.right, right);
    Store(squares.bottom, bottom);
    // Only meaningful for drawn lanes, whose top and left are known to lie within the scissor.
    Store(squares.offset, _mm256_add_epi32(_mm256_mullo_epi32(top, pitch_), left));
    Store(reinterpret_cast<int*>(squares.diffuse), vertices.diffuse);
    group.unplaced = _mm256_movemask_ps(unplaced);
    // Unplaced lanes are taken out because their rounded edges may be garbage. This keeps the two
    // masks disjoint, so the caller can handle each lane of their union once.
    group.drawn = _mm256_movemask_ps(_mm256_and_ps(inside, _mm256_castsi256_ps(holdsPixels))) & ~group.unplaced;
    // Masking with `drawn` keeps `stored` a subset of it, which the caller relies on when it
    // compares `stored` with all the lanes left to handle.
    group.stored = group.drawn & _mm256_movemask_ps(_mm256_castsi256_ps(
                                     _mm256_and_si256(stored_, _mm256_and_si256(single, opaque))));
  }

 private:
  // Eight whole vertices of at least four floats each, read four floats
  // at a time and turned into lanes.
  __attribute__((target("avx2"))) VertexLanes Transposed(const std::uint8_t* bytes, unsigned stride) const {
    const auto vertex = [&](int index) {
      return _mm_loadu_ps(reinterpret_cast<const float*>(bytes + std::size_t(index) * stride));
    };
    // Vertices 0..3 in the low halves, 4..7 in the high ones.
    __m256 rows[4];
    for (int index = 0; index < 4; ++index) {
      // The unpacks and shuffles below work within each 128-bit half, so pairing vertex 0 with 4,
      // 1 with 5 and so on yields lanes in order 0 to 7 without a permute across the halves.
      rows[index] = _mm256_set_m128(vertex(index + 4), vertex(index));
    }
    // In the low half this gives x0 x1 y0 y1, and the next line x2 x3 y2 y3. Selector 0x44 then
    // joins the first pairs into x0 x1 x2 x3, and 0xEE the second pairs into y0 y1 y2 y3. The z
    // and fourth floats follow the same pattern.
    const __m256 xy01 = _mm256_unpacklo_ps(rows[0], rows[1]);
    const __m256 xy23 = _mm256_unpacklo_ps(rows[2], rows[3]);
    const __m256 zw01 = _mm256_unpackhi_ps(rows[0], rows[1]);
    const __m256 zw23 = _mm256_unpackhi_ps(rows[2], rows[3]);
    const __m256 fourth = _mm256_shuffle_ps(zw01, zw23, 0xEE);
    // When the colour sits right after the position, the fourth floats already are its bits and
    // the cast leaves them unchanged, which saves a gather.
    return VertexLanes{_mm256_shuffle_ps(xy01, xy23, 0x44), _mm256_shuffle_ps(xy01, xy23, 0xEE),
                       _mm256_shuffle_ps(zw01, zw23, 0x44),
                       placement_.diffuseOffset == kDiffuseAfterPosition
                           ? _mm256_castps_si256(fourth)
                           : Diffuse(bytes, _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                                               _mm256_set1_epi32(static_cast<int>(stride))),
                                     _mm256_set1_epi32(-1))};
  }

  // Lanes past the present ones read as 0.
  __attribute__((target("avx2"))) VertexLanes Gathered(const std::uint8_t* bytes, __m256i offsets,
                                                       __m256i present) const {
    return VertexLanes{Coordinate(bytes, offsets, present, 0), Coordinate(bytes, offsets, present, 1),
                       Coordinate(bytes, offsets, present, 2), Diffuse(bytes, offsets, present)};
  }

  __attribute__((target("avx2"))) static __m256 Coordinate(const std::uint8_t* bytes, __m256i offsets,
                                                           __m256i present, int axis) {
    // With a scale of 1 the offsets count bytes. Lanes masked off are not read from memory and
    // keep the zero given as the first operand.
    return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), reinterpret_cast<const float*>(bytes + axis * sizeof(float)),
                                    offsets, _mm256_castsi256_ps(present), 1);
  }

  __attribute__((target("avx2"))) __m256i Diffuse(const std::uint8_t* bytes, __m256i offsets,
                                                  __m256i present) const {
    // Serves both as the colour of vertices that have none and as the filler for lanes the gather
    // skips.
    const __m256i white = _mm256_set1_epi32(-1);
    if (placement_.diffuseOffset < 0) {
      return white;
    }
    return _mm256_mask_i32gather_epi32(white, reinterpret_cast<const int*>(bytes + placement_.diffuseOffset),
                                       offsets, present, 1);
  }

  // InsideFiniteClipVolume; −a + b is b − a exactly.
  __attribute__((target("avx2"))) __m256 Inside(const __m256 (&clip)[4]) const {
    const __m256 zero = _mm256_setzero_ps();
    const __m256 guardX = _mm256_mul_ps(guardX_, clip[3]);
    const __m256 guardY = _mm256_mul_ps(guardY_, clip[3]);
    // Requires 0 <= z <= w, which also rules out a negative w. Points exactly on a boundary count
    // as inside.
    const __m256 depth = _mm256_and_ps(_mm256_cmp_ps(clip[2], zero, _CMP_GE_OQ),
                                       _mm256_cmp_ps(_mm256_sub_ps(clip[3], clip[2]), zero, _CMP_GE_OQ));
    // The guard factor widens the x range to -guardX * w through guardX * w. With a guardX of 2
    // and w of 1, an x of 1.5 is inside, so a point centred beyond the viewport can still
    // contribute the pixels that reach into it.
    const __m256 across = _mm256_and_ps(_mm256_cmp_ps(_mm256_add_ps(clip[0], guardX), zero, _CMP_GE_OQ),
                                        _mm256_cmp_ps(_mm256_sub_ps(guardX, clip[0]), zero, _CMP_GE_OQ));
    const __m256 down = _mm256_and_ps(_mm256_cmp_ps(_mm256_add_ps(clip[1], guardY), zero, _CMP_GE_OQ),
                                      _mm256_cmp_ps(_mm256_sub_ps(guardY, clip[1]), zero, _CMP_GE_OQ));
    return _mm256_and_ps(depth, _mm256_and_ps(across, down));
  }

  // ToWindowPosition's x and y.
  __attribute__((target("avx2"))) void ToWindow(const __m256 (&clip)[4], __m256i present, __m256& x,
                                                __m256& y) const {
    const __m256 w = clip[3];
    const __m256 one = _mm256_set1_ps(1.0f);
    // A w of 0 keeps the undivided coordinate instead of producing an infinity or NaN, and a w of
    // 1 would change nothing.
    const __m256 divide = _mm256_and_ps(_mm256_cmp_ps(w, one, _CMP_NEQ_UQ),
                                        _mm256_cmp_ps(w, _mm256_setzero_ps(), _CMP_NEQ_UQ));
    // Orthographic lists divide nowhere.
    const bool divides = _mm256_movemask_ps(_mm256_and_ps(divide, _mm256_castsi256_ps(present))) != 0;
    // The division runs in every lane once one needs it; the blend then discards the quotients
    // where `divide` is clear, including those by zero.
    const __m256 projectedX = divides ? _mm256_blendv_ps(clip[0], _mm256_div_ps(clip[0], w), divide) : clip[0];
    const __m256 projectedY = divides ? _mm256_blendv_ps(clip[1], _mm256_div_ps(clip[1], w), divide) : clip[1];
    const __m256 half = _mm256_set1_ps(0.5f);
    // Maps -1..1 onto the viewport: with X 0 and Width 640, a projected x of 0.5 gives 1.5 * 0.5 *
    // 640 = 480. The y line subtracts instead, since window y grows downwards.
    x = _mm256_add_ps(viewportX_, _mm256_mul_ps(_mm256_mul_ps(_mm256_add_ps(one, projectedX), half), viewportWidth_));
    y = _mm256_add_ps(viewportY_, _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(one, projectedY), half), viewportHeight_));
  }

  // Held by reference, so the placement must outlive the placer.
  const PointPlacement& placement_;
  __m256 matrix_[4][4];
  __m256 guardX_, guardY_;
  __m256 viewportX_, viewportY_, viewportWidth_, viewportHeight_;
  __m256 half_;
  __m256i scissorLeft_, scissorTop_, scissorRight_, scissorBottom_;
  __m256i pitch_;
  // All ones or all zeros, so that the list-wide setting can be ANDed with the per-lane tests
  // without a branch.
  __m256i stored_;
};

}  // namespace

__attribute__((target("avx2"))) void PlacePointGroupsAvx2(const PointPlacement& placement,
                                                          const std::uint8_t* bytes, unsigned stride,
                                                          unsigned count, PlacedGroup* groups) {
  const GroupPlacer placer(placement);
  for (unsigned first = 0; first < count; first += kPointLanes, ++groups) {
    // For a count of 20 the groups start at 0, 8 and 16 and hold 8, 8 and 4 lanes. A count of 0
    // writes no group.
    const int lanes = count - first < kPointLanes ? static_cast<int>(count - first) : kPointLanes;
    // Widened before multiplying, so the byte offset of a long list does not wrap at 32 bits.
    placer.Place(bytes + std::size_t{first} * stride, stride, lanes, *groups);
  }
}

}  // namespace platform::d3d
