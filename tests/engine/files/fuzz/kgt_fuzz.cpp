// Feeds arbitrary bytes to the tile-set reader as an open ".KGT" file, after
// peeking at its ID as the runtime tile sets do.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/files/TSClass.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

// Reads every buffer of every tile so the sanitizers check their extent.
void Touch(const TSClass& set) {
  volatile unsigned char sum = 0;
  const TSTilesClass* tiles = set.GetTiles();
  for (int t = 0; t < tiles->GetNumTiles(); ++t) {
    const TSTileClass* tile = tiles->GetTile(t);
    for (int i = 0; i < tiles->GetGraphicSize(); ++i) sum = sum + tile->GetGraphicData()[i];
    for (int i = 0; i < tiles->GetAlphaMaskSize(); ++i) sum = sum + tile->GetAlphaMask()[i];
    for (int i = 0; i < tiles->GetSolidityMaskSize(); ++i) sum = sum + tile->GetSolidityMask()[i];
  }
  if (tiles->GetPalette() != nullptr) sum = sum + tiles->GetPalette()[set.GetHeader()->GetPaletteSize() * 3 - 1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  TSClass::PeekAtTileSetID(file);
  std::rewind(file);
  TSClass set;
  if (set.ReadTileSet(file)) Touch(set);
  std::fclose(file);
  return 0;
}
