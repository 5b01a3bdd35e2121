/*
 * Runs the hero's step and carries a run from course to course. Update applies thrust, moves
 * through the tiles, compares ground and contact state before and after the move to start sounds
 * and animations, then scrolls the camera, runs the clock and rolls the HUD numbers towards the
 * real ones. The thrust and speed rules live in hero_motion; this code copies state out to them
 * and back. The order inside Update matters, since later stages read what the move left behind.
 */
#include "game/play/Hero.h"

#include <algorithm>
#include <cmath>

#include "engine/core/KGFont.h"
#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGTextArea.h"
#include "engine/core/KGViewPort.h"
#include "engine/core/KGraphicsEngine.h"
#include "game/audio/KAudioEngine.h"
#include "game/play/BonePickup.h"
#include "game/play/GameRandom.h"
#include "game/play/HeroMotionRules.h"
#include "game/shell/GameState.h"
#include "game/shell/ScreenObjects.h"

namespace {

// Screen height lost at a course change: the top 64 rows of a course
// continue into the bottom of the next.
constexpr int kCarriedScreenRows = 544;
constexpr int kProtection = 2000;

enum Sound : unsigned int {
  kFlapSound = 200,
  kLandSound = 204,
  kPushSoundA = 208,
  kPushSoundB = 209,
  kTickSound = 301,
};

// The value must differ from the target, as an equal one would step down; the callers' loops test
// for that first.
int StepTowards(int value, int target) { return value < target ? value + 1 : value - 1; }

}  // namespace

void Hero::PlaySound(unsigned int soundId, bool ownPath) {
  if (Game.AudioEngine != nullptr) Game.AudioEngine->Play(soundId, nullptr, ownPath, 1.0f);
}

// The bone list must be filled before this runs, as its count becomes the number available. The
// HUD is made last so that it starts with the numbers of the new or continued run. A previous hero
// is gone when this returns.
Hero::Hero(Hero* previous, int levelId) : Actor(kObjectTemplate, levelId, -1) {
  AttachCollider();
  if (previous == nullptr) {
    StartNewRun(levelId);
  } else {
    TakeOverRun(previous);
  }
  contactThisUpdate_ = false;
  fallAwayTimer_ = -1;
  bonesAvailable_ = Game.BoneList != nullptr ? Game.BoneList->count : 0;
  bonesCollected_ = 0;
  courseTime_ = 0;
  SetCollisionBox(-9.0, -36.0, 10.0, 22.0);
  usesTileCollision_ = true;
  SetUpColliderAndHud();
}

Hero::~Hero() {
  if (engine_ != nullptr) {
    if (bonesText_ != nullptr) engine_->DeleteTextArea(&bonesText_);
    if (secondsText_ != nullptr) engine_->DeleteTextArea(&secondsText_);
  }
}

void Hero::StartNewRun(int levelId) {
  timeLeft_ = (Game.UnlimitedTime ? 999 : Game.TimeLimit) * 1000;
  // Rounds up, so 1 ms still shows as 1 second and 0 appears when the time is really used up.
  shownSeconds_ = (timeLeft_ + 999) / 1000;
  KGLevel* level = engine_ != nullptr ? engine_->GetLevel(levelId) : nullptr;
  KGLayer* primary = level != nullptr ? level->GetLayerPrimary() : nullptr;
  const int rows = primary != nullptr ? static_cast<int>(primary->GetHeight()) : 0;
  // Puts the bottom of the collision box, 22 below the position, 0.01 above the last tile row:
  // with 20 rows y is 585.99 and the box ends at 607.99, while that row starts at 608.
  SetPosition(320.0f, static_cast<float>(rows * 32 - 54.01));
  UseAnimSequence(0, 1);
  RunAnimSequence(0, 0);
}

