// The hero's reactions to the world: wall bounces, push tiles with their
// sparkles and highlights, bones and enemy hits.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "game/play/BonePickup.h"
#include "game/play/EffectSprite.h"
#include "game/play/Enemy.h"
#include "game/play/GameRandom.h"
#include "game/play/Hero.h"
#include "game/play/HeroMotionRules.h"
#include "game/shell/GameState.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr std::uint16_t kPushCell = 0x8000;
constexpr std::uint16_t kPushRight = 0x4000;
constexpr int kCell = 32;

enum Sound : unsigned int { kWallSound = 201, kBoneSound = 202, kHitSound = 203 };

double Radians(double degrees) { return degrees * kPi / 180.0; }

// A random full-turn heading in steps of a tenth of a degree.
double AnyHeading() { return (GameRand() % 3600) * kPi / 1800; }

// 225 to 315 degrees: up and to either side.
double UpwardHeading() { return (GameRand() % 3600) * (kPi / 2) / 3600 + 5 * kPi / 4; }

}  // namespace

// At a ledge the hero simply turns about at full speed, with no sound and no change to the
// collider. Otherwise only hits on axis 0 count; a hit on another axis leaves vx_ alone.
void Hero::OnTileCollision(KTileCollisionInfo* info) {
  if (info->reversedAtLedge) {
    vx_ = -vx_;
    return;
  }
  if (info->axis != 0) return;
  // The collider's step and vx_ are turned together, so that both agree on the new direction.
  // BouncedSpeed also lifts a slow hit to 0.1: 0.05 becomes -0.1.
  info->collider->SetStepX(-info->xstep);
  vx_ = hero_motion::BouncedSpeed(vx_);
  if (!Game.RunOver) PlaySound(kWallSound);
}

// Answers a push cell with the speed it leaves the hero, or null when this contact pushed nothing.
// The result points into a static buffer that the next call overwrites, so it has to be read
// before then.
double* Hero::OnTileContact(KTileContactInfo* info) {
  static double push[2];
  push[0] = push[1] = 0.0;
  const bool pushCell = (info->settings & kPushCell) != 0;
  // Settings 0xC000 give 1 and 0x8000 gives -1; without the 0x8000 bit the direction is 0,
  // whatever the other bit says.
  const int direction = !pushCell ? 0 : ((info->settings & kPushRight) != 0 ? 1 : -1);
  bool acted = false;
  // Touching several push cells at once must not add up: the first contact shoves and sets the
  // flag, and later ones push nothing until it is cleared.
  if (pushCell && !pushedThisUnitStep_) {
    vx_ = hero_motion::PushedSpeed(vx_, direction, lastStepLength_, info->share);
    push[0] = vx_;
    pushRow_ = info->row;
    pushedThisUnitStep_ = true;
    acted = true;
  }
  if (acted) {
    // Only pushed time runs the timer down. Adding the new wait of 75 to 124 keeps the overshoot,
    // so from -3 it restarts at 72 to 121. One contact yields one sparkle at most.
    sparkleTimer_ -= lastStepLength_ * info->share;
    if (sparkleTimer_ < 0.0) {
      sparkleTimer_ += 75 + GameRand() % 50;
      SpawnSparkle(*info, direction);
    }
  }
  // Contacts that did not push are passed on too, because the cell under the hero's centre need
  // not be the one that pushed.
  if (direction != 0) HighlightPushCell(*info, direction);
  return acted ? push : nullptr;
}

void Hero::SpawnSparkle(const KTileContactInfo& info, int direction) {
  const int templateId = GameRand() % 100 >= 70 ? 1201 : 1200;
  const double centreX = (info.left + info.right) * 0.5;
  // Keeps the sparkle in the lower half of the cell, whatever the height of the contact: row 10
  // allows y from 337 to 350.
  const double centreY = std::clamp((info.top + info.bottom) * 0.5, info.row * kCell + 17.0, info.row * kCell + 30.0);
  // The sparkle leaves against the push and a little upwards: 330 to 340 degrees for a push to the
  // left, 200 to 210 for one to the right.
  const double heading = Radians((direction < 0 ? 330 : 200) + (GameRand() % 1000) / 100.0);
  AddEffect(templateId, static_cast<int>(spriteInstance_ != nullptr ? spriteInstance_->GetLevelID() : 0),
            static_cast<float>(centreX), static_cast<float>(centreY), heading);
}

