#include "game/shell/PlayStep.h"

#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/BonePickup.h"
#include "game/play/CourseFlow.h"
#include "game/play/CourseSetUp.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenModes.h"

namespace {

constexpr int kStepMilliseconds = 20;
constexpr unsigned int kTimeOverSound = 31;
// A camera this near the top of the level has climbed the course.
constexpr double kSummitCameraY = 32.0;
constexpr float kScreenMiddleX = 320.0f;

bool InPlay() { return Game.ScreenMode == kScreenPlay && Game.CurrentHero != nullptr; }

// Enemies may join or leave the list while one of them updates.
void UpdateEnemies() {
  KTVectorP<Enemy*>* enemies = Game.EnemyList;
  if (enemies == nullptr || enemies->TakeSnapshot() == 0) return;
  for (int i = 0; i < enemies->snapshotCount; ++i) {
    Enemy* enemy = enemies->snapshot[i];
    if (!enemy->Update(Game.CurrentHero, kStepMilliseconds)) enemies->RemoveItem(enemy);
  }
  enemies->FreeSnapshot();
}

void UpdateBones() {
  KTLinkedP<BonePickup*>* bones = Game.BoneList;
  if (bones == nullptr) return;
  for (BonePickup* bone = bones->GetFirst(); bone != nullptr; bone = bones->GetNext()) bone->Update(kStepMilliseconds);
}

// A finished sprite leaves the list and the cursor moves on to the next. With
// the cursor kept, an update may read or add sprites without moving the walk.
void UpdateEffectSprites(KTLinkedP<EffectSprite*>* sprites, bool keepCursor) {
  if (sprites == nullptr) return;
  EffectSprite* sprite = sprites->GetFirst();
  while (sprite != nullptr) {
    if (keepCursor) sprites->keepCursor = true;
    const bool alive = sprite->Update(Game.CurrentHero, kStepMilliseconds);
    if (keepCursor) sprites->keepCursor = false;
    if (alive) {
      sprite = sprites->GetNext();
    } else {
      sprites->RemoveCurrent(true);
      sprite = sprites->GetCurrent();
    }
  }
}

// The two rows of the time-over letters fly in from above and below.
void StartTimeOverLetters() {
  for (int i = 0; i < 8; ++i) {
    const bool top = i < 4;
    Game.TimeOverLetters[i] = top ? LetterMotion{-86.0f - 50.0f * i, 0.36f, 0.0015f, 0.36f}
                                  : LetterMotion{480.0f + 50.0f * (i - 4), -0.36f, -0.0015f, 0.36f};
  }
}

void EndRunOnTimeOut() {
  Hero* hero = Game.CurrentHero;
  if (hero->GetTimeLeft() != 0 || Game.RunOver) return;
  PlayGameSound(kTimeOverSound);
  Game.RunOver = true;
  Game.TallyTime = 0;
  Game.RunTimedOut = true;
  StartTimeOverLetters();
  hero->SetButtonDown(false);
  hero->SetTileCollisionMode(0);
  Game.RunBones = hero->GetBones();
  Game.RunSeconds = hero->GetPlaySeconds();
  Game.RunRoute = hero->GetRouteBits();
  Game.RunCoursesDone = hero->GetCoursesDone();
}

}  // namespace

bool MoveHeroAndClimb() {
  if (!InPlay()) return true;
  Game.CurrentHero->Update(kStepMilliseconds);
  if (Game.RunOver || Game.Engine->GetViewPort(0)->cameraY > kSummitCameraY) return true;
  return StartCourse(Game.CurrentHero->GetSpriteX() >= kScreenMiddleX ? 1 : -1);
}

void RunPlayModeLogic() {
  if (!InPlay()) return;
  UpdateEnemies();
  UpdateBones();
  SetLevelParallax(Game.GameTime, kStepMilliseconds);
  UpdateEffectSprites(Game.EffectList, true);
  UpdateEffectSprites(Game.TileEffectList, false);
  EndRunOnTimeOut();
}

void CheckHeroContacts() {
  if (!InPlay() || Game.RunOver) return;
  Game.CurrentHero->CheckPickups();
  Game.CurrentHero->CheckEnemyHits();
}
