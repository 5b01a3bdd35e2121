/*
 * Checks a folder of course data against the rules the game relies on and returns each breach as a
 * line of text, without changing the data. Tile sets are read first, one slot per course, and
 * tested singly and then against each other. Only a course whose set could be read has its levels
 * tested, because the level rules look up tile solidity and pixels in that set. A separate entry
 * point compares the sprite layout table with the sheet images. Both pass one Problems collector
 * down through the checks, which mostly carry on after a breach and return early where later steps
 * would have nothing valid to index.
 */
#include "content/course_checker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "content/course_reader.h"
#include "content/course_rules.h"
#include "content/image_files.h"
#include "content/reachability.h"

namespace content {

namespace {

namespace cr = course;
using sprite_layout::SpriteLayoutRow;
using sprite_layout::SpriteSheetSize;

// Collects report lines as "file: what". It holds a reference to the caller's vector, so that
// vector must outlive it; both entry points declare the vector first and return it once the checks
// are done.
class Problems {
public:
    explicit Problems(std::vector<std::string>& lines) : lines_(lines) {}
    void add(const std::string& file, const std::string& what) { lines_.push_back(file + ": " + what); }

private:
    std::vector<std::string>& lines_;
};

std::string cellName(int layer, int column, int row) {
    return "layer " + std::to_string(layer) + " cell (" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// A cell packs the tile number in its upper 16 bits and its settings in the lower 16. For example,
// 0x00210001 is tile 33 with settings 1.
unsigned tileOf(std::uint32_t cell) { return cell >> 16; }
unsigned settingsOf(std::uint32_t cell) { return cell & 0xFFFFu; }

// ---- tile sets -------------------------------------------------------------

struct TileArt {
    // Both arrays are copies, so a TileArt stays valid by itself, and the defaulted == compares
    // sizes and contents byte by byte.
    std::vector<unsigned char> graphic, alpha;
    bool operator==(const TileArt&) const = default;
};

// Requires a tile number that exists in the set: the pointer from GetTile is used without a null
// test, so callers compare with the tile count or rule out kNoTile first.
TileArt artOf(const TSClass& set, int tile) {
    const TSTilesClass* tiles = set.GetTiles();
    const TSTileClass* t = tiles->GetTile(tile);
    return {{t->GetGraphicData(), t->GetGraphicData() + tiles->GetGraphicSize()},
            {t->GetAlphaMask(), t->GetAlphaMask() + tiles->GetAlphaMaskSize()}};
}

// A mask value of 0 counts as opaque here, and a pure black pixel counts as see-through whatever
// its mask says. One such pixel makes the whole tile fail, so a tile meant to be solid black has
// to use a near-black such as (1, 1, 1).
bool fullyOpaque(const TSClass& set, int tile) {
    const TileArt art = artOf(set, tile);
    for (std::size_t i = 0; i < art.alpha.size(); ++i)
        if (art.alpha[i] != 0 || (art.graphic[3 * i] == 0 && art.graphic[3 * i + 1] == 0 && art.graphic[3 * i + 2] == 0))
            return false;
    return true;
}

// Tests one set by itself. The expected id comes from the course table and not from the header, so
// a set with a wrong id is still measured against the rules of the course it is filed under.
void checkTileSet(Problems& problems, const std::string& file, int course, const TSClass& set) {
    const TSHeaderClass* header = set.GetHeader();
    const int expected = cr::courseAt(course).internalId;
    if (header->GetID() != expected)
        problems.add(file, "internal id " + std::to_string(header->GetID()) + ", the course needs " + std::to_string(expected));
    if (header->GetTileWidth() != cr::kTileSide || header->GetTileHeight() != cr::kTileSide || header->GetColorDepth() != 24)
        problems.add(file, "tiles must be 32 x 32 at 24 bits");
    const int count = set.GetTiles()->GetNumTiles();
    if (count < cr::requiredTileCount(course))
        problems.add(file, std::to_string(count) + " tiles, its animations and markers need " +
                               std::to_string(cr::requiredTileCount(course)));
    const std::vector<int> solidity = solidityOf(set);
    // Tiles beyond the end of a short set read as solidity 0. The shortage has already been
    // reported above, and this keeps the loops below from indexing past the vector.
    const auto solidityAt = [&](int tile) { return tile < count ? solidity[tile] : 0; };
    for (int tile : {cr::kWindLeft, cr::kWindRight})
        if (solidityAt(tile) != 0) problems.add(file, "wind marker tile " + std::to_string(tile) + " must have solidity 0");
    // One loop covers the ledge tiles, the junction tiles and whatever lies between them. Ledges
    // carry solidity 0 although they can be stood on, which is why the level checks below
    // recognise them by tile number.
    for (int tile = cr::kLedgeFirst; tile <= cr::kJunctionLast; ++tile)
        if (solidityAt(tile) != 0) problems.add(file, "tile " + std::to_string(tile) + " must have solidity 0");
    // Each frame is compared with the first frame of its animation, so ground cannot turn solid or
    // open while the picture changes. A wrong first frame therefore shows up as a report on the
    // other frames.
    for (const cr::TileAnimation& animation : cr::tileAnimations(expected))
        for (int tile : animation.tiles)
            if (solidityAt(tile) != solidityAt(animation.tiles.front()))
                problems.add(file, "animation frame " + std::to_string(tile) + " differs in solidity from tile " +
                                       std::to_string(animation.tiles.front()));
    if (expected == 31) {
        // The star fields draw over this one colour, so only open sky may hold it.
        for (int tile = 0; tile < count; ++tile) {
            const TileArt art = artOf(set, tile);
            bool any = false, all = true;
            // Tracks whether some pixel is sky and whether all are. A tile made wholly of sky
            // passes, a tile without sky passes, and a mixture is reported: one sky pixel among
            // 1024 gives any = true, all = false. The three colour bytes are equal, so their order
            // in memory does not matter.
            for (std::size_t i = 0; i < art.alpha.size(); ++i) {
                const bool sky = art.graphic[3 * i] == 1 && art.graphic[3 * i + 1] == 1 && art.graphic[3 * i + 2] == 1 && art.alpha[i] == 0;
                any = any || sky;
                all = all && sky;
            }
            if (any && !all) problems.add(file, "tile " + std::to_string(tile) + " holds the open-sky colour 0x010101 outside open sky");
        }
    }
}

// Expects one slot per course, null where the set could not be read. Ids must be unique across the
// sets, and the junction tiles must look the same in all sets long enough to hold them.
void checkSetsTogether(Problems& problems, const std::vector<std::unique_ptr<TSClass>>& sets) {
    // Maps an internal id to the first course that uses it. If courses 0, 2 and 5 shared an id, 2
    // and 5 would each be reported as clashing with 0.
    std::map<int, int> owners;
    for (int course = 0; course < cr::kCourseCount; ++course) {
        if (sets[course] == nullptr) continue;
        const int id = sets[course]->GetHeader()->GetID();
        if (owners.count(id) != 0)
            problems.add(cr::tileSetPath(course), "internal id " + std::to_string(id) + " is also " + cr::tileSetPath(owners[id]) + "'s");
        else
            owners[id] = course;
    }
    // Becomes the first set that reaches kJunctionLast, and stays null if none does, which skips
    // the comparison. Differences are reported against the other sets, so if this one is the odd
    // one out, all the sets that disagree with it are named instead.
    const TSClass* reference = nullptr;
    for (const auto& set : sets)
        if (set != nullptr && set->GetTiles()->GetNumTiles() > cr::kJunctionLast) reference = reference ? reference : set.get();
    for (int course = 0; reference != nullptr && course < cr::kCourseCount; ++course) {
        if (sets[course] == nullptr || sets[course]->GetTiles()->GetNumTiles() <= cr::kJunctionLast) continue;
        for (int tile = cr::kJunctionFirst; tile <= cr::kJunctionLast; ++tile)
            if (!(artOf(*sets[course], tile) == artOf(*reference, tile)))
                problems.add(cr::tileSetPath(course), "junction tile " + std::to_string(tile) + " differs from the other sets'");
    }
}

// ---- levels ----------------------------------------------------------------------

struct LevelContext {
    // The members are references to objects owned by checkCourseLevel and its caller, so a context
    // must not be kept beyond that call.
    Problems& problems;
    const std::string& file;
    int course;
    const TSClass& set;
    const std::vector<int>& solidity;
};

// Tile numbers past the end of the table, such as that of an empty cell, count as solidity 0.
int solidityOfTile(const LevelContext& c, unsigned tile) {
    return tile < c.solidity.size() ? c.solidity[tile] : 0;
}

// The marker range starts at a base that depends on the course and runs for kMarkerKinds tiles,
// with the end excluded. With a base of 100 and 5 kinds, tiles 100 to 104 would be markers and 105
// would not.
bool isMarker(int course, unsigned tile) {
    const int base = cr::markerBase(course);
    return tile >= static_cast<unsigned>(base) && tile < static_cast<unsigned>(base + cr::kMarkerKinds);
}

// Applies the rules that hold for each layer whatever its role: its tile set, its settings word
// and its cells. Layer ids are compared with the level's own id; checkCourseLevel separately
// compares that id with the course.
void checkLayerRecords(const LevelContext& c, const KLevel& level) {
    const KLayers* layers = level.GetLayers();
    const int id = level.GetHeader()->GetID();
    for (int i = 0; i < layers->GetNumLayers(); ++i) {
        const KLayer* layer = layers->GetLayer(i);
        const std::string name = "layer " + std::to_string(i);
        if (static_cast<int>(layer->GetTileSetID()) != id)
            c.problems.add(c.file, name + " uses tile set " + std::to_string(layer->GetTileSetID()) + ", the level id is " + std::to_string(id));
        // A layer without settings is treated as having the word 0, so it is reported as not drawn
        // and makes no claim to be opaque.
        const unsigned word = layer->GetSettings() != nullptr ? layer->GetSettings()[0] : 0;
        if ((word & cr::kDrawnLayer) == 0) c.problems.add(c.file, name + " settings word lacks bit 31 (drawn)");
        // Bit 30 is a promise that no pixel shows through, so it is verified cell by cell. An
        // empty cell breaks it at once, and testing for that first keeps the no-tile value from
        // being used as a tile index.
        if ((word & cr::kOpaqueLayer) != 0) {
            const std::vector<std::uint32_t> cells = cellsOf(*layer);
            const bool opaque = std::all_of(cells.begin(), cells.end(), [&](std::uint32_t cell) {
                return tileOf(cell) != cr::kNoTile && fullyOpaque(c.set, static_cast<int>(tileOf(cell)));
            });
            if (!opaque) c.problems.add(c.file, name + " claims no transparent pixel (bit 30) but has some");
        }
        const std::vector<std::uint32_t> cells = cellsOf(*layer);
        for (std::size_t k = 0; k < cells.size(); ++k) {
            // Cells are stored row by row. In a layer 20 wide, k = 45 is column 5, row 2.
            const int column = static_cast<int>(k % layer->GetWidth()), row = static_cast<int>(k / layer->GetWidth());
            const unsigned tile = tileOf(cells[k]);
            // This test comes before the empty-cell skip below, so stray settings bits are
            // reported even on cells that hold no tile.
            if ((settingsOf(cells[k]) & ~cr::kSettingsAllowed) != 0)
                c.problems.add(c.file, cellName(i, column, row) + " carries settings bits 4-15");
            if (tile == cr::kNoTile) continue;
            const int s = solidityOfTile(c, tile);
            // Solidity is looked up by tile number alone, without the mirror bits. A mirrored
            // slope would show one incline while its solidity still described the other, so slopes
            // in each direction need their own tile.
            if (s >= cr::kSlopeRisingLow && (settingsOf(cells[k]) & (cr::kMirrorX | cr::kMirrorY)) != 0)
                c.problems.add(c.file, cellName(i, column, row) + " mirrors slope tile " + std::to_string(tile));
            // Where special tiles may stand depends on the layer: wind markers only in the primary
            // layer, actor markers only in the marker layer, and solid tiles in no layer above the
            // primary one.
            if (i != cr::kPrimaryLayer && (tile == cr::kWindLeft || tile == cr::kWindRight))
                c.problems.add(c.file, cellName(i, column, row) + " holds wind marker tile " + std::to_string(tile));
            if (i != cr::kMarkerLayer && isMarker(c.course, tile))
                c.problems.add(c.file, cellName(i, column, row) + " holds actor marker tile " + std::to_string(tile));
            if (i > cr::kPrimaryLayer && s != 0)
                c.problems.add(c.file, cellName(i, column, row) + " background tile " + std::to_string(tile) + " is solid");
        }
    }
}

// Applies the extra demands that a level id places on particular layers. A layer that does not
// exist is passed over here, since checkCourseLevel reports too small a layer count.
void checkLayerNeeds(const LevelContext& c, const KLevel& level) {
    const KLayers* layers = level.GetLayers();
    const int id = level.GetHeader()->GetID();
    for (const cr::LayerNeed& need : cr::layerNeeds(id)) {
        const KLayer* layer = layers->GetLayer(need.layer);
        if (layer == nullptr) continue;
        const std::string name = "layer " + std::to_string(need.layer);
        const int heightPx = static_cast<int>(layer->GetHeight()) * cr::kTileSide;
        if (heightPx < need.minHeightPx)
            c.problems.add(c.file, name + " is " + std::to_string(heightPx) + " px tall, needs " + std::to_string(need.minHeightPx));
        if (need.fixedY && layer->GetScrollTypeY() != cr::kScrollFixed) c.problems.add(c.file, name + " must not scroll vertically");
        if (need.mostlyOpaque) {
            const std::vector<std::uint32_t> cells = cellsOf(*layer);
            const auto full = std::count_if(cells.begin(), cells.end(), [&](std::uint32_t cell) {
                return tileOf(cell) != cr::kNoTile && fullyOpaque(c.set, static_cast<int>(tileOf(cell)));
            });
            // Requires at least three quarters of the cells to be opaque, using whole numbers to
            // avoid rounding. With 400 cells, 300 give 1200 against 1200 and pass, while 299 give
            // 1196 and are reported.
            if (full * 4 < static_cast<long>(cells.size()) * 3) c.problems.add(c.file, name + " must be made of mostly full, opaque tiles");
        }
    }
}

// Tells whether a cell can serve as floor. Ledges are matched by number first because their
// solidity is 0 and the solidity test would turn them down.
bool standableTile(const LevelContext& c, std::uint32_t cell) {
    const unsigned tile = tileOf(cell);
    if (tile == cr::kNoTile) return false;
    if (tile >= cr::kLedgeFirst && tile <= cr::kLedgeLast) return true;
    const int s = solidityOfTile(c, tile);
    return s == cr::kFull || s == 2 || s == 3 || s >= cr::kSlopeRisingLow;
}

// Open means that the cell does not block. A ledge is both open and standable, so callers that
// want a place free of footing must also test the ledge range, as checkGeometry does.
bool openTile(const LevelContext& c, std::uint32_t cell) {
    const unsigned tile = tileOf(cell);
    return tile == cr::kNoTile || solidityOfTile(c, tile) == 0;
}

// Scans each row for stretches of the same wind tile. A run ends at a change of direction as well
// as at a gap or the row's end: three left markers followed by one right marker make a run of 3,
// which passes, and a run of 1, which is reported.
void checkWindRuns(const LevelContext& c, const std::vector<std::uint32_t>& cells, int rows) {
    int runs = 0;
    for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cr::kPrimaryColumns;) {
            const unsigned tile = tileOf(cells[r * cr::kPrimaryColumns + col]);
            if (tile != cr::kWindLeft && tile != cr::kWindRight) {
                ++col;
                continue;
            }
            int end = col;
            while (end < cr::kPrimaryColumns && tileOf(cells[r * cr::kPrimaryColumns + end]) == tile) ++end;
            if (end - col < 2 || end - col > 20)
                c.problems.add(c.file, cellName(cr::kPrimaryLayer, col, r) + " starts a wind run of " + std::to_string(end - col) +
                                           " tiles (2 to 20 allowed)");
            ++runs;
            // Continues at the first cell after the run, so each run is measured once, from its
            // left end.
            col = end;
        }
    if (runs == 0) c.problems.add(c.file, "the primary layer holds no wind run");
}

// Checks the primary layer's fixed places from bottom to top and then whether it can be climbed.
// The cells must be kPrimaryColumns wide, which the caller has established, because all indexing
// here uses that constant.
void checkGeometry(const LevelContext& c, const std::vector<std::uint32_t>& cells, int rows) {
    const auto at = [&](int column, int row) { return cells[static_cast<std::size_t>(row) * cr::kPrimaryColumns + column]; };
    for (int column : {9, 10})
        if (!standableTile(c, at(column, rows - 1)))
            c.problems.add(c.file, cellName(cr::kPrimaryLayer, column, rows - 1) + " must be floor under the hero's start");
    // The arrival zone is the kArrivalRows rows directly above the bottom row. The bottom row,
    // rows - 1, is left out because it holds the floor.
    for (int r = rows - 1 - cr::kArrivalRows; r < rows - 1; ++r)
        for (int column = 0; column < cr::kPrimaryColumns; ++column) {
            const unsigned tile = tileOf(at(column, r));
            if (!openTile(c, at(column, r)) || (tile >= cr::kLedgeFirst && tile <= cr::kLedgeLast))
                c.problems.add(c.file, cellName(cr::kPrimaryLayer, column, r) + " is floor inside the arrival zone");
        }
    // Whole cells are compared, settings bits included, so the right tile with a different mirror
    // bit still counts as a difference.
    const std::vector<std::uint32_t>& summit = cr::summitPattern();
    for (int r = 0; r < cr::kSummitRows; ++r)
        for (int column = 0; column < cr::kPrimaryColumns; ++column)
            if (at(column, r) != summit[r * cr::kPrimaryColumns + column])
                c.problems.add(c.file, cellName(cr::kPrimaryLayer, column, r) + " differs from the summit pattern");
    // The arrival zone must repeat summit rows 1 to kArrivalRows cell for cell. Here r = 1 falls
    // on row rows - 1 - kArrivalRows, the zone's top, and r = kArrivalRows on row rows - 2, just
    // above the floor. A change to the summit pattern therefore has to be made at both ends of
    // each level.
    for (int r = 1; r <= cr::kArrivalRows; ++r)
        for (int column = 0; column < cr::kPrimaryColumns; ++column)
            if (at(column, rows - 2 - cr::kArrivalRows + r) != summit[r * cr::kPrimaryColumns + column])
                c.problems.add(c.file, cellName(cr::kPrimaryLayer, column, rows - 2 - cr::kArrivalRows + r) +
                                           " differs from summit row " + std::to_string(r));
    // The next-area signs hover at (128, 704 +- 48) and (480, 704 +- 48).
    for (int column : {128 / cr::kTileSide, 480 / cr::kTileSide})
        for (int r = 600 / cr::kTileSide; r <= 800 / cr::kTileSide && r < rows; ++r) {
            const unsigned tile = tileOf(at(column, r));
            if (!openTile(c, at(column, r)) || (tile >= cr::kLedgeFirst && tile <= cr::kLedgeLast))
                c.problems.add(c.file, cellName(cr::kPrimaryLayer, column, r) + " blocks a next-area sign's place");
        }
    checkWindRuns(c, cells, rows);
    // The search works on a map built from the cells and the solidity table. Each half of the
    // summit is reported separately, so a level with a way up on one side only still gets a line.
    const ClimbResult climb = searchClimb(climbMapOf(cells, cr::kPrimaryColumns, rows, c.solidity));
    if (!climb.reachesLeft) c.problems.add(c.file, "the climb search finds no way to the summit's left half");
    if (!climb.reachesRight) c.problems.add(c.file, "the climb search finds no way to the summit's right half");
}

// Checks each actor marker against the ground at the same position in the primary layer. Both cell
// vectors must have the same size, which the caller ensures before calling.
void checkMarkers(const LevelContext& c, const std::vector<std::uint32_t>& markers, const std::vector<std::uint32_t>& primary, int rows) {
    // Positions outside the grid count as not open. A dropper in column 0 is therefore reported,
    // since it has no open cell to its left.
    const auto open = [&](int column, int row) {
        return column >= 0 && column < cr::kPrimaryColumns && row >= 0 && row < rows &&
               openTile(c, primary[static_cast<std::size_t>(row) * cr::kPrimaryColumns + column]);
    };
    const int base = cr::markerBase(c.course);
    // The arrival zone begins at row rows - 1 - kArrivalRows, so this is four rows above its top.
    // An enemy may stand on this row but not below it; bones are exempt.
    const int lowestEnemyRow = rows - cr::kArrivalRows - 5;
    for (int r = 0; r < rows; ++r)
        for (int column = 0; column < cr::kPrimaryColumns; ++column) {
            const unsigned tile = tileOf(markers[static_cast<std::size_t>(r) * cr::kPrimaryColumns + column]);
            if (tile == cr::kNoTile) continue;
            const std::string where = cellName(cr::kMarkerLayer, column, r);
            if (!isMarker(c.course, tile)) {
                c.problems.add(c.file, where + " holds tile " + std::to_string(tile) + ", not a marker " + std::to_string(base) + "-" +
                                           std::to_string(base + cr::kMarkerKinds - 1));
                // The remaining tests depend on the marker kind, which has no meaning for a tile
                // outside the marker range.
                continue;
            }
            const int kind = static_cast<int>(tile) - base;
            if (r < cr::kSummitRows) c.problems.add(c.file, where + " marker inside the summit rows 0-20");
            if (kind != cr::kBone && r > lowestEnemyRow) c.problems.add(c.file, where + " enemy marker in or near the arrival zone");
            // The row test comes first so that a critter on the bottom row is reported without
            // reading a cell beyond the grid.
            if (kind == cr::kCritter && (r + 1 >= rows || !standableTile(c, primary[(r + 1) * cr::kPrimaryColumns + column])))
                c.problems.add(c.file, where + " critter marker without floor below");
            if (kind == cr::kDropper && !(open(column - 1, r) && open(column + 1, r) && open(column, r + 1) && open(column, r + 2)))
                c.problems.add(c.file, where + " dropper marker without room beside and below");
            if (kind == cr::kGunner && !(open(column, r - 1) && open(column, r + 1)))
                c.problems.add(c.file, where + " gunner marker without room above and below");
            if (!open(column, r)) c.problems.add(c.file, where + " marker inside solid ground");
        }
}

// Checks one level file for one difficulty. The order matters: the layer count, the primary width
// and the marker layer's size are settled before the geometry and marker checks index both layers
// as grids of the same shape.
void checkCourseLevel(Problems& problems, const std::string& folder, int difficulty, int course, const TSClass& set,
                      const std::vector<int>& solidity) {
    const std::string file = cr::levelPath(difficulty, course);
    const int id = cr::courseAt(course).internalId;
    const std::unique_ptr<KLevel> level = readLevelFile(folder + "/" + file, id, set.GetTiles()->GetNumTiles());
    if (level == nullptr) {
        problems.add(file, "missing, or does not read with tile set " + std::to_string(id));
        return;
    }
    const LevelContext c{problems, file, course, set, solidity};
    const KLevelHeader* header = level->GetHeader();
    if (header->GetID() != id) problems.add(file, "level id " + std::to_string(header->GetID()) + ", the course needs " + std::to_string(id));
    if (header->GetPrimaryLayer() != cr::kPrimaryLayer) problems.add(file, "the primary layer must be layer 1");
    if (header->GetInitialViewType() != 0 || header->GetInitialViewX() != 0 || header->GetInitialViewY() != 0)
        problems.add(file, "the initial view must be type 0 at column 0, row 0");
    const KLayers* layers = level->GetLayers();
    const int minimum = cr::courseAt(course).layerCount;
    if (layers->GetNumLayers() < minimum)
        problems.add(file, std::to_string(layers->GetNumLayers()) + " layers, level id " + std::to_string(id) + " needs " + std::to_string(minimum));
    checkLayerRecords(c, *level);
    checkLayerNeeds(c, *level);
    // Both the marker layer and the primary layer are needed from here on; the shortage itself has
    // been reported above.
    if (layers->GetNumLayers() < 2) return;
    const KLayer* primary = layers->GetLayer(cr::kPrimaryLayer);
    const KLayer* markers = layers->GetLayer(cr::kMarkerLayer);
    const int rows = static_cast<int>(primary->GetHeight());
    if (primary->GetWidth() != cr::kPrimaryColumns) {
        problems.add(file, "the primary layer is " + std::to_string(primary->GetWidth()) + " columns wide, must be 20");
        return;
    }
    if (markers->GetWidth() != primary->GetWidth() || markers->GetHeight() != primary->GetHeight()) {
        problems.add(file, "layer 0 must be the primary layer's size");
        return;
    }
    if (markers->GetScrollTypeX() != cr::kScrollFollowsPrimary || markers->GetScrollTypeY() != cr::kScrollFollowsPrimary)
        problems.add(file, "layer 0 must follow the primary layer (scroll type 5)");
    if (rows < 60) problems.add(file, "the primary layer has " + std::to_string(rows) + " rows, at least 60 needed");
    // The limit itself is not enough: 4960 px is 155 rows of 32, so 155 rows are reported and 156
    // pass. For layer 10 below, 1440 px is 45 rows, so 46 are needed.
    if (id == 35 && rows * cr::kTileSide <= 4960) problems.add(file, "the storm level must be taller than 4960 px");
    if (id == 35 && layers->GetNumLayers() > 10 && layers->GetLayer(10)->GetHeight() * cr::kTileSide <= 1440)
        problems.add(file, "layer 10 must be taller than 1440 px");
    const std::vector<std::uint32_t> primaryCells = cellsOf(*primary);
    checkGeometry(c, primaryCells, rows);
    checkMarkers(c, cellsOf(*markers), primaryCells, rows);
}

// Checks the single level that is not tied to a course. It borrows the tile set of course 0, so
// the tile count passed in must come from that set.
void checkFrontEndLevel(Problems& problems, const std::string& folder, int tileCount) {
    const std::string file = cr::frontEndLevelPath();
    const int setId = cr::courseAt(0).internalId;
    const std::unique_ptr<KLevel> level = readLevelFile(folder + "/" + file, setId, tileCount);
    if (level == nullptr) {
        problems.add(file, "missing, or does not read with tile set 21");
        return;
    }
    if (level->GetHeader()->GetID() != cr::kFrontEndLevelId) problems.add(file, "level id must be 99");
    if (level->GetHeader()->GetPrimaryLayer() != cr::kPrimaryLayer) problems.add(file, "the primary layer must be layer 1");
    if (level->GetLayers()->GetNumLayers() != 2) problems.add(file, "must hold exactly 2 layers");
    for (int i = 0; i < level->GetLayers()->GetNumLayers(); ++i) {
        const KLayer* layer = level->GetLayers()->GetLayer(i);
        const std::string name = "layer " + std::to_string(i);
        if (static_cast<int>(layer->GetWidth()) != cr::kPrimaryColumns || static_cast<int>(layer->GetHeight()) != cr::kFrontEndRows) {
            problems.add(file, name + " must be " + std::to_string(cr::kPrimaryColumns) + " x " + std::to_string(cr::kFrontEndRows) + " tiles");
        }
        if (static_cast<int>(layer->GetTileSetID()) != setId) problems.add(file, name + " must use tile set 21");
        // The whole word must match here, whereas course levels only need the drawn bit to be set.
        // An additional opaque bit would be reported.
        if (layer->GetSettings() == nullptr || layer->GetSettings()[0] != cr::kDrawnLayer) problems.add(file, name + " settings word must be 0x80000000");
        const std::vector<std::uint32_t> cells = cellsOf(*layer);
        // Compares the complete cell value, so a cell without a tile but with a mirror bit set
        // does not count as empty.
        if (std::any_of(cells.begin(), cells.end(), [](std::uint32_t cell) { return cell != cr::kEmptyCell; }))
            problems.add(file, name + " must be empty (every cell 0xFFFF0000)");
    }
}

// ---- sprite sheets -------------------------------------------------------------------

bool overlapsWithGap(const SpriteLayoutRow& a, const SpriteLayoutRow& b) {
    // True when two rectangles overlap or have less than one free pixel between them. With a at x
    // = 0 and width 32, b at x = 32 gives 32 < 33 and counts as touching, while b at x = 33 is
    // clear. Both axes must be too close, so a gap on one of them is enough.
    return a.x < b.x + b.width + 1 && b.x < a.x + a.width + 1 && a.y < b.y + b.height + 1 && b.y < a.y + a.height + 1;
}

std::string spriteName(int id) { return "sprite " + std::to_string(id); }

// Drops the alpha byte, so colours can be compared whether or not the image has alpha.
std::uint32_t rgbAt(const RawImage& image, int x, int y) { return image.argb(x, y) & 0xFFFFFFu; }

// Images with fewer than four channels are judged by colour alone. With an alpha channel the pixel
// must also be fully transparent, so opaque magenta counts as art.
bool isKeyPixel(const RawImage& image, int x, int y) {
    return rgbAt(image, x, y) == 0xFF00FFu && (image.channels < 4 || (image.argb(x, y) >> 24) == 0);
}

// Checks the layout table for one sheet without opening the image. The sheet's rows are copied out
// first so that rectangles are compared only with others on the same surface.
void checkRows(Problems& problems, std::span<const SpriteLayoutRow> layout, const SpriteSheetSize& sheet) {
    const std::string file = std::string("source/") + sheet.fileName;
    std::vector<SpriteLayoutRow> rows;
    for (const SpriteLayoutRow& row : layout)
        if (row.surfaceId == sheet.surfaceId) rows.push_back(row);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SpriteLayoutRow& r = rows[i];
        if (r.x < 0 || r.y < 0 || r.width < 1 || r.height < 1 || r.x + r.width > sheet.width || r.y + r.height > sheet.height)
            problems.add(file, spriteName(r.spriteId) + " leaves its sheet");
        // The origin must be a pixel of the rectangle itself: a 32 x 46 sprite takes origins from
        // (0, 0) to (31, 45).
        if (r.originX < 0 || r.originY < 0 || r.originX >= r.width || r.originY >= r.height)
            problems.add(file, spriteName(r.spriteId) + " has its origin outside its rectangle");
        // Pixel (0, 0) is reserved for the key colour that checkSheetPixels looks for. The empty
        // sprite is exempt from this rule and from the overlap test.
        if (r.spriteId != sprite_layout::kEmptySpriteId && r.x == 0 && r.y == 0)
            problems.add(file, spriteName(r.spriteId) + " covers the key pixel (0, 0)");
        // Starting at i + 1 compares each pair once, so a clash gives one line and not two.
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (r.spriteId != sprite_layout::kEmptySpriteId && rows[j].spriteId != sprite_layout::kEmptySpriteId &&
                overlapsWithGap(r, rows[j]))
                problems.add(file, spriteName(r.spriteId) + " overlaps or touches " + spriteName(rows[j].spriteId));
    }
}

// Checks the image behind a sheet. It stops if the file cannot be read or has the wrong size,
// because the loops below take their bounds from the layout's sheet size and not from the image.
void checkSheetPixels(Problems& problems, const std::string& folder, std::span<const SpriteLayoutRow> layout,
                      const SpriteSheetSize& sheet) {
    const std::string file = std::string("source/") + sheet.fileName;
    const std::string path = folder + "/" + file;
    const std::optional<RawImage> image = file.ends_with(".png") ? readPng(path) : readPcx(path);
    if (!image) {
        problems.add(file, "missing or unreadable");
        return;
    }
    if (image->width != sheet.width || image->height != sheet.height) {
        problems.add(file, "is " + std::to_string(image->width) + " x " + std::to_string(image->height) + ", the layout needs " +
                               std::to_string(sheet.width) + " x " + std::to_string(sheet.height));
        return;
    }
    if (!isKeyPixel(*image, 0, 0)) problems.add(file, "the top-left pixel must be the key colour (magenta, alpha 0 in PNG)");
    for (const SpriteLayoutRow& r : layout) {
        if (r.surfaceId != sheet.surfaceId || r.spriteId == sprite_layout::kEmptySpriteId) continue;
        bool art = false;
        // The rectangle is clipped to the sheet because checkRows reports one that sticks out but
        // does not stop this check. The search ends at the first pixel that is not key, so only a
        // rectangle of nothing but key pixels is reported.
        for (int y = std::max(0, r.y); y < std::min(sheet.height, r.y + r.height) && !art; ++y)
            for (int x = std::max(0, r.x); x < std::min(sheet.width, r.x + r.width) && !art; ++x) art = !isKeyPixel(*image, x, y);
        if (!art) problems.add(file, spriteName(r.spriteId) + " holds no art");
    }
}

// Compares a sample of layout rows with fixed values. Moving or resizing one of these sprites
// means changing this table as well as the layout.
void checkTellingRows(Problems& problems, std::span<const SpriteLayoutRow> layout) {
    static const SpriteLayoutRow kTelling[] = {
        {0, 0, 32, 160, 30, 32, 14, 2},       {100, 0, 32, 32, 32, 46, 15, 42},   {200, 0, 32, 96, 66, 39, 33, 37},
        {1000, 4, 32, 32, 38, 40, 19, 20},    {2000, 1, 30, 384, 72, 76, 36, 38}, {2001, 1, 128, 384, 92, 90, 46, 45},
        {3100, 1, 320, 256, 32, 18, 23, 9},   {3200, 1, 384, 288, 6, 12, 3, 6},   {14000, 3, 96, 96, 2, 2, 1, 1},
        {16000, 7, 32, 32, 192, 12, 96, 6},   {16003, 7, 32, 128, 138, 5, 69, 2}, {17000, 8, 32, 85, 121, 43, 60, 21},
        {100000, 1, 0, 0, 1, 1, 0, 0},
    };
    for (const SpriteLayoutRow& want : kTelling) {
        const auto found = std::find_if(layout.begin(), layout.end(), [&](const SpriteLayoutRow& r) { return r.spriteId == want.spriteId; });
        // The raw bytes are compared, so a difference in any field counts, and so would padding if
        // the row type ever gained some. Only the first row with a given id is looked at.
        if (found == layout.end() || std::memcmp(&*found, &want, sizeof want) != 0)
            problems.add("sprite layout", spriteName(want.spriteId) + " differs from the row the game relies on");
    }
}

}  // namespace

