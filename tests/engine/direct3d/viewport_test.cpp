// Direct3D viewports: the isometric view transform and its restoration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/direct3d/KGViewPortDirect3D.h"
#include "tests/engine/direct3d/engine_fixture.h"

namespace d3d_engine_test {
namespace {

// Checks the isometric view matrix against one built step by step with D3DX, and that the device's
// view transform is put back afterwards. OpenViewPort makes the protected steps callable, so a
// test can run start and end by themselves and read the device in between. The other tests cover
// the remembered size and the type of viewport the engine creates.
class OpenViewPort : public KGViewPortDirect3D {
 public:
  using KGViewPortDirect3D::EndIsometricView;
  using KGViewPortDirect3D::KGViewPortDirect3D;
  using KGViewPortDirect3D::StartIsometricView;
  using KGViewPortDirect3D::ViewPortChanged;
  // The virtual base has to be initialised by the most derived class, so the engine is passed to
  // it here as well.
  OpenViewPort(KGraphicsEngine* engine, int id) : KGBoundObjectBase(engine), KGViewPortDirect3D(engine, id) {}
};

bool SameMatrix(const D3DMATRIX& a, const D3DMATRIX& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(a.m[r][c] - b.m[r][c]) > 1e-4f) return false;
  return true;
}

TEST_F(EngineTest, TheIsometricViewTurnsTiltsAndCentres) {
  ASSERT_FALSE(Start().IsError());
  OpenViewPort viewPort(engine.get(), 9);
  viewPort.Set(RECT{0, 0, 639, 479}, 640, 480, true);
  D3DXMATRIX turn, tilt, move, expected;
  D3DXMatrixRotationZ(&turn, static_cast<float>(M_PI / 4));
  D3DXMatrixRotationX(&tilt, static_cast<float>(M_PI / 3));
  // The centre of an inclusive rectangle: (0 + 639) / 2 = 319.5 and (0 + 479) / 2 = 239.5.
  D3DXMatrixTranslation(&move, 319.5f, 239.5f, 0.0f);
  // With row vectors the left matrix acts first: turn, then tilt, then move. Moving earlier would
  // swing the centre away.
  D3DXMatrixMultiply(&expected, &turn, &tilt);
  D3DXMatrixMultiply(&expected, &expected, &move);
  EXPECT_TRUE(SameMatrix(viewPort.IsometricViewMatrix(), expected));

  Objects().ClipToScreen();
  D3DMATRIX before, during, after;
  Device()->GetTransform(D3DTS_VIEW, &before);
  viewPort.StartIsometricView();
  Device()->GetTransform(D3DTS_VIEW, &during);
  viewPort.EndIsometricView();
  Device()->GetTransform(D3DTS_VIEW, &after);
  EXPECT_TRUE(SameMatrix(during, expected));
  // Compared bit for bit, without the tolerance used above, because the old matrix has to come
  // back unchanged.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);
}

TEST_F(EngineTest, AViewportRemembersTheLastSizeItWasShown) {
  ASSERT_FALSE(Start().IsError());
  OpenViewPort viewPort(engine.get(), 9);
  // -1 stands until ViewPortChanged() stores a size; then 0 to 319 gives 320.
  EXPECT_EQ(viewPort.GetLastWidth(), -1);
  viewPort.Set(RECT{0, 0, 319, 239}, 640, 480, false);
  viewPort.ViewPortChanged();
  EXPECT_EQ(viewPort.GetLastWidth(), 320);
  EXPECT_EQ(viewPort.GetLastHeight(), 240);
}

TEST_F(EngineTest, TheEngineMakesDirect3DViewports) {
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->CreateViewPort(1, RECT{0, 0, 639, 479}, 640, 480, false).IsError());
  EXPECT_NE(dynamic_cast<KGViewPortDirect3D*>(engine->GetViewPort(1)), nullptr);
  EXPECT_FALSE(engine->DrawFrame().IsError());
}

}  // namespace
}  // namespace d3d_engine_test
