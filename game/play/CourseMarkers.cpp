/*
 * Turns marker tiles into actors in two stages. FindMarkerTiles scans a loaded level once, writes
 * the wind runs and actor markers into that level's lists, replaces the wind tiles in the primary
 * layer and hides the marker layer. SpawnCourseActors later reads the actor markers of the current
 * course, empties the old actor lists and fills them again, carrying over signs already in flight.
 * The per-level lists are the only link between the stages, so scanning has to come first.
 */
#include "game/play/CourseMarkers.h"

#include <cstdint>

#include "engine/core/KGLevel.h"
#include "engine/core/KGraphicsEngine.h"
#include "engine/core/KGTileSets.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseDecoration.h"
#include "game/play/CourseTable.h"
#include "game/play/Critter.h"
#include "game/play/DropperEnemy.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/GameRandom.h"
#include "game/play/GunnerEnemy.h"
#include "game/play/MarkerRecords.h"
#include "game/play/NextAreaSign.h"
#include "game/shell/GameState.h"

namespace {

// The kinds are offsets from the first marker tile, so their numbers must follow the tiles' order
// in the set.
constexpr int kMarkerKinds = 5;
constexpr int kBoneMarker = 0;
constexpr int kStaticEnemyMarker = 1;
constexpr int kCritterMarker = 2;
constexpr int kDropperMarker = 3;
constexpr int kGunnerMarker = 4;
// Critters sit on their ledge: the marker cell's bottom, just inside it.
constexpr float kCritterDrop = 15.999f;
// The last course of a marathon, and the last row of the pyramid.
constexpr int kLastMarathonCourse = 14;
// Pyramid courses 10 to 14 form the fifth row and have none below them.
constexpr int kFirstCourseOfLastRow = 10;
// The marker grid is 32 pixels whatever the tile size.
constexpr int kMarkerGrid = 32;
// Keeps the tile id in the upper 16 bits and settings bits 0 to 3: 0x00330046 becomes 0x00330006.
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
  // The layer's own map is changed in place, so the level plays with the rewritten cells.
  unsigned int* cells = primary->GetTileMap();
  const int width = static_cast<int>(primary->GetWidth());
  const int height = static_cast<int>(primary->GetHeight());
  for (int row = 0; row < height; ++row) {
    unsigned int* line = cells + static_cast<std::size_t>(row) * width;
    for (int column = 0; column < width;) {
      const std::uint32_t tile = TileIdOf(line[column]);
      // This branch steps over one cell; the run loop below does its own stepping, which is why
      // the for has no increment.
      if (tile != kWindLeftTile && tile != kWindRightTile) {
        line[column] &= kKeptCellBits;
        ++column;
        continue;
      }
      WindArrowMarker marker;
      marker.x = column * primary->GetTileWidth();
      marker.y = row * primary->GetTileHeight();
      // True means the wind blows left.
      marker.direction = tile == kWindLeftTile;
      const unsigned int pushCell = tile == kWindLeftTile ? kPushLeftCell : kPushRightCell;
      // A run ends at the row's edge or where the tile changes. Left, left, right gives two
      // records, of lengths 2 and 1.
      while (column < width && TileIdOf(line[column]) == tile) {
        line[column] = pushCell;
        ++marker.length;
        ++column;
      }
      records->Add(marker);
    }
  }
}

