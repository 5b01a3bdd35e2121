/*
 * Keeps a game object's position and moves it, with a sprite instance that shows it and a tile
 * collider that stops it at the level's tiles. MoveWithCollision turns a velocity into motions,
 * lets the shared collision manager resolve them, and takes position and ground state back from
 * the collider. Each move also leaves the previous position and a box swept over the whole path,
 * which TestContact uses to find contacts between two actors along their way. The graphics engine
 * and the collision manager are shared by all actors and must be set through SetServices before an
 * actor is built, or it has no sprite. Without a sprite, the sprite methods do nothing or return
 * neutral values.
 */
#include "game/play/Actor.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "engine/core/KGLevel.h"
#include "engine/core/KGSpriteInstances.h"
#include "engine/core/KGraphicsEngine.h"

KGraphicsEngine* Actor::engine_ = nullptr;
KTileCollisionManager* Actor::collisionManager_ = nullptr;
// Counts down, so actors without a sprite get -1, -2 and so on, each a different collider id.
int Actor::nextSpritelessId_ = -1;

namespace {

// One actor's walk in TestContact: the current point, the advance per step and the whole path
// length. The step starts as a unit vector.
struct PathStep {
  float x;
  float y;
  float stepX;
  float stepY;
  float length;
};

// Cuts toward zero, not down: -2.7 becomes -2.
int Trunc(double v) { return static_cast<int>(v); }

}  // namespace

// The pointers are borrowed. The destructor uses whatever is set at that time and leaves out the
// cleanup for a service that is null.
void Actor::SetServices(KGraphicsEngine* engine, KTileCollisionManager* manager) {
  engine_ = engine;
  collisionManager_ = manager;
}

Actor::Actor(int objectId, int levelId, int layer) {
  if (engine_ != nullptr) {
    // Layer -1 asks for the level's primary layer; if the level does not exist, -1 is passed on
    // unchanged.
    if (layer == -1) {
      KGLevel* level = engine_->GetLevel(levelId);
      if (level != nullptr) layer = level->GetPrimaryLayer();
    }
    spriteInstance_ = engine_->NewSpriteInstance(objectId, levelId, layer);
  }
  instanceId_ = spriteInstance_ != nullptr ? spriteInstance_->GetInstanceID() : nextSpritelessId_--;
  colliderId_ = instanceId_;
}

Actor::~Actor() {
  if (spriteInstance_ != nullptr && engine_ != nullptr) engine_->DeleteSpriteInstance(spriteInstance_);
  // The collider pointer is set only after this actor has added its own collider, so an entry of
  // another actor with the same id is not removed. Removal also matters because the collider's
  // callback points at this actor.
  if (collider_ != nullptr && collisionManager_ != nullptr) collisionManager_->Remove(colliderId_);
}

void Actor::OnTileCollision(KTileCollisionInfo*) { hit_ = true; }

// A jump, not a move: both positions become equal, so the path has length 0 and TestContact does
// not sweep the gap. The swept box keeps its old place until UpdateSweptBox or the next
// MoveWithCollision.
void Actor::SetPosition(float x, float y) {
  x_ = previousX_ = x;
  y_ = previousY_ = y;
  MovePrimaryItem(x, y);
}

// Used by TestContact in place of the path when the actor has a fixed contact point.
void Actor::SetOrigin(float x, float y) {
  originX_ = x;
  originY_ = y;
}

// Edges are offsets from the actor's position, not world coordinates.
void Actor::SetCollisionBox(double left, double top, double right, double bottom) {
  collisionBox_ = ActorBox{left, top, right, bottom};
}

// Covers the collision box at both ends of the path. Moving from x 10 to 14 with edges -8 and 8
// gives 2 to 22.
void Actor::SetSweptBox(float x0, float y0, float x1, float y1) {
  sweptBox_.left = std::min(x0, x1) + collisionBox_.left;
  sweptBox_.right = std::max(x0, x1) + collisionBox_.right;
  sweptBox_.top = std::min(y0, y1) + collisionBox_.top;
  sweptBox_.bottom = std::max(y0, y1) + collisionBox_.bottom;
}

void Actor::UpdateSweptBox() { SetSweptBox(previousX_, previousY_, x_, y_); }

