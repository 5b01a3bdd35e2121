// A viewport: a rectangle of the screen that shows one level through a
// camera, and an owner of draw lists for the objects bound to it. The game
// reads the screen rectangle, camera and view size in place, so the field
// order below is part of its interface.
#pragma once

#include <cstdint>

#include "engine/core/KGBoundObjects.h"
#include "engine/core/KGError.h"
#include "engine/templates/KGeometry.h"
#include "platform/win_types.h"

class KGraphicsEngine;
class KGLayer;
class KGLevel;

// 0 keeps the distance to the matching screen edge, 1 scales with the
// screen, other values stay put.
enum KGViewPortEdgeType : std::int32_t { KGEdgeKeepDistance = 0, KGEdgeScale = 1 };
enum KGRectangleEdgeID : std::int32_t { KGEdgeLeft = 0, KGEdgeTop = 1, KGEdgeRight = 2, KGEdgeBottom = 3 };

class KGViewPort : public virtual KGBoundObjectBase {
 public:
  KGViewPort(KGraphicsEngine* engine, int id);
  ~KGViewPort() override;

  KGViewPort(const KGViewPort&) = delete;
  KGViewPort& operator=(const KGViewPort&) = delete;

 protected:
  // Called after every change of the screen rectangle.
  virtual void ViewPortChanged() {}
  virtual void StartIsometricView() {}
  virtual void EndIsometricView() {}

 public:
  virtual KGError Draw();

  void Set(RECT rect, int screenWidth, int screenHeight, bool isometric);
  int GetID() const { return id; }
  KGLevel* GetLevel() const { return level; }
  void SetLevel(KGLevel* shown) { level = shown; }
  void ChangeZoom(double delta) { zoom += delta; }
  void SetZoom(double value) { zoom = value; }
  double GetZoom() const { return zoom; }
  bool IsIsometric() const { return isometric; }
  void SetEdgeType(KGRectangleEdgeID edge, KGViewPortEdgeType type) { edgeTypes[edge] = type; }
  KGViewPortEdgeType GetEdgeType(KGRectangleEdgeID edge) const { return edgeTypes[edge]; }
  void SetConfinementBorder(KTRect<int> border) { confinement = border; }
  void SetAutoCameraConfinement(bool on) { autoConfine = on; }
  void SetMargins(int x, int y) {
    marginX = x;
    marginY = y;
  }
  void Move(int left, int top);
  // False when the size is unchanged.
  bool SetCurrentResolution(int width, int height);
  // Both keep the camera inside the level; false without a level. Only a
  // scroll is interpolated.
  bool SetCameraPos(double x, double y);
  bool Scroll(double dx, double dy);
  void SetLevelWrapping(bool horz, bool vert);
  // Clips a block drawn at (x, y) of the view from (sourceX, sourceY) of its
  // source; false when nothing of it is left.
  bool ClipViewPortCoords(int* x, int* y, int* width, int* height, int* sourceX, int* sourceY) const;
  bool ClipScreenCoords(int* x, int* y, int* width, int* height, int* sourceX, int* sourceY) const;
  // The corners of the layer plane under the view around `center`; a size
  // of 0 or a zoom of 0 means the viewport's own.
  void ComputeIsoViewQuad(KTPoint<double>* corners, KGPointReal center, unsigned int width, unsigned int height,
                          double zoomFactor, bool margins) const;

  KTPoint<int> GetTileCoordsByScreen(int x, int y, int layer);
  std::uint16_t GetTileIDByScreen(int x, int y, int layer, int* column, int* row);
  std::uint16_t GetTileID(int x, int y, int layer, int* column, int* row) {
    return GetTileIDByScreen(x, y, layer, column, row);
  }
  bool SetTileIDByScreen(std::uint16_t tileId, int x, int y, int layer);
  bool SetTileID(int x, int y, std::uint16_t tileId, int layer) { return SetTileIDByScreen(tileId, x, y, layer); }
  bool GetTileXY(int x, int y, int layer, int* column, int* row);
  std::uint16_t GetTileIDByTile(int column, int row, int layer);
  std::uint16_t GetTileXYID(int column, int row, int layer) { return GetTileIDByTile(column, row, layer); }
  bool SetTileIDByTile(std::uint16_t tileId, int column, int row, int layer);
  bool SetTileXYID(int column, int row, std::uint16_t tileId, int layer) {
    return SetTileIDByTile(tileId, column, row, layer);
  }

  int id;
  RECT design{0, 0, 0, 0};
  int designScreenWidth = 0;
  int designScreenHeight = 0;
  int screenWidth = 0;
  int screenHeight = 0;
  KTRect<int> confinement;
  bool autoConfine = true;
  KGViewPortEdgeType edgeTypes[4] = {};
  int edgeDistances[4] = {};
  // Right and bottom are the last pixels inside.
  RECT screen{0, 0, 0, 0};
  bool isometric = false;
  double tilt = 30.0;
  double turn = 45.0;
  int marginX = 0;
  int marginY = 0;
  KGLevel* level = nullptr;
  double cameraX = 0.0;
  double cameraY = 0.0;
  double zoom = 1.0;
  bool visible = true;
  int viewWidth = 0;
  int viewHeight = 0;
  float halfViewWidth = 0.0f;
  float halfViewHeight = 0.0f;

 protected:
  friend class KGLevel;
  void ConfineCamera();
  void ValidateBoundingBox(RECT* rect) const;
  bool ValidateScreenCoords(int x, int y) const;

 private:
  void UpdateViewSize();
  void ConfineIsometricY(KGLayer* primary, double top, double bottom);
};
