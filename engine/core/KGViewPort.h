// A viewport: a rectangle of the screen that shows one level through a
// camera, and an owner of draw lists for the objects bound to it. The game
// reads the screen rectangle, camera and view size in place.
#pragma once

#include "engine/core/KGBoundObjects.h"
#include "engine/core/KGError.h"
#include "platform/win_types.h"

class KGraphicsEngine;
class KGLevel;

class KGViewPort : public virtual KGBoundObjectBase {
 public:
  KGViewPort(KGraphicsEngine* engine, int id);
  ~KGViewPort() override;

  int GetID() const { return id; }
  KGLevel* GetLevel() const { return level; }
  void SetLevel(KGLevel* shown) { level = shown; }
  void ChangeZoom(double delta) { zoom += delta; }
  void SetZoom(double value) { zoom = value; }

  virtual void Set(RECT rect, int screenWidth, int screenHeight, bool isometric) = 0;
  // False when the resolution is unchanged.
  virtual bool SetCurrentResolution(int width, int height) = 0;
  // Both keep the camera inside the level; false without a level.
  virtual bool SetCameraPos(double x, double y) = 0;
  virtual bool Scroll(double dx, double dy) = 0;
  virtual KGError Draw() = 0;

  int id;
  // Right and bottom are the last pixels inside.
  RECT screen{0, 0, 0, 0};
  KGLevel* level = nullptr;
  double cameraX = 0.0;
  double cameraY = 0.0;
  double zoom = 1.0;
  int viewWidth = 0;
  int viewHeight = 0;
};
