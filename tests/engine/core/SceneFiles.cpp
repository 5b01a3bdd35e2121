// Tile-set and level files built through the resource-file documents.
#include "tests/engine/core/SceneFiles.h"

#include <cstdio>

#include "engine/files/KLevel.h"
#include "engine/files/TSClass.h"
#include "platform/file_system.h"

namespace scene_files {

namespace {

template <class Write>
bool WriteWith(const std::string& name, Write write) {
  FILE* file = platform::OpenFile(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = write(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteTileSet(const std::string& name, int internalId, int tileWidth, int tileHeight, int count,
                  const std::vector<int>& solidities) {
  TSClass set;
  if (!set.New(internalId, tileWidth, tileHeight, 24)) return false;
  TSTilesClass* tiles = set.GetTiles();
  while (tiles->GetNumTiles() < count) tiles->Add(nullptr, nullptr, nullptr, -1);
  while (tiles->GetNumTiles() > count) tiles->Delete(tiles->GetNumTiles() - 1, 1);
  for (int n = 0; n < count; ++n) {
    // Varied pixels: the coder needs more than one symbol.
    for (int i = 0; i < tiles->GetGraphicSize(); ++i) tiles->GetTile(n)->GetGraphicData()[i] = static_cast<unsigned char>(i + n);
    const bool given = n < static_cast<int>(solidities.size());
    tiles->GetTile(n)->SetSolidityInfo(static_cast<unsigned char>(given ? solidities[static_cast<std::size_t>(n)] : 0));
  }
  return WriteWith(name, [&](FILE* file) { return set.SaveTileSet(file); });
}

bool WriteLevel(const std::string& name, int levelId, const std::vector<LayerFile>& layers, int tileCount) {
  KLevel level;
  for (const LayerFile& layer : layers) level.AddTileSet(KTileSetInfo(layer.tileSetId, tileCount));
  if (!level.New(levelId, layers.front().tileSetId, layers.front().width, layers.front().height,
                 static_cast<unsigned int>(layers.size()))) {
    return false;
  }
  KLayers* records = level.GetLayers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    KLayer* record = records->GetLayer(static_cast<int>(i));
    const LayerFile& layer = layers[i];
    const bool resized = record->GetWidth() != layer.width || record->GetHeight() != layer.height;
    if (!record->ChangeTileSetID(static_cast<unsigned int>(layer.tileSetId)) ||
        (resized && !record->ChangeDimensions(layer.width, layer.height))) {
      return false;
    }
    for (std::size_t c = 0; c < layer.cells.size(); ++c) {
      record->SetTile(static_cast<unsigned int>(c % layer.width), static_cast<unsigned int>(c / layer.width),
                      layer.cells[c]);
    }
  }
  return WriteWith(name, [&](FILE* file) { return level.Write(file); });
}

}  // namespace scene_files
