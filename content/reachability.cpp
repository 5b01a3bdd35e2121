/*
 * Sorts a layer's tiles into a few kinds of cell, then floods them breadth-first from the start
 * column on the bottom row to see on which sides a box two cells high gets up to the finish
 * height. The queue mixes two kinds of state: standing on a floor, and being in the air with a
 * remaining sideways budget and a count of rows risen. Standing leads to neighbouring floors or to
 * take-off, and air states lead to other air states or back to a floor. Each state is marked when
 * it is queued, so none is expanded twice and the search ends.
 */
#include "content/reachability.h"

#include <algorithm>
#include <deque>

#include "content/course_rules.h"

namespace content {

namespace {

namespace cr = course;

// Sideways columns the hero manages after leaving a floor: its take-off
// speed decays under air drag within about 100 pixels, in 1.07 s.
constexpr int kAirColumns = 3;
// Rows the box rises at most in those 1.07 s; above them the drift is spent
// and the hero moves straight up and down.
constexpr int kDriftRows = 12;
constexpr int kRiseLevels = kDriftRows + 2;  // rows risen 0 .. kDriftRows, and beyond
// How far a wind run carries the hero past its last cell.
constexpr int kWindCarry = 6;
// Also the dividing line for the result: columns below it count as left, this one and those beyond
// as right.
constexpr int kStartColumn = 10;  // the hero's centre starts at x 320.5

// These three predicates together define a ledge: OneWay lets the box through, yet stops a fall
// and can be stood on. SolidSlant is in none of them, so it blocks and offers no floor.
bool passable(ClimbCell cell) { return cell == ClimbCell::Open || cell == ClimbCell::OneWay || cell == ClimbCell::WindLeft || cell == ClimbCell::WindRight; }
bool fallsThrough(ClimbCell cell) { return cell == ClimbCell::Open || cell == ClimbCell::WindLeft || cell == ClimbCell::WindRight; }
bool standable(ClimbCell cell) { return cell == ClimbCell::Solid || cell == ClimbCell::Slope || cell == ClimbCell::OneWay; }
int windOf(ClimbCell cell) { return cell == ClimbCell::WindLeft ? -1 : cell == ClimbCell::WindRight ? 1 : 0; }

class Search {
public:
    // The air table has a flag per cell, per budget 0 to 3 and per risen level 0 to 13, which
    // makes 56 flags a cell.
    explicit Search(const ClimbMap& map)
        : map_(map), standing_(cells(), false), flying_(cells() * (kAirColumns + 1) * kRiseLevels, false) {}

    // If the start cell offers no footing the queue stays empty and both results remain false.
    ClimbResult run() {
        const int ground = map_.height - 1;
        if (canStand(kStartColumn, ground)) stand(kStartColumn, ground);
        while (!queue_.empty()) {
            const State s = queue_.front();
            queue_.pop_front();
            if (s.budget < 0) fromStanding(s.column, s.row);
            else fromAir(s);
        }
        return result_;
    }

private:
    struct State {
        // While standing, `row` is the floor's row; in the air it is the box's top row, two less
        // for the same position.
        int column, row, budget;  // budget -1: standing with feet on `row`
        int risen = 0;            // rows above the take-off, kDriftRows + 1 for more
    };

    std::size_t cells() const { return static_cast<std::size_t>(map_.width) * map_.height; }
    std::size_t index(int column, int row) const { return static_cast<std::size_t>(row) * map_.width + column; }
    bool open(int column, int row) const { return passable(map_.at(column, row)); }
    bool boxFits(int column, int top) const { return open(column, top) && open(column, top + 1); }
    // The bounds test comes first because ClimbMap::at reports Solid beyond the sides and bottom,
    // which would pass for a floor. A floor on row 20 needs rows 18 and 19 free.
    bool canStand(int column, int floor) const {
        return column >= 0 && column < map_.width && floor >= 0 && floor < map_.height &&
               standable(map_.at(column, floor)) && boxFits(column, floor - 2);
    }

    void stand(int column, int floor) {
        if (standing_[index(column, floor)]) return;
        standing_[index(column, floor)] = true;
        queue_.push_back({column, floor, -1});
    }

    // Callers check that the box fits; this only drops positions above or beside the map. Budget
    // must lie in 0 to kAirColumns, or the flag index runs into another cell's range.
    void fly(int column, int top, int budget, int risen) {
        if (top < 0 || column < 0 || column >= map_.width) return;
        risen = std::min(risen, kDriftRows + 1);
        // Budget 2 with 5 rows risen is flag 2 * 14 + 5 = 33 of the cell's 56.
        const std::size_t i = (index(column, top) * (kAirColumns + 1) + budget) * kRiseLevels + risen;
        if (flying_[i]) return;
        flying_[i] = true;
        if (top * cr::kTileSide <= cr::kFinishTopY) (column < kStartColumn ? result_.reachesLeft : result_.reachesRight) = true;
        queue_.push_back({column, top, budget, risen});
    }

