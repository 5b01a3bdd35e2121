// Vertex transform, clipping and viewport mapping.
#include "platform/direct3d9/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::d3d {
namespace {

// Window coordinates stay within this many pixels of the viewport, which
// keeps the rasteriser's fixed-point arithmetic exact.
constexpr float kGuardBandPixels = 8192.0f;

// A set number at or past kMaxTexCoordSets falls back to set 0. StageCoordinates and the
// VertexReader constructor both choose through here, so decoded vertices and raw bytes use the
// same set.
int CoordinateSet(const StageSetup& stage) {
  return stage.texCoordSet < kMaxTexCoordSets ? stage.texCoordSet : 0;
}

void StageCoordinates(const Vertex& vertex, const StageSetup& stage, float (&uv)[2]) {
  const int set = CoordinateSet(stage);
  const float u = vertex.texCoords[set][0];
  const float v = vertex.texCoords[set][1];
  if (!stage.transformed) {
    uv[0] = u;
    uv[1] = v;
    return;
  }
  TransformCoordinates(u, v, stage.transform, uv);
}

// Signed distance inside a clip plane: >= 0 is kept.
struct Plane {
  float x, y, z, w;
  float Distance(const ClipVertex& vertex) const { return Distance(vertex.position); }
  float Distance(const float (&p)[4]) const { return x * p[0] + y * p[1] + z * p[2] + w * p[3]; }
};

ClipVertex Lerp(const ClipVertex& from, const ClipVertex& to, float t) {
  ClipVertex result;
  for (int axis = 0; axis < 4; ++axis) {
    result.position[axis] = from.position[axis] + (to.position[axis] - from.position[axis]) * t;
  }
  // The attributes are walked as one run of floats from diffuse through uv. A float field added to
  // Attributes is interpolated with no change here; a field of another type would be blended as if
  // its bits were floats.
  const float* a = &from.attributes.diffuse[0];
  const float* b = &to.attributes.diffuse[0];
  float* out = &result.attributes.diffuse[0];
  for (std::size_t index = 0; index < sizeof(Attributes) / sizeof(float); ++index) {
    out[index] = a[index] + (b[index] - a[index]) * t;
  }
  return result;
}

// An edge shared by two triangles must be cut at the same point in both, so
// the intersection is always computed from the same end.
ClipVertex Intersect(const ClipVertex& inside, const ClipVertex& outside, const Plane& plane) {
  // The order comes from the bytes of the positions, not from their numeric values. That is
  // enough, since it only has to come out the same for both triangles; interpolating from the
  // other end could round to a slightly different point.
  const bool forward = std::memcmp(inside.position, outside.position, sizeof inside.position) < 0;
  const ClipVertex& from = forward ? inside : outside;
  const ClipVertex& to = forward ? outside : inside;
  const float fromDistance = plane.Distance(from);
  // One end is inside (>= 0) and the other outside (< 0), so finite distances never give a zero
  // divisor. Distances of 3 and -1 cut at t = 3 / 4; taken from the other end, -1 / -4 = 1 / 4
  // marks the same point.
  const float t = fromDistance / (fromDistance - plane.Distance(to));
  return Lerp(from, to, t);
}

// Cuts a polygon by one plane, keeping its winding. `in` and `out` must be different buffers, as
// corners are still read after others are written. A convex polygon gains at most one corner per
// plane, so a triangle cut by six planes has at most nine, which is kMaxClippedVertices.
int ClipAgainst(const Plane& plane, const ClipVertex* in, int count, ClipVertex* out) {
  int written = 0;
  for (int index = 0; index < count; ++index) {
    const ClipVertex& current = in[index];
    const ClipVertex& next = in[(index + 1) % count];
    const bool currentInside = plane.Distance(current) >= 0.0f;
    const bool nextInside = plane.Distance(next) >= 0.0f;
    if (currentInside) {
      out[written++] = current;
    }
    // An edge going out adds its inside corner above and then the cut; an edge coming in adds only
    // the cut here, as its inside corner is written when its own turn comes.
    if (currentInside != nextInside) {
      out[written++] = currentInside ? Intersect(current, next, plane) : Intersect(next, current, plane);
    }
  }
  return written;
}

// The clip planes: the depth range and the guard band around the viewport.
struct ClipPlanes {
  float guardX;
  float guardY;
  Plane planes[6];

