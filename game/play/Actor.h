// The base of every moving or animated object of play and of the screens
// that show game characters: one engine sprite instance made from an object
// template, a position in level pixels, a collision box and a swept box for
// contact tests between actors, and on demand a tile collider through which
// the actor moves against the tile map.
#pragma once

#include "game/play/TileCollision.h"

class KGraphicsEngine;
class KGSpriteInstance;
class KGSpriteItemInstance;
class KGLevel;
class KGLayer;

// Left, top, right, bottom: relative to the position for the collision box,
// absolute for the swept box.
struct ActorBox {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

class Actor {
 public:
  // The motion id of the actor's own displacement in its collider.
  static constexpr int kOwnMotionId = 0;

  static void SetServices(KGraphicsEngine* engine, KTileCollisionManager* manager);

  // Layer -1 is the level's primary layer.
  Actor(int objectId, int levelId, int layer);
  Actor(const Actor&) = delete;
  Actor& operator=(const Actor&) = delete;

  virtual void BeforeMove() {}
  virtual void AfterMove() {}
  virtual void OnTileCollision(KTileCollisionInfo* info);
  virtual ~Actor();

  float GetX() const { return x_; }
  float GetY() const { return y_; }
  void SetPosition(float x, float y);
  void SetOrigin(float x, float y);
  float GetOriginX() const { return originX_; }
  float GetOriginY() const { return originY_; }
  float GetHeading() const { return heading_; }
  float GetSpeed() const { return speed_; }
  void SetHeading(float heading) { heading_ = heading; }
  void SetSpeed(float speed) { speed_ = speed; }
  void SetCollisionBox(double left, double top, double right, double bottom);
  const ActorBox& GetCollisionBox() const { return collisionBox_; }
  const ActorBox& GetSweptBox() const { return sweptBox_; }
  void SetSweptBox(float x0, float y0, float x1, float y1);
  void UpdateSweptBox();
  bool TestContact(Actor* other);
  // The record the collider gets before a move.
  KTileCollisionBox MakeCollisionBox() const;
  bool IsOnGround() const { return onGround_; }
  int GetColliderId() const { return colliderId_; }

  KGSpriteInstance* GetSpriteInstance() const { return spriteInstance_; }
  int GetObjectId() const;
  float GetSpriteX() const;
  float GetSpriteY() const;
  KGLevel* GetLevel() const;
  KGLayer* GetLayer() const;
  bool GetHorzFlip() const;
  KGSpriteItemInstance* GetItemInstance(int itemId) const;
  void InvalidateState();
  void MoveSprite(float x, float y, bool relative);
  void RotateSprite(float degrees, bool relative);
  void RotateItem(int itemId, float degrees, bool relative);
  void SetHorzFlip(bool flip);
  void ToggleHorzFlip();

  bool UseAnimSequence(int itemId, int sequenceId);
  int GetAnimSequence(int itemId);
  void SetAnimSpeed(int itemId, float speed);
  void RunAnimSequence(int itemId, int startOffset);
  void StopAnimSequence(int itemId);
  bool IsAnimRunning(int itemId);

  void AttachCollider();
  bool MoveWithCollision(float velocityX, float velocityY, float fallRate, int ms);
  void SetTileCollisionMode(int mode);
  void NotifyTileCollision(KTileCollisionInfo* info) { OnTileCollision(info); }

 protected:
  static KGraphicsEngine* engine_;
  static KTileCollisionManager* collisionManager_;

  // Makes the item current; null when the sprite instance lacks it.
  KGSpriteItemInstance* SelectItem(int itemId);
  void MovePrimaryItem(float x, float y);

  float originX_ = 0.0f;
  float originY_ = 0.0f;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float previousX_ = 0.0f;
  float previousY_ = 0.0f;
  ActorBox collisionBox_;
  ActorBox sweptBox_;
  float heading_ = 0.0f;
  float speed_ = 0.0f;
  int instanceId_ = 0;
  bool usesTileCollision_ = false;
  bool fixedContactPoint_ = false;
  KTileCollider* collider_ = nullptr;
  int colliderId_ = 0;
  bool onGround_ = false;
  bool hit_ = false;
  KGSpriteInstance* spriteInstance_ = nullptr;
  KGSpriteItemInstance* currentItem_ = nullptr;

 private:
  // Ids for actors without a sprite instance: negative, never an instance's.
  static int nextSpritelessId_;
};