// Lights the cell under the hero's centre, or restarts the light already
// there.
void Hero::HighlightPushCell(const KTileContactInfo& info, int direction) {
  const double centreX = (info.left + info.right) * 0.5;
  // The range is half open, so a centre on a border lights one cell: x 128 belongs to column 4,
  // not 3. pushRow_ keeps the light to the row that last pushed.
  if (!(info.column * kCell <= centreX && centreX < info.column * kCell + kCell) || info.row != pushRow_) return;
  const int half = std::fmod(centreX, static_cast<double>(kCell)) >= 16.0 ? 1 : 0;
  KGLayer* layer = GetLayer();
  const int neighbour = info.column + direction;
  std::uint16_t neighbourSettings = 0;
  if (layer != nullptr && neighbour >= 0 && neighbour < static_cast<int>(layer->GetWidth())) {
    neighbourSettings = layer->GetTileSettings(neighbour, info.row);
  }
  // A neighbour outside the layer keeps settings 0 and so ends the strip just as a plain tile
  // does.
  const bool lastCell = (neighbourSettings & kPushCell) == 0;
  float x;
  float y;
  if (lastCell) {
    x = static_cast<float>(info.column * kCell + (direction > 0 ? 31 : 0));
    y = static_cast<float>(info.row * kCell);
  } else {
    y = static_cast<float>(info.row * kCell + 16);
    // The light moves in steps of 16 px as the centre crosses half cells: a push to the right
    // gives 26, 42, then 58, which is 26 in the next cell. A push to the left uses 5 and -11.
    const int offset = direction < 0 ? 16 * half - 11 : (half == 1 ? 42 : 26);
    x = static_cast<float>(info.column * kCell + offset);
  }
  if (Game.TileEffectList != nullptr) {
    for (EffectSprite* e = Game.TileEffectList->GetFirst(); e != nullptr; e = Game.TileEffectList->GetNext()) {
      // A light within a pixel counts as the same one, so staying on a cell does not pile up
      // highlights.
      if (std::fabs(e->GetSpriteX() - x) <= 1.0f && std::fabs(e->GetSpriteY() - y) <= 1.0f) {
        e->SetAge(0.0);
        return;
      }
    }
  }
  const int levelId = spriteInstance_ != nullptr ? static_cast<int>(spriteInstance_->GetLevelID()) : 0;
  auto* highlight = new EffectSprite(lastCell ? 1300 : 1301, levelId);
  highlight->SetPosition(x, y);
  if (direction > 0) highlight->SetHorzFlip(true);
  if (Game.TileEffectList != nullptr) {
    Game.TileEffectList->Add(highlight);
  } else {
    delete highlight;
  }
}

void Hero::CheckPickups() {
  KTLinkedP<BonePickup*>* bones = Game.BoneList;
  if (bones == nullptr) return;
  BonePickup* bone = bones->GetFirst();
  while (bone != nullptr) {
    if (!TestContact(bone)) {
      bone = bones->GetNext();
      continue;
    }
    item1Side_ = x_ >= bone->GetX() ? -1 : 1;
    UseAnimSequence(1, 2);
    RunAnimSequence(1, 0);
    item1Timer_ = 3000 + GameRand() % 2000;
    longItem1Timer_ = 10000 + GameRand() % 5000;
    boneScore_ += 500;
    if (!Game.UnlimitedTime) timeLeft_ += 3000;
    // The effects read the bone's place, so they are made before it leaves the list.
    SpawnBoneEffects(bone);
    ++bonesCollected_;
    bones->RemoveCurrent(false);
    // keepCursor is on for this one GetNext only. The next bone to test is then read from the
    // cursor, and it is off again when the miss branch above steps on.
    bones->keepCursor = true;
    bone = bones->GetNext() != nullptr ? bones->GetCurrent() : nullptr;
    bones->keepCursor = false;
    PlaySound(kBoneSound);
  }
}

