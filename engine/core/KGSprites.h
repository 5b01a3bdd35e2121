// Sprite images, sprite definitions and the sprite-instance manager as the
// engine holds them: it creates the first two itself, the back end the third.
#pragma once

#include <cstdint>

#include "engine/templates/KGeometry.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngine;

// One image: a rectangle of a sprite sheet with the origin it is placed by.
class KGSprite {
 public:
  KGSprite(KGraphicsEngine* engine, int id) : engine_(engine), id_(id) {}
  virtual ~KGSprite() = default;

  KGSprite(const KGSprite&) = delete;
  KGSprite& operator=(const KGSprite&) = delete;

  // The sheet position is the back end's; the origin must lie inside.
  virtual bool Init(int surfaceId, int x, int y, int width, int height, int originX, int originY);

  int GetID() const { return id_; }
  int GetIndex() const { return index_; }
  void SetIndex(int index) { index_ = index; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetOriginX() const { return originX_; }
  int GetOriginY() const { return originY_; }

 protected:
  KGraphicsEngine* engine_;

 private:
  int id_;
  int index_ = -1;
  int width_ = 0;
  int height_ = 0;
  int originX_ = 0;
  int originY_ = 0;
};

class KGSprites {
 public:
  explicit KGSprites(KGraphicsEngine* engine);
  ~KGSprites();

  KGSprites(const KGSprites&) = delete;
  KGSprites& operator=(const KGSprites&) = delete;

  // Takes ownership; false (not taken) when the id is already held.
  bool AddSprite(KGSprite* sprite);
  KGSprite* Get(int id);
  int GetIndexOf(int id);
  KGSprite* GetIndex(int index) { return sprites_->Get(index); }
  int GetNumSprites() const { return sprites_->NumItems(); }
  void Clear() { sprites_->Clear(); }

  bool IsDirty() const { return dirty_; }
  void Updated() { dirty_ = false; }

 private:
  KGraphicsEngine* engine_;
  KTVectorP<KGSprite*>* sprites_;
  bool dirty_ = false;
};

// How a frame moves one child item while it is shown.
class KGChildSOICoord : public KTItemBaseClass {
 public:
  KGChildSOICoord() = default;
  KGChildSOICoord(int child, KGPointInt offset) : childId(child), adjustment(offset) {}
  KGChildSOICoord(const KGChildSOICoord&) = default;
  KGChildSOICoord& operator=(const KGChildSOICoord&) = default;

  int childId = -1;
  KGPointInt adjustment;
};

class KGSpriteAnimFrame {
 public:
  KGSpriteAnimFrame(int spriteId, int duration, KGSprite* sprite)
      : spriteId_(spriteId), duration_(duration), sprite_(sprite) {}
  ~KGSpriteAnimFrame() { delete adjustments_; }

  KGSpriteAnimFrame(const KGSpriteAnimFrame&) = delete;
  KGSpriteAnimFrame& operator=(const KGSpriteAnimFrame&) = delete;

  int GetSpriteID() const { return spriteId_; }
  int GetDuration() const { return duration_; }
  KGSprite* GetSprite() const { return sprite_; }
  void SetChildSOICoordAdj(int childId, KGPointInt adjustment);
  // (0, 0) when the child has none.
  KGPointInt GetChildSOICoordAdj(int childId) const;

 private:
  int spriteId_;
  int duration_;
  KGSprite* sprite_;
  KTVector<KGChildSOICoord>* adjustments_ = nullptr;
};

enum KGSpriteAnimSequenceType : std::int32_t { KGSpriteAnimLoop = 0, KGSpriteAnimOnce = 1 };

class KGSpriteAnimSequence {
 public:
  // Selects the default frame in SetAnimFrameChildCoordAdj.
  static constexpr int DefaultFrame = 0x7FFFFFFF;

  KGSpriteAnimSequence(int id, KGSpriteAnimSequenceType type, KGraphicsEngine* engine)
      : engine_(engine), id_(id), type_(type) {}
  ~KGSpriteAnimSequence();

  KGSpriteAnimSequence(const KGSpriteAnimSequence&) = delete;
  KGSpriteAnimSequence& operator=(const KGSpriteAnimSequence&) = delete;

  int GetSequenceID() const { return id_; }
  KGSpriteAnimSequenceType GetType() const { return type_; }
  bool SetDefaultSprite(int spriteId);
  KGSpriteAnimFrame* GetDefaultSpriteFrame() const { return defaultFrame_; }
  int GetDefaultSpriteID() const { return defaultFrame_ != nullptr ? defaultFrame_->GetSpriteID() : -1; }
  KGSprite* GetDefaultSprite() const { return defaultFrame_ != nullptr ? defaultFrame_->GetSprite() : nullptr; }
  // Durations are stored as given.
  bool AppendAnimFrame(int spriteId, int duration);
  int GetNumAnimFrames() const { return frames_ != nullptr ? frames_->NumItems() : 0; }
  bool HasFrameVector() const { return frames_ != nullptr; }
  // Without any appended frame: the default frame, whatever the index.
  KGSpriteAnimFrame* GetAnimFrame(int index) const;
  int GetSequenceLength() const;
  bool SetAnimFrameChildCoordAdj(int frameIndex, int childId, KGPointInt adjustment);

