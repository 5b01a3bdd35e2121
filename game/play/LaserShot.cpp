/*
 * Flies a shot along its heading and rations the shot sound across all shots together. Launch and
 * Update both move through Fly, which only marks a tile hit; the next Update then ends the shot.
 */
#include "game/play/LaserShot.h"

#include <cmath>
#include <cstdint>

#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/Hero.h"
#include "game/shell/GameState.h"

namespace {

constexpr float kShotSpeed = 0.25f;
constexpr std::uint32_t kSoundGap = 250;
constexpr float kHearingDistance = 300.0f;

}  // namespace

int LaserShot::lastSoundTime_ = 0;

LaserShot::LaserShot(int levelId) : Enemy(kObjectTemplate, levelId, -1) {
  harmful_ = true;
  usesTileCollision_ = true;
  speed_ = kShotSpeed;
  SetCollisionBox(-2.0, -5.0, 2.0, 5.0);
}

// heading_ must be set before this, as Fly takes its direction from it.
void LaserShot::Launch(Hero* hero, int age) {
  Fly(age);
  RunAnimSequence(0, age);
  PlayShotSound(*hero);
}

bool LaserShot::Update(Hero*, int ms) {
  if (finished_) return false;
  Fly(ms);
  return true;
}

void LaserShot::Fly(int ms) {
  if (MoveWithCollision(speed_ * std::cos(heading_), speed_ * std::sin(heading_), 0.0f, ms)) finished_ = true;
}

void LaserShot::PlayShotSound(const Hero& hero) {
  if (engine_ == nullptr) return;
  const std::uint32_t now = engine_->GetTickCount();
  // Unsigned subtraction keeps the gap right when the tick counter wraps.
  if (now - static_cast<std::uint32_t>(lastSoundTime_) < kSoundGap) return;
  if (!(hero.GetY() - kHearingDistance < y_ && y_ < hero.GetY() + kHearingDistance)) return;
  // Reached only within 300 px of the hero's height, so a distant shot does not mute a near one.
  lastSoundTime_ = static_cast<int>(now);
  if (Game.AudioEngine != nullptr) Game.AudioEngine->Play(kShotSound, nullptr, false, 1.0f);
}
