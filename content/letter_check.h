// The check of lettered pictures: each box that holds one big letter must
// show the letter's shape, not a block of ink as wide as the box (the sign of
// a glyph stretched to fill its box).
#pragma once

#include <string>
#include <vector>

namespace content {

// The most of a letter box's inner area a letter's ink may cover.
inline constexpr double kMostInkInLetterBox = 0.90;

// Returns one line per overfilled letter box; pictures that are missing or
// unreadable are left to the picture rules.
std::vector<std::string> checkLetterBoxes(const std::string& dataFolder);

}  // namespace content
