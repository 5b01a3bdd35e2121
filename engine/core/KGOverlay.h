// Overlays: a rectangle of a back end's picture shown at a location with a
// colour tint and an alpha, all interpolated between the last logic step
// and the current state. Back ends keep the picture and draw from CurState.
#pragma once

#include <cstdint>

#include "engine/core/KGBaseObject.h"
#include "engine/core/KGError.h"
#include "engine/templates/KGeometry.h"

class KGraphicsEngine;

class KGOverlayState : public KGStateBase {
 public:
  // Colours blend only when both are set; otherwise the nearer one is used.
  void InterpolateState(KGStateBase* previous, KGStateBase* current, float amount) override;

  KGPointReal GetLocation() const { return KGPointReal(x, y); }
  std::uint32_t GetColor() const { return color; }
  std::uint8_t GetAlpha() const { return alpha; }

  double x = 0.0;
  double y = 0.0;
  // 0 means no tint.
  std::uint32_t color = 0;
  std::uint8_t alpha = 255;
};

class KGOverlay : public KGBaseObject, public KGOverlayState {
 public:
  KGOverlay(KGraphicsEngine* engine, int id);

  // The state of the overlay being drawn.
  static KGOverlayState CurState;

  // Back ends check the surface and source rectangle after this.
  virtual KGError Load(std::uint32_t viewPortId, std::uint32_t levelId, std::uint32_t layerId, int surfaceId,
                       int sourceX, int sourceY, int sourceWidth, int sourceHeight, int z, bool drawOnTop);
  // True when the interpolated alpha is not 0: the back end then draws.
  bool Draw() override;

  void SetLocation(double newX, double newY) {
    x = newX;
    y = newY;
  }
  void SetLocation(KGPointReal location) { SetLocation(location.x, location.y); }
  void SetLocationX(double newX) { x = newX; }
  void SetLocationY(double newY) { y = newY; }
  void SetColor(std::uint32_t newColor) { color = newColor; }
  void SetAlpha(std::uint8_t newAlpha) { alpha = newAlpha; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  void Update();
  // The next draw starts from the current state, without interpolation.
  void InvalidateState() { previousValid_ = false; }

 private:
  int width_ = 0;
  int height_ = 0;
  KGOverlayState previous_;
  bool previousValid_ = false;
};