// Expects the folder that holds the course files and returns an empty vector when no rule is
// broken.
std::vector<std::string> checkCourseFiles(const std::string& dataFolder) {
    std::vector<std::string> lines;
    Problems problems(lines);
    std::vector<std::unique_ptr<TSClass>> sets;
    for (int course = 0; course < cr::kCourseCount; ++course) {
        // A set that cannot be read still takes its place as a null entry, which keeps the index
        // equal to the course number for the later loops.
        sets.push_back(readTileSetFile(dataFolder + "/" + cr::tileSetPath(course)));
        if (sets.back() == nullptr) problems.add(cr::tileSetPath(course), "missing, or does not read as a tile set");
        else checkTileSet(problems, cr::tileSetPath(course), course, *sets.back());
    }
    checkSetsTogether(problems, sets);
    for (int course = 0; course < cr::kCourseCount; ++course) {
        if (sets[course] == nullptr) continue;
        // Worked out once per set and shared by reference with the level checks of all
        // difficulties.
        const std::vector<int> solidity = solidityOf(*sets[course]);
        for (int difficulty = 0; difficulty < static_cast<int>(cr::difficultyFolders().size()); ++difficulty)
            checkCourseLevel(problems, dataFolder, difficulty, course, *sets[course], solidity);
    }
    if (sets[0] != nullptr) checkFrontEndLevel(problems, dataFolder, sets[0]->GetTiles()->GetNumTiles());
    return lines;
}

// Checks the fixed rows once for the whole layout, then the rectangles and pixels of each sheet in
// turn. An empty result means that no breach was found.
std::vector<std::string> checkSpriteSheets(const std::string& dataFolder, std::span<const SpriteLayoutRow> layout,
                                           std::span<const SpriteSheetSize> sheets) {
    std::vector<std::string> lines;
    Problems problems(lines);
    checkTellingRows(problems, layout);
    for (const SpriteSheetSize& sheet : sheets) {
        checkRows(problems, layout, sheet);
        checkSheetPixels(problems, dataFolder, layout, sheet);
    }
    return lines;
}

}  // namespace content
