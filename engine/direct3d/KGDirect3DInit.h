// The start-up record of the Direct3D back end. The game fills it on its own
// stack and passes it by value, so the order and widths of the fields are
// shared with it: a window handle, a bool, an int, then six bools.
#pragma once

#include "platform/win_types.h"

struct KGDirect3DInit {
  // Null: the window active when the device is created.
  HWND window = nullptr;
  bool dynamicLevels = true;
  // Pixels around each tile on the tile-set pages; 0 means no pages.
  int tileBorderSize = 1;
  bool forceSmoothScrolling = false;
  bool verticalSync = true;
  bool antiAliasing = true;
  bool antiAliasLevelsOnly = true;
  bool depthBuffer = false;
  bool stencil = false;
};
