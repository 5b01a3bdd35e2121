// The climb search on hand-drawn primary layers: one ability of the hero
// (or its absence) decides each map.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/reachability.h"

namespace {

using content::ClimbCell;
using content::ClimbMap;

// '#' solid, '.' open, '=' one-way ledge, '<' and '>' wind pushing that way.
ClimbMap mapOf(const std::vector<std::string>& rows) {
    ClimbMap map{static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), {}};
    for (const std::string& row : rows)
        for (char c : row)
            map.cells.push_back(c == '#' ? ClimbCell::Solid
                                : c == '=' ? ClimbCell::OneWay
                                : c == '<' ? ClimbCell::WindLeft
                                : c == '>' ? ClimbCell::WindRight
                                           : ClimbCell::Open);
    return map;
}

struct ClimbCase {
    const char* name;
    std::vector<std::string> rows;
    bool left, right;
};

// Rows 0-8 hold the finish (box top at y <= 260); the hero starts on the
// bottom row at column 10. A ceiling's top is a floor too: once through a
// gap, the hero walks it to either half unless a wall stands in the way.
const std::string kSky = "....................";
const std::string kGround = "####################";

std::vector<std::string> withSky(std::vector<std::string> lower) {
    std::vector<std::string> rows(10, kSky);
    rows.insert(rows.end(), lower.begin(), lower.end());
    return rows;
}

const ClimbCase kCases[] = {
    {"OpenShaftPasses",
     withSky({"##########.#########", kSky, kSky, kSky, kSky, kGround}), true, true},
    {"CeilingWithoutGapFails",
     withSky({kGround, kSky, kSky, kSky, kSky, kGround}), false, false},
    {"LedgeCeilingIsRisenThrough",
     withSky({"====================", kSky, kSky, kSky, kSky, kGround}), true, true},
    {"GapFiveColumnsBesideTheFloorFails",
     withSky({"##.#################", kSky, kSky, kSky, kSky, "........############"}), false, false},
    {"WindTowardTheGapCarriesTheHero",
     withSky({"##.#################", kSky, "......<<<...........", kSky, kSky, "........############"}), true, true},
    {"WindAwayFromTheGapDoesNot",
     withSky({"##.#################", kSky, "......>>>...........", kSky, kSky, "........############"}), false, false},
    {"WalledSummitIsReachedOnOneHalfOnly",
     {"........##..........", "........##..........", "........##..........", "........##..........",
      "........##..........", "........##..........", "........##..........", "........##..........",
      "........##..........", "........##..........", "####.###############", kSky, kSky, kSky, kSky, kGround},
     true, false},
    {"TierReachedByWalkingToItsGap",
     withSky({"#################.##", kSky, kSky, kSky, kSky, kSky, "##.#################", kSky, kSky, kSky,
              kSky, kGround}),
     true, true},
};

// A slab whose gap at column 2 lies `rows` rows above the ground; its only
// way on is the ceiling's gap on the right, so the hero must land beside
// the gap it rose through.
std::vector<std::string> slabAboveGround(int rows, const std::string& slab) {
    std::vector<std::string> lower = {"###############.####", kSky, kSky, kSky, slab};
    lower.insert(lower.end(), static_cast<std::size_t>(rows - 1), kSky);
    lower.push_back(kGround);
    return withSky(lower);
}

const ClimbCase kDriftCases[] = {
    {"LandingBesideAGapNearTheTakeOffPasses", slabAboveGround(6, "##.#################"), true, true},
    {"LandingBesideAGapAfterALongRiseFails", slabAboveGround(16, "##.#################"), false, false},
    {"LedgeGapAfterALongRiseIsLandedOn", slabAboveGround(16, "##=#################"), true, true},
};

void PrintTo(const ClimbCase& c, std::ostream* os) { *os << c.name; }

class ClimbSearchTest : public testing::TestWithParam<ClimbCase> {};

TEST_P(ClimbSearchTest, ReachesTheSummitHalvesItCan) {
    const ClimbCase& c = GetParam();
    const content::ClimbResult result = content::searchClimb(mapOf(c.rows));
    EXPECT_EQ(result.reachesLeft, c.left);
    EXPECT_EQ(result.reachesRight, c.right);
}

INSTANTIATE_TEST_SUITE_P(HandMadeMaps, ClimbSearchTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ClimbCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(SpentDrift, ClimbSearchTest, testing::ValuesIn(kDriftCases),
                         [](const testing::TestParamInfo<ClimbCase>& info) { return std::string(info.param.name); });

TEST(ClimbMapTest, ClassifiesTilesByIdAndSolidity) {
    // Tiles 0 and 1 are wind, 2-9 ledges; the rest by their solidity number.
    const std::vector<int> solidity = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 7, 0};
    const std::vector<std::uint32_t> cells = {0x00000000u, 0x00010000u, 0x00050000u, 0x000A0000u,
                                              0x000B0000u, 0x000C0000u, 0x000D0000u, 0xFFFF0000u};
    const ClimbMap map = content::climbMapOf(cells, 8, 1, solidity);
    const ClimbCell expected[] = {ClimbCell::WindLeft, ClimbCell::WindRight, ClimbCell::OneWay, ClimbCell::Solid,
                                  ClimbCell::SolidSlant, ClimbCell::Slope, ClimbCell::Open, ClimbCell::Open};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(map.at(i, 0), expected[i]) << "cell " << i;
}

}  // namespace
