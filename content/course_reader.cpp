/*
 * Opens tile set and level files by path, lets the engine classes parse them, and hands the caller
 * an owned object, or null if opening or parsing fails. Two helpers flatten a loaded set's
 * solidity numbers and a layer's cells into plain vectors.
 */
#include "content/course_reader.h"

#include <cstdio>

namespace content {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

std::unique_ptr<TSClass> readTileSetFile(const std::string& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    auto set = std::make_unique<TSClass>();
    if (file == nullptr || !set->ReadTileSet(file.get())) return nullptr;
    return set;
}

std::unique_ptr<KLevel> readLevelFile(const std::string& path, int tileSetId, int tileCount) {
    const File file(std::fopen(path.c_str(), "rb"));
    auto level = std::make_unique<KLevel>();
    // The order matters: the tile set is registered before Read parses the level.
    if (file == nullptr || !level->AddTileSet(KTileSetInfo(tileSetId, tileCount)) || !level->Read(file.get()))
        return nullptr;
    return level;
}

std::vector<int> solidityOf(const TSClass& set) {
    std::vector<int> numbers;
    for (int i = 0; i < set.GetTiles()->GetNumTiles(); ++i) numbers.push_back(set.GetTiles()->GetTile(i)->GetSolidityInfo());
    return numbers;
}

std::vector<std::uint32_t> cellsOf(const KLayer& layer) {
    const unsigned int* map = layer.GetTileMap();
    // Widening the width first makes the product size_t.
    return std::vector<std::uint32_t>(map, map + std::size_t{layer.GetWidth()} * layer.GetHeight());
}

}  // namespace content