 private:
  KGSprite* FindSprite(int spriteId) const;

  KGraphicsEngine* engine_;
  int id_;
  KGSpriteAnimFrame* defaultFrame_ = nullptr;
  KGSpriteAnimSequenceType type_;
  KTVectorP<KGSpriteAnimFrame*>* frames_ = nullptr;
};

// One part of a sprite definition, placed relative to its parent.
class KGSpriteObjectItem {
 public:
  KGSpriteObjectItem(KGraphicsEngine* engine, int id, int zOrder);
  virtual ~KGSpriteObjectItem();

  KGSpriteObjectItem(const KGSpriteObjectItem&) = delete;
  KGSpriteObjectItem& operator=(const KGSpriteObjectItem&) = delete;

  int GetID() const { return id_; }
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  float GetAngle() const { return angle_; }
  float GetRadians() const { return radians_; }
  float GetScaleX() const { return scaleX_; }
  float GetScaleY() const { return scaleY_; }
  bool GetHorzFlip() const { return horzFlip_; }
  int GetZOrder() const { return zOrder_; }
  void SetCoord(int x, int y) {
    x_ = x;
    y_ = y;
  }
  void SetAngle(float degrees);
  void SetScale(float x, float y) {
    scaleX_ = x;
    scaleY_ = y;
  }
  void SetHorzFlip(bool flip) { horzFlip_ = flip; }
  // Depth first, this item included; null when absent.
  KGSpriteObjectItem* FindChild(int id);
  KGSpriteAnimSequence* GetSpriteAnimSequence(int id);
  KGSpriteAnimSequence* CreateSpriteAnimSequence(int id, int defaultSpriteId, KGSpriteAnimSequenceType type);
  void SetAnimSequenceChildPos(int sequenceId, int frameIndex, int childId, int x, int y);
  int GetNumSequences() const { return sequences_->NumItems(); }
  KGSpriteAnimSequence* GetSequenceByIndex(int index) { return sequences_->Get(index); }
  int GetNumChildren() const { return children_->NumItems(); }
  KGSpriteObjectItem* GetChild(int index) { return children_->Get(index); }

  static int SortByZOrder(void* a, void* b);

 protected:
  friend class KGSpriteObject;
  bool AddChild(KGSpriteObjectItem* child);

 private:
  KGraphicsEngine* engine_;
  int id_;
  int x_ = 0;
  int y_ = 0;
  float angle_ = 0.0f;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  bool horzFlip_ = false;
  int zOrder_;
  KTVectorP<KGSpriteAnimSequence*>* sequences_;
  KTVectorP<KGSpriteObjectItem*>* children_;
  float radians_ = 0.0f;
};

// A sprite definition: a tree of items, listed by z-order, highest first.
class KGSpriteObject {
 public:
  // The parent id of the root item.
  static constexpr int NoParent = 0x7FFFFFFF;

  KGSpriteObject(KGraphicsEngine* engine, int id, int zOrder);
  virtual ~KGSpriteObject();

  KGSpriteObject(const KGSpriteObject&) = delete;
  KGSpriteObject& operator=(const KGSpriteObject&) = delete;

 protected:
  virtual KGSpriteObjectItem* CreateSpriteObjectItem(int itemId, int zOrder);
  KGSpriteObjectItem* NewSpriteObjectItem(int itemId, int zOrder);

 public:
  // Null for a second root, an unknown parent or an item id already used.
  KGSpriteObjectItem* NewSpriteObjectItem(int parentId, int itemId, int zOrder);
  KGSpriteObjectItem* GetItem(int itemId);
  int GetID() const { return id_; }
  int GetZOrder() const { return zOrder_; }
  KGSpriteObjectItem* GetPrimaryItem() const { return primaryItem_; }
  KTVectorP<KGSpriteObjectItem*>* GetZOrderList() const { return zOrderList_; }

  static int SortByID(void* a, void* b);

 protected:
  KGraphicsEngine* engine_;

 private:
  int id_;
  int zOrder_;
  KGSpriteObjectItem* primaryItem_ = nullptr;
  KTVectorP<KGSpriteObjectItem*>* zOrderList_;
};

class KGSpriteObjects {
 public:
  explicit KGSpriteObjects(KGraphicsEngine* engine);
  virtual ~KGSpriteObjects();

  KGSpriteObjects(const KGSpriteObjects&) = delete;
  KGSpriteObjects& operator=(const KGSpriteObjects&) = delete;

 protected:
  virtual KGSpriteObject* CreateSpriteObject(int id, int zOrder);

 public:
  // Null when the id is taken.
  KGSpriteObject* NewSpriteObject(int id, int zOrder);
  KGSpriteObject* Get(int id);
  bool Remove(int id);
  int GetNumSpriteObjects() const { return objects_->NumItems(); }
  KGSpriteObject* GetByIndex(int index) { return objects_->Get(index); }
  void Clear() { objects_->Clear(); }

 protected:
  KGraphicsEngine* engine_;
  KTVectorP<KGSpriteObject*>* objects_;
};
