/*
 * Offers `Game.Engine` as the Direct3D type, checking the acceleration switch before the cast.
 */
#include "game/shell/Direct3DEngine.h"

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "game/shell/GameState.h"

KGraphicsEngineDirect3D* RunningDirect3DEngine() {
  return Game.Acceleration3D ? dynamic_cast<KGraphicsEngineDirect3D*>(Game.Engine) : nullptr;
}
