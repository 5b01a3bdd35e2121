// What the game relies on in the course files, shared by the generator that
// writes them and the check mode that reads them back: paths, the course
// table, the fixed tile ids, the tile animations and the level geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content::course {

constexpr int kCourseCount = 15;
constexpr int kTileSide = 32;
constexpr int kPrimaryColumns = 20;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kFrontEndLevelId = 99;
// One row more than the screen: a layer exactly as tall as the view reduces
// the view's bottom edge to its top, and the effects that cull against it
// (the instructions' wind arrows) would never draw.
constexpr int kFrontEndRows = kScreenHeight / kTileSide + 1;

constexpr int kMarkerLayer = 0;
constexpr int kPrimaryLayer = 1;

constexpr std::uint32_t kEmptyCell = 0xFFFF0000u;
constexpr unsigned kNoTile = 0xFFFF;
constexpr std::uint32_t kDrawnLayer = 0x80000000u;   // drawn by the DirectDraw back end
constexpr std::uint32_t kOpaqueLayer = 0x40000000u;  // no transparent pixel anywhere
constexpr unsigned kMirrorX = 0x2;
constexpr unsigned kMirrorY = 0x4;
constexpr unsigned kSettingsAllowed = 0x000F;  // bits 4-15 are made by the game's marker scan

constexpr int kScrollFixed = 0;
constexpr int kScrollProportional = 2;
constexpr int kScrollFollowsPrimary = 5;

// Tile ids every set holds.
constexpr int kWindLeft = 0;
constexpr int kWindRight = 1;
constexpr int kLedgeFirst = 2, kLedgeLast = 9;
constexpr int kFreeFirst = 10, kFreeLast = 12;
constexpr int kDecorationFirst = 13, kDecorationLast = 20;
constexpr int kJunctionFirst = 21, kJunctionLast = 30;
constexpr int kMarkerBase = 51;
constexpr int kFirstCourseMarkerBase = 271;
constexpr int kMarkerKinds = 5;  // bone, static enemy, critter, dropper, gunner
constexpr int kMinimumTiles = 56;

enum MarkerKind { kBone = 0, kStaticEnemy = 1, kCritter = 2, kDropper = 3, kGunner = 4 };

// Solidity numbers of the tile-set format.
constexpr int kOpen = 0, kFull = 1;
constexpr int kSlopeRisingLow = 6, kSlopeRisingHigh = 7, kSlopeFallingHigh = 8, kSlopeFallingLow = 9;

// The summit pattern: rows 0 .. kSummitRows - 1 of every primary layer, and
// its rows 1 .. kArrivalRows repeated just above the bottom row.
constexpr int kSummitRows = 21;
constexpr int kArrivalRows = 15;
constexpr int kFinishTopY = 260;

struct Course {
    const char* levelName;  // "StageA" ...
    const char* title;
    int internalId;
    int layerCount;
    int rows;  // of the primary layer
};

const Course& courseAt(int course);
int courseOfInternalId(int internalId);  // -1 for none
int markerBase(int course);

const std::vector<std::string>& difficultyFolders();
std::string tileSetPath(int course);                  // below the data folder
std::string levelPath(int difficulty, int course);    // below the data folder
std::string frontEndLevelPath();

struct TileAnimation {
    std::vector<int> tiles;
    int durationMs;
};

// The game's tile animations for a set, in the order it creates them.
std::vector<TileAnimation> tileAnimations(int internalId);
// The smallest tile count a set must hold for its animations and markers.
int requiredTileCount(int course);

// The summit pattern S, kSummitRows rows of kPrimaryColumns cells.
const std::vector<std::uint32_t>& summitPattern();

// What the game's effects need of a layer of an internal id beyond the
// layer count (the drifting layers only need to tile seamlessly).
struct LayerNeed {
    int layer;
    int minHeightPx = 0;   // 0: no bound
    bool fixedY = false;   // scroll type 0 on y
    bool mostlyOpaque = false;
};
std::vector<LayerNeed> layerNeeds(int internalId);

}  // namespace content::course
