// Placed sprites: the instance manager and its per-definition lists, the
// instances, their drawable item instances with the two screen states drawing
// interpolates between, and the animation playback of every item.
#pragma once

#include <cstdint>

#include "engine/core/KGBaseObject.h"
#include "engine/core/KGSprites.h"
#include "engine/templates/KGeometry.h"
#include "engine/templates/KTLinkedP.h"
#include "engine/templates/KTVectorP.h"

class KGLevel;
class KGLayer;
class KGSpriteInstance;
class KGSpriteInstanceList;
class KGSpriteInstances;

enum KGSpriteAnimSequenceDirection : std::int32_t { KGSpriteAnimForward = 0, KGSpriteAnimBackward = 1 };

// Plays one sequence against the engine's clock.
class KGSpriteAnimInstance {
 public:
  KGSpriteAnimInstance(KGraphicsEngine* engine, KGSpriteAnimSequence* sequence);
  virtual ~KGSpriteAnimInstance() = default;

  KGSpriteAnimInstance(const KGSpriteAnimInstance&) = delete;
  KGSpriteAnimInstance& operator=(const KGSpriteAnimInstance&) = delete;

  // Copies the playback position of an instance of the same sequence.
  virtual void Duplicate(const KGSpriteAnimInstance& other);

  int GetSequenceID() const { return sequence_->GetSequenceID(); }
  bool IsRunning() const { return running_; }
  // As if started offset milliseconds ago; nothing while running.
  void Run(int offset);
  void Stop();
  void Update();
  void SetDirection(KGSpriteAnimSequenceDirection direction) { direction_ = direction; }
  // A speed of 0 or less (or not a number) is refused: no frame would ever end.
  void SetSpeed(float speed);
  float GetSpeed() const { return 1.0f / timeScale_; }
  int GetSequenceLength() const;
  int GetCurrentSpriteID() const { return currentFrame_ != nullptr ? currentFrame_->GetSpriteID() : -1; }
  KGSprite* GetCurrentSprite() const { return currentFrame_ != nullptr ? currentFrame_->GetSprite() : nullptr; }
  KGSprite* GetDefaultSprite() const { return sequence_->GetDefaultSprite(); }
  KGPointInt GetCurrentCoordAdj(int childItemId) const;
  // Unscaled milliseconds from the start of the sequence.
  int GetCurrentTimeOffset() const;
  int GetFrameIndex() const { return frameIndex_; }
  int GetTimeInFrame() const { return timeInFrame_; }

 private:
  bool Forward() const { return direction_ == KGSpriteAnimForward; }
  // The frame's duration under the speed, never below 1 ms.
  int ScaledDuration(const KGSpriteAnimFrame* frame) const;
  // False when a play-once sequence ended.
  bool StepToNextFrame();
  KGSpriteAnimFrame* FrameAtIndexOrDefault() const;

  KGraphicsEngine* engine_;
  KGSpriteAnimSequence* sequence_;
  KGSpriteAnimSequenceDirection direction_ = KGSpriteAnimForward;
  std::uint32_t lastUpdateTime_ = 0;
  bool running_ = false;
  KGSpriteAnimFrame* currentFrame_;
  int frameIndex_ = 0;
  int timeInFrame_ = 0;
  float timeScale_ = 1.0f;
};

// The screen state of one item: where and how its sprite is drawn.
class KGSpriteItemState : public KGStateBase {
 public:
  KGSpriteItemState() = default;
  KGSpriteItemState(const KGSpriteItemState&) = default;
  KGSpriteItemState& operator=(const KGSpriteItemState&) = default;
  ~KGSpriteItemState() = default;

  // Continuous values blend; item, sprite and flip switch above 0.5.
  void InterpolateState(KGStateBase* from, KGStateBase* to, float t) override;

  KGSprite* GetSSSprite() const { return sprite; }
  float GetSSLX() const { return x; }
  float GetSSLY() const { return y; }
  float GetSSModRadians() const { return radians; }
  float GetSSScaleX() const { return scaleX; }
  float GetSSScaleY() const { return scaleY; }
  bool GetSSHorzFlip() const { return horzFlip; }
  std::uint8_t GetSSAlphaValue() const { return alpha; }
  const KRect* GetSSBoundingBox() const { return &boundingBox; }

  void Move(float dx, float dy);
  // The turned, scaled and flipped image rectangle relative to (x, y),
  // always holding the anchor; unchanged without a sprite.
  void ComputeBoundingBox();

 protected:
  KGSpriteObjectItem* item = nullptr;
  KGSprite* sprite = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float radians = 0.0f;
  float scaleX = 0.0f;
  float scaleY = 0.0f;
  bool horzFlip = false;
  std::uint8_t alpha = 0;
  KRect boundingBox;

  friend class KGSpriteInstance;
  friend class KGSpriteItemInstance;
};

// One drawable part of a sprite instance, bound into a layer's draw lists.
class KGSpriteItemInstance : public KGBaseObject, public KGSpriteItemState {
 public:
  // The interpolated state of the item being drawn, for the back ends' Draw.
  static KGSpriteItemState CurState;

