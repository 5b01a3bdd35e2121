// The matrix helpers of the Direct3D extension library that the engine and
// the game use, in its row-vector convention: a point transforms as v × M,
// matrices are row-major _11.._44, and Multiply(A, B) applies A first. Each
// returns its output argument.
#pragma once

#include "platform/direct3d9/direct3d9.h"

struct D3DXMATRIX : D3DMATRIX {};

struct D3DXVECTOR3 {
  float x;
  float y;
  float z;
};

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
// With y pointing down on screen, a positive angle turns clockwise.
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// `out` may be one of the inputs.
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* first,
                                      const D3DXMATRIX* second);
// Left-handed orthographic projection of the box l..r, b..t, zn..zf onto
// x, y in -1..1 and z in 0..1.
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right,
                                              float bottom, float top, float zNear, float zFar);
// (x, y, z, 1) × M, divided by the resulting w.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* vector,
                                           const D3DXMATRIX* matrix);