  explicit ClipPlanes(const VertexTransform& transform)
      : ClipPlanes(transform.guardX, transform.guardY) {}
  // In order: z >= 0, z <= w, then x and y each within its guard extent times w on both sides.
  // ClipTriangle cuts in this order.
  ClipPlanes(float x, float y)
      : guardX(x), guardY(y),
        planes{{0, 0, 1, 0}, {0, 0, -1, 1}, {1, 0, 0, x}, {-1, 0, 0, x}, {0, 1, 0, y}, {0, -1, 0, y}} {}

  bool Inside(const ClipVertex& vertex) const { return Inside(vertex.position); }
  bool Inside(const float (&p)[4]) const {
    // A zero coefficient times an infinity or NaN is NaN, which fails >= 0, and each component
    // meets a zero coefficient in some plane. So a vertex with a non-finite component always
    // counts as outside.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]) || !std::isfinite(p[3])) {
      return std::all_of(std::begin(planes), std::end(planes),
                         [&](const Plane& plane) { return plane.Distance(p) >= 0.0f; });
    }
    return InsideFinite(p, guardX, guardY);
  }

  static bool InsideFinite(const float* p, float guardX, float guardY) {
    return InsideFiniteClipVolume(p, guardX, guardY);
  }
};

// Moves `value` by whole turns to within half a turn of `reference`.
float NearestTurn(float value, float reference) {
  const float turns = reference - value;
  // Adding half a turn away from zero and then truncating rounds to the nearest whole turn. For a
  // value of 0.1 and a reference of 0.9, 0.8 + 0.5 truncates to 1 and the value becomes 1.1. An
  // exact half turn is rounded away from zero, so 0.0 against 0.5 moves to 1.0.
  const float whole = float(static_cast<long long>(turns + (turns < 0 ? -0.5f : 0.5f)));
  return value + whole;
}

}  // namespace

void ToWindow(const ClipVertex& vertex, const D3DVIEWPORT9& viewport, ScreenVertex& result) {
  const WindowPosition position = ToWindowPosition(vertex.position, viewport);
  result.x = position.x;
  result.y = position.y;
  result.z = position.z;
  result.attributes = vertex.attributes;
}

// With row vectors the left matrix acts first, so the order of the arguments matters:
// MakeVertexTransform passes world before view, and that product before projection.
D3DMATRIX Multiply(const D3DMATRIX& left, const D3DMATRIX& right) {
  D3DMATRIX product{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        sum += left.m[row][k] * right.m[k][column];
      }
      product.m[row][column] = sum;
    }
  }
  return product;
}

VertexTransform MakeVertexTransform(const DeviceState& state) {
  const D3DMATRIX worldView = Multiply(state.transforms[D3DTS_WORLD], state.transforms[D3DTS_VIEW]);
  // Converts the guard band from pixels to clip units, where 1 spans half the viewport: a width of
  // 640 gives 8192 / 320 = 25.6. The lower bound of 1 keeps a viewport of zero width or height
  // from dividing by zero.
  return VertexTransform{Multiply(worldView, state.transforms[D3DTS_PROJECTION]), state.viewport,
                         kGuardBandPixels / std::max(1.0f, 0.5f * state.viewport.Width),
                         kGuardBandPixels / std::max(1.0f, 0.5f * state.viewport.Height)};
}

void TransformVertex(const Vertex& vertex, const VertexTransform& transform,
                     const ShadingSetup& shading, ClipVertex& result) {
  TransformPosition(vertex.position, transform.worldViewProjection, result.position);
  SpreadDiffuse(vertex.diffuse, result.attributes.diffuse);
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    StageCoordinates(vertex, shading.stages[stage], result.attributes.uv[stage]);
  }
  ClearUnusedCoordinates(shading.stageCount, result.attributes);
}