void Hero::TakeOverRun(Hero* previous) {
  timeLeft_ = previous->timeLeft_ + (Game.UnlimitedTime ? 0 : Game.TimeLimit * 1000);
  playTime_ = previous->playTime_;
  boneScore_ = previous->boneScore_;
  routeBits_ = previous->routeBits_;
  coursesDone_ = previous->coursesDone_;
  buttonHeld_ = previous->buttonHeld_;
  flapTimer_ = previous->flapTimer_;
  vx_ = previous->vx_;
  vy_ = previous->vy_;
  facing_ = previous->facing_;
  item1Side_ = previous->item1Side_;
  item1Timer_ = previous->item1Timer_;
  longItem1Timer_ = previous->longItem1Timer_;
  item0TurnTimer_ = previous->item0TurnTimer_;
  item0LookTimer_ = previous->item0LookTimer_;
  protectionTimer_ = previous->protectionTimer_;
  shownSeconds_ = previous->shownSeconds_;
  secondsRollTimer_ = previous->secondsRollTimer_;
  shownBoneScore_ = previous->shownBoneScore_;
  boneRollTimer_ = previous->boneRollTimer_;
  sparkleTimer_ = previous->sparkleTimer_;
  for (int i = 0; i < previous->courseTimes_.NumItems(); ++i) courseTimes_.Add(previous->courseTimes_[i]);
  for (int i = 0; i < previous->courseBones_.NumItems(); ++i) courseBones_.Add(previous->courseBones_[i]);
  // A continued run needs no first flap to start its clock.
  clockStarted_ = true;
  if (spriteInstance_ != nullptr && previous->spriteInstance_ != nullptr && GetLayer() != nullptr) {
    // Moves the old height into the new course's coordinates: in a layer 3200 pixels high the
    // shift is 2656, so a hero at y 20 goes on at 2676.
    const float shift = static_cast<float>(static_cast<int>(GetLayer()->GetPixelHeight()) - kCarriedScreenRows);
    spriteInstance_->DuplicateSpriteData(previous->spriteInstance_, previous->GetSpriteX(),
                                         previous->GetSpriteY() + shift);
    SetPosition(GetSpriteX(), GetSpriteY());
  }
  // Must come after the last read from it. Its destructor also removes the old HUD texts before
  // the new ones are made.
  delete previous;
}

void Hero::SetUpColliderAndHud() {
  if (collider_ != nullptr) {
    collider_->SetTileSolidityFlag(2, 9, -1);
    collider_->SetContactCallback(KTileContactFunc(this, &Hero::OnTileContact));
    collider_->SetReverseAtLedges(true);
  }
  if (engine_ == nullptr) return;
  const int font = Screens.ScoreFont != nullptr ? Screens.ScoreFont->GetID() : -1;
  auto makeText = [&](KGTextAreaAlign align, double x) {
    KGTextArea* area = nullptr;
    engine_->CreateTextArea(&area, KGTextAreaOneLinePerRow, align, KGTextAreaAlignTop, font, 0, 0xFFFFFFFF, 0, x, 7.0,
                            nullptr, static_cast<int>(0x80000000u), 255, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0);
    return area;
  };
  bonesText_ = makeText(KGTextAreaAlignLeft, 10.0);
  secondsText_ = makeText(KGTextAreaAlignCenter, 320.0);
  WriteHud();
}

int Hero::GetTimeLeftSeconds() const { return Game.UnlimitedTime ? 0 : (timeLeft_ + 999) / 1000; }

int Hero::GetBones() const { return Game.UnlimitedTime ? 0 : boneScore_; }

// Numbers the courses row by row from the top, 0, then 1 and 2, then 3 to 5. The highest bit is
// the first exit: right then left gives 1 + 1, then 2 + 0, so index 4. For i = 0 the result is 0.
int Hero::GetCourseIndex(int i) const {
  int index = 0;
  for (int k = 1; k <= i; ++k) index += k + static_cast<int>((routeBits_ >> (32 - k)) & 1u);
  return index;
}

void Hero::RecordCourseResult(bool exitRight) {
  // The first course uses bit 31, so the bit must be set before the count goes up, and the 32 bits
  // hold at most 32 exits.
  routeBits_ |= static_cast<std::uint32_t>(exitRight ? 1 : 0) << (31 - coursesDone_);
  ++coursesDone_;
  courseTimes_.Add(courseTime_);
  // Packs both counts into one int, collected in the upper 16 bits: 5 of 12 is stored as 327692.
  courseBones_.Add(bonesCollected_ << 16 | bonesAvailable_);
}

void Hero::SetButtonDown(bool down) {
  hero_motion::Thrust thrust = ThrustState();
  const bool flap = hero_motion::SetButton(thrust, down);
  KeepThrust(thrust);
  if (flap) StartFlap();
}

