// The vertex half of the pipeline: positions through World × View ×
// Projection (row vectors), per-stage texture coordinates through their
// texture transforms, clipping of each triangle to the depth range
// 0 <= z <= w (inclusive) and to a guard band around the viewport, and the
// viewport mapping to window coordinates, where pixel centres sit on integers;
// and the short-way-round interpolation of wrapped coordinates.
// Only orthographic projections are drawn correctly (w stays 1); x and y are
// limited to the viewport by the rasteriser's scissor, not by clipping.
#pragma once

#include <cmath>
#include <cstring>

#include "platform/direct3d9/device_state.h"
#include "platform/direct3d9/shading_setup.h"
#include "platform/direct3d9/vertex_format.h"

namespace platform::d3d {

// The attributes that are interpolated across a triangle.
struct Attributes {
  float diffuse[4];  // b, g, r, a in 0..255
  float uv[kStageCount][2];
};

struct ClipVertex {
  float position[4];
  Attributes attributes;
};

struct ScreenVertex {
  float x, y, z;
  Attributes attributes;
};

struct VertexTransform {
  D3DMATRIX worldViewProjection;
  D3DVIEWPORT9 viewport;
  float guardX, guardY;  // the guard band's half extents in clip space
};

VertexTransform MakeVertexTransform(const DeviceState& state);

// A position through World × View × Projection, as TransformVertex moves it.
inline void TransformPosition(const float (&position)[3], const D3DMATRIX& matrix, float (&clip)[4]) {
  const float in[4] = {position[0], position[1], position[2], 1.0f};
  for (int column = 0; column < 4; ++column) {
    clip[column] = in[0] * matrix.m[0][column] + in[1] * matrix.m[1][column] +
                   in[2] * matrix.m[2][column] + in[3] * matrix.m[3][column];
  }
}

// Results are written in place: returned by value, a vertex would be copied
// from stores of another width, which the processor cannot forward.
void TransformVertex(const Vertex& vertex, const VertexTransform& transform,
                     const ShadingSetup& shading, ClipVertex& result);

// Two-dimensional coordinates enter the transform as (u, v, 1, 0).
inline void TransformCoordinates(float u, float v, const D3DMATRIX& m, float (&uv)[2]) {
  uv[0] = u * m._11 + v * m._21 + m._31;
  uv[1] = u * m._12 + v * m._22 + m._32;
}

inline float FloatAt(const std::uint8_t* bytes, int offset) {
  float value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

// The diffuse colour as TransformVertex spreads it: b, g, r, a.
inline void SpreadDiffuse(std::uint32_t argb, float (&diffuse)[4]) {
  const Rgba colour = Rgba::FromArgb(argb);
  diffuse[0] = colour.b;
  diffuse[1] = colour.g;
  diffuse[2] = colour.r;
  diffuse[3] = colour.a;
}

// Vertices are compared whole, unused coordinates included.
inline void ClearUnusedCoordinates(int stageCount, Attributes& attributes) {
  for (int stage = stageCount; stage < kStageCount; ++stage) {
    attributes.uv[stage][0] = 0.0f;
    attributes.uv[stage][1] = 0.0f;
  }
}

// Reads a draw's vertices from their bytes straight into clip space, as
// DecodeVertex and TransformVertex give them, with where each stage's
// coordinates lie found once for the whole draw.
class VertexReader {
 public:
  VertexReader(const VertexLayout& layout, const VertexTransform& transform,
               const ShadingSetup& shading);
  // `bytes` hold at least the layout's size.
  void Read(const std::uint8_t* bytes, float (&clip)[4], Attributes& attributes) const;

 private:
  struct StageSource {
    int u, v;  // byte offsets within a vertex; -1 where the format lacks it
    const D3DMATRIX* transform;  // null when the coordinates are used as they are
  };

  const D3DMATRIX& matrix_;
  int diffuseOffset_;
  int stageCount_;
  StageSource sources_[kStageCount];
};

// Inlined: a draw reads each of its vertices.
inline void VertexReader::Read(const std::uint8_t* bytes, float (&clip)[4],
                               Attributes& attributes) const {
  const float position[3] = {FloatAt(bytes, 0), FloatAt(bytes, 4), FloatAt(bytes, 8)};
  TransformPosition(position, matrix_, clip);
  std::uint32_t argb = 0xFFFFFFFF;
  if (diffuseOffset_ >= 0) {
    std::memcpy(&argb, bytes + diffuseOffset_, sizeof argb);
  }
  SpreadDiffuse(argb, attributes.diffuse);
  for (int stage = 0; stage < stageCount_; ++stage) {
    const StageSource& source = sources_[stage];
    const float u = source.u >= 0 ? FloatAt(bytes, source.u) : 0.0f;
    const float v = source.v >= 0 ? FloatAt(bytes, source.v) : 0.0f;
    float (&uv)[2] = attributes.uv[stage];
    if (source.transform == nullptr) {
      uv[0] = u;
      uv[1] = v;
    } else {
      TransformCoordinates(u, v, *source.transform, uv);
    }
  }
  ClearUnusedCoordinates(stageCount_, attributes);
}

struct WindowPosition {
  float x, y, z;
};

inline constexpr int kMaxClippedVertices = 9;

struct ClippedPolygon {
  int count = 0;
  bool cut = false;  // some vertex lay outside, so the polygon has new vertices
  ScreenVertex vertices[kMaxClippedVertices];
};

void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                  const VertexTransform& transform, ClippedPolygon& polygon);

// Whether a vertex lies inside the depth range and the guard band, so that
// triangles of such vertices need no clipping.
bool InsideClipVolume(const ClipVertex& vertex, const VertexTransform& transform);

// The clip planes' sums without their zero terms, which change nothing where
// every coordinate is finite (elsewhere a zero term can make a sum NaN, so
// the planes decide: InsideClipPlanes).
inline bool InsideFiniteClipVolume(const float* p, float guardX, float guardY) {
  const float x = guardX * p[3];
  const float y = guardY * p[3];
  return p[2] >= 0.0f && -p[2] + p[3] >= 0.0f && p[0] + x >= 0.0f && -p[0] + x >= 0.0f &&
         p[1] + y >= 0.0f && -p[1] + y >= 0.0f;
}

bool InsideClipPlanes(const float (&clip)[4], const VertexTransform& transform);

// Inlined: points test one position each.
inline bool InsideClipVolume(const float (&clip)[4], const VertexTransform& transform) {
  const float* p = clip;
  if (std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3])) {
    return InsideFiniteClipVolume(p, transform.guardX, transform.guardY);
  }
  return InsideClipPlanes(clip, transform);
}