// Keeps a reference to the transform's matrix and pointers into the shading setup's stages, so
// both must outlive the reader.
VertexReader::VertexReader(const VertexLayout& layout, const VertexTransform& transform,
                           const ShadingSetup& shading)
    : matrix_(transform.worldViewProjection),
      diffuseOffset_(layout.diffuseOffset),
      stageCount_(shading.stageCount) {
  for (int stage = 0; stage < stageCount_; ++stage) {
    const StageSetup& setup = shading.stages[stage];
    const int set = CoordinateSet(setup);
    const bool present = set < layout.texCoordSets;
    // An offset of -1 makes Read take 0 for that coordinate. A set with a single float therefore
    // supplies u and leaves v at 0; otherwise v lies four bytes after u.
    sources_[stage] = StageSource{present ? layout.texCoordOffset[set] : -1,
                                  present && layout.texCoordFloats[set] >= 2
                                      ? layout.texCoordOffset[set] + 4
                                      : -1,
                                  setup.transformed ? &setup.transform : nullptr};
  }
}

void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                  const VertexTransform& transform, ClippedPolygon& polygon) {
  const ClipPlanes clip(transform);
  // Nearly every triangle lies wholly inside.
  if (clip.Inside(a) && clip.Inside(b) && clip.Inside(c)) {
    polygon.cut = false;
    polygon.count = 3;
    ToWindow(a, transform.viewport, polygon.vertices[0]);
    ToWindow(b, transform.viewport, polygon.vertices[1]);
    ToWindow(c, transform.viewport, polygon.vertices[2]);
    return;
  }
  // The polygon passes back and forth between the two buffers, `current` naming the one that holds
  // it, as ClipAgainst cannot work in place.
  ClipVertex buffers[2][kMaxClippedVertices];
  buffers[0][0] = a;
  buffers[0][1] = b;
  buffers[0][2] = c;
  int count = 3;
  int current = 0;
  polygon.cut = false;
  for (const Plane& plane : clip.planes) {
    const ClipVertex* in = buffers[current];
    const bool allInside = std::all_of(in, in + count, [&](const ClipVertex& vertex) {
      return plane.Distance(vertex) >= 0.0f;
    });
    // A plane that cuts nothing is skipped without a copy, leaving `current` and `cut` as they
    // are.
    if (allInside) {
      continue;
    }
    polygon.cut = true;
    count = ClipAgainst(plane, in, count, buffers[1 - current]);
    current = 1 - current;
    // Fewer than three corners enclose no area, so the triangle is dropped. Callers must go by the
    // count of 0, since `cut` is already true here.
    if (count < 3) {
      polygon.count = 0;
      return;
    }
  }
  polygon.count = count;
  for (int index = 0; index < count; ++index) {
    ToWindow(buffers[current][index], transform.viewport, polygon.vertices[index]);
  }
}

bool InsideClipPlanes(const float (&clip)[4], const VertexTransform& transform) {
  return ClipPlanes(transform).Inside(clip);
}

bool InsideClipVolume(const ClipVertex& vertex, const VertexTransform& transform) {
  return InsideClipVolume(vertex.position, transform);
}

// On false, `point` is left untouched.
bool PointToWindow(const ClipVertex& vertex, const VertexTransform& transform, ScreenVertex& point) {
  if (!InsideClipVolume(vertex, transform)) {
    return false;
  }
  ToWindow(vertex, transform.viewport, point);
  return true;
}

void WrapCoordinates(const ShadingSetup& shading, ClipVertex& a, ClipVertex& b, ClipVertex& c) {
  for (int stage = 0; stage < shading.stageCount; ++stage) {
    const DWORD wrap = shading.stages[stage].wrap;
    for (int axis = 0; axis < 2; ++axis) {
      if ((wrap & (axis == 0 ? D3DWRAP_U : D3DWRAP_V)) == 0) {
        continue;
      }
      // Both b and c are measured against a, which never moves: with a at 0.95, a b of 0.05
      // becomes 1.05. This has to come before ClipTriangle, whose cuts interpolate these
      // coordinates.
      const float reference = a.attributes.uv[stage][axis];
      b.attributes.uv[stage][axis] = NearestTurn(b.attributes.uv[stage][axis], reference);
      c.attributes.uv[stage][axis] = NearestTurn(c.attributes.uv[stage][axis], reference);
    }
  }
}

}  // namespace platform::d3d
