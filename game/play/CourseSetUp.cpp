/*
 * Loads the levels of all courses for the current difficulty and prepares them for play: wrapping
 * off, background effects, the marathon's joined rows, then the marker scan, with the wind arrows
 * made in a later pass. A cached key of difficulty, marathon mode and effects level lets a call
 * with unchanged settings return at once. The marker vectors are shared: they are emptied first,
 * one per course is added, and the arrow pass reads them by course index. SetLevelParallax works
 * apart from this, computing layer offsets and thunder volume afresh from the clock and the hero's
 * height, with no drift state kept between calls.
 */
#include "game/play/CourseSetUp.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/effects/WindArrow.h"
#include "game/play/CourseEffects.h"
#include "game/play/CourseMarkers.h"
#include "game/play/CourseTable.h"
#include "game/play/Hero.h"
#include "game/play/MarkerRecords.h"
#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "platform/system_info.h"

namespace {

constexpr const char* kDifficultyFolders[] = {"Easy", "Normal", "Hard"};
constexpr unsigned long kPreBindMemory = 0x3C00000;  // 60 MiB
constexpr int kArrowLayer = 1;
constexpr int kThunderSound = 401;
// The marathon joins courses 10 to 13 to the next by the top of course 1.
constexpr int kMarathonJoinedFirst = 10;
constexpr int kMarathonJoinedLast = 13;
constexpr unsigned int kJoinRows = 3;
constexpr int kCopiedColumns = 20;
constexpr int kCopiedRows = 21;

// The settings the loaded levels were made for. The default difficulty of -1 matches no entry of
// kDifficultyFolders, so the first set-up cannot be taken for a finished one.
struct SetUpKey {
  int difficulty = -1;
  bool marathon = true;
  int effectsLevel = -1;
};

SetUpKey cachedSetUp;

// Clearing the outer vectors before adding keeps the position of a new vector equal to its course
// index, which ArrowsOf relies on in Get(k).
void ResetMarkerVectors() {
  if (WindArrowMarkers != nullptr) WindArrowMarkers->Clear();
  if (ActorMarkers != nullptr) ActorMarkers->Clear();
  for (int k = 0; k < kCourseCount; ++k) {
    if (WindArrowMarkers != nullptr) WindArrowMarkers->Add(new KTVector<WindArrowMarker>(20));
    if (ActorMarkers != nullptr) ActorMarkers->Add(new KTVector<ActorMarker>(20));
    // All old levels are given up here, before the first new one is loaded, so the two sets are
    // not held side by side.
    Game.Engine->FreeLevel(k);
  }
}

bool LoadCourseLevel(int k) {
  char path[128];
  // Difficulty 0 and course 0 give Data\Levels\Easy\StageA.KGL; the difficulty must stay within 0
  // to 2, the range of the folder table.
  std::snprintf(path, sizeof(path), "Data\\Levels\\%s\\%s.KGL", kDifficultyFolders[Game.Difficulty], LevelNames[k]);
  return !CheckFatal(Game.Engine->LoadLevel(path, k));
}

// Course 1 must already be loaded, which holds because set-up goes upward and joins start at
// course 10. By then course 1 has been scanned, so its cells are copied as the scan left them. The
// joined level is scanned after this call, with its rows already in their final places.
void JoinToCourseOne(KGLevel* level) {
  KGLayer* primary = level->GetLayerPrimary();
  // The 21 rows copied below overwrite these 3 new rows and the 18 that follow them.
  primary->InsertRow(0, kJoinRows);
  // Layer 0 gets the same rows to stay level with the primary layer. When it is the primary layer
  // itself, a second insert would shift it by 6 rows.
  if (level->GetLayer(0) != primary) level->GetLayer(0)->InsertRow(0, kJoinRows);
  KGLayer* source = Game.Engine->GetLevel(1)->GetLayerPrimary();
  for (int row = 0; row < kCopiedRows; ++row) {
    for (int column = 0; column < kCopiedColumns; ++column) primary->SetTile(column, row, source->GetTile(column, row));
  }
}

// The shipped levels bind ahead of play where memory allows, so that a
// change of course builds no viewport data.
void PreBindLevels() {
  if (!Game.Acceleration3D) return;
  MEMORYSTATUS status{};
  GlobalMemoryStatus(&status);
  if (status.dwAvailPhys < kPreBindMemory) return;
  for (int k = 0; k < kCourseCount; ++k) Game.Engine->GetLevel(k)->BindToViewPort(0);
}

// A run of one cell stays a push cell without an arrow: an arrow needs two
// segments.
std::vector<WindArrowPlacement> ArrowsOf(int k) {
  std::vector<WindArrowPlacement> arrows;
  KTVector<WindArrowMarker>* markers = WindArrowMarkers->Get(k);
  for (int i = 0; markers != nullptr && i < markers->NumItems(); ++i) {
    const WindArrowMarker& marker = (*markers)[i];
    if (marker.length >= 2) {
      arrows.push_back({marker.x, marker.y, marker.length, marker.direction});
      continue;
    }
    char message[128];
    // Markers hold pixel positions on a grid of 32, so x 320 is logged as column 10.
    std::snprintf(message, sizeof(message), "Wind Strip Of One Cell Has No Arrow\nLevel: %i Column: %i Row: %i", k,
                  marker.x / 32, marker.y / 32);
    WriteLog(message);
  }
  return arrows;
}

enum class Axis { kX, kY, kXY };

// One drifting layer. The levelId is compared with the level's internal id, not with the course
// index. The sign of the divisor sets the direction and its size the slowness: at clock 1000 a
// divisor of -20 gives an offset of -50.
struct LayerDrift {
  int levelId;
  int layer;
  Axis axis;
  double divisor;  // offset = t / divisor
  bool single = false;
};

const std::vector<LayerDrift>& LayerDrifts() {
  static const std::vector<LayerDrift> table = {
      {21, 7, Axis::kX, 33.0},
      {22, 3, Axis::kX, -33.0},   {22, 4, Axis::kX, 25.0},
      {23, 5, Axis::kX, -17.0},   {23, 6, Axis::kX, -25.0},
      {24, 3, Axis::kX, 5.0},     {24, 4, Axis::kY, 14.0},   {24, 5, Axis::kX, 10.0},
      {24, 7, Axis::kX, -20.0},
      {25, 5, Axis::kX, 35.0},    {25, 6, Axis::kX, 12.0},
      {26, 2, Axis::kX, -14.0},   {26, 3, Axis::kXY, 20.0, true}, {26, 5, Axis::kX, 25.0},
      {27, 9, Axis::kX, 42.0},    {27, 8, Axis::kX, -38.0},  {27, 6, Axis::kX, 30.0},
      {28, 3, Axis::kX, -7.0},    {28, 4, Axis::kX, -22.0},  {28, 5, Axis::kX, 10.0},
      {28, 6, Axis::kY, 10.0},    {28, 7, Axis::kY, -10.0},  {28, 8, Axis::kX, 20.0},
      {28, 9, Axis::kX, -20.0},   {28, 10, Axis::kX, 33.0},
      {29, 3, Axis::kX, 14.0},    {29, 6, Axis::kX, 22.0},   {29, 10, Axis::kX, -25.0},
      {29, 11, Axis::kY, -14.28},
      {30, 5, Axis::kX, -7.0},
      {31, 8, Axis::kX, 17.0},
      {32, 6, Axis::kX, -25.0},   {32, 7, Axis::kX, 20.0},
      {33, 4, Axis::kX, 25.0},    {33, 6, Axis::kX, 16.0},
      {34, 2, Axis::kX, -10.0},   {34, 3, Axis::kX, -12.0},  {34, 4, Axis::kX, -14.0},
      {34, 5, Axis::kX, -14.0},   {34, 6, Axis::kX, 16.0},     {34, 8, Axis::kX, 16.0},
      {34, 9, Axis::kX, -33.0},   {34, 10, Axis::kX, -30.0}, {34, 11, Axis::kX, 25.0},
      {34, 13, Axis::kX, 1.0},
      {35, 4, Axis::kX, 8.333},   {35, 6, Axis::kX, 5.0},    {35, 7, Axis::kX, -5.555},
      {35, 8, Axis::kX, 6.25},    {35, 9, Axis::kX, -7.14},
  };
  return table;
}

// Tile set 26's drifting layer moves in single precision.
double DriftOffset(const LayerDrift& drift, double t) {
  // A float holds whole numbers exactly only up to 16777216, so beyond that clock value this
  // offset moves in coarser steps than the double one.
  if (drift.single) return static_cast<float>(t) / static_cast<float>(drift.divisor);
  return t / drift.divisor;
}

}  // namespace

