// The matrix helpers against hand-computed values, in the row-vector
// convention.
#include "platform/direct3d9/d3dx_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected values are listed row by row: index 13 is m[3][1], the y translation in the row-vector
// convention.
void ExpectMatrix(const D3DXMATRIX& actual, const float (&expected)[16]) {
  for (int index = 0; index < 16; ++index) {
    EXPECT_NEAR(actual.m[index / 4][index % 4], expected[index], 1e-6f) << "element " << index;
  }
}

TEST(D3dxMathTest, BasicMatrices) {
  D3DXMATRIX m;
  // Each helper returns the pointer it was given to fill, so its result can be dereferenced in
  // place and m reused.
  ExpectMatrix(*D3DXMatrixTranslation(&m, 2, 3, 4), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1});
  ExpectMatrix(*D3DXMatrixScaling(&m, 2, 3, 4), {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1});
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  ExpectMatrix(*D3DXMatrixRotationX(&m, 0.5f), {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1});
  ExpectMatrix(*D3DXMatrixRotationY(&m, 0.5f), {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1});
  ExpectMatrix(*D3DXMatrixRotationZ(&m, 0.5f), {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

TEST(D3dxMathTest, OrthoOffCenterMapsTheBoxOntoClipSpace) {
  D3DXMATRIX m;
  D3DXMatrixOrthoOffCenterLH(&m, 0, 640, 0, 480, 0, 100);
  // The x scale of 2/640 and offset of -1 take x = 640 to 2 - 1 = 1, while z = 100 becomes 100 *
  // 0.01 = 1.
  ExpectMatrix(m, {2.0f / 640, 0, 0, 0, 0, 2.0f / 480, 0, 0, 0, 0, 0.01f, 0, -1, -1, 0, 1});
  const D3DXVECTOR3 corner{640, 480, 100};
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &corner, &m);
  EXPECT_NEAR(out.x, 1, 1e-6f);
  EXPECT_NEAR(out.y, 1, 1e-6f);
  EXPECT_NEAR(out.z, 1, 1e-6f);
}

TEST(D3dxMathTest, MultiplyAppliesTheFirstMatrixFirstEvenInPlace) {
  D3DXMATRIX scaling, translation, product;
  D3DXMatrixScaling(&scaling, 2, 2, 1);
  D3DXMatrixTranslation(&translation, 10, 20, 0);
  // Scaling first takes (1, 1) to (2, 2) and then to (12, 22); the opposite order would give (22,
  // 42).
  D3DXMatrixMultiply(&product, &scaling, &translation);
  const D3DXVECTOR3 point{1, 1, 0};
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &point, &product);
  EXPECT_FLOAT_EQ(out.x, 12);
  EXPECT_FLOAT_EQ(out.y, 22);
  // The output is also the first operand, so a multiply that overwrote elements it still had to
  // read would fail here.
  D3DXMatrixMultiply(&scaling, &scaling, &translation);
  ExpectMatrix(scaling, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1});
}

TEST(D3dxMathTest, TransformCoordDividesByW) {
  D3DXMATRIX m;
  D3DXMatrixScaling(&m, 1, 1, 1);
  // With the rest an identity, w becomes 2 for any point, and (4, 6, 8) is halved.
  m._44 = 2;
  const D3DXVECTOR3 point{4, 6, 8};
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &point, &m);
  EXPECT_FLOAT_EQ(out.x, 2);
  EXPECT_FLOAT_EQ(out.y, 3);
  EXPECT_FLOAT_EQ(out.z, 4);
}

}  // namespace
