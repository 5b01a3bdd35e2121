#include "content/course_levels.h"

#include <algorithm>

#include "content/course_rules.h"

namespace content {

namespace {

namespace cr = course;
namespace t = terrain;

constexpr int kTopSlabRow = 27;
constexpr int kTierRows = 7;

std::uint32_t cellOf(int tile, unsigned settings = 0) { return static_cast<std::uint32_t>(tile) << 16 | settings; }

class Grid {
public:
    explicit Grid(LayerPlan& layer) : layer_(layer) {}
    std::uint32_t& at(int column, int row) {
        return layer_.cells[static_cast<std::size_t>(row) * layer_.width + column];
    }
    bool empty(int column, int row) { return at(column, row) == cr::kEmptyCell; }

private:
    LayerPlan& layer_;
};

struct Gap {
    int first, count;
    bool ledge;  // filled with one-way ledges instead of left open
};

// The gaps of tier k's slab: the top slab opens near both exits; lower
// tiers alternate sides so the climb zig-zags. Below the top the gaps hold
// one-way ledges: a take-off's sideways drift is spent before the hero
// rises through a storey, so it could not land beside an open gap.
std::vector<Gap> gapsOf(int tier, int course) {
    if (tier == 0) return {{3, 3, false}, {14, 3, false}};
    switch ((tier + course) % 4) {
        case 0: return {{1, 3, true}, {13, 2, true}};
        case 1: return {{15, 3, true}};
        case 2: return {{8, 4, true}};
        default: return {{4, 2, true}, {16, 2, true}};
    }
}

bool inGap(const std::vector<Gap>& gaps, int column) {
    return std::any_of(gaps.begin(), gaps.end(), [&](const Gap& g) { return column >= g.first && column < g.first + g.count; });
}

const Gap* gapAt(const std::vector<Gap>& gaps, int column) {
    for (const Gap& g : gaps)
        if (column >= g.first && column < g.first + g.count) return &g;
    return nullptr;
}

void placeSlab(Grid& grid, int row, const std::vector<Gap>& gaps) {
    for (int c = 0; c < cr::kPrimaryColumns; ++c) {
        if (const Gap* g = gapAt(gaps, c)) {
            if (g->ledge) grid.at(c, row) = cellOf(cr::kLedgeFirst);
            continue;
        }
        const bool openLeft = c > 0 && inGap(gaps, c - 1) && !gapAt(gaps, c - 1)->ledge;
        const bool openRight = c + 1 < cr::kPrimaryColumns && inGap(gaps, c + 1) && !gapAt(gaps, c + 1)->ledge;
        grid.at(c, row) = cellOf(openLeft ? t::kSlabLeft : openRight ? t::kSlabRight : t::kSlab);
    }
}

// A raised step on a slab, reached by a slope on each side.
void placeStep(Grid& grid, int row, int first) {
    const int tiles[] = {t::kRisingLow, t::kRisingHigh, t::kTop, t::kTop, t::kFallingHigh, t::kFallingLow};
    for (int i = 0; i < 6; ++i) grid.at(first + i, row - 1) = cellOf(tiles[i]);
}

// The longest run of slab columns of a tier that holds no gap.
std::pair<int, int> widestFloor(const std::vector<Gap>& gaps) {
    int bestFirst = 0, bestCount = 0;
    for (int c = 0; c < cr::kPrimaryColumns;) {
        if (inGap(gaps, c)) {
            ++c;
            continue;
        }
        int end = c;
        while (end < cr::kPrimaryColumns && !inGap(gaps, end)) ++end;
        if (end - c > bestCount) bestFirst = c, bestCount = end - c;
        c = end;
    }
    return {bestFirst, bestCount};
}

// Plants, stones and the animated decoration on a slab's top, never over a gap.
void decorate(Grid& grid, int row, const std::vector<Gap>& gaps, int tier) {
    const int kinds[] = {cr::kDecorationFirst, t::kPlant, t::kRock, t::kPost, cr::kFreeFirst, cr::kFreeFirst + 1,
                         cr::kFreeFirst + 2};
    for (int k = 0; k < 3; ++k) {
        const int column = (tier * 7 + k * 6 + 3) % cr::kPrimaryColumns;
        if (inGap(gaps, column) || !grid.empty(column, row - 1)) continue;
        grid.at(column, row - 1) = cellOf(kinds[(tier + k * 3) % 7]);
    }
}

struct Difficulty {
    int windLength;
    int windEvery;  // tiers
    int bonesPerTier;
    int staticEvery;
    int crittersPerTier;
    int droppersPerTier;
    int gunnersPerTier;
};

Difficulty difficultyAt(int difficulty) {
    switch (difficulty) {
        case 0: return {9, 1, 3, 2, 0, 0, 0};
        case 1: return {6, 2, 2, 1, 1, 1, 0};
        default: return {4, 3, 1, 1, 2, 1, 1};
    }
}

// Enemies keep three rows clear of the arrival zone: the hero comes in from
// above there and could not see them.
void mark(Grid& markers, int column, int row, int levelRows, int base, cr::MarkerKind kind) {
    const int lowestEnemyRow = levelRows - cr::kArrivalRows - 5;
    if (kind != cr::kBone && row > lowestEnemyRow) return;
    markers.at(column, row) = cellOf(base + kind);
}

}  // namespace

LevelPlan planCourseLevel(int course, int difficulty, const CourseArt& art) {
    const cr::Course& info = cr::courseAt(course);
    const int rows = info.rows;
    LevelPlan plan{info.internalId, info.internalId, static_cast<int>(art.tiles.size()), {}};
    LayerPlan markerLayer{cr::kPrimaryColumns, rows, cr::kScrollFollowsPrimary, cr::kScrollFollowsPrimary, false, {}};
    markerLayer.cells.assign(static_cast<std::size_t>(cr::kPrimaryColumns) * rows, cr::kEmptyCell);
    LayerPlan primaryLayer = markerLayer;
    primaryLayer.scrollX = primaryLayer.scrollY = cr::kScrollFixed;
    Grid primary(primaryLayer), markers(markerLayer);

    const std::vector<std::uint32_t>& summit = cr::summitPattern();
    for (int r = 0; r < cr::kSummitRows; ++r)
        for (int c = 0; c < cr::kPrimaryColumns; ++c) primary.at(c, r) = summit[r * cr::kPrimaryColumns + c];
    for (int r = 1; r <= cr::kArrivalRows; ++r)
        for (int c = 0; c < cr::kPrimaryColumns; ++c)
            primary.at(c, rows - 1 - cr::kArrivalRows + r - 1) = summit[r * cr::kPrimaryColumns + c];
    for (int c = 0; c < cr::kPrimaryColumns; ++c) primary.at(c, rows - 1) = cellOf(t::kTop);

    const Difficulty d = difficultyAt(difficulty);
    const int base = cr::markerBase(course);
    const int lowestSlab = rows - cr::kArrivalRows - 2;
    int tier = 0;
    for (int row = kTopSlabRow; row <= lowestSlab; row += kTierRows, ++tier) {
        const std::vector<Gap> gaps = gapsOf(tier, course);
        placeSlab(primary, row, gaps);
        const auto [floorFirst, floorCount] = widestFloor(gaps);
        if (tier > 0 && floorCount >= 8 && tier % 2 == 1) placeStep(primary, row, floorFirst + 1);
        if (tier > 0) {
            // A wall on one side frames the tier; the open side alternates.
            const int wallColumn = tier % 2 == 0 ? 0 : cr::kPrimaryColumns - 1;
            for (int r = row - kTierRows + 1; r < row; ++r)
                primary.at(wallColumn, r) = cellOf(wallColumn == 0 ? t::kWallRight : t::kWallLeft);
            decorate(primary, row, gaps, tier);
        }

        // Wind over the left end of the widest floor, two rows above it,
        // blowing right on every tier: a run blowing left turned a hero
        // rising through the gap above to face the next tier's wall, a walk
        // there and back, so the wind hindered where it should help.
        if (tier > 0 && tier % d.windEvery == 0) {
            const int length = std::min(d.windLength, floorCount);
            for (int c = floorFirst; c < floorFirst + length; ++c)
                if (primary.empty(c, row - 4)) primary.at(c, row - 4) = cellOf(cr::kWindRight);
        }
        if (tier == 0) continue;  // the exits and the next-area signs stay clear

        const int nearGap = gaps.front().first;
        for (int b = 0; b < d.bonesPerTier; ++b) mark(markers, (floorFirst + 2 + b * 3) % 18 + 1, row - 2, rows, base, cr::kBone);
        if (tier % d.staticEvery == 0) mark(markers, (nearGap + 6 + tier) % 16 + 2, row - 5, rows, base, cr::kStaticEnemy);
        for (int k = 0; k < d.crittersPerTier; ++k) {
            const int c = floorFirst + floorCount - 2 - k * 4;
            if (c >= floorFirst && primary.empty(c, row - 1)) mark(markers, c, row - 1, rows, base, cr::kCritter);
        }
        if (tier % 2 == 0)
            for (int k = 0; k < d.droppersPerTier; ++k) mark(markers, 2 + (tier * 5 + k * 8) % 16, row - 6, rows, base, cr::kDropper);
        if (tier % 2 == 1)
            for (int k = 0; k < d.gunnersPerTier; ++k) mark(markers, 3 + (tier * 7 + k * 9) % 14, row - 3, rows, base, cr::kGunner);
    }
    plan.layers.push_back(std::move(markerLayer));
    plan.layers.push_back(std::move(primaryLayer));
    plan.layers.insert(plan.layers.end(), art.backgrounds.begin(), art.backgrounds.end());
    return plan;
}

LevelPlan planFrontEndLevel(int tileCount) {
    LevelPlan plan{cr::kFrontEndLevelId, cr::courseAt(0).internalId, tileCount, {}};
    for (int layer = 0; layer < 2; ++layer) {
        LayerPlan empty{cr::kPrimaryColumns, cr::kFrontEndRows, cr::kScrollFixed, cr::kScrollFixed, false, {}};
        empty.cells.assign(static_cast<std::size_t>(empty.width) * empty.height, cr::kEmptyCell);
        plan.layers.push_back(std::move(empty));
    }
    return plan;
}

}  // namespace content
