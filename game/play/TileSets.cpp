/*
 * LoadTileSets is the start-up sequence. It loads each course's set under the course index, and
 * AddTileAnimations then gives that set the rows of a static table that match its internal id. The
 * placeholder level and the marker lists come last. A fatal error returns early, so the two list
 * pointers are assigned only once every load has succeeded; DeleteMarkerLists can run in either
 * case, since deleting null does nothing.
 */
#include "game/play/TileSets.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGTileSets.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/CourseTable.h"
#include "game/play/MarkerRecords.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"

WindArrowMarkerList* WindArrowMarkers = nullptr;
ActorMarkerList* ActorMarkers = nullptr;

namespace {

constexpr int kEveryTileSet = -1;

// One animation: the first step's tile is the animated tile; all steps last
// the same time.
struct TileAnimation {
  int tileSet;
  std::vector<int> steps;
  std::uint32_t duration;
};

// A base tile followed by seven consecutive ids.
std::vector<int> BaseAndRun(int base, int first) {
  // BaseAndRun(247, 546) gives eight steps: 247, then 546 to 552.
  std::vector<int> steps{base};
  for (int id = first; id < first + 7; ++id) steps.push_back(id);
  return steps;
}

// The 22-step pattern of tile set 30, one column per base tile.
std::vector<int> Flicker(int base, int a, int b, int c, int d) {
  // The base tile returns at steps 1, 7 and 14. The table's three calls pass neighbouring ids with
  // one duration, so tiles 72, 73 and 74 change in the same rhythm; a full round lasts 22 * 360 =
  // 7920 duration units.
  return {base, a, b, a, b, c, base, d, b, a, b, a, b, base, c, d, a, b, a, b, d, c};
}

const std::vector<TileAnimation>& TileAnimations() {
  static const std::vector<TileAnimation> table = {
      {kEveryTileSet, {2, 3, 4, 5, 6, 7, 8, 9}, 40},
      {kEveryTileSet, {13, 14, 15, 16, 17, 18, 19, 20}, 100},
      {26, {150, 151, 152, 153}, 100},
      {26, {154, 155, 156, 157}, 100},
      {26, {158, 159, 160, 161}, 100},
      {26, {94, 319, 320, 321, 322, 323}, 100},
      {26, {95, 324, 325, 326, 327, 328}, 100},
      {29, BaseAndRun(247, 546), 100},
      {29, BaseAndRun(252, 553), 100},
      {29, BaseAndRun(254, 560), 100},
      {29, BaseAndRun(239, 567), 100},
      {29, BaseAndRun(240, 574), 100},
      {29, BaseAndRun(241, 581), 100},
      {29, BaseAndRun(242, 588), 100},
      {30, Flicker(72, 265, 262, 233, 236), 360},
      {30, Flicker(73, 266, 263, 234, 237), 360},
      {30, Flicker(74, 267, 264, 235, 238), 360},
      {33, {71, 74, 77}, 100},
      {33, {72, 75, 78}, 100},
      {33, {73, 76, 79}, 100},
  };
  return table;
}

template <class List>
List* NewMarkerList() {
  return new (std::nothrow) List(10, DefaultDeleteObject, VectorSortNone);
}

}  // namespace

void AddTileAnimations(KGTileSet* tileSet) {
  for (const TileAnimation& animation : TileAnimations()) {
    // Rows are matched on the set's internal id, not on the index it was loaded under. A set with
    // internal id 26 gets the two common rows and five of its own.
    if (animation.tileSet != kEveryTileSet && animation.tileSet != tileSet->GetInternalID()) continue;
    KGTileAnimSequence* sequence = tileSet->AddAnimSequence();
    // A sequence that cannot be added is skipped, and the remaining rows are still tried.
    if (sequence == nullptr) continue;
    for (int tile : animation.steps) sequence->Add(KGTileAnimTile(tile, animation.duration));
  }
}

bool LoadTileSets() {
  KGraphicsEngine* engine = Game.Engine;
  for (int k = 0; k < kCourseCount; ++k) {
    char path[64];
    // The fixed parts and the terminator take 19 of the 64 bytes, which leaves 45 characters for
    // the level name.
    std::snprintf(path, sizeof(path), "Data\\TileSets\\%s.KGT", LevelNames[k]);
    if (CheckFatal(engine->LoadTileSet(path, k))) return false;
    // This must follow the successful load, because AddTileAnimations dereferences the set without
    // a null check.
    AddTileAnimations(engine->GetTileSet(k));
  }
  if (CheckFatal(engine->LoadLevel("Data\\Levels\\null.kgl", kPlaceholderLevel))) return false;
  engine->GetLevel(kPlaceholderLevel)->SetWrapping(false, false);
  engine->SetViewPortLevel(0, kPlaceholderLevel);
  WindArrowMarkers = NewMarkerList<WindArrowMarkerList>();
  ActorMarkers = NewMarkerList<ActorMarkerList>();
  return true;
}

void DeleteMarkerLists() {
  delete WindArrowMarkers;
  WindArrowMarkers = nullptr;
  delete ActorMarkers;
  ActorMarkers = nullptr;
}