hero_motion::Thrust Hero::ThrustState() const { return {flapTimer_, vy_, buttonHeld_, onGround_}; }

// The ground flag is not written back; the rules read it and the move decides it.
void Hero::KeepThrust(const hero_motion::Thrust& thrust) {
  flapTimer_ = thrust.flapTimer;
  vy_ = thrust.vy;
  buttonHeld_ = thrust.buttonHeld;
}

void Hero::StartFlap() {
  clockStarted_ = true;
  UseAnimSequence(2, 0);
  KGSpriteItemInstance* wings = GetItemInstance(2);
  if (wings != nullptr && wings->GetCurrentAnimInstance() != nullptr &&
      wings->GetCurrentAnimInstance()->GetCurrentSpriteID() >= 22) {
    StopAnimSequence(2);
  }
  RunAnimSequence(2, 0);
  PlaySound(kFlapSound);
}

// Gathers the flag into one for the whole Update, so a push stays noted even if BeforeMove clears
// the flag for a later move.
void Hero::AfterMove() {
  if (pushedThisUnitStep_) contactThisUpdate_ = true;
}

void Hero::Update(int ms) {
  lastStepLength_ = ms;
  const int shownBefore = shownSeconds_;
  ApplyThrust(ms);
  if (vx_ < 0.0) facing_ = -1;
  if (vx_ > 0.0) facing_ = 1;
  const bool wasOnGround = onGround_;
  const bool hadContact = contactThisUpdate_;
  // Kept because the speed rule after the move needs the speed the move began with, whatever
  // contacts, take-off or landing have done to vx_ since.
  const auto vxBeforeMove = static_cast<float>(vx_);
  contactThisUpdate_ = false;
  MoveWithCollision(static_cast<float>(vx_), static_cast<float>(vy_), hero_motion::kFall, ms);
  // The sounds start on the first step with contact and stop on the first without, so a lasting
  // push does not restart them.
  if (contactThisUpdate_ && !hadContact) {
    PlaySound(kPushSoundA, true);
    PlaySound(kPushSoundB, true);
  } else if (!contactThisUpdate_ && hadContact && Game.AudioEngine != nullptr) {
    Game.AudioEngine->Stop(kPushSoundA, 0xFFFFFFFFu);
    Game.AudioEngine->Stop(kPushSoundB, 0xFFFFFFFFu);
  }
  if (wasOnGround && !onGround_) TakeOff();
  if (!wasOnGround && onGround_) Land();
  UpdateHorizontalSpeed(ms, vxBeforeMove);
  KeepAnimationsUp();
  if (!onGround_) RunIdleAnimations(ms);
  FollowWithCamera(ms);
  RunClock(ms);
  protectionTimer_ = std::max(0, protectionTimer_ - ms);
  RollHud(ms);
  WriteHud();
  if (shownSeconds_ != shownBefore && shownSeconds_ <= 10) PlaySound(kTickSound);
}

void Hero::ApplyThrust(int ms) {
  hero_motion::Thrust thrust = ThrustState();
  hero_motion::ApplyThrust(thrust, ms, Game.AccessibleMenus, [this] { StartFlap(); });
  KeepThrust(thrust);
}

void Hero::TakeOff() {
  UseAnimSequence(0, 0);
  if (GetAnimSequence(1) != 4) UseAnimSequence(1, 0);
  UseAnimSequence(2, 2);
  RunAnimSequence(2, 0);
  item1Side_ = 0;
  item1Timer_ = 3000 + GameRand() % 2000;
  item0TurnTimer_ = 6000 + GameRand() % 4000;
  item0LookTimer_ = 4000 + GameRand() % 2000;
  // In the air item 0 is unflipped when moving right; the ground sequence 2 uses the opposite
  // flip, see KeepAnimationsUp.
  if (vx_ > 0.0) SetItemFlip(0, false, true);
  if (vx_ < 0.0) SetItemFlip(0, true, true);
  vx_ *= 1.25;
}