    // Walking turns back at a ledge's end; slopes lead one row up or down.
    void fromStanding(int column, int floor) {
        // Touching a floor restores the full budget and resets the rows risen, so a climb can go
        // on from floor to floor.
        fly(column, floor - 2, kAirColumns, 0);
        for (int d : {-1, 1}) {
            const int next = column + d;
            if (next < 0 || next >= map_.width) continue;
            const bool onSlope = map_.at(column, floor) == ClimbCell::Slope;
            // The step up is tried first; a slope there fills the row the box's feet would need,
            // so the level step could not succeed. Stepping down needs a slope at one end or the
            // other, which leaves a plain one-row drop to the air states.
            if (map_.at(next, floor - 1) == ClimbCell::Slope && canStand(next, floor - 1)) stand(next, floor - 1);
            else if (canStand(next, floor)) stand(next, floor);
            else if (fallsThrough(map_.at(next, floor)) && canStand(next, floor + 1) &&
                     (onSlope || map_.at(next, floor + 1) == ClimbCell::Slope))
                stand(next, floor + 1);
        }
    }

    // Falling takes time too, so rows risen never count down.
    void fromAir(const State& s) {
        const int column = s.column, top = s.row;
        // Only the new upper row is tested, since the box already occupies the other. Height has
        // no limit here; rising past kDriftRows merely ends the sideways drift.
        if (top - 1 < 0 || open(column, top - 1)) fly(column, top - 1, s.budget, s.risen + 1);
        const bool drifting = s.budget > 0 && s.risen <= kDriftRows;
        for (int d : {-1, 1})
            if (drifting && column + d >= 0 && column + d < map_.width && boxFits(column + d, top))
                fly(column + d, top, s.budget - 1, s.risen);
        // The cell just under the feet. A ledge is no fall-through cell, so the hero lands on it
        // instead of sinking. Under the bottom row the map reads Solid but canStand refuses, so
        // nothing is queued.
        const ClimbCell below = map_.at(column, top + 2);
        if (fallsThrough(below)) fly(column, top + 1, s.budget, s.risen);
        else if (canStand(column, top + 2)) stand(column, top + 2);
        // Wind in either of the two rows the box covers can carry it.
        for (int row : {top, top + 1}) carryByWind(column, row, s);
    }

    // Slides to the last cell of an unbroken run blowing the same way, then queues that position
    // and up to six beyond it, stopping where the box no longer fits. The ride costs neither
    // budget nor rows risen. The map's sides read Solid, so both loops end there.
    void carryByWind(int column, int windRow, const State& s) {
        const int top = s.row;
        const int d = windOf(map_.at(column, windRow));
        if (d == 0) return;
        int x = column;
        while (windOf(map_.at(x + d, windRow)) == d && boxFits(x + d, top)) x += d;
        for (int extra = 0; extra <= kWindCarry; ++extra) {
            fly(x, top, s.budget, s.risen);
            if (!boxFits(x + d, top)) break;
            x += d;
        }
    }

    // Held by reference, so the map must outlive the search.
    const ClimbMap& map_;
    std::vector<bool> standing_;
    std::vector<bool> flying_;
    std::deque<State> queue_;
    ClimbResult result_;
};

}  // namespace

// The sides are tested before the top, so a column outside the map is Solid even above row 0,
// while the space above the map's own columns is Open.
ClimbCell ClimbMap::at(int column, int row) const {
    if (column < 0 || column >= width || row >= height) return ClimbCell::Solid;
    if (row < 0) return ClimbCell::Open;
    return cells[static_cast<std::size_t>(row) * width + column];
}

ClimbMap climbMapOf(const std::vector<std::uint32_t>& cells, int width, int height, const std::vector<int>& solidity) {
    ClimbMap map{width, height, {}};
    map.cells.reserve(cells.size());
    for (std::uint32_t cell : cells) {
        // The tile id is the upper 16 bits: 0x00050002 is tile 5. The lower half plays no part
        // here.
        const unsigned tile = cell >> 16;
        ClimbCell kind = ClimbCell::Open;
        // Wind and ledge ids are matched before the solidity list, whose number for them is
        // therefore ignored. An id past the end of that list stays Open.
        if (tile == cr::kWindLeft) kind = ClimbCell::WindLeft;
        else if (tile == cr::kWindRight) kind = ClimbCell::WindRight;
        else if (tile >= cr::kLedgeFirst && tile <= cr::kLedgeLast) kind = ClimbCell::OneWay;
        else if (tile != cr::kNoTile && tile < solidity.size()) {
            const int s = solidity[tile];
            if (s >= cr::kSlopeRisingLow) kind = ClimbCell::Slope;
            else if (s == 4 || s == 5) kind = ClimbCell::SolidSlant;
            else if (s != cr::kOpen) kind = ClimbCell::Solid;
        }
        map.cells.push_back(kind);
    }
    return map;
}

ClimbResult searchClimb(const ClimbMap& map) { return Search(map).run(); }

}  // namespace content
