// One store per thread, taken by a draw and marked with its number, so
// that starting a draw clears nothing.
#include "platform/direct3d9/filtered_cells.h"

#include <algorithm>
#include <memory>

#include "platform/direct3d9/texture_span.h"

namespace platform::d3d {
namespace {

constexpr int kBlockTexels = 32 * 32;
constexpr int kBlocks = 64;
// Open addressing, never more than half full, so that a look-up probes a
// slot or two.
constexpr int kSlots = 256;
constexpr int kMostSeen = kSlots / 2;

bool FitsBlock(const FilteredCell& cell) {
  return cell.width > 0 && cell.height > 0 && cell.width <= kSpanChunk &&
         cell.height <= kBlockTexels && cell.width * cell.height <= kBlockTexels;
}

// The texture and its addressing are the same for every cell of a draw, so
// only the other fields spread the cells over the slots.
unsigned SlotOf(const FilteredCell& cell) {
  const std::uint32_t hash = static_cast<std::uint32_t>(cell.column) * 0x9E3779B1u +
                             static_cast<std::uint32_t>(cell.row) * 0x85EBCA77u +
                             static_cast<std::uint32_t>(cell.fractionX << 8 | cell.fractionY) *
                                 0xC2B2AE3Du +
                             static_cast<std::uint32_t>(cell.width << 16 | cell.height) * 0x27D4EB2Fu;
  return (hash >> 24) % kSlots;
}

void FilterCell(const SamplerSetup& sampler, const FilteredCell& cell, std::uint32_t* block) {
  WalkReader reader;
  reader.Start(sampler, TexelWalk{cell.column, cell.row, 1, 1, cell.fractionX, cell.fractionY});
  for (int y = 0; y < cell.height; ++y) {
    const std::uint32_t* texels = reader.Read(0, y, cell.width);
    std::copy(texels, texels + cell.width, block + y * cell.width);
  }
}

}  // namespace

struct FilteredCells::Store {
  // A slot is in use by the draw whose number it holds; without a block the
  // draw has asked for its cell once.
  struct Slot {
    FilteredCell cell;
    std::uint64_t draw;
    int block;
  };

  std::uint64_t draw = 0;
  int seen = 0;
  int filled = 0;
  Slot slots[kSlots];
  alignas(32) std::uint32_t blocks[kBlocks][kBlockTexels];
};

void FilteredCells::Claim() {
  thread_local std::unique_ptr<Store> threadStore;
  if (!threadStore) {
    threadStore = std::make_unique<Store>();
  }
  store_ = threadStore.get();
  ++store_->draw;
  store_->seen = 0;
  store_->filled = 0;
}

const std::uint32_t* FilteredCells::Find(const SamplerSetup& sampler, const FilteredCell& cell) {
  if (!FitsBlock(cell)) {
    return nullptr;
  }
  if (store_ == nullptr) {
    Claim();
  }
  unsigned index = SlotOf(cell);
  for (int probe = 0; probe < kSlots; ++probe, index = (index + 1) % kSlots) {
    Store::Slot& slot = store_->slots[index];
    if (slot.draw != store_->draw) {
      if (store_->seen < kMostSeen) {
        slot = Store::Slot{cell, store_->draw, -1};
        ++store_->seen;
      }
      return nullptr;
    }
    if (slot.cell != cell) {
      continue;
    }
    if (slot.block < 0) {
      if (store_->filled == kBlocks) {
        return nullptr;
      }
      slot.block = store_->filled++;
      FilterCell(sampler, cell, store_->blocks[slot.block]);
    }
    return store_->blocks[slot.block];
  }
  return nullptr;
}

}  // namespace platform::d3d