void Hero::Land() {
  // A hero landing without sideways speed moves on the way it last faced. Before it has faced any
  // way, facing_ is 0, so the speed stays 0 and facing_ becomes 1 below.
  if (vx_ == 0.0) vx_ = facing_ * 0.05;
  const int s1 = GetAnimSequence(1);
  if (s1 != 2 && s1 != 4) UseAnimSequence(1, 1);
  UseAnimSequence(2, 1);
  RunAnimSequence(2, 0);
  SetItemFlip(1, GetItemFlip(0), true);
  if (facing_ != 0) {
    UseAnimSequence(0, 2);
    RunAnimSequence(0, 0);
  } else {
    facing_ = 1;
  }
  // Silent until the first flap, so settling on the ground at the start of a run makes no sound.
  if (clockStarted_) PlaySound(kLandSound);
}

void Hero::UpdateHorizontalSpeed(int ms, float vxBeforeMove) {
  vx_ = hero_motion::HorizontalSpeedAfterMove(vx_, onGround_, vxBeforeMove, ms);
}

void Hero::KeepAnimationsUp() {
  const int s0 = GetAnimSequence(0);
  const int s1 = GetAnimSequence(1);
  if (onGround_ && s0 == 2) {
    // The animation keeps pace with the speed: 0.15 plays at normal rate, 0.075 at half.
    SetAnimSpeed(0, static_cast<float>(std::fabs(vx_)) / 0.15f);
    if (vx_ < 0.0) SetItemFlip(0, false, true);
    if (vx_ > 0.0) SetItemFlip(0, true, true);
  } else if (s0 == 3 || s0 == 4) {
    if (!IsAnimRunning(0)) UseAnimSequence(0, 0);
    // The flip changes every 200 ms of protection time: 300 left gives flipped, 100 left gives
    // unflipped.
    if (GetAnimSequence(0) == 4 && IsAnimRunning(0)) SetItemFlip(0, protectionTimer_ % 400 > 200, false);
  }
  if (s1 == 4 && IsAnimRunning(1)) {
    item1Side_ = protectionTimer_ % 400 <= 200 ? 1 : -1;
    SetItemFlip(1, item1Side_ != -1, true);
  }
  if ((s1 == 2 || s1 == 3 || s1 == 4) && !IsAnimRunning(1)) {
    // Uses the sequence read at the top: 3 ends in 0, while 2 and 4 end in 1.
    UseAnimSequence(1, s1 == 3 ? 0 : 1);
    if (s1 == 3) item1Side_ = 0;
    if (onGround_ && GetAnimSequence(1) == 1) SetItemFlip(1, GetItemFlip(0), true);
  }
}

void Hero::RunIdleAnimations(int ms) {
  item1Timer_ -= ms;
  longItem1Timer_ -= ms;
  item0TurnTimer_ -= ms;
  item0LookTimer_ -= ms;
  if (item1Timer_ <= 0) {
    int next = 0;
    const int current = GetAnimSequence(1);
    // Looked at only when the shorter timer has run out, so the long sequence waits for the next
    // change of item 1.
    if (longItem1Timer_ <= 0) {
      next = 3;
      item1Side_ = 0;
      longItem1Timer_ = 10000 + GameRand() % 5000;
    } else if (current == 0) {
      next = 1;
      item1Side_ = GameRand() % 2 + 1 == 1 ? -1 : 1;
    } else if (current == 1) {
      // Half the draws return to sequence 0, the other half swap sides: from side -1 a draw of 1
      // gives m = 2 and side 1, from side 1 it gives m = 1 and side -1.
      const int m = (GameRand() % 2) * (item1Side_ == -1 ? 2 : 1);
      next = m == 0 ? 0 : 1;
      if (m != 0) item1Side_ = m == 1 ? -1 : 1;
    }
    UseAnimSequence(1, next);
    RunAnimSequence(1, 0);
    item1Timer_ = 3000 + GameRand() % 2000;
  }
  if (item0LookTimer_ < 0) {
    turnedAtLook_ = GameRand() % 100 < 50;
    if (turnedAtLook_) ToggleItemFlip(0);
    UseAnimSequence(0, 3);
    RunAnimSequence(0, 0);
    item0LookTimer_ = 4000 + GameRand() % 2000;
  }
  if (item0TurnTimer_ < 0) {
    // During sequence 3 the turn waits with its timer below zero, unless that look already turned
    // the item; then the look counts as the turn and the timer starts again.
    if (GetAnimSequence(0) != 3) {
      ToggleItemFlip(0);
      item0TurnTimer_ = 6000 + GameRand() % 4000;
    } else if (turnedAtLook_) {
      item0TurnTimer_ = 6000 + GameRand() % 4000;
    }
  }
  if (item1Side_ == -1) SetItemFlip(1, false, true);
  if (item1Side_ == 1) SetItemFlip(1, true, true);
}

