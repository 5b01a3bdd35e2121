// Reads course files back through the engine's own document classes, for
// the check mode, the tests, the preview and the benchmark.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/files/KLevel.h"
#include "engine/files/TSClass.h"

namespace content {

std::unique_ptr<TSClass> readTileSetFile(const std::string& path);
// A level names its tile sets only by id, so the caller registers the set
// (and its tile count) the level uses; null when the file does not read.
std::unique_ptr<KLevel> readLevelFile(const std::string& path, int tileSetId, int tileCount);

// The solidity number of every tile of a set.
std::vector<int> solidityOf(const TSClass& set);
// A layer's cells, row by row.
std::vector<std::uint32_t> cellsOf(const KLayer& layer);

}  // namespace content
