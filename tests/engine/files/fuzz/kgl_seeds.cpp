// Writes the level seed corpus with our own writer: one layer, several
// layers of different sizes and tile sets, settings blocks, and offsets.
#include <cstdio>
#include <string>

#include "engine/files/KLevel.h"
#include "stream_seed_folder.h"

namespace {

void RegisterTileSets(KLevel& level) {
  for (int id = 0; id < 4; ++id) level.AddTileSet(KTileSetInfo(id, 1 + id * 40));
}

// Tiles along a diagonal and a band of flags, so rows differ.
void Paint(KLayer& layer, int tiles) {
  for (unsigned int row = 0; row < layer.GetHeight(); ++row) {
    for (unsigned int column = 0; column < layer.GetWidth(); column += 1 + row % 3) {
      layer.SetTile(column, row, ((column + row) % tiles) << 16 | (row & 6));
    }
  }
}

bool WriteLevel(const std::string& name, unsigned int layers, unsigned int width, unsigned int height) {
  KLevel level;
  RegisterTileSets(level);
  if (!level.New(static_cast<int>(layers), 3, width, height, layers)) return false;
  for (unsigned int i = 0; i < layers; ++i) {
    KLayer* layer = level.GetLayers()->GetLayer(static_cast<int>(i));
    layer->ChangeRelativeOffset(KPoint(static_cast<float>(i) * 1.5f, -2.0f));
    layer->ChangeScrollTypeX(KLayerScrollType{static_cast<int>(i % 5)});
    if (i % 2 == 1) {
      layer->SetSettings(new unsigned int[3]{2, 0xFFFFFFFFu, i});
      layer->ChangeDimensions(width + i, height + 2 * i);
    }
    Paint(*layer, 121);
  }
  level.GetHeader()->ChangeInitialView(width - 1, height / 2);
  return stream_seeds::WriteSeed(name, [&](FILE* file) { return level.Write(file); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !stream_seeds::EnterSeedFolder(argv[1])) {
    std::fprintf(stderr, "usage: kgl_seeds <folder>\n");
    return 1;
  }
  bool ok = true;
  ok &= WriteLevel("single.kgl", 1, 16, 8);
  ok &= WriteLevel("layers.kgl", 4, 10, 6);
  ok &= WriteLevel("wide.kgl", 2, 300, 3);
  return ok ? 0 : 1;
}
