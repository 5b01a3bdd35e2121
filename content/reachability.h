// The climb search: from the hero's start at the bottom of a primary layer,
// which cells can its 18 x 58 box reach with the hero's own abilities? It
// errs on the strict side: what it cannot find, a player may still manage,
// but what it finds, the hero can do.
#pragma once

#include <cstdint>
#include <vector>

namespace content {

enum class ClimbCell : std::uint8_t {
    Open,
    OneWay,     // a ledge: risen through, landed on
    Solid,      // blocks, with a flat top one can stand on
    SolidSlant, // blocks, no flat top (triangles solid below their diagonal)
    Slope,      // blocks, walked up and down
    WindLeft,
    WindRight,
};

struct ClimbMap {
    int width = 0, height = 0;
    std::vector<ClimbCell> cells;  // row by row

    ClimbCell at(int column, int row) const;
};

struct ClimbResult {
    bool reachesLeft = false;   // box top at y <= 260 with its centre at x < 320
    bool reachesRight = false;  // ... and with its centre at x >= 320
};

// Classifies a primary layer's cells by their tile ids and the tile set's
// solidity numbers.
ClimbMap climbMapOf(const std::vector<std::uint32_t>& cells, int width, int height, const std::vector<int>& solidity);

ClimbResult searchClimb(const ClimbMap& map);

}  // namespace content
