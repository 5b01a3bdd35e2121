#include "game/play/CourseMarkers.h"

#include <cstdint>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseDecoration.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/MarkerRecords.h"
#include "game/shell/GameState.h"

namespace {

constexpr int kMarkerKinds = 5;
constexpr int kBoneMarker = 0;
constexpr int kStaticEnemyMarker = 1;
// The marker grid is 32 pixels whatever the tile size.
constexpr int kMarkerGrid = 32;
constexpr std::uint32_t kKeptCellBits = 0xFFFF000Fu;
constexpr std::uint16_t kFlagA = 0x2;
constexpr std::uint16_t kFlagB = 0x4;

std::uint32_t TileIdOf(std::uint32_t cell) { return cell >> 16; }

template <class Vector>
Vector* MarkersOf(KTVectorP<Vector*>* lists, int levelId) {
  return lists != nullptr ? lists->Get(levelId) : nullptr;
}

// Each run of wind tiles becomes one record and empty push cells; every
// other cell keeps its tile and settings bits 0 to 3.
void ScanWindRuns(KGLayer* primary, KTVector<WindArrowMarker>* records) {
  unsigned int* cells = primary->GetTileMap();
  const int width = static_cast<int>(primary->GetWidth());
  const int height = static_cast<int>(primary->GetHeight());
  for (int row = 0; row < height; ++row) {
    unsigned int* line = cells + static_cast<std::size_t>(row) * width;
    for (int column = 0; column < width;) {
      const std::uint32_t tile = TileIdOf(line[column]);
      if (tile != kWindLeftTile && tile != kWindRightTile) {
        line[column] &= kKeptCellBits;
        ++column;
        continue;
      }
      WindArrowMarker marker;
      marker.x = column * primary->GetTileWidth();
      marker.y = row * primary->GetTileHeight();
      marker.direction = tile == kWindLeftTile;
      const unsigned int pushCell = tile == kWindLeftTile ? kPushLeftCell : kPushRightCell;
      while (column < width && TileIdOf(line[column]) == tile) {
        line[column] = pushCell;
        ++marker.length;
        ++column;
      }
      records->Add(marker);
    }
  }
}

void ScanActorMarkers(KGLayer* markerLayer, int base, KTVector<ActorMarker>* records) {
  const unsigned int* cells = markerLayer->GetTileMap();
  const int width = static_cast<int>(markerLayer->GetWidth());
  const int height = static_cast<int>(markerLayer->GetHeight());
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const std::uint32_t cell = cells[static_cast<std::size_t>(row) * width + column];
      const int kind = static_cast<int>(TileIdOf(cell)) - base;
      if (kind < 0 || kind >= kMarkerKinds) continue;
      ActorMarker marker;
      marker.kind = kind;
      marker.x = kMarkerGrid * column + kMarkerGrid / 2;
      marker.y = kMarkerGrid * row + kMarkerGrid / 2;
      marker.flagA = (cell & kFlagA) != 0;
      marker.flagB = (cell & kFlagB) != 0;
      records->Add(marker);
    }
  }
}

template <class T>
void Empty(T* list) {
  if (list != nullptr) list->Clear();
}

void SpawnMarkerActor(const ActorMarker& marker, int courseIndex) {
  const auto x = static_cast<float>(marker.x);
  const auto y = static_cast<float>(marker.y);
  if (marker.kind == kBoneMarker && Game.BoneList != nullptr) {
    auto* bone = new BonePickup(courseIndex);
    bone->SetPosition(x, y);
    bone->SetOrigin(x, y);
    bone->UpdateSweptBox();
    Game.BoneList->Add(bone);
  } else if (marker.kind == kStaticEnemyMarker && Game.EnemyList != nullptr) {
    auto* enemy = new StaticEnemy(courseIndex);
    enemy->SetPosition(x, y);
    enemy->UpdateSweptBox();
    Game.EnemyList->Add(enemy);
  }
}

// The first actor-marker tile: course 0's tile set places them apart.
int MarkerTileBase(int courseIndex) { return courseIndex == 0 ? 271 : 51; }

}  // namespace

bool FindMarkerTiles(int levelId) {
  KGLevel* level = Game.Engine->GetLevel(levelId);
  KGLayer* primary = level != nullptr ? level->GetLayerPrimary() : nullptr;
  KTVector<WindArrowMarker>* windRuns = MarkersOf(WindArrowMarkers, levelId);
  KTVector<ActorMarker>* actorMarkers = MarkersOf(ActorMarkers, levelId);
  if (primary == nullptr || primary->GetTileMap() == nullptr || windRuns == nullptr || actorMarkers == nullptr) {
    return false;
  }
  ScanWindRuns(primary, windRuns);
  KGLayer* markerLayer = level->GetLayer(level->GetPrimaryLayer() - 1);
  if (markerLayer == nullptr || markerLayer->GetTileMap() == nullptr) return false;
  markerLayer->SetVisibility(false);
  ScanActorMarkers(markerLayer, MarkerTileBase(levelId), actorMarkers);
  return true;
}

void SpawnCourseActors() {
  const int courseIndex = Game.CourseIndex;
  KTVector<ActorMarker>* markers = MarkersOf(ActorMarkers, courseIndex);
  if (markers == nullptr || Game.Engine->GetLevel(courseIndex) == nullptr) return;
  Empty(Game.BoneList);
  Empty(Game.EnemyList);
  Empty(Game.EffectList);
  Empty(Game.TileEffectList);
  ClearCourseDecoration();
  for (int i = 0; i < markers->NumItems(); ++i) SpawnMarkerActor((*markers)[i], courseIndex);
  DecorateCourse();
}
