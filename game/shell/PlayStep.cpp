/*
 * Runs a 20 ms step of play in three parts: the hero's movement with the change to a new course,
 * everything else on the course, and the hero's contacts. Each does nothing unless the play screen
 * is up and a hero exists. `Game.RunOver` ties them together: once the time has run out it stops
 * course changes and contacts and lets the tally run instead.
 */
#include "game/shell/PlayStep.h"

#include <algorithm>

#include "engine/core/KGOverlay.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/ActorListWalk.h"
#include "game/play/AmbientActor.h"
#include "game/play/AmbientSpawner.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseFlow.h"
#include "game/play/CourseSetUp.h"
#include "game/play/CourseTally.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kStepMilliseconds = 20;
constexpr unsigned int kTimeOverSound = 31;
// A camera this near the top of the level has climbed the course.
constexpr double kSummitCameraY = 32.0;
constexpr float kScreenMiddleX = 320.0f;

bool InPlay() { return Game.ScreenMode == kScreenPlay && Game.CurrentHero != nullptr; }

std::uint8_t Truncated(float amount, float full) { return static_cast<std::uint8_t>(amount * full); }

// The new course's place on the route map comes up 1.5 s into the course
// while the marker that pointed it out fades away.
void FadeInRouteMap() {
  Game.CourseIntroTime += kStepMilliseconds;
  // A start value below 0 delays the whole fade until the clock has passed 0.
  if (Game.CourseIntroTime <= 0) return;
  const auto t = static_cast<float>(Game.CourseIntroTime);
  const float icon = std::min(t / 1500.0f, 1.0f);
  const float frame = std::min(t / 250.0f, 1.0f);
  // At 750 ms the icon is at half of its 192, the frame has long been at 192 and the marker is
  // down to 127.
  const float marker = std::max(1.0f - t / 1500.0f, 0.0f);
  if (Game.RouteMapMarker != nullptr) {
    if (marker > 0.0f) {
      Game.RouteMapMarker->SetAlpha(Truncated(marker, 255.0f));
    } else {
      Game.RouteMapMarker->SetVisibility(false);
    }
  }
  // Course rows count from 1, so row 1 uses entry 0; a marathon goes by the course index instead.
  const int k = Game.MarathonMode ? Game.CourseIndex : Game.CourseRow - 1;
  if (Game.RouteMapFrames[k] != nullptr) Game.RouteMapFrames[k]->SetAlpha(Truncated(frame, 192.0f));
  if (Game.RouteMapIcons[k] != nullptr) Game.RouteMapIcons[k]->SetAlpha(Truncated(icon, 192.0f));
}

// The banner rushes in from the left, slows across the screen's left part,
// then speeds off to the right.
void MoveCheckpointBanner() {
  if (Game.BannerPhase == 0) return;
  KGOverlay* banner = Screens.CheckpointBanner;
  if (banner != nullptr) {
    banner->SetLocation(Game.BannerX, 400.0);
    banner->SetVisibility(true);
  }
  Game.BannerX += Game.BannerSpeed * kStepMilliseconds;
  // Phase 1 brakes by 0.04 a step once the banner reaches -32, down to a crawl of 0.032 pixels per
  // ms, or 0.64 a step. Phase 2 keeps that pace up to 64, then gains 0.08 a step until the banner
  // leaves at 640.
  if (Game.BannerPhase == 1 && Game.BannerX >= -32.0f) {
    Game.BannerSpeed -= 0.002f * kStepMilliseconds;
    if (Game.BannerSpeed < 0.032f) {
      Game.BannerSpeed = 0.032f;
      Game.BannerPhase = 2;
    }
  }
  if (Game.BannerPhase == 2 && Game.BannerX >= 64.0f) {
    Game.BannerSpeed += 0.004f * kStepMilliseconds;
    if (Game.BannerX >= 640.0f) {
      if (banner != nullptr) banner->SetVisibility(false);
      Game.BannerPhase = 0;
    }
  }
}

