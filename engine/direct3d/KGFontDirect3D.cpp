// Fonts and overlays of the Direct3D engine: glyphs and pictures as textured quads.
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

KGFont* KGraphicsEngineDirect3D::NewFont() { return nullptr; }
KGOverlay* KGraphicsEngineDirect3D::NewOverlay(int) { return nullptr; }
