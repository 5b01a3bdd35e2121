/*
 * Keeps the course table and derives from it the paths, tile animations, tile counts and layer
 * needs. Two keys are in use and must not be mixed: a course index from 0 to 14, and the internal
 * id that selects animations and layer needs. courseAt and courseOfInternalId convert between
 * them, and requiredTileCount goes from an index through its internal id to the animations.
 */
#include "content/course_rules.h"

#include <algorithm>
#include <array>

namespace content::course {

namespace {

// Course order, names and the internal ids the game keys behaviour by.
constexpr std::array<Course, kCourseCount> kCourses = {{
    {"StageA", "Hometown", 21, 8, 80},
    {"StageB", "Tropic Isle", 22, 5, 90},
    {"StageC", "Castle Hill", 26, 6, 100},
    {"StageD", "Mist Canyon", 27, 10, 100},
    {"StageE", "Dracuvania", 23, 7, 110},
    {"StageF", "Snow Peak", 25, 7, 110},
    {"StageG", "Lava Chasm", 29, 12, 120},
    {"StageH", "Blimpyard", 32, 8, 120},
    {"StageI", "Sky Battle", 34, 14, 130},
    {"StageJ", "Route 12", 30, 9, 130},
    {"StageK", "Air Garden", 33, 7, 140},
    {"StageL", "Sunset Ruin", 24, 8, 140},
    {"StageM", "Storm Surge", 35, 11, 170},
    {"StageN", "Nova Hound", 31, 9, 150},
    {"StageO", "Aqua Park", 28, 12, 160},
}};

// Both ends are included, so span(2, 9) holds eight ids; a last below first gives an empty list.
std::vector<int> span(int first, int last) {
    std::vector<int> ids;
    for (int id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// Taking rest by value lets the insert work on its own copy. It serves animations whose first tile
// lies apart from the run: 94 before 319 to 323 makes six steps.
std::vector<int> startingWith(int first, std::vector<int> rest) {
    rest.insert(rest.begin(), first);
    return rest;
}

// The blinking road lights: one 22-step pattern over five tile columns.
std::vector<int> blinkPattern(int column) {
    // Columns 0 to 2 keep the five runs apart; column 3 would make b 265, which is already a in
    // column 0.
    const int base = 72 + column, a = 265 + column, b = 262 + column, c = 233 + column, d = 236 + column;
    return {base, a, b, a, b, c, base, d, b, a, b, a, b, base, c, d, a, b, a, b, d, c};
}

// A cloud of five by two junction tiles.
void placeCloud(std::vector<std::uint32_t>& cells, int column, int row) {
    // Ids run 21 to 25 on the upper row and 26 to 30 on the lower, with no mirror bits set.
    // Nothing is clipped, so the column may be at most 15 and the row at most two less than the
    // row count.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 5; ++dx)
            cells[(row + dy) * kPrimaryColumns + column + dx] =
                static_cast<std::uint32_t>(kJunctionFirst + dy * 5 + dx) << 16;
}

}  // namespace

// at() throws for an index outside the table; a negative one becomes huge in the cast and throws
// as well.
const Course& courseAt(int course) { return kCourses.at(static_cast<std::size_t>(course)); }

int courseOfInternalId(int internalId) {
    for (int k = 0; k < kCourseCount; ++k)
        if (kCourses[k].internalId == internalId) return k;
    return -1;
}

int markerBase(int course) { return course == 0 ? kFirstCourseMarkerBase : kMarkerBase; }

const std::vector<std::string>& difficultyFolders() {
    static const std::vector<std::string> folders = {"Easy", "Normal", "Hard"};
    return folders;
}

std::string tileSetPath(int course) { return std::string("TileSets/") + courseAt(course).levelName + ".KGT"; }

std::string levelPath(int difficulty, int course) {
    return "Levels/" + difficultyFolders().at(static_cast<std::size_t>(difficulty)) + "/" +
           courseAt(course).levelName + ".KGL";
}

std::string frontEndLevelPath() { return "Levels/null.kgl"; }

std::vector<TileAnimation> tileAnimations(int internalId) {
    // Every set starts with these two animations; the switch only appends to them, which keeps the
    // creation order.
    std::vector<TileAnimation> list = {{span(kLedgeFirst, kLedgeLast), 40},
                                       {span(kDecorationFirst, kDecorationLast), 100}};
    switch (internalId) {
        case 26:
            list.push_back({span(150, 153), 100});
            list.push_back({span(154, 157), 100});
            list.push_back({span(158, 161), 100});
            list.push_back({startingWith(94, span(319, 323)), 100});
            list.push_back({startingWith(95, span(324, 328)), 100});
            break;
        case 29: {
            const int firsts[] = {247, 252, 254, 239, 240, 241, 242};
            // Each run of seven follows the one before: i = 0 takes 546 to 552 and i = 6 takes 588
            // to 594.
            for (int i = 0; i < 7; ++i) list.push_back({startingWith(firsts[i], span(546 + 7 * i, 552 + 7 * i)), 100});
            break;
        }
        case 30:
            for (int column = 0; column < 3; ++column) list.push_back({blinkPattern(column), 360});
            break;
        case 33:
            // The frames interleave by column: column 0 plays 71, 74, 77 and column 1 plays 72,
            // 75, 78.
            for (int column = 0; column < 3; ++column) list.push_back({{71 + column, 74 + column, 77 + column}, 100});
            break;
        default:
            break;
    }
    return list;
}

int requiredTileCount(int course) {
    // Ids count from 0, so the highest id used plus one is the size needed. The first course
    // starts from 271 + 5 = 276 and the others from 56; internal id 29 then rises to 595 through
    // tile 594.
    int count = std::max(kMinimumTiles, markerBase(course) + kMarkerKinds);
    for (const TileAnimation& animation : tileAnimations(courseAt(course).internalId))
        for (int tile : animation.tiles) count = std::max(count, tile + 1);
    return count;
}

const std::vector<std::uint32_t>& summitPattern() {
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::uint32_t> cells = [] {
        std::vector<std::uint32_t> s(kSummitRows * kPrimaryColumns, kEmptyCell);
        // Each pair is column, then row. The last cloud fills rows 19 and 20, the final rows of
        // the pattern.
        const int places[][2] = {{1, 2}, {12, 4}, {6, 8}, {14, 11}, {0, 13}, {8, 16}, {2, 19}};
        for (const auto& p : places) placeCloud(s, p[0], p[1]);
        return s;
    }();
    return cells;
}

// The braces fill LayerNeed in field order: layer, minimum height, fixedY, mostlyOpaque. An id
// without a case has no extra needs and gets an empty list.
std::vector<LayerNeed> layerNeeds(int internalId) {
    switch (internalId) {
        case 27: return {{5, 2 * kScreenHeight}};  // the drifters rise through two screens
        case 28: return {{2, 1450}, {5, 712}};     // bubble emitters and scenery rows
        case 31: return {{4, 1100, true}};         // the arc flyers' sky
        case 33: return {{3, 1952}};               // the three fountains
        case 34: return {{7, 864}, {12, 704}};     // the streakers' bands
        case 35: return {{10, 1441, false, true}}; // the flash layer
        default: return {};
    }
}

}  // namespace content::course