// Enemies may join or leave the list while one of them updates.
void UpdateEnemies() {
  KTVectorP<Enemy*>* enemies = Game.EnemyList;
  if (enemies == nullptr || enemies->TakeSnapshot() == 0) return;
  // The loop goes over the snapshot, so removing an enemy shifts no index, and one that joins
  // meanwhile gets its first update in the next step.
  for (int i = 0; i < enemies->snapshotCount; ++i) {
    Enemy* enemy = enemies->snapshot[i];
    if (!enemy->Update(Game.CurrentHero, kStepMilliseconds)) enemies->RemoveItem(enemy);
  }
  enemies->FreeSnapshot();
}

void UpdateBones() {
  KTLinkedP<BonePickup*>* bones = Game.BoneList;
  if (bones == nullptr) return;
  // The walk uses the list's own cursor, so another walk of this list during a bone's update would
  // disturb it.
  for (BonePickup* bone = bones->GetFirst(); bone != nullptr; bone = bones->GetNext()) bone->Update(kStepMilliseconds);
}

void UpdateEffectSprites(KTLinkedP<EffectSprite*>* sprites, bool keepCursor) {
  UpdateRemovingFinished(sprites, keepCursor,
                         [](EffectSprite* sprite) { return sprite->Update(Game.CurrentHero, kStepMilliseconds); });
}

// The two rows of the time-over letters fly in from above and below.
void StartTimeOverLetters() {
  for (int i = 0; i < 8; ++i) {
    const bool top = i < 4;
    // Letters start 50 apart, the upper four at -86, -136, -186 and -236 and the lower four at 480
    // to 630, so each row arrives one after another.
    Game.TimeOverLetters[i] = top ? LetterMotion{-86.0f - 50.0f * i, 0.36f, 0.0015f, 0.36f}
                                  : LetterMotion{480.0f + 50.0f * (i - 4), -0.36f, -0.0015f, 0.36f};
  }
}

void EndRunOnTimeOut() {
  Hero* hero = Game.CurrentHero;
  // `RunOver` makes this happen once per run, although the time left stays at 0 in later steps.
  if (hero->GetTimeLeft() != 0 || Game.RunOver) return;
  PlayGameSound(kTimeOverSound);
  Game.RunOver = true;
  Game.TallyTime = 0;
  Game.RunTimedOut = true;
  StartTimeOverLetters();
  hero->SetButtonDown(false);
  hero->SetTileCollisionMode(0);
  // The results are copied out of the hero at the moment the run ends.
  Game.RunBones = hero->GetBones();
  Game.RunSeconds = hero->GetPlaySeconds();
  Game.RunRoute = hero->GetRouteBits();
  Game.RunCoursesDone = hero->GetCoursesDone();
}

}  // namespace

// Gives true when no new course is due, otherwise whatever `StartCourse` returns. The side passed
// on is 1 for a hero at 320 or further right, else -1.
bool MoveHeroAndClimb() {
  if (!InPlay()) return true;
  Game.CurrentHero->Update(kStepMilliseconds);
  if (Game.RunOver || Game.Engine->GetViewPort(0)->cameraY > kSummitCameraY) return true;
  return StartCourse(Game.CurrentHero->GetSpriteX() >= kScreenMiddleX ? 1 : -1);
}

void RunPlayModeLogic() {
  if (!InPlay()) return;
  FadeInRouteMap();
  SpawnAmbientActors(kStepMilliseconds);
  UpdateEnemies();
  UpdateBones();
  SetLevelParallax(Game.GameTime, kStepMilliseconds);
  UpdateEffectSprites(Game.EffectList, true);
  UpdateEffectSprites(Game.TileEffectList, false);
  UpdateAmbientActors(kStepMilliseconds);
  EndRunOnTimeOut();
  // Comes after `EndRunOnTimeOut`, so the tally already starts in the step in which time runs out.
  if (Game.RunOver) UpdateCourseTally(kStepMilliseconds);
  MoveCheckpointBanner();
}

void CheckHeroContacts() {
  // Once the run is over, the hero neither picks anything up nor is hit.
  if (!InPlay() || Game.RunOver) return;
  Game.CurrentHero->CheckPickups();
  Game.CurrentHero->CheckEnemyHits();
}