  KGSpriteItemInstance(KGraphicsEngine* engine, KGSpriteObjectItem* item, KGSpriteInstance* owner);
  ~KGSpriteItemInstance() override;

  int GetZOrder2() override { return itemZOrder_; }
  int GetZOrder3() override;
  // Leaves the draw list and forgets the binding; the owner keeps the item.
  void Delete() override;
  bool Draw() override;
  virtual void Duplicate(KGSpriteItemInstance* other, float dx, float dy);

  KGSpriteInstance* GetOwner() const { return owner_; }
  int GetID() const { return item != nullptr ? item->GetID() : -1; }
  KGSpriteObjectItem* GetItem() const { return item; }
  float GetX(bool local) const { return local ? localX_ : x; }
  float GetY(bool local) const { return local ? localY_ : y; }
  float GetAngle(bool local) const;
  float GetRadians(bool local) const;
  float GetScaleX() const { return item->GetScaleX() * scaleX; }
  float GetScaleY() const { return item->GetScaleY() * scaleY; }
  bool GetHorzFlip() const { return item->GetHorzFlip() != horzFlip; }
  KGSprite* GetSprite() const { return sprite; }
  int GetSpriteID() const { return sprite != nullptr ? sprite->GetID() : -1; }
  std::uint8_t GetAlpha() const { return alpha; }
  KRect GetBoundingBox() const { return boundingBox; }
  const KGSpriteItemState& GetPreviousState() const { return previous_; }
  bool IsStateValid() const { return stateValid_; }

  void Move(float dx, float dy, bool relative);
  void Rotate(float angle, bool relative);
  // Ignored when either resulting scale is 0 or less.
  void Scale(float sx, float sy, bool relative);
  void SetHorzFlip(bool flip, bool children);
  void Flip(bool children);
  void SetAlpha(std::uint8_t value) { alpha = value; }
  void AddChild(KGSpriteItemInstance* child) { children_->Add(child); }
  int GetNumChildren() const { return children_->NumItems(); }
  KGSpriteItemInstance* GetChild(int index) { return children_->Get(index); }
  void InvalidateState() { stateValid_ = false; }

  // Cleared at the first draw after the duration ran out.
  void SetCustom(std::uint32_t state, std::uint32_t duration);
  std::uint32_t GetCustomState() const { return customState_; }
  std::uint32_t GetCustomTime() const { return customStart_; }
  float GetCustomTimeNormalized() const;

  static int SortByID(void* a, void* b);
  void SetSortState(bool bySprite);

  // The fixed update step: snapshot, then advance the animation.
  void Update();

  KGSpriteAnimInstance* GetSpriteAnimInstance(int sequenceId);
  int GetCurrentAnimSequenceID() const;
  KGSpriteAnimInstance* GetCurrentAnimInstance() const { return currentAnim_; }
  bool UseSpriteAnimSequence(int sequenceId);
  void RunAnimSequence(int offset);
  void StopAnimSequence();
  void UpdateAnimSequence();
  void SetAnimSequenceDirection(KGSpriteAnimSequenceDirection direction);

 protected:
  friend class KGSpriteInstance;
  // The offset from the parent's origin before the parent's turn and flip.
  KGPointReal GetAdjCoord(KGSpriteItemInstance* parent) const;
  bool AddAnimation(KGSpriteAnimSequence* sequence);
  // Shows the current animation's frame; a change refiles the draw entry.
  void ShowCurrentFrame();

 private:
  KGSpriteInstance* owner_;
  float localX_ = 0.0f;
  float localY_ = 0.0f;
  float localAngle_ = 0.0f;
  KGSpriteItemState previous_;
  bool stateValid_ = false;
  std::uint32_t customState_ = 0;
  std::uint32_t customStart_ = 0;
  std::uint32_t customDuration_ = 0;
  int itemZOrder_;
  bool sortBySprite_ = true;
  KTVectorP<KGSpriteItemInstance*>* children_;
  KTVectorP<KGSpriteAnimInstance*>* animations_;
  KGSpriteAnimInstance* currentAnim_ = nullptr;
  float localRadians_ = 0.0f;
};

// One placed copy of a sprite definition; only its item instances are drawn.
class KGSpriteInstance : public KGBaseObject {
 public:
  using ItemInstances = KTVectorP<KGSpriteItemInstance*>;

  // A search key: no engine, no definition, no items.
  explicit KGSpriteInstance(int instanceId);
  KGSpriteInstance(KGraphicsEngine* engine, int instanceId, int spriteObjectId);
  ~KGSpriteInstance() override;

  void SetDrawOnTop(bool drawOnTop) override;
  // Stops at the shorter item list should the two differ.
  virtual void DuplicateSpriteData(KGSpriteInstance* other, float x, float y);

