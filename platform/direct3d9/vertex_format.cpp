// Flexible vertex format decoding.
#include "platform/direct3d9/vertex_format.h"

#include <cstring>

namespace platform::d3d {
namespace {

// Bits 16 + 2n give set n's size: 0 two floats, 1 three, 2 four, 3 one.
int FloatsOfSet(DWORD fvf, int set) {
  static constexpr int kFloats[4] = {2, 3, 4, 1};
  return kFloats[(fvf >> (16 + 2 * set)) & 3];
}

float FloatAt(const std::uint8_t* data, int offset) {
  float value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

VertexLayout LayoutOfFvf(DWORD fvf) {
  VertexLayout layout;
  layout.valid = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ;
  int offset = 12;
  if ((fvf & D3DFVF_NORMAL) != 0) {
    offset += 12;
  }
  if ((fvf & D3DFVF_PSIZE) != 0) {
    layout.pointSizeOffset = offset;
    offset += 4;
  }
  if ((fvf & D3DFVF_DIFFUSE) != 0) {
    layout.diffuseOffset = offset;
    offset += 4;
  }
  if ((fvf & D3DFVF_SPECULAR) != 0) {
    offset += 4;
  }
  const int sets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  layout.valid = layout.valid && sets <= kMaxTexCoordSets;
  layout.texCoordSets = layout.valid ? sets : 0;
  for (int set = 0; set < layout.texCoordSets; ++set) {
    layout.texCoordOffset[set] = offset;
    layout.texCoordFloats[set] = FloatsOfSet(fvf, set);
    offset += 4 * layout.texCoordFloats[set];
  }
  layout.size = offset;
  return layout;
}

Vertex DecodeVertex(const std::uint8_t* data, const VertexLayout& layout) {
  Vertex vertex;
  for (int axis = 0; axis < 3; ++axis) {
    vertex.position[axis] = FloatAt(data, 4 * axis);
  }
  vertex.pointSize = layout.pointSizeOffset >= 0 ? FloatAt(data, layout.pointSizeOffset) : 1.0f;
  vertex.diffuse = 0xFFFFFFFF;
  if (layout.diffuseOffset >= 0) {
    std::memcpy(&vertex.diffuse, data + layout.diffuseOffset, sizeof vertex.diffuse);
  }
  for (int set = 0; set < layout.texCoordSets; ++set) {
    vertex.texCoords[set][0] = FloatAt(data, layout.texCoordOffset[set]);
    vertex.texCoords[set][1] =
        layout.texCoordFloats[set] >= 2 ? FloatAt(data, layout.texCoordOffset[set] + 4) : 0.0f;
  }
  // Stages may read sets the format lacks.
  for (int set = layout.texCoordSets; set < kMaxTexCoordSets; ++set) {
    vertex.texCoords[set][0] = 0.0f;
    vertex.texCoords[set][1] = 0.0f;
  }
  return vertex;
}

}  // namespace platform::d3d