inline WindowPosition ToWindowPosition(const float (&clip)[4], const D3DVIEWPORT9& viewport) {
  const float w = clip[3];
  // Orthographic projections keep w at 1, where dividing changes nothing.
  const bool divide = w != 1.0f && w != 0.0f;
  const float x = divide ? clip[0] / w : clip[0];
  const float y = divide ? clip[1] / w : clip[1];
  const float z = divide ? clip[2] / w : clip[2];
  return WindowPosition{viewport.X + (1.0f + x) * 0.5f * viewport.Width,
                        viewport.Y + (1.0f - y) * 0.5f * viewport.Height,
                        viewport.MinZ + z * (viewport.MaxZ - viewport.MinZ)};
}

void ToWindow(const ClipVertex& vertex, const D3DVIEWPORT9& viewport, ScreenVertex& result);

// A point in window coordinates; false when it lies outside the depth range
// or the guard band.
bool PointToWindow(const ClipVertex& vertex, const VertexTransform& transform, ScreenVertex& point);

// Moves the wrapped coordinates (D3DRS_WRAPn) of b and c by whole turns to
// within half a turn of a's, so that the triangle interpolates them across
// the 0/1 seam the short way; the texture's addressing does the rest.
void WrapCoordinates(const ShadingSetup& shading, ClipVertex& a, ClipVertex& b, ClipVertex& c);

D3DMATRIX Multiply(const D3DMATRIX& left, const D3DMATRIX& right);

}  // namespace platform::d3d