// The camera keeps the hero between two lines; after a time-out it lets the
// falling hero go with a growing lag.
void Hero::FollowWithCamera(int ms) {
  KGViewPort* view = engine_ != nullptr ? engine_->GetViewPort(0) : nullptr;
  if (view == nullptr) return;
  const auto cameraY = static_cast<float>(view->cameraY);
  const float topLine = cameraY + 192.0f;
  float bottomLine = cameraY + static_cast<float>(view->viewHeight) - 160.0f;
  if (fallAwayTimer_ >= 0) {
    const float lag = fallAwayTimer_ / 1000.0f;
    // The lag grows with the square of the time: 64 pixels after one second, 256 after two.
    bottomLine += 64.0f * lag * lag;
    fallAwayTimer_ += ms;
  }
  const auto boxTop = static_cast<float>(y_ + collisionBox_.top);
  const auto boxBottom = static_cast<float>(y_ + collisionBox_.bottom);
  // Stays 0 between the lines. With the top line at 192, a box top at 180 gives -12 and scrolls up
  // by that much.
  float delta = 0.0f;
  if (boxTop < topLine) delta = boxTop - topLine;
  if (boxBottom > bottomLine) delta = boxBottom - bottomLine;
  // Starts the lag once, on the first step the hero passes the bottom line after the time-out; -1
  // means not started.
  if (Game.RunOver && timeLeft_ == 0 && delta > 0.0f && fallAwayTimer_ < 0) fallAwayTimer_ = 0;
  if (delta != 0.0f) engine_->ScrollLevel(0, 0.0, delta);
}

void Hero::RunClock(int ms) {
  // Time stands still until the first flap and after the run is over. Play and course time also
  // count without a time limit.
  if (Game.RunOver || !clockStarted_) return;
  playTime_ += ms;
  courseTime_ += ms;
  if (!Game.UnlimitedTime) timeLeft_ = std::max(0, timeLeft_ - ms);
}

void Hero::RollHud(int ms) {
  if (!Game.UnlimitedTime) {
    const int target = (timeLeft_ + 999) / 1000;
    if (shownSeconds_ != target) {
      // -1 marks a number at rest. The step that first sees a difference sets the timer to 0, and
      // later steps add ms: at 40, a 16 ms step gives 56, moves the number by one and keeps 6.
      secondsRollTimer_ = secondsRollTimer_ == -1 ? 0 : secondsRollTimer_ + ms;
      while (secondsRollTimer_ > 50 && shownSeconds_ != target) {
        secondsRollTimer_ -= 50;
        shownSeconds_ = StepTowards(shownSeconds_, target);
      }
    }
    if (shownSeconds_ == target) secondsRollTimer_ = -1;
  }
  if (shownBoneScore_ != boneScore_) {
    boneRollTimer_ = boneRollTimer_ < 0 ? 0 : boneRollTimer_ + ms;
    // One bone per 2 ms, so a 16 ms step rolls up to 8.
    while (boneRollTimer_ >= 2 && shownBoneScore_ != boneScore_) {
      boneRollTimer_ -= 2;
      shownBoneScore_ = StepTowards(shownBoneScore_, boneScore_);
    }
  }
  if (shownBoneScore_ == boneScore_) boneRollTimer_ = -1;
}

// Text areas that could not be made are passed over.
void Hero::WriteHud() {
  if (bonesText_ != nullptr) bonesText_->SetText(0, "%i", shownBoneScore_);
  if (secondsText_ != nullptr) secondsText_->SetText(0, "%i", shownSeconds_);
}

void Hero::SetItemFlip(int itemId, bool flip, bool children) {
  KGSpriteItemInstance* item = GetItemInstance(itemId);
  if (item != nullptr) item->SetHorzFlip(flip, children);
}

// A missing item reads as not flipped.
bool Hero::GetItemFlip(int itemId) {
  KGSpriteItemInstance* item = GetItemInstance(itemId);
  return item != nullptr && item->GetHorzFlip();
}

void Hero::ToggleItemFlip(int itemId) { SetItemFlip(itemId, !GetItemFlip(itemId), false); }
