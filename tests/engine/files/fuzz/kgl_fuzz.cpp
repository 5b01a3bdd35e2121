// Feeds arbitrary bytes to the level reader as an open ".KGL" file, after
// peeking at the tile sets it needs as the runtime level does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "engine/files/KLevel.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

// Reads every cell and row summary so the sanitizers check their extent.
void Touch(const KLevel& level) {
  volatile unsigned int sum = 0;
  const KLayers* layers = level.GetLayers();
  for (int i = 0; i < layers->GetNumLayers(); ++i) {
    const KLayer* layer = layers->GetLayer(i);
    for (unsigned int row = 0; row < layer->GetHeight(); ++row) {
      sum = sum + layer->GetRowInfo(row)->lastColumn;
      for (unsigned int column = 0; column < layer->GetWidth(); ++column) sum = sum + layer->GetTile(column, row);
    }
    sum = sum + layer->GetSettings()[layer->GetSettings()[0] & 0x3FFu];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  std::unique_ptr<KTVector<int>> needed(KLevel::PeekAtNeededTileSetIDs(file));
  std::rewind(file);
  KLevel level;
  // Sets 0 to 3 of a few tiles each, so tile IDs both pass and fail.
  for (int id = 0; id < 4; ++id) level.AddTileSet(KTileSetInfo(id, 1 + id * 40));
  if (level.Read(file)) Touch(level);
  std::fclose(file);
  return 0;
}
