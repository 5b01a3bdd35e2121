// Pixel-exact movement of actor boxes through the tile map of a level layer:
// each moving actor owns one collider, kept by id in the manager, that adds
// up named motions into one move and carries it out in unit steps of at most
// a pixel, reporting blocks and the cells it overlaps back to the actor.
#pragma once

#include <cstdint>

#include "engine/templates/KFunc.h"
#include "engine/templates/KTVector.h"
#include "engine/templates/KTVectorP.h"

class KGraphicsEngine;
class KGViewPort;
class KGLevel;
class KGLayer;
class KGTileSet;
class KTileCollider;

struct KTileCollisionBox {
  double cx = 0.0;
  double cy = 0.0;
  int w = 0;  // even
  int h = 0;  // even
  double hw = 0.0;
  double hh = 0.0;
  bool onGround = false;
};

class KTileMotion : public KTItemBaseClass {
 public:
  KTileMotion() = default;
  KTileMotion(int motionId, double motionAngle, double motionMagnitude)
      : id(motionId), angle(motionAngle), magnitude(motionMagnitude) {}
  KTileMotion(const KTileMotion&) = default;
  KTileMotion& operator=(const KTileMotion& other) {
    id = other.id;
    angle = other.angle;
    magnitude = other.magnitude;
    return *this;
  }

  int id = -1;
  double angle = 0.0;      // radians, 0 = +x, pi/2 = down
  double magnitude = 0.0;  // pixels for the coming move
};

struct KTileCollisionInfo {
  KTileCollider* collider = nullptr;
  int axis = 0;  // 0 blocked in x, 1 blocked in y
  double xstep = 0.0;
  double ystep = 0.0;
  bool reversedAtLedge = false;
};

struct KTileContactInfo {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
  double share = 0.0;  // this unit step's length / the move's path length
  int column = 0;
  int row = 0;
  std::uint16_t tileId = 0;
  std::uint16_t settings = 0;
};

using KTileCollisionFunc = KFunc<void, KArgList<KTileCollisionInfo*, KNullArg>>;
// Answers an extra speed (x, y) for the cell, or null.
using KTileContactFunc = KFunc<double*, KArgList<KTileContactInfo*, KNullArg>>;

class KTileCollider {
 public:
  // The collider's own motion, the actor's fall.
  static constexpr int kFallMotionId = 0x7FFFFFFF;

  KTileCollider(int id, const KTileCollisionFunc& collisionDelegate);
  ~KTileCollider();
  KTileCollider(const KTileCollider&) = delete;
  KTileCollider& operator=(const KTileCollider&) = delete;

  int GetID() const { return id_; }
  void SetEngine(KGraphicsEngine* engine) { engine_ = engine; }
  void Bind(int viewPortId, int levelId, int layerId);
  void RefreshMetrics();
  void SetBox(const KTileCollisionBox& box);
  KTileCollisionBox GetBox() const { return box_; }
  bool AddMotion(const KTileMotion& motion);
  bool SetMotion(int id, const KTileMotion& motion);
  int FindMotion(int id);
  void SetStepX(double xStep);
  void SetCollisionMode(int mode) { collisionMode_ = mode; }
  void SetReverseAtLedges(bool reverse) { reverseAtLedges_ = reverse; }
  void SetContactCallback(const KTileContactFunc& contactDelegate) { contactDelegate_ = contactDelegate; }
  void SetTileSolidityFlag(int firstId, int lastId, int value);
  // One unit step; false when the move is over.
  bool Step();

 private:
  struct MotionWork {
    bool active = false;
    double x = 0.0;
    double y = 0.0;
  };
  bool IsBound() const;
  bool SetUpMove();
  void FinishWithoutMove();
  void MoveUnit(double sx, double sy);
  void ProbeGround(double sy);
  void ApplyLedgeRule(double sx);
  double SweepX(double dx);
  double SweepY(double dy, bool* blocked);
  void ScanContacts();
  void ApplyContactDisplacement(double ddx, double ddy);
  bool TestCellX(int column, int row, int px, int yFrom, int yTo, bool lastRow);
  bool TestCellY(int column, int row, int py, int xFrom, int xTo, int edgeFlags);
  std::uint32_t CellAt(int column, int row) const;
  std::uint8_t SolidityOf(std::uint32_t cell) const;
  void ReportBlock(int axis);

  KGraphicsEngine* engine_ = nullptr;
  int id_;
  KTileCollisionBox box_;
  KTVector<KTileMotion>* motions_;
  KTVectorP<MotionWork*>* work_;
  KTileCollisionFunc collisionDelegate_;
  KTileContactFunc contactDelegate_;
  bool moveInProgress_ = false;
  KGViewPort* viewPort_ = nullptr;
  KGLevel* level_ = nullptr;
  KGLayer* layer_ = nullptr;
  KGTileSet* tileSet_ = nullptr;
  unsigned int* tileMap_ = nullptr;
  int layerWidth_ = 0;
  int layerHeight_ = 0;
  int tileWidth_ = 0;
  int tileHeight_ = 0;
  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  double xStep_ = 0.0;
  double yStep_ = 0.0;
  double workingX_ = 0.0;
  double workingY_ = 0.0;
  double pathLength_ = 0.0;
  double progress_ = 0.0;
  double stepLength_ = 1.0;
  double currentStep_ = 1.0;
  KTileCollisionInfo collisionInfo_;
  bool movingLeft_ = false;
  bool movingUp_ = false;
  bool movingRight_ = false;
  bool movingDown_ = false;
  bool horzWrap_ = false;
  bool vertWrap_ = false;
  int lastPixelColumn_ = 0;
  int lastPixelRow_ = 0;
  bool reverseAtLedges_ = false;
  int collisionMode_ = 0xFF;
  // Off while the ground probes sweep.
  bool reportBlocks_ = true;

  // Shared by every collider: the game moves one collider at a time.
  static KTileContactInfo contactInfo_;
};

class KTileCollisionManager {
 public:
  explicit KTileCollisionManager(KGraphicsEngine* engine);
  ~KTileCollisionManager();
  KTileCollisionManager(const KTileCollisionManager&) = delete;
  KTileCollisionManager& operator=(const KTileCollisionManager&) = delete;

  int FindIndex(int id);
  // The index of the collider listed under the same id, or of the new one.
  int Add(KTileCollider* collider);
  void Remove(int id);
  bool Update(int id);

 private:
  KGraphicsEngine* engine_;
  KTVectorP<KTileCollider*>* colliders_;
};