KTileCollisionBox Actor::MakeCollisionBox() const {
  const double width = collisionBox_.right - collisionBox_.left;
  const double height = collisionBox_.bottom - collisionBox_.top;
  KTileCollisionBox box;
  box.cx = x_ + (collisionBox_.left + width * 0.5);
  box.cy = y_ + (collisionBox_.top + height * 0.5);
  // Clearing the lowest bit makes the size even, so the half sizes are whole: width 17 becomes 16,
  // with half 8. The centre above still uses the exact width.
  box.w = Trunc(width) & ~1;
  box.h = Trunc(height) & ~1;
  box.hw = box.w * 0.5;
  box.hh = box.h * 0.5;
  box.onGround = onGround_;
  return box;
}

// First compares the swept boxes, which is cheap and rules out most distant pairs, then walks both
// actors along their paths together and tests the boxes at each step. Fast actors that cross
// between two frames are thus still noticed. Both swept boxes must be up to date.
bool Actor::TestContact(Actor* other) {
  KGLayer* layer = GetLayer();
  // The layer measures the distance when there is one; otherwise it is the plain difference,
  // positive when b lies further on.
  auto xDistance = [layer](int a, int b) { return layer != nullptr ? layer->ComputeXDistance(a, b) : b - a; };
  auto yDistance = [layer](int a, int b) { return layer != nullptr ? layer->ComputeYDistance(a, b) : b - a; };

  const int dx = xDistance(Trunc(sweptBox_.left), Trunc(other->sweptBox_.left));
  const int dy = yDistance(Trunc(sweptBox_.top), Trunc(other->sweptBox_.top));
  const int sweptWidth = Trunc(sweptBox_.right - sweptBox_.left);
  const int sweptHeight = Trunc(sweptBox_.bottom - sweptBox_.top);
  const int otherSweptWidth = Trunc(other->sweptBox_.right - other->sweptBox_.left);
  const int otherSweptHeight = Trunc(other->sweptBox_.bottom - other->sweptBox_.top);
  // Strict comparisons, so boxes that only touch do not meet: with widths 16 (own) and 10 (other),
  // dx from -9 to 15 overlaps, while -10 and 16 do not.
  if (!(otherSweptWidth + dx > 0 && dx < sweptWidth && otherSweptHeight + dy > 0 && dy < sweptHeight)) return false;

  auto pathOf = [](const Actor& actor) {
    if (actor.fixedContactPoint_) return PathStep{actor.originX_, actor.originY_, 0.0f, 0.0f, 0.0f};
    const float ddx = actor.x_ - actor.previousX_;
    const float ddy = actor.y_ - actor.previousY_;
    const float length = std::sqrt(ddx * ddx + ddy * ddy);
    // An actor that stands still has no direction; this avoids dividing by zero.
    if (length == 0.0f) return PathStep{actor.previousX_, actor.previousY_, 0.0f, 0.0f, 0.0f};
    return PathStep{actor.previousX_, actor.previousY_, ddx / length, ddy / length, length};
  };
  PathStep p1 = pathOf(*this);
  PathStep p2 = pathOf(*other);
  // About one step per unit of the longer path, rounded: lengths 9.6 and 4 give 10 steps.
  int n = Trunc(std::max(p1.length, p2.length) + 0.5f);
  // The shorter path's steps shrink so that both actors arrive together: with lengths 10 and 5,
  // the second advances 0.5 per step and covers 5 in 10 steps. Equal lengths take the next branch
  // with a factor of 1.
  if (p1.length > p2.length) {
    p2.stepX *= p2.length / p1.length;
    p2.stepY *= p2.length / p1.length;
  } else if (p2.length > 0.0f) {
    p1.stepX *= p1.length / p2.length;
    p1.stepY *= p1.length / p2.length;
  } else {
    n = 0;
  }

  const int w1 = Trunc(collisionBox_.right - collisionBox_.left);
  const int h1 = Trunc(collisionBox_.bottom - collisionBox_.top);
  const int w2 = Trunc(other->collisionBox_.right - other->collisionBox_.left);
  const int h2 = Trunc(other->collisionBox_.bottom - other->collisionBox_.top);
  // Runs to n inclusive, so the start is tested as well as the end; two resting actors get exactly
  // one test.
  for (int i = 0; i <= n; ++i) {
    const int a = xDistance(Trunc(p1.x + collisionBox_.left), Trunc(p2.x + other->collisionBox_.left));
    const int b = yDistance(Trunc(p1.y + collisionBox_.top), Trunc(p2.y + other->collisionBox_.top));
    if (a + w2 > 0 && a < w1 && b + h2 > 0 && b < h1) return true;
    p1.x += p1.stepX;
    p1.y += p1.stepY;
    p2.x += p2.stepX;
    p2.y += p2.stepY;
  }
  return false;
}

