/*
 * Drives an effect from its template id and its age alone: the id's range picks the speed at
 * construction and, in each step, the path, the fade and the life span. A step moves and fades for
 * the current age, places the sprite, and adds ms to the age last, so a new effect is first shown
 * at age 0. Ids 600 to 699 have no fixed life here; their second animation sequence ends them.
 */
#include "game/play/EffectSprite.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "game/play/GameRandom.h"

namespace {

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

// Ids the catalogue leaves out between listed ones move as the listed id
// below them.
float SpeedOf(int id) {
  if (InRange(id, 700, 709)) return 0.096f;
  if (InRange(id, 710, 719)) return 0.16f;
  if (InRange(id, 720, 799)) return 0.224f;
  const bool scattered = InRange(id, 1000, 1099);
  // The factor lies between 0.5 and 0.797. The random draw happens for ids 1000 to 1099 alone, so
  // other effects leave the shared random sequence untouched here.
  const double scatter = scattered ? 0.3 * (GameRand() % 100) / 100 + 0.5 : 0.0;
  if (InRange(id, 1000, 1009)) return static_cast<float>(scatter * 0.192);
  if (InRange(id, 1010, 1019)) return static_cast<float>(scatter * 0.36);
  if (InRange(id, 1020, 1099)) return static_cast<float>(scatter * 0.448);
  if (InRange(id, 1200, 1299)) return static_cast<float>((GameRand() % 640) / 10000.0 + 0.128);
  return 0.0f;
}

// A quarter cosine that falls slowly at first: 255 at age 0, 180 at half the life, 0 at its end.
// Past the end it would turn negative, so callers check the age first.
int CosineFade(double age, double life) { return static_cast<int>(255.0 * std::cos(age / life * std::numbers::pi / 2)); }

}  // namespace

EffectSprite::EffectSprite(int objectTemplateId, int levelId)
    : Actor(objectTemplateId, levelId, -1), templateId_(objectTemplateId) {
  RunAnimSequence(0, 0);
  speed_ = SpeedOf(objectTemplateId);
}

bool EffectSprite::Update(Hero*, int ms) {
  if (!ApplyMotionAndFade(ms)) return false;
  MoveSprite(x_, y_, false);
  if (InRange(templateId_, 600, 699) && !RunTwoPhaseFade()) return false;
  age_ += ms;
  return true;
}

bool EffectSprite::ApplyMotionAndFade(int ms) {
  const int id = templateId_;
  if (id == 600) y_ -= 0.032f * ms;
  if (id == 610) y_ += 0.032f * ms;
  if (InRange(id, 700, 799)) {
    x_ += std::cos(heading_) * speed_ * ms;
    y_ += std::sin(heading_) * speed_ * ms;
    if (age_ > 1000.0) return false;
    SetItemAlpha(CosineFade(age_, 1000.0));
  }
  if (InRange(id, 1000, 1099) || InRange(id, 1200, 1299)) {
    const double fall = InRange(id, 1000, 1099) ? 0.000375 : 0.000175;
    // The position is computed afresh from the origin and the age, not added up, so resetting the
    // age restarts the path. At 1000 ms the fall term has added 375 pixels for ids 1000 to 1099
    // and 175 for the others.
    x_ = static_cast<float>(originX_ + std::cos(heading_) * speed_ * age_);
    y_ = static_cast<float>(originY_ + std::sin(heading_) * speed_ * age_ + fall * age_ * age_);
    if (age_ > 1000.0) return false;
    SetItemAlpha(InRange(id, 1000, 1099) ? CosineFade(age_, 1000.0) : 255 - static_cast<int>(age_ * 255 / 1000));
  }
  if (InRange(id, 1300, 1399)) {
    if (age_ > 500.0) return false;
    SetItemAlpha(255 - static_cast<int>(age_ * 255 / 500));
  }
  return true;
}

// The first sequence plays at full alpha; the second fades out over 2000 ms
// counted from its start.
bool EffectSprite::RunTwoPhaseFade() {
  if (GetAnimSequence(0) == 0 && !IsAnimRunning(0)) {
    age_ = 0.0;
    UseAnimSequence(0, 1);
    RunAnimSequence(0, 0);
  }
  if (GetAnimSequence(0) == 1) {
    if (age_ >= 2000.0) return false;
    SetItemAlpha(CosineFade(age_, 2000.0));
  }
  return true;
}

void EffectSprite::SetItemAlpha(int alpha) {
  KGSpriteItemInstance* item = GetItemInstance(0);
  if (item != nullptr) item->SetAlpha(static_cast<std::uint8_t>(alpha & 0xFF));
}
