// Sprites of the Direct3D engine: each image a texture, each item a quad.
#include "engine/direct3d/KGraphicsEngineDirect3D.h"

bool KGraphicsEngineDirect3D::NewSprite(int, int, int, int, int, int, int, int) { return false; }
