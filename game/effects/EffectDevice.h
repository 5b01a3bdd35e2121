// How the Direct3D effects reach the device of the engine that draws them.
#pragma once

#include <cstdint>

#include "platform/direct3d9/direct3d9.h"

class KGraphicsEngine;
class KGDirect3DObjects;

KGDirect3DObjects* EffectObjects(KGraphicsEngine* engine);
IDirect3DDevice9* EffectDevice(KGraphicsEngine* engine);
// Point sprites larger than one pixel with a size per vertex.
bool DeviceHasPointSprites(KGraphicsEngine* engine);
// A float render state as the device takes it.
DWORD FloatBits(float value);
void SetWorldTranslation(IDirect3DDevice9* device, float x, float y);
