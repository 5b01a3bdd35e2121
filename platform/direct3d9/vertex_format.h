// Where each element sits in a vertex of a flexible vertex format, and the
// decoded vertex the pipeline works on.
#pragma once

#include <cstdint>

#include "platform/direct3d9/direct3d9.h"

namespace platform::d3d {

inline constexpr int kMaxTexCoordSets = 8;

struct VertexLayout {
  bool valid = false;  // only untransformed (XYZ) positions are drawn
  int diffuseOffset = -1;
  int pointSizeOffset = -1;
  int texCoordSets = 0;
  int texCoordOffset[kMaxTexCoordSets] = {};
  int texCoordFloats[kMaxTexCoordSets] = {};
  int size = 0;  // the format's own size; the stream's stride governs reading
};

VertexLayout LayoutOfFvf(DWORD fvf);

struct Vertex {
  float position[3];
  float pointSize;
  std::uint32_t diffuse;  // white when the format has none
  float texCoords[kMaxTexCoordSets][2];
};

// `data` holds at least the layout's size.
Vertex DecodeVertex(const std::uint8_t* data, const VertexLayout& layout);

}  // namespace platform::d3d
