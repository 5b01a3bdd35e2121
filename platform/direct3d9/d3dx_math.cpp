// Matrix helpers.
#include "platform/direct3d9/d3dx_math.h"

#include <cmath>

#include "platform/direct3d9/geometry.h"

namespace {

// Builds and applies 4×4 matrices for row vectors. The builders start from a fresh identity and
// overwrite only the elements they need, so nothing of the output's earlier contents survives. The
// product and the point transform compute into locals and store last.
D3DXMATRIX Identity() {
  D3DXMATRIX matrix{};
  matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
  return matrix;
}

}  // namespace

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* out) {
  *out = Identity();
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
  *out = Identity();
  out->_41 = x;
  out->_42 = y;
  out->_43 = z;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
  *out = Identity();
  out->_11 = sx;
  out->_22 = sy;
  out->_33 = sz;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
  *out = Identity();
  out->_22 = std::cos(angle);
  out->_23 = std::sin(angle);
  out->_32 = -std::sin(angle);
  out->_33 = std::cos(angle);
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
  *out = Identity();
  out->_11 = std::cos(angle);
  out->_13 = -std::sin(angle);
  out->_31 = std::sin(angle);
  out->_33 = std::cos(angle);
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
  *out = Identity();
  out->_11 = std::cos(angle);
  out->_12 = std::sin(angle);
  out->_21 = -std::sin(angle);
  out->_22 = std::cos(angle);
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* first,
                                      const D3DXMATRIX* second) {
  // Writing straight into out would destroy elements still to be read when it is also an input.
  const D3DMATRIX product = platform::d3d::Multiply(*first, *second);
  static_cast<D3DMATRIX&>(*out) = product;
  return out;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right,
                                              float bottom, float top, float zNear, float zFar) {
  *out = Identity();
  out->_11 = 2.0f / (right - left);
  out->_22 = 2.0f / (top - bottom);
  out->_33 = 1.0f / (zFar - zNear);
  // The translation row moves the centre of the box to 0. With left 0 and right 640, _11 is 2/640
  // and _41 is 640/-640 = -1, so x = 0 lands on -1 and x = 640 on 1. Equal bounds on an axis would
  // divide by zero.
  out->_41 = (left + right) / (left - right);
  out->_42 = (top + bottom) / (bottom - top);
  out->_43 = zNear / (zNear - zFar);
  return out;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* vector,
                                           const D3DXMATRIX* matrix) {
  const float in[4] = {vector->x, vector->y, vector->z, 1.0f};
  float result[4];
  for (int column = 0; column < 4; ++column) {
    result[column] = in[0] * matrix->m[0][column] + in[1] * matrix->m[1][column] +
                     in[2] * matrix->m[2][column] + in[3] * matrix->m[3][column];
  }
  // A w of exactly 0 has no finite quotient, so the coordinates are then left undivided. For a
  // matrix whose fourth column is 0, 0, 0, 1, w is 1 and the division changes nothing.
  const float w = result[3] != 0.0f ? result[3] : 1.0f;
  *out = D3DXVECTOR3{result[0] / w, result[1] / w, result[2] / w};
  return out;
}
