// Item instances: their screen states and boxes, the transform calls, the
// update snapshot, draw-time interpolation, duplication and the animation
// calls that decide the shown sprite.
#include <cmath>
#include <new>
#include <numbers>

#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGraphicsEngine.h"

// Keeps the placement and animation of one part of a sprite and prepares it for drawing. The
// transform calls store local values and then have the owner recompute the coordinates of its
// items. Update copies the current state into previous_ before it advances the animation, and Draw
// blends that copy with the current state. The blend goes into CurState, which all instances
// share, so it must be used before the next Draw overwrites it. Animation calls that can change
// the picture end in ShowCurrentFrame, which keeps sprite, box and list binding in step.
KGSpriteItemState KGSpriteItemInstance::CurState;

void KGSpriteItemState::Move(float dx, float dy) {
  x += dx;
  y += dy;
  boundingBox += KGPointReal(dx, dy);
}

// Without a sprite the box keeps its former value. The item must be set whenever a sprite is.
void KGSpriteItemState::ComputeBoundingBox() {
  if (sprite == nullptr) return;
  const float sx = item->GetScaleX() * scaleX;
  const float sy = item->GetScaleY() * scaleY;
  const float ox = static_cast<float>(sprite->GetOriginX()) * sx;
  const float oy = static_cast<float>(sprite->GetOriginY()) * sy;
  const float w = static_cast<float>(sprite->GetWidth()) * sx;
  const float h = static_cast<float>(sprite->GetHeight()) * sy;
  // Definition and instance flips cancel out when both are set.
  const bool flipped = item->GetHorzFlip() != horzFlip;
  const float a = flipped ? -radians : radians;
  // A flip mirrors the horizontal extent about the origin: width 10 with origin 3 spans -3 to 7,
  // flipped -7 to 3.
  const float left = flipped ? ox - w : -ox;
  const float right = flipped ? ox : w - ox;
  const float top = -oy;
  const float bottom = h - oy;
  const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  const float c = std::cos(a);
  const float s = std::sin(a);
  // Starting from zero keeps the origin itself within the extents.
  float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
  for (const auto& corner : corners) {
    const float cx = corner[0] * c - corner[1] * s;
    const float cy = corner[0] * s + corner[1] * c;
    minX = std::min(minX, cx);
    maxX = std::max(maxX, cx);
    minY = std::min(minY, cy);
    maxY = std::max(maxY, cy);
  }
  boundingBox = KRect(minX, minY, static_cast<double>(maxX) + 1.0, static_cast<double>(maxY) + 1.0);
}

void KGSpriteItemState::InterpolateState(KGStateBase* fromBase, KGStateBase* toBase, float t) {
  const auto& from = *static_cast<KGSpriteItemState*>(fromBase);
  const auto& to = *static_cast<KGSpriteItemState*>(toBase);
  // Item, sprite and flip cannot be blended, so they switch as a set; at exactly 0.5 the older
  // state still wins.
  const KGSpriteItemState& discrete = t > 0.5f ? to : from;
  item = discrete.item;
  sprite = discrete.sprite;
  horzFlip = discrete.horzFlip;
  x = from.x + (to.x - from.x) * t;
  y = from.y + (to.y - from.y) * t;
  scaleX = from.scaleX + (to.scaleX - from.scaleX) * t;
  scaleY = from.scaleY + (to.scaleY - from.scaleY) * t;
  radians = from.radians + ShortestAngleDelta(from.radians, to.radians) * t;
  const float fromAlpha = from.alpha;
  // The fraction is cut off: from 255 to 0 at t = 0.25 gives 191.25, stored as 191.
  alpha = static_cast<std::uint8_t>(fromAlpha + (static_cast<float>(to.alpha) - fromAlpha) * t);
  // Must come last, as it reads the item, sprite, flip, scale and angle set above.
  ComputeBoundingBox();
}

