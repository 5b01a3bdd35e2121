// Sprite images, sprite definitions and the sprite-instance manager as the
// engine holds them: it creates the first two itself, the back end the third.
#pragma once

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
  int GetNumSprites() const { return sprites_->NumItems(); }
  void Clear() { sprites_->Clear(); }

  bool IsDirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }

 private:
  KGraphicsEngine* engine_;
  KTVectorP<KGSprite*>* sprites_;
  bool dirty_ = false;
};

// A sprite definition; its part tree belongs to the sprite model.
class KGSpriteObject {
 public:
  KGSpriteObject(KGraphicsEngine* engine, int id, int zOrder) : engine_(engine), id_(id), zOrder_(zOrder) {}
  virtual ~KGSpriteObject() = default;

  KGSpriteObject(const KGSpriteObject&) = delete;
  KGSpriteObject& operator=(const KGSpriteObject&) = delete;

  int GetID() const { return id_; }
  int GetZOrder() const { return zOrder_; }

 protected:
  KGraphicsEngine* engine_;

 private:
  int id_;
  int zOrder_;
};

class KGSpriteObjects {
 public:
  explicit KGSpriteObjects(KGraphicsEngine* engine);
  virtual ~KGSpriteObjects();

  KGSpriteObjects(const KGSpriteObjects&) = delete;
  KGSpriteObjects& operator=(const KGSpriteObjects&) = delete;

  void Clear() { objects_->Clear(); }

 protected:
  KGraphicsEngine* engine_;
  KTVectorP<KGSpriteObject*>* objects_;
};

// Keeps the placed sprite instances, one list per sprite definition.
class KGSpriteInstances {
 public:
  explicit KGSpriteInstances(KGraphicsEngine* engine) : engine_(engine) {}
  virtual ~KGSpriteInstances() = default;

  KGSpriteInstances(const KGSpriteInstances&) = delete;
  KGSpriteInstances& operator=(const KGSpriteInstances&) = delete;

  // Advances every instance's animation and saves its items' states.
  virtual void Update() = 0;
  virtual void Clear() = 0;

 protected:
  KGraphicsEngine* engine_;
};
