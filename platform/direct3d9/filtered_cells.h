// The filtered texels of the cells a draw repeats. A tile layer at a
// fractional camera offset shows each cell of its atlas many times, always
// at the same fractions: the cell is filtered once into a block and its
// later quads are blended from there. The blocks live for one draw, in
// which no texture can change.
#pragma once

#include <cstdint>

#include "platform/direct3d9/shading_setup.h"

namespace platform::d3d {

// Everything a cell's filtered texels depend on: the texture level, its
// addressing (which texels past the cell's edges the filter reads), the
// texel under the cell's first pixel in a walk ascending both ways, the
// filter's fractions (1/256) and the cell's size in pixels.
struct FilteredCell {
  const PixelBuffer* texels;
  DWORD addressU, addressV;
  int column, row;
  int fractionX, fractionY;
  int width, height;

  bool operator==(const FilteredCell&) const = default;
};

// One draw's cells on one thread. Each thread has one store of blocks, as a
// thread draws one draw at a time (a band of a held frame is one such draw).
class FilteredCells {
 public:
  FilteredCells() = default;
  FilteredCells(const FilteredCells&) = delete;
  FilteredCells& operator=(const FilteredCells&) = delete;

  // The cell's filtered texels through `sampler` (which reads `cell.texels`),
  // rows `cell.width` apart, from the second time the draw asks for the cell
  // on: null the first time (a cell shown once costs only its look-up), for
  // a cell larger than a block and once the store is full.
  const std::uint32_t* Find(const SamplerSetup& sampler, const FilteredCell& cell);

 private:
  struct Store;

  void Claim();

  Store* store_ = nullptr;
};

}  // namespace platform::d3d