// Owner and definition must not be null. The list of children only refers to them, while the list
// of animations owns its entries.
KGSpriteItemInstance::KGSpriteItemInstance(KGraphicsEngine* engine, KGSpriteObjectItem* definition,
                                           KGSpriteInstance* owner)
    : KGBaseObject(engine, KGObjectSpriteItemInstance, owner->GetInstanceID()),
      owner_(owner),
      itemZOrder_(definition->GetZOrder()),
      children_(new KTVectorP<KGSpriteItemInstance*>(4, DefaultDeleteNone, VectorSortNone)),
      animations_(new KTVectorP<KGSpriteAnimInstance*>(4, DefaultDeleteObject, VectorSortNone)) {
  SetZOrder(owner->GetZOrder());
  item = definition;
  scaleX = 1.0f;
  scaleY = 1.0f;
  alpha = 255;
}

KGSpriteItemInstance::~KGSpriteItemInstance() {
  delete children_;
  delete animations_;
}

int KGSpriteItemInstance::GetZOrder3() {
  if (sprite == nullptr) return 0;
  // The added 1 keeps sprite id 0 apart from the 0 returned when there is no sprite.
  if (sortBySprite_) return sprite->GetID() + 1;
  return owner_->GetSpriteObjectID();
}

void KGSpriteItemInstance::SetSortState(bool bySprite) {
  sortBySprite_ = bySprite;
  // GetZOrder3 answers by the new flag from here on, so the binding is renewed after the flag is
  // set.
  Rebind(3);
}

// When the draw list's owner is torn down the entry is already gone but the
// binding still names that owner: both are forgotten here.
void KGSpriteItemInstance::Delete() {
  // Level and layer must be read before the binding is reset below.
  if (GetBoundList() == nullptr && GetLevel() != nullptr) owner_->ForgetPlacement(GetLevel(), GetLayer());
  KGBoundObjectList::Unlink(this);
  SetBinding(nullptr, nullptr, nullptr);
}

float KGSpriteItemInstance::GetAngle(bool local) const {
  if (local) return localAngle_;
  constexpr float kDegreesPerRadian = static_cast<float>(180.0 / std::numbers::pi);
  if (GetHorzFlip() == owner_->GetHorzFlip()) return NormalizeDegrees(radians * kDegreesPerRadian);
  // An item flipped differently from its owner reports the mirrored angle: 30 degrees becomes 150.
  const float mirrored = NormalizeRadians(static_cast<float>(std::numbers::pi) - NormalizeRadians(radians));
  return NormalizeDegrees(mirrored * kDegreesPerRadian);
}

// Unlike GetAngle, the non-local value is returned as stored, neither mirrored nor normalized.
float KGSpriteItemInstance::GetRadians(bool local) const {
  return local ? static_cast<float>(localAngle_ / 180.0 * std::numbers::pi) : radians;
}

// Sets or shifts the local offset; x and y are left to the owner's recomputation, unlike the
// state's own Move, which shifts them directly.
void KGSpriteItemInstance::Move(float dx, float dy, bool relative) {
  localX_ = relative ? localX_ + dx : dx;
  localY_ = relative ? localY_ + dy : dy;
  owner_->ComputeAllItemCoords();
}

void KGSpriteItemInstance::Rotate(float angle, bool relative) {
  localAngle_ = NormalizeDegrees(relative ? localAngle_ + angle : angle);
  localRadians_ = static_cast<float>(localAngle_ / 180.0 * std::numbers::pi);
  owner_->ComputeAllItemCoords();
}

// A relative scale is added, not multiplied: 1.0 with 0.5 gives 1.5. If either result is zero,
// negative or NaN, both axes stay unchanged.
void KGSpriteItemInstance::Scale(float sx, float sy, bool relative) {
  const float newX = relative ? scaleX + sx : sx;
  const float newY = relative ? scaleY + sy : sy;
  if (!(newX > 0.0f) || !(newY > 0.0f)) return;
  scaleX = newX;
  scaleY = newY;
  owner_->ComputeAllItemCoords();
}

