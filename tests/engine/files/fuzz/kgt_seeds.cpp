// Writes the tile-set seed corpus with our own writer: 8-bit and 24-bit
// sets with every solidity mask, bound levels and animations.
#include <cstdio>
#include <string>

#include "engine/files/TSClass.h"
#include "stream_seed_folder.h"

namespace {

// Builds the whole set in memory before WriteSeed opens a file, so a size or depth that New
// refuses returns false and creates no file. Needs at least one tile, since the animation takes
// tiles - 1.
bool WriteSet(const std::string& name, int depth, int width, int height, int tiles) {
  TSClass set;
  if (!set.New(7, width, height, depth)) return false;
  set.GetHeader()->AddBoundLevel(2);
  TSTilesClass* list = set.GetTiles();
  while (list->GetNumTiles() < tiles) list->Add(nullptr, nullptr, nullptr, -1);
  for (int t = 0; t < tiles; ++t) {
    TSTileClass* tile = list->GetTile(t);
    // The value grows by t after every five bytes and wraps at 256: tile 3 begins with five 0s,
    // five 3s and five 6s, while tile 0 stays all zero.
    for (int i = 0; i < list->GetGraphicSize(); ++i) tile->GetGraphicData()[i] = static_cast<unsigned char>((i / 5) * t);
    tile->GetAlphaMask()[0] = static_cast<unsigned char>(t);
    tile->SetSolidityInfo(static_cast<unsigned char>(t % TSClass::NumSolidityMasks));
  }
  if (list->GetPalette() != nullptr) {
    for (int i = 0; i < 256 * 3; ++i) list->GetPalette()[i] = static_cast<unsigned char>(i * 7);
  }
  set.GetAnimSets()->Add()->Add(tiles - 1, 3);
  return stream_seeds::WriteSeed(name, [&](FILE* file) { return set.SaveTileSet(file); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !stream_seeds::EnterSeedFolder(argv[1])) {
    std::fprintf(stderr, "usage: kgt_seeds <folder>\n");
    return 1;
  }
  bool ok = true;
  // The right side of &= runs even after a failure, so the remaining sets are still attempted.
  ok &= WriteSet("indexed.kgt", 8, 16, 16, 10);
  ok &= WriteSet("truecolour.kgt", 24, 8, 8, 12);
  ok &= WriteSet("odd_size.kgt", 8, 13, 6, 3);
  return ok ? 0 : 1;
}