// Appends records row by row from the top without clearing the list, so a second scan of one level
// would double its actors.
void ScanActorMarkers(KGLayer* markerLayer, int base, KTVector<ActorMarker>* records) {
  const unsigned int* cells = markerLayer->GetTileMap();
  const int width = static_cast<int>(markerLayer->GetWidth());
  const int height = static_cast<int>(markerLayer->GetHeight());
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const std::uint32_t cell = cells[static_cast<std::size_t>(row) * width + column];
      // With base 51, tile 53 gives kind 2, a critter. Tiles below the base come out negative and
      // are skipped like those past the fifth kind.
      const int kind = static_cast<int>(TileIdOf(cell)) - base;
      if (kind < 0 || kind >= kMarkerKinds) continue;
      ActorMarker marker;
      marker.kind = kind;
      // The marker's position is the centre of its cell: column 3 gives 3 * 32 + 16 = 112.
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

// The critters' look by the tile set of layer 1; a draw only where the tile
// set mixes two looks.
int CritterVariant(int tileSet) {
  switch (tileSet) {
    case 22:
    case 28:
      return 2;
    case 23:
      return 3;
    case 24:
    case 33:
      // Draws 0 to 49 give look 0 and 50 to 99 give look 1.
      return GameRand() % 100 >= 50 ? 1 : 0;
    case 26:
      return GameRand() % 100 < 50 ? 0 : 3;
    case 27:
      return GameRand() % 100 < 50 ? 0 : 2;
    case 30:
      return GameRand() % 100 < 75 ? 0 : 3;
    case 35:
      return GameRand() % 100 < 33 ? 0 : 3;
    default:
      return 0;
  }
}

// Three markers in four get a critter.
void SpawnCritter(const ActorMarker& marker, int courseIndex, int tileSet) {
  // Draws 0 to 749 pass. This draw comes before the one for the look, so a skipped marker uses up
  // just one number.
  if (GameRand() % 1000 >= 750) return;
  const int variant = CritterVariant(tileSet);
  auto* critter = new Critter(variant, courseIndex, false);
  // A marker in row 2 has its centre at 80, and the drop brings the critter to 95.999, just short
  // of the next cell at 96.
  critter->SetPosition(static_cast<float>(marker.x), static_cast<float>(marker.y) + kCritterDrop);
  // The origin is taken from the critter after it has been placed, so it includes the drop.
  critter->SetOrigin(critter->GetX(), critter->GetY());
  if (marker.flagA) critter->ToggleHorzFlip();
  AddToEnemyList(critter);
}

// A swaying enemy starts the other way when its marker has the flag set.
template <class Swaying>
void SpawnSwaying(const ActorMarker& marker, int courseIndex, bool reversed) {
  auto* enemy = new Swaying(courseIndex);
  enemy->SetPosition(static_cast<float>(marker.x), static_cast<float>(marker.y));
  enemy->SetOrigin(enemy->GetX(), enemy->GetY());
  if (reversed) enemy->SetDirection(-1);
  AddToEnemyList(enemy);
}

// Bones and static enemies go straight into their lists and are skipped when the list is null; the
// other kinds go through AddToEnemyList.
void SpawnMarkerActor(const ActorMarker& marker, int courseIndex, int tileSet) {
  const auto x = static_cast<float>(marker.x);
  const auto y = static_cast<float>(marker.y);
  if (marker.kind == kBoneMarker && Game.BoneList != nullptr) {
    auto* bone = new BonePickup(courseIndex);
    bone->SetPosition(x, y);
    bone->SetOrigin(x, y);
    // Updated after the position is set, so that the box belongs to the bone's place on the
    // course.
    bone->UpdateSweptBox();
    Game.BoneList->Add(bone);
  } else if (marker.kind == kStaticEnemyMarker && Game.EnemyList != nullptr) {
    auto* enemy = new StaticEnemy(courseIndex);
    enemy->SetPosition(x, y);
    enemy->UpdateSweptBox();
    Game.EnemyList->Add(enemy);
  } else if (marker.kind == kCritterMarker) {
    SpawnCritter(marker, courseIndex, tileSet);
  } else if (marker.kind == kDropperMarker) {
    // Droppers read their reversal from cell bit 1 and gunners from bit 2.
    SpawnSwaying<DropperEnemy>(marker, courseIndex, marker.flagA);
  } else if (marker.kind == kGunnerMarker) {
    SpawnSwaying<GunnerEnemy>(marker, courseIndex, marker.flagB);
  }
}

// The signs that have started flying off keep flying on the new course.
KTVectorP<Enemy*>* CarryReleasedSigns(KGLevel* level) {
  // DefaultDeleteNone keeps this list from deleting its signs, which go on to the enemy list when
  // the container is deleted.
  auto* carried = new KTVectorP<Enemy*>(4, DefaultDeleteNone, VectorSortNone);
  KTVectorP<Enemy*>* enemies = Game.EnemyList;
  for (int i = 0; enemies != nullptr && i < enemies->NumItems(); ++i) {
    auto* sign = dynamic_cast<NextAreaSign*>(enemies->Get(i));
    if (sign != nullptr && sign->GetObjectId() == NextAreaSign::kObjectTemplate && sign->IsReleased()) {
      // A new sign is built from the old one for the new level, because the old one leaves with
      // the enemy list when that is emptied.
      carried->Add(new NextAreaSign(sign, level));
    }
  }
  return carried;
}

void AddCarriedSigns(KTVectorP<Enemy*>* carried) {
  for (int i = 0; i < carried->NumItems(); ++i) AddToEnemyList(carried->Get(i));
  delete carried;
}

void AddSignPair(int courseIndex, const char* leftCourse, const char* rightCourse) {
  AddToEnemyList(new NextAreaSign(courseIndex, false, leftCourse));
  AddToEnemyList(new NextAreaSign(courseIndex, true, rightCourse));
}

// The signs name the courses the summit's two ways lead to: in the pyramid
// the two below on the next row, in the marathon the next course twice.
void SpawnNextAreaSigns(int courseIndex) {
  // After the last marathon course there is nothing to name, so no signs are made.
  if (Game.MarathonMode) {
    const char* next = courseIndex < kLastMarathonCourse ? CourseNames[courseIndex + 1] : nullptr;
    if (next != nullptr) AddSignPair(courseIndex, next, next);
    return;
  }
  if (courseIndex < kFirstCourseOfLastRow) {
    // The same sum as NextCourse: course 4 in row 3 names 7 on the left and 8 on the right.
    // CourseRow must already be the row of this course.
    const int left = courseIndex + Game.CourseRow;
    AddSignPair(courseIndex, CourseNames[left], CourseNames[left + 1]);
  }
}

int TileSetIdOf(KGLayer* layer) {
  // -1 matches no case in CritterVariant and so gives look 0 without a draw.
  return layer != nullptr && layer->GetTileSet() != nullptr ? layer->GetTileSet()->GetInternalID() : -1;
}

// The first actor-marker tile: course 0's tile set places them apart.
int MarkerTileBase(int courseIndex) { return courseIndex == 0 ? 271 : 51; }

}  // namespace