void KGSpriteItemInstance::SetHorzFlip(bool flip, bool children) {
  horzFlip = flip;
  if (children) {
    for (int i = 0; i < children_->NumItems(); ++i) children_->Get(i)->SetHorzFlip(flip, true);
  }
  owner_->ComputeAllItemCoords();
}

// Each item toggles its own flag, so a child that faced the other way still does, whereas
// SetHorzFlip gives the whole subtree one value.
void KGSpriteItemInstance::Flip(bool children) {
  horzFlip = !horzFlip;
  if (children) {
    for (int i = 0; i < children_->NumItems(); ++i) children_->Get(i)->Flip(true);
  }
  owner_->ComputeAllItemCoords();
}

// State 0 means none; another state lasts until the first Draw at or after its duration in ticks.
void KGSpriteItemInstance::SetCustom(std::uint32_t state, std::uint32_t duration) {
  customState_ = state;
  customStart_ = GetEngine()->GetTickCount();
  customDuration_ = duration;
}

float KGSpriteItemInstance::GetCustomTimeNormalized() const {
  // Unsigned subtraction stays right across a tick counter wrap: start 0xFFFFFFF0 and now 0x10
  // give 32. The result needs a non-zero duration and may exceed 1 until Draw clears the state.
  const std::uint32_t passed = GetEngine()->GetTickCount() - customStart_;
  return static_cast<float>(passed) / static_cast<float>(customDuration_);
}

int KGSpriteItemInstance::SortByID(void* a, void* b) {
  const auto* left = static_cast<KGSpriteItemInstance*>(a);
  const auto* right = static_cast<KGSpriteItemInstance*>(b);
  if (left == nullptr || right == nullptr || left->item == nullptr || right->item == nullptr) return 0;
  const int l = left->item->GetID();
  const int r = right->item->GetID();
  return l > r ? 1 : (l < r ? -1 : 0);
}

// Adds definition position, the adjustment from the parent's current frame and the local offset:
// 10, 2 and 1.5 give 13.5. A parent without an animation adds nothing.
KGPointReal KGSpriteItemInstance::GetAdjCoord(KGSpriteItemInstance* parent) const {
  KGPointInt adjustment;
  if (parent->currentAnim_ != nullptr) adjustment = parent->currentAnim_->GetCurrentCoordAdj(item->GetID());
  return KGPointReal(item->GetX() + adjustment.x + static_cast<double>(localX_),
                     item->GetY() + adjustment.y + static_cast<double>(localY_));
}

void KGSpriteItemInstance::Update() {
  if (owner_->GetVisibility() && GetVisibility()) {
    // The copy is taken before the animation advances, so Draw has the earlier state to blend
    // from.
    previous_ = *this;
    stateValid_ = true;
  } else {
    // Makes the next Draw start afresh instead of gliding from a place held before the item was
    // hidden.
    stateValid_ = false;
  }
  UpdateAnimSequence();
}

bool KGSpriteItemInstance::Draw() {
  const std::uint32_t now = GetEngine()->GetTickCount();
  if (customState_ != 0 && now - customStart_ >= customDuration_) {
    customState_ = 0;
    customStart_ = 0;
    customDuration_ = 0;
  }
  if (!owner_->GetVisibility()) return false;
  if (!stateValid_) {
    // With both ends of the blend equal, the item appears at its current place without motion.
    previous_ = *this;
    stateValid_ = true;
  }
  CurState.InterpolateState(&previous_, this, GetEngine()->GetInterpolationAmount());
  return CurState.sprite != nullptr;
}