int Actor::GetObjectId() const { return spriteInstance_ != nullptr ? spriteInstance_->GetSpriteObjectID() : -1; }
float Actor::GetSpriteX() const { return spriteInstance_ != nullptr ? spriteInstance_->GetX() : 0.0f; }
float Actor::GetSpriteY() const { return spriteInstance_ != nullptr ? spriteInstance_->GetY() : 0.0f; }
KGLevel* Actor::GetLevel() const { return spriteInstance_ != nullptr ? spriteInstance_->GetLevel() : nullptr; }
KGLayer* Actor::GetLayer() const { return spriteInstance_ != nullptr ? spriteInstance_->GetLayer() : nullptr; }
bool Actor::GetHorzFlip() const { return spriteInstance_ != nullptr && spriteInstance_->GetHorzFlip(); }

KGSpriteItemInstance* Actor::GetItemInstance(int itemId) const {
  return spriteInstance_ != nullptr ? spriteInstance_->GetItemInstance(itemId) : nullptr;
}

void Actor::InvalidateState() {
  if (spriteInstance_ != nullptr) spriteInstance_->InvalidateState();
}

void Actor::MovePrimaryItem(float x, float y) { MoveSprite(x, y, false); }

void Actor::MoveSprite(float x, float y, bool relative) {
  if (spriteInstance_ == nullptr || spriteInstance_->GetPrimaryItem() == nullptr) return;
  spriteInstance_->GetPrimaryItem()->Move(x, y, relative);
}

void Actor::RotateSprite(float degrees, bool relative) {
  if (spriteInstance_ == nullptr || spriteInstance_->GetPrimaryItem() == nullptr) return;
  spriteInstance_->GetPrimaryItem()->Rotate(degrees, relative);
}

void Actor::RotateItem(int itemId, float degrees, bool relative) {
  KGSpriteItemInstance* item = GetItemInstance(itemId);
  if (item != nullptr) item->Rotate(degrees, relative);
}

void Actor::SetHorzFlip(bool flip) {
  if (spriteInstance_ == nullptr) return;
  // Mirrors the box around the actor's position, so edges -4 and 10 become -10 and 4. Doing this
  // only on a real change keeps a repeated call with the same value from turning the box back.
  if (flip != spriteInstance_->GetHorzFlip()) {
    collisionBox_ = ActorBox{-collisionBox_.right, collisionBox_.top, -collisionBox_.left, collisionBox_.bottom};
  }
  spriteInstance_->SetHorzFlip(flip);
}

void Actor::ToggleHorzFlip() {
  if (spriteInstance_ != nullptr) spriteInstance_->SetHorzFlip(!spriteInstance_->GetHorzFlip());
}

// Remembers the item even when it is null, so an unknown id clears the selection. The animation
// methods below all go through here, so even a query such as IsAnimRunning changes the current
// item.
KGSpriteItemInstance* Actor::SelectItem(int itemId) {
  currentItem_ = GetItemInstance(itemId);
  return currentItem_;
}

bool Actor::UseAnimSequence(int itemId, int sequenceId) {
  KGSpriteItemInstance* item = SelectItem(itemId);
  return item != nullptr && item->UseSpriteAnimSequence(sequenceId);
}

int Actor::GetAnimSequence(int itemId) {
  KGSpriteItemInstance* item = SelectItem(itemId);
  return item != nullptr ? item->GetCurrentAnimSequenceID() : -1;
}

void Actor::SetAnimSpeed(int itemId, float speed) {
  KGSpriteItemInstance* item = SelectItem(itemId);
  // Speed belongs to the running animation instance, so without a current one the call has no
  // effect.
  if (item != nullptr && item->GetCurrentAnimInstance() != nullptr) item->GetCurrentAnimInstance()->SetSpeed(speed);
}

