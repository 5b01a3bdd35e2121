// Tile-set and level files built through the resource-file documents.
#include "tests/engine/core/SceneFiles.h"

#include <cstdio>

#include "engine/files/KLevel.h"
#include "engine/files/TSClass.h"
#include "platform/file_system.h"

namespace scene_files {

namespace {

// Builds tile sets and levels in memory with TSClass and KLevel, then saves them to disk for tests
// to load. Both public tile-set writers go through WriteTileSetWith and differ in the callback
// that fills the pixels. WriteWith opens the file, runs the given save step and closes the file
// even when that step failed; a failed close also counts as failure, since buffered data may not
// have been written. A false result can leave a partial file behind.
template <class Write>
bool WriteWith(const std::string& name, Write write) {
  FILE* file = platform::OpenFile(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = write(file);
  return std::fclose(file) == 0 && written;
}

// Tile n's pixels from fill(n, data); every tile keeps solidity 0 unless
// `solidities` names one.
template <class Fill>
bool WriteTileSetWith(const std::string& name, int internalId, int tileWidth, int tileHeight, int count,
                      std::uint32_t transparent, const std::vector<int>& solidities, Fill fill) {
  TSClass set;
  if (!set.New(internalId, tileWidth, tileHeight, 24)) return false;
  set.GetHeader()->ChangeTransparentValue(static_cast<int>(transparent));
  // The set may not start with the wanted number of tiles, so the loops add or delete at the end
  // until there are exactly count.
  TSTilesClass* tiles = set.GetTiles();
  while (tiles->GetNumTiles() < count) tiles->Add(nullptr, nullptr, nullptr, -1);
  while (tiles->GetNumTiles() > count) tiles->Delete(tiles->GetNumTiles() - 1, 1);
  for (int n = 0; n < count; ++n) {
    fill(n, tiles->GetTile(n)->GetGraphicData(), tiles->GetGraphicSize());
    const bool given = n < static_cast<int>(solidities.size());
    tiles->GetTile(n)->SetSolidityInfo(static_cast<unsigned char>(given ? solidities[static_cast<std::size_t>(n)] : 0));
  }
  return WriteWith(name, [&](FILE* file) { return set.SaveTileSet(file); });
}

}  // namespace

bool WriteTileSet(const std::string& name, int internalId, int tileWidth, int tileHeight, int count,
                  const std::vector<int>& solidities) {
  // Varied pixels: the coder needs more than one symbol.
  return WriteTileSetWith(name, internalId, tileWidth, tileHeight, count, 0, solidities,
                          [](int n, unsigned char* data, int size) {
                            // The cast wraps at 256: tile 3 begins 3, 4, 5 and its byte 253 is 0.
                            for (int i = 0; i < size; ++i) data[i] = static_cast<unsigned char>(i + n);
                          });
}

bool WriteTileSetPixels(const std::string& name, int internalId, int tileWidth, int tileHeight,
                        std::uint32_t transparent, const std::vector<std::vector<unsigned char>>& tiles) {
  return WriteTileSetWith(name, internalId, tileWidth, tileHeight, static_cast<int>(tiles.size()), transparent, {},
                          [&tiles](int n, unsigned char* data, int size) {
                            const std::vector<unsigned char>& pixels = tiles[static_cast<std::size_t>(n)];
                            // Stops at the shorter of the two: surplus pixels are dropped, and a
                            // short list leaves the tile's remaining bytes as they were.
                            for (int i = 0; i < size && i < static_cast<int>(pixels.size()); ++i) data[i] = pixels[i];
                          });
}

bool WriteLevel(const std::string& name, int levelId, const std::vector<LayerFile>& layers, int tileCount) {
  KLevel level;
  for (const LayerFile& layer : layers) level.AddTileSet(KTileSetInfo(layer.tileSetId, tileCount));
  // layers needs at least one entry, because front() of an empty vector is undefined. The first
  // layer's tile set and size go to New for the whole level; the loop below then adjusts each
  // layer that differs.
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
    // The array is handed to the record and not freed here.
    if (layer.settings != 0) record->SetSettings(new unsigned int[1]{layer.settings});
    // Cells run row by row: at width 20, cell 45 lands in column 5 of row 2. A list shorter than
    // the layer leaves the other cells untouched.
    for (std::size_t c = 0; c < layer.cells.size(); ++c) {
      record->SetTile(static_cast<unsigned int>(c % layer.width), static_cast<unsigned int>(c / layer.width),
                      layer.cells[c]);
    }
  }
  return WriteWith(name, [&](FILE* file) { return level.Write(file); });
}

}  // namespace scene_files
