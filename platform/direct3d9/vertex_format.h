// Where each element sits in a vertex of a flexible vertex format, and the
// decoded vertex the pipeline works on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Compared word by word: a library call costs more than a vertex's few
// words.
inline bool SameVertexBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  std::size_t offset = 0;
  for (; offset + 8 <= size; offset += 8) {
    std::uint64_t first, second;
    std::memcpy(&first, a + offset, 8);
    std::memcpy(&second, b + offset, 8);
    if (first != second) {
      return false;
    }
  }
  // Formats are whole words: a last word, not bytes one by one.
  if (offset + 4 <= size) {
    std::uint32_t first, second;
    std::memcpy(&first, a + offset, 4);
    std::memcpy(&second, b + offset, 4);
    if (first != second) {
      return false;
    }
    offset += 4;
  }
  for (; offset < size; ++offset) {
    if (a[offset] != b[offset]) {
      return false;
    }
  }
  return true;
}

}  // namespace platform::d3d