void Actor::RunAnimSequence(int itemId, int startOffset) {
  KGSpriteItemInstance* item = SelectItem(itemId);
  if (item != nullptr) item->RunAnimSequence(startOffset);
}

void Actor::StopAnimSequence(int itemId) {
  KGSpriteItemInstance* item = SelectItem(itemId);
  if (item != nullptr) item->StopAnimSequence();
}

bool Actor::IsAnimRunning(int itemId) {
  KGSpriteItemInstance* item = SelectItem(itemId);
  return item != nullptr && item->GetCurrentAnimInstance() != nullptr && item->GetCurrentAnimInstance()->IsRunning();
}

// An id already listed belongs to another actor's collider: this actor then
// stays without one rather than step or remove someone else's.
void Actor::AttachCollider() {
  if (collider_ != nullptr || collisionManager_ == nullptr || collisionManager_->FindIndex(colliderId_) >= 0) return;
  auto* collider = new (std::nothrow) KTileCollider(colliderId_, KTileCollisionFunc(this, &Actor::NotifyTileCollision));
  if (collider == nullptr) return;
  collider->SetEngine(engine_);
  // An actor without a sprite has no level or layer to bind to, so its collider is added unbound.
  if (spriteInstance_ != nullptr) {
    collider->Bind(0, static_cast<int>(spriteInstance_->GetLevelID()), static_cast<int>(spriteInstance_->GetLayerID()));
  }
  // Starts with length 0; MoveWithCollision sets the real angle and length before each move.
  collider->AddMotion(KTileMotion(kOwnMotionId, 0.0, 0.0));
  collisionManager_->Add(collider);
  collider_ = collider;
}

// Velocities and fall rate are distances per millisecond: 0.25 over 16 ms moves 4. False means
// either that no tile was hit or that the actor has no collider, in which case its position is
// unchanged.
bool Actor::MoveWithCollision(float velocityX, float velocityY, float fallRate, int ms) {
  if (!usesTileCollision_) return false;
  AttachCollider();
  if (collider_ == nullptr) return false;
  const float t = static_cast<float>(ms);
  const float dx = t * velocityX;
  const float dy = t * velocityY;
  const float angle = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::atan2(dy, dx);
  // Cleared before the manager runs, because OnTileCollision sets it during the updates and it is
  // the result at the end.
  hit_ = false;
  previousX_ = x_;
  previousY_ = y_;
  const KTileCollisionBox box = MakeCollisionBox();
  // The collider works with the box's centre, the actor with its own point. The offset between
  // them is kept for the way back: edges -32 and 0 put the centre 16 above, so a final centre at
  // 84 gives y 100.
  const double offsetX = box.cx - x_;
  const double offsetY = box.cy - y_;
  collider_->SetBox(box);
  // Falling is a motion of its own, straight down since y grows downward, apart from the actor's
  // own velocity.
  collider_->SetMotion(KTileCollider::kFallMotionId,
                       KTileMotion(KTileCollider::kFallMotionId, std::numbers::pi / 2, t * fallRate));
  collider_->SetMotion(kOwnMotionId, KTileMotion(kOwnMotionId, angle, std::sqrt(dx * dx + dy * dy)));
  bool more = true;
  // The manager may need several updates for one move; the hooks surround each of them, so they
  // can run more than once per call.
  while (more) {
    BeforeMove();
    more = collisionManager_->Update(colliderId_);
    AfterMove();
  }
  const KTileCollisionBox moved = collider_->GetBox();
  x_ = static_cast<float>(moved.cx - offsetX);
  y_ = static_cast<float>(moved.cy - offsetY);
  // Carried into the next move through MakeCollisionBox.
  onGround_ = moved.onGround;
  MovePrimaryItem(x_, y_);
  SetSweptBox(previousX_, previousY_, x_, y_);
  return hit_;
}

// Works only once the first MoveWithCollision has attached a collider; the mode is not stored for
// later.
void Actor::SetTileCollisionMode(int mode) {
  if (collider_ != nullptr) collider_->SetCollisionMode(mode);
}