// One field is enough to miss the cache, since all three must match.
void ForgetCourseSetUp() { cachedSetUp.difficulty = -1; }

bool SetUpCourseLevel() {
  if (cachedSetUp.difficulty == Game.Difficulty && cachedSetUp.marathon == Game.MarathonMode &&
      cachedSetUp.effectsLevel == Game.EffectsLevel) {
    return true;
  }
  cachedSetUp = SetUpKey{Game.Difficulty, Game.MarathonMode, Game.EffectsLevel};
  ResetMarkerVectors();
  // Reused from level to level; freed with this call, on every path.
  CourseEffectsWork work(Game.Acceleration3D);
  for (int k = 0; k < kCourseCount; ++k) {
    if (!LoadCourseLevel(k)) return false;
    KGLevel* level = Game.Engine->GetLevel(k);
    level->SetWrapping(false, false);
    if (!CreateCourseEffects(k, work)) return false;
    if (Game.MarathonMode && k >= kMarathonJoinedFirst && k <= kMarathonJoinedLast) JoinToCourseOne(level);
    if (!FindMarkerTiles(k)) {
      FatalError("Failure to Locate Tile Based Objects", "Fatal Error");
      return false;
    }
  }
  PreBindLevels();
  for (int k = 0; k < kCourseCount; ++k) {
    if (CheckFatal(CreateWindArrows(k, kArrowLayer, ArrowsOf(k)))) return false;
  }
  return true;
}

