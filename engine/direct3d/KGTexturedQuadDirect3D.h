// The textured unit quad that sprites, glyphs and overlays are drawn as: the
// texture-stage set-up the three kinds share, so that while they follow one
// another in a pass it need not be repeated, and the tint rule of glyphs and
// overlays.
#pragma once

#include <cstdint>

#include "engine/direct3d/KGDirect3DResources.h"
#include "platform/direct3d9/d3dx_math.h"
#include "platform/direct3d9/direct3d9.h"

class KGDirect3DObjects;

// True for the object types that leave the shared set-up behind them.
bool KGQuadStagesKept(int lastObjectType);

// Stage 0 colour from argument 1, alpha = texture alpha x texture factor;
// stage 1 off.
void KGSetQuadStages(IDirect3DDevice9* device);

// The texture factor carries the alpha in its top byte; a colour of 0 shows
// the texture's own colours, any other colour replaces them.
void KGSetQuadTint(IDirect3DDevice9* device, std::uint8_t alpha, std::uint32_t color);

// The unit quad scaled to the texture's size, then moved to (x, y).
D3DXMATRIX KGQuadPlacement(const KGDirect3DTexture& texture, float x, float y);

// Binds the texture through the device owner's cache and draws the unit
// quad, which must be in stream 0, with the world transform given.
void KGDrawTexturedQuad(KGDirect3DObjects* objects, KGDirect3DTexture* texture, const D3DXMATRIX& world);
