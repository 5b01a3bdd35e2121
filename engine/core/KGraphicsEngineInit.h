// The start-up record the game fills and hands to KGraphicsEngine::Initialize.
#pragma once

#include <cstdint>

struct KGraphicsEngineInit {
  int width = 0;
  int height = 0;
  int colorDepth = 0;
  // 0 asks for the best rate the adapter offers.
  int refreshRate = 0;
  bool fullScreen = false;
  bool backSurfaceAtEngineResolution = false;
  bool showCursor = true;
  bool allowVideoMemory = false;
  bool forceSystemMemory = false;
  bool clearBackBuffer = true;
  std::uint32_t backBufferColor = 0;
  bool performanceCounters = false;
};