// The lists for this level must exist beforehand; this function fills them but does not create
// them. Call it once per level, since both scans append.
bool FindMarkerTiles(int levelId) {
  KGLevel* level = Game.Engine->GetLevel(levelId);
  KGLayer* primary = level != nullptr ? level->GetLayerPrimary() : nullptr;
  KTVector<WindArrowMarker>* windRuns = MarkersOf(WindArrowMarkers, levelId);
  KTVector<ActorMarker>* actorMarkers = MarkersOf(ActorMarkers, levelId);
  if (primary == nullptr || primary->GetTileMap() == nullptr || windRuns == nullptr || actorMarkers == nullptr) {
    return false;
  }
  ScanWindRuns(primary, windRuns);
  // The actor markers lie on the layer just before the primary one. It only carries data, so it is
  // hidden from play.
  KGLayer* markerLayer = level->GetLayer(level->GetPrimaryLayer() - 1);
  if (markerLayer == nullptr || markerLayer->GetTileMap() == nullptr) return false;
  markerLayer->SetVisibility(false);
  ScanActorMarkers(markerLayer, MarkerTileBase(levelId), actorMarkers);
  return true;
}

// Expects Game.CourseIndex and Game.CourseRow to be those of the new course. If its marker list or
// level is missing, the actors of the old course stay untouched.
void SpawnCourseActors() {
  const int courseIndex = Game.CourseIndex;
  KTVector<ActorMarker>* markers = MarkersOf(ActorMarkers, courseIndex);
  KGLevel* level = Game.Engine->GetLevel(courseIndex);
  if (markers == nullptr || level == nullptr) return;
  const int critterTileSet = TileSetIdOf(level->GetLayer(1));
  // Must come before the lists are emptied, while the old signs can still be found.
  KTVectorP<Enemy*>* carried = CarryReleasedSigns(level);
  Empty(Game.BoneList);
  Empty(Game.EnemyList);
  Empty(Game.EffectList);
  Empty(Game.TileEffectList);
  ClearCourseDecoration();
  // The carried signs go in after the clearing, which would otherwise remove them too, and so
  // stand ahead of the new course's enemies.
  AddCarriedSigns(carried);
  // Markers are handled in scan order, which fixes the order of the random draws for critters.
  for (int i = 0; i < markers->NumItems(); ++i) SpawnMarkerActor((*markers)[i], courseIndex, critterTileSet);
  SpawnNextAreaSigns(courseIndex);
  DecorateCourse();
}
