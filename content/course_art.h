// The painted side of a course: every tile of its tile set and the tile maps
// of its background layers, which use those tiles.
#pragma once

#include <cstdint>
#include <vector>

#include "content/canvas.h"

namespace content {

struct CourseTile {
    Canvas picture;  // 32 x 32, straight alpha
    int solidity = 0;
};

struct LayerPlan {
    int width = 0, height = 0;  // tiles
    int scrollX = 0, scrollY = 0;
    bool opaque = false;
    std::vector<std::uint32_t> cells;
};

struct CourseArt {
    std::vector<CourseTile> tiles;        // index = tile id
    std::vector<LayerPlan> backgrounds;   // layers 2 .. N - 1
};

// Terrain tile ids the level layout uses (the same in every set).
namespace terrain {
constexpr int kTop = 31, kInner = 32, kTopLeft = 33, kTopRight = 34;
constexpr int kCornerUpperLeft = 35, kCornerUpperRight = 36, kCornerLowerLeft = 37, kCornerLowerRight = 38;
constexpr int kRisingLow = 39, kRisingHigh = 40, kFallingHigh = 41, kFallingLow = 42;
constexpr int kSlab = 43, kSlabLeft = 44, kSlabRight = 45, kWallLeft = 46, kWallRight = 47;
constexpr int kPlant = 48, kRock = 49, kPost = 50;
}  // namespace terrain

CourseArt paintCourseArt(int course);

}  // namespace content
