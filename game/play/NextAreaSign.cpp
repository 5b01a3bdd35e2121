/*
 * Bobs a sign on a sine until the hero is above it on its side, then speeds it upwards until it
 * has left the top. Sprite and text are separate engine objects, so Update moves both from y_.
 * CheckRelease comes last because it turns the latest movement into the starting speed, for which
 * Update first saves the old position. The second constructor continues a sign on another level
 * from the other sign's sprite, text, age and speed.
 */
#include "game/play/NextAreaSign.h"

#include <cmath>
#include <numbers>

#include "engine/core/KGFont.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/play/Hero.h"
#include "game/shell/ScreenObjects.h"

namespace {

constexpr int kSignLayoutSequence = 1;  // the left sign's
constexpr float kRightSignX = 480.0f;
constexpr float kLeftSignX = 128.0f;
constexpr float kRestY = 704.0f;
constexpr float kBobHeight = 48.0f;
constexpr int kBobPeriod = 6000;
constexpr float kTextDrop = 3.0f;
constexpr int kTextZOrder = 2147483646;
// The screen's height plus a margin: a carried sign stays where it was on
// screen across the camera's hand-over to the new course's bottom.
constexpr float kCarryLift = 544.0f;

}  // namespace

NextAreaSign::NextAreaSign(int levelId, bool rightSide, const char* text) : Enemy(kObjectTemplate, levelId, -1) {
  if (!rightSide) {
    // Items 0 and 2 have a sequence for each side and must be switched together; items 3 to 5 have
    // just one and are mirrored instead.
    UseAnimSequence(0, kSignLayoutSequence);
    UseAnimSequence(2, kSignLayoutSequence);
    for (int item : {3, 4, 5}) {
      KGSpriteItemInstance* instance = GetItemInstance(item);
      if (instance != nullptr) instance->SetHorzFlip(true, false);
    }
  }
  for (int item : {1, 3, 4, 5}) RunAnimSequence(item, 0);
  const float x = rightSide ? kRightSignX : kLeftSignX;
  SetPosition(x, 0.0f);
  SetOrigin(x, kRestY);
  CreateText(levelId, x, text);
  if (textArea_ != nullptr) textArea_->SetLocationY(y_ + kTextDrop);
  // Half a period apart, the two signs bob in opposition: after 1500 ms the right one is at 752
  // and the left one at 656.
  age_ = rightSide ? 0 : kBobPeriod / 2;
}

NextAreaSign::NextAreaSign(NextAreaSign* other, KGLevel* level) : Enemy(kObjectTemplate, level->GetID(), -1) {
  KGSpriteInstance* otherSprite = other->GetSpriteInstance();
  if (spriteInstance_ != nullptr && otherSprite != nullptr && GetLayer() != nullptr) {
    // A sign at y 100 lands at 1556 on a new level 2000 px high.
    const float dropped = otherSprite->GetY() + static_cast<float>(GetLayer()->GetPixelHeight()) - kCarryLift;
    spriteInstance_->DuplicateSpriteData(otherSprite, otherSprite->GetX(), dropped);
  }
  SetPosition(GetSpriteX(), GetSpriteY());
  CreateText(level->GetID(), x_, other->GetText());
  // No origin is set here, and the bob needs one, so the copied sign has to be released already.
  age_ = other->age_;
  released_ = other->released_;
  speed_ = other->speed_;
}

NextAreaSign::~NextAreaSign() {
  if (textArea_ != nullptr && engine_ != nullptr) engine_->DeleteTextArea(textArea_);
}

const char* NextAreaSign::GetText() const {
  const char* text = textArea_ != nullptr ? textArea_->GetText(0) : nullptr;
  return text != nullptr ? text : "";
}

// The engine's answer is dropped: a sign without its text still flies.
void NextAreaSign::CreateText(int levelId, float x, const char* text) {
  if (engine_ == nullptr) return;
  KGLevel* level = engine_->GetLevel(levelId);
  const int layer = level != nullptr ? level->GetPrimaryLayer() : 0;
  const int font = Screens.NextAreaFont != nullptr ? Screens.NextAreaFont->GetID() : -1;
  // The text starts at y 0; the first constructor or the next MoveText brings it to the sign's
  // height.
  engine_->CreateTextArea(&textArea_, KGTextAreaOneLinePerRow, KGTextAreaAlignCenter, KGTextAreaAlignTop, font, 0,
                          static_cast<std::uint32_t>(levelId), static_cast<std::uint32_t>(layer), x, 0.0, text,
                          kTextZOrder, 255, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0);
}

void NextAreaSign::MoveText() {
  if (textArea_ != nullptr) textArea_->SetLocationY(y_ + kTextDrop);
}

// A released sign's speed is pixels per step.
bool NextAreaSign::Update(Hero* hero, int ms) {
  previousX_ = x_;
  previousY_ = y_;
  age_ += ms;
  if (released_) {
    speed_ -= 0.016f * ms;
    y_ += speed_;
    if (y_ < -100.0f) return false;
  } else {
    const double phase = 2 * std::numbers::pi * (age_ % kBobPeriod) / kBobPeriod;
    y_ = static_cast<float>(originY_ + kBobHeight * std::sin(phase));
  }
  MoveSprite(x_, y_, false);
  MoveText();
  CheckRelease(*hero, ms);
  return true;
}

// Released once the hero has flown past it on its side of the screen.
void NextAreaSign::CheckRelease(const Hero& hero, int ms) {
  // The sign must be more than 64 px below the hero: with the sign at 700, the hero has to be
  // above 636.
  if (released_ || !(y_ - 64.0f > hero.GetY())) return;
  const bool signLeft = x_ < 320.0f;
  const bool heroLeft = hero.GetX() < 320.0f;
  if (signLeft != heroLeft) return;
  released_ = true;
  speed_ = (y_ - previousY_) / ms;
}