  KGSpriteObject* GetSpriteObject() const { return spriteObject_; }
  int GetSpriteObjectID() const { return spriteObject_ != nullptr ? spriteObject_->GetID() : -1; }
  ItemInstances* GetZOrderList() const { return items_; }
  KGSpriteItemInstance* GetPrimaryItem() const { return primary_; }
  KGSpriteItemInstance* GetItemInstance(int itemId);
  bool GetHorzFlip() const { return horzFlip_; }
  int GetUserInt() const { return userInt_; }
  void SetUserInt(int value) { userInt_ = value; }
  float GetX() const { return primary_ != nullptr ? primary_->GetX(true) : 0.0f; }
  float GetY() const { return primary_ != nullptr ? primary_->GetY(true) : 0.0f; }
  float GetAngle() const { return primary_ != nullptr ? primary_->GetAngle(true) : 0.0f; }
  KGPointReal GetRootPosition() const { return KGPointReal(rootX_, rootY_); }
  void SetHorzFlip(bool flip);
  void SetAlpha(std::uint8_t alpha);
  void InvalidateState();
  void ComputeAllItemCoords() { ComputeItemCoord(nullptr, primary_); }
  void Update();
  // Record where the instance is placed; the items are not rebound.
  void SetLevel(int levelId);
  void SetLayer(int layerIndex);
  KRect GetBoundingBox() const { return boundingBox_; }
  KGSpriteInstanceList* GetInstanceList() const { return list_; }

  static bool CompareByID(void* a, void* b);

 protected:
  friend class KGSpriteInstanceList;
  friend class KGSpriteItemInstance;
  virtual KGSpriteItemInstance* CreateSpriteItemInstance(KGSpriteObjectItem* item);
  void BuildItemInstances();
  void ComputeItemCoord(KGSpriteItemInstance* parent, KGSpriteItemInstance* item);
  // An item left the draw lists of the level or layer the instance names.
  void ForgetPlacement(KGLevel* level, KGLayer* layer);

 private:
  void AbandonItemInstances();
  void LinkItemTree();
  void WidenBoundingBox(const KGSpriteItemInstance& item);

  KGSpriteObject* spriteObject_ = nullptr;
  ItemInstances* items_ = nullptr;
  KGSpriteItemInstance* primary_ = nullptr;
  bool horzFlip_ = false;
  int userInt_ = 0;
  KRect boundingBox_;
  double rootX_ = 0.0;
  double rootY_ = 0.0;
  KGSpriteInstanceList* list_ = nullptr;
};

// The instances of one sprite definition; owns them.
class KGSpriteInstanceList {
 public:
  using Instances = KTLinkedP<KGBaseObject*>;

  KGSpriteInstanceList(KGSpriteInstances* manager, int listId);
  virtual ~KGSpriteInstanceList();

  KGSpriteInstanceList(const KGSpriteInstanceList&) = delete;
  KGSpriteInstanceList& operator=(const KGSpriteInstanceList&) = delete;

  KGSpriteInstance* NewSpriteInstance();
  KGSpriteInstance* Get(int instanceId);
  KGSpriteInstance* GetByIndex(int index) { return static_cast<KGSpriteInstance*>(instances_->Get(index)); }
  int GetNumSpriteInstances() const { return instances_->count; }
  bool Remove(KGSpriteInstance* instance);
  bool Remove(int instanceId);
  void Update();
  int GetID() const { return id_; }
  KGSpriteInstances* GetManager() const { return manager_; }

 private:
  KGSpriteInstances* manager_;
  Instances* instances_;
  int id_;
};

// Keeps the placed sprite instances, one list per sprite definition. Each back
// end overrides the factory.
class KGSpriteInstances {
 public:
  explicit KGSpriteInstances(KGraphicsEngine* engine);
  virtual ~KGSpriteInstances();

  KGSpriteInstances(const KGSpriteInstances&) = delete;
  KGSpriteInstances& operator=(const KGSpriteInstances&) = delete;

 protected:
  friend class KGSpriteInstanceList;
  virtual KGSpriteInstance* CreateSpriteInstance(int instanceId, int spriteObjectId);

 public:
  KGSpriteInstance* NewSpriteInstance(int spriteObjectId);
  KGSpriteInstance* Get(int instanceId);
  KGSpriteInstance* Get(int listId, int instanceId);
  KGSpriteInstance* GetByIndex(int listId, int index);
  int GetNumSpriteInstances(int listId);
  // Through the list the instance was filed in; an emptied list goes too.
  bool Remove(KGSpriteInstance* instance);
  bool Remove(int instanceId);
  bool Remove(int listId, int instanceId);
  int GetNumLists() const { return lists_->count; }
  // Advances every instance's animation and saves its items' states.
  void Update();
  void Clear() { lists_->Clear(); }

  KGraphicsEngine* GetEngine() const { return engine_; }

 protected:
  KGSpriteInstanceList* FindList(int listId);

  KGraphicsEngine* engine_;
  KTLinkedP<KGSpriteInstanceList*>* lists_;

 private:
  // Ids are shared by every engine and never reused.
  static int nextInstanceId_;
};
