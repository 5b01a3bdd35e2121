// How the DirectDraw twins reach the software-composed frame: the engine's
// frame buffer, locked for the drawing pass, and the surfaces it locks for them.
#pragma once

#include <cstdint>

class KGraphicsEngine;
class KGDirectDrawSurface;
class KGViewPort;

// Pixel (x, y) at pixels + y * pitch bytes + 4 x.
struct LockedPixels {
  std::uint8_t* pixels = nullptr;
  int pitch = 0;
};

// False outside a drawing pass of the DirectDraw back end.
bool LockedFrame(KGraphicsEngine* engine, LockedPixels* frame);
// A surface locked until the pass ends; false when it cannot be had.
bool LockedSurface(KGraphicsEngine* engine, KGDirectDrawSurface* surface, LockedPixels* pixels);
// The engine's user surface, or null (also with another back end).
KGDirectDrawSurface* UserSurface(KGraphicsEngine* engine, int surfaceId);