void Hero::SpawnBoneEffects(Actor* bone) {
  const float x = bone->GetX();
  const float y = bone->GetY();
  const int level = bone->GetSpriteInstance() != nullptr ? static_cast<int>(bone->GetSpriteInstance()->GetLevelID()) : 0;
  AddEffect(600, level, x, y, 0.0);
  const int ownLevel = spriteInstance_ != nullptr ? static_cast<int>(spriteInstance_->GetLevelID()) : 0;
  if (GameRand() % 100 < 50) AddEffect(1030, ownLevel, x, y, UpwardHeading());
  const int crumbs = GameRand() % 3;
  for (int i = 0; i < crumbs; ++i) {
    const int templateId = 1000 + GameRand() % 4;
    AddEffect(templateId, ownLevel, x, y, UpwardHeading());
  }
  // Fewer crumbs mean a fuller fan: 4 to 7 pieces with two crumbs, 8 to 11 with none. It never
  // drops below 4, which the division by fan - 1 below relies on.
  const int fan = GameRand() % 4 + 2 * (4 - crumbs);
  double angle = 225.0;
  for (int i = 0; i < fan; ++i) {
    const int family = GameRand() % 1000 >= 650 ? 1010 : 1020;
    const int r = GameRand() % 100;
    const int templateId = family + (r < 40 ? 0 : r < 75 ? 1 : r < 90 ? 2 : 3);
    // A fan of four is spread over 225, 255, 285 and 315 degrees, each shifted by up to 5 either
    // way.
    AddEffect(templateId, ownLevel, x, y, Radians(angle - 5 + (GameRand() % 3600) * 10.0 / 3600));
    angle += 90.0 / (fan - 1);
  }
}

// A hit sets protectionTimer_ to 2000, so the other enemies of the same pass are skipped and a
// pass costs the hero time only once.
void Hero::CheckEnemyHits() {
  KTVectorP<Enemy*>* enemies = Game.EnemyList;
  if (enemies == nullptr) return;
  for (int i = 0; i < enemies->NumItems(); ++i) {
    Enemy* enemy = (*enemies)[i];
    if (!enemy->IsHarmful() || protectionTimer_ != 0 || !TestContact(enemy)) continue;
    enemy->OnHeroHit(this);
    protectionTimer_ = 2000;
    // Stops at 0: 7000 left becomes 0, not -3000.
    if (!Game.UnlimitedTime) timeLeft_ = std::max(0, timeLeft_ - 10000);
    UseAnimSequence(1, 4);
    RunAnimSequence(1, 0);
    item1Timer_ = 3000 + GameRand() % 2000;
    longItem1Timer_ = 10000 + GameRand() % 5000;
    // In the air item 0 reacts as well; on the ground it keeps its sequence and its timers.
    if (!onGround_) {
      UseAnimSequence(0, 4);
      RunAnimSequence(0, 0);
      item0TurnTimer_ = 6000 + GameRand() % 4000;
      item0LookTimer_ = 4000 + GameRand() % 2000;
    }
    SpawnHitEffects(enemy);
    PlaySound(kHitSound);
  }
}

// One effect sits on the enemy and uses the enemy's level. The others, among them 5 to 10 sparks,
// start at the hero in random directions on the hero's own level.
void Hero::SpawnHitEffects(Actor* enemy) {
  const int enemyLevel =
      enemy->GetSpriteInstance() != nullptr ? static_cast<int>(enemy->GetSpriteInstance()->GetLevelID()) : 0;
  AddEffect(610, enemyLevel, enemy->GetX(), enemy->GetY(), 0.0);
  const int level = spriteInstance_ != nullptr ? static_cast<int>(spriteInstance_->GetLevelID()) : 0;
  const int star = 700 + GameRand() % 3;
  AddEffect(star, level, x_, y_, AnyHeading());
  AddEffect(730, level, x_, y_, AnyHeading());
  const int sparks = 5 + GameRand() % 6;
  for (int i = 0; i < sparks; ++i) {
    const int family = GameRand() % 1000 >= 650 ? 710 : 720;
    const int templateId = family + GameRand() % 3;
    AddEffect(templateId, level, x_, y_, AnyHeading());
  }
}

// The list is checked before the effect is made, as nothing else here would hold it.
void Hero::AddEffect(int templateId, int levelId, float x, float y, double heading) {
  if (Game.EffectList == nullptr) return;
  auto* effect = new EffectSprite(templateId, levelId);
  effect->SetPosition(x, y);
  effect->SetOrigin(x, y);
  effect->SetHeading(static_cast<float>(heading));
  Game.EffectList->Add(effect);
}