void KGSpriteItemInstance::Duplicate(KGSpriteItemInstance* other, float dx, float dy) {
  localX_ = other->localX_;
  localY_ = other->localY_;
  localAngle_ = other->localAngle_;
  stateValid_ = other->stateValid_;
  previous_ = other->previous_;
  // The earlier state moves along, so the copy does not appear to slide over from the original.
  if (stateValid_) previous_.Move(dx, dy);
  scaleX = other->scaleX;
  scaleY = other->scaleY;
  horzFlip = other->horzFlip;
  alpha = other->alpha;
  SetVisibility(other->GetVisibility());
  customState_ = other->customState_;
  customStart_ = other->customStart_;
  customDuration_ = other->customDuration_;
  localRadians_ = other->localRadians_;
  const int sequenceId = other->GetCurrentAnimSequenceID();
  // Duplicate creates no animations, so this instance must already have been given its own.
  UseSpriteAnimSequence(sequenceId);
  if (currentAnim_ == nullptr) return;
  if (KGSpriteAnimInstance* source = other->GetSpriteAnimInstance(sequenceId)) currentAnim_->Duplicate(*source);
  // The copied progress may select another frame than the one shown by the switch above.
  ShowCurrentFrame();
}

bool KGSpriteItemInstance::AddAnimation(KGSpriteAnimSequence* sequence) {
  auto* animation = new (std::nothrow) KGSpriteAnimInstance(GetEngine(), sequence);
  if (animation == nullptr) return false;
  // Add hands back the pointer when it took the entry; otherwise the animation still belongs to
  // this method.
  if (animations_->Add(animation) != animation) {
    delete animation;
    return false;
  }
  if (currentAnim_ == nullptr) UseSpriteAnimSequence(sequence->GetSequenceID());
  return true;
}

void KGSpriteItemInstance::ShowCurrentFrame() {
  KGSprite* shown = currentAnim_ != nullptr ? currentAnim_->GetCurrentSprite() : nullptr;
  // An unchanged sprite needs neither a new box nor a new binding, which spares both on ticks that
  // stay within a frame.
  if (shown == sprite) return;
  sprite = shown;
  ComputeBoundingBox();
  // The sprite id can be part of the sort key in GetZOrder3.
  Rebind(3);
}

KGSpriteAnimInstance* KGSpriteItemInstance::GetSpriteAnimInstance(int sequenceId) {
  for (int i = 0; i < animations_->NumItems(); ++i) {
    if (animations_->Get(i)->GetSequenceID() == sequenceId) return animations_->Get(i);
  }
  return nullptr;
}

int KGSpriteItemInstance::GetCurrentAnimSequenceID() const {
  return currentAnim_ != nullptr ? currentAnim_->GetSequenceID() : -1;
}

bool KGSpriteItemInstance::UseSpriteAnimSequence(int sequenceId) {
  KGSpriteAnimInstance* animation = GetSpriteAnimInstance(sequenceId);
  if (animation == nullptr) return false;
  // Choosing the current sequence again succeeds without stopping or restarting it.
  if (animation == currentAnim_) return true;
  if (currentAnim_ != nullptr) currentAnim_->Stop();
  currentAnim_ = animation;
  ShowCurrentFrame();
  return true;
}

void KGSpriteItemInstance::RunAnimSequence(int offset) {
  if (currentAnim_ == nullptr) return;
  currentAnim_->Run(offset);
  ShowCurrentFrame();
}

void KGSpriteItemInstance::StopAnimSequence() {
  if (currentAnim_ == nullptr || !currentAnim_->IsRunning()) return;
  currentAnim_->Stop();
  ShowCurrentFrame();
}

void KGSpriteItemInstance::UpdateAnimSequence() {
  if (currentAnim_ == nullptr) return;
  currentAnim_->Update();
  ShowCurrentFrame();
}

// The sprite is not refreshed here; a changed direction shows with the next update.
void KGSpriteItemInstance::SetAnimSequenceDirection(KGSpriteAnimSequenceDirection direction) {
  if (currentAnim_ != nullptr) currentAnim_->SetDirection(direction);
}