void SetLevelParallax(std::uint32_t gameTime, int) {
  const auto t = static_cast<double>(gameTime);
  WindPhase = t / 15.0;
  KGLevel* level = Game.Engine != nullptr ? Game.Engine->GetLevel(Game.CourseIndex) : nullptr;
  if (level != nullptr) {
    // The loop does not stop at the first match, because a level id can have several rows, one for
    // each of its drifting layers.
    for (const LayerDrift& drift : LayerDrifts()) {
      if (drift.levelId != level->GetInternalID()) continue;
      // A level with fewer layers than its id expects keeps the others.
      KGLayer* layer = level->GetLayer(drift.layer);
      if (layer == nullptr) continue;
      const double offset = DriftOffset(drift, t);
      // Only the named axis is set, so the layer's offset on the other axis stays as it was.
      if (drift.axis == Axis::kX) layer->SetRelativeOffsetX(offset);
      if (drift.axis == Axis::kY) layer->SetRelativeOffsetY(offset);
      if (drift.axis == Axis::kXY) layer->SetRelativeOffset(KPoint(offset, offset));
    }
  }
  // An instance of -1 means there is no thunder to adjust.
  if (Game.ThunderInstance != -1 && Game.CurrentHero != nullptr && Game.AudioEngine != nullptr) {
    Game.AudioEngine->SetInstanceVolume(kThunderSound, static_cast<unsigned int>(Game.ThunderInstance),
                                        ThunderVolume(Game.CurrentHero->GetY()), 0);
  }
}

// The volume follows y in proportion up to 4960 and is full from there on: y 2480 gives 0.5.
float ThunderVolume(float heroY) { return heroY < 4960.0f ? heroY / 4960.0f : 1.0f; }
