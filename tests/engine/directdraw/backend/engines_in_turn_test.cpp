// The game's fallback: a Direct3D engine its device refuses is deleted and
// this engine starts on the same window as on a first start, whatever the
// first one left.
#include <gtest/gtest.h>

#include "engine/direct3d/KGraphicsEngineDirect3D.h"
#include "platform/direct3d9/device_controls.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"

namespace ddraw_engine_test {
namespace {

class Direct3DEngine : public KGraphicsEngineDirect3D {
 public:
  // As with TestEngine, the virtual base KGBoundObjectBase has to be initialised by the most
  // derived class.
  explicit Direct3DEngine(KGDirect3DInit init) : KGBoundObjectBase(this), KGraphicsEngineDirect3D(init) {}
};

TEST_F(EngineTest, AfterARefusedDirect3DEngineThisOneStartsAsOnAFirstStart) {
  settings.showCursor = false;
  const int cursorBefore = platform::CursorDisplayCount();
  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  // The state after a normal first start and frame, the yardstick for the later start.
  const platform::WindowState first = *platform::ReadWindowState(window);
  engine.reset();
  // Leaves the window hidden on purpose, so the later start has to show it again itself.
  ShowWindow(window, SW_HIDE);

  platform::d3d::RestoreDefaultAdapter();
  KGDirect3DInit direct3dInit;
  direct3dInit.window = window;
  platform::d3d::FailNext(platform::d3d::Fault::kCreateDevice, E_FAIL);
  {
    // The block destroys the refused engine before the DirectDraw one starts, so whatever it
    // changed on the window or the cursor has been left behind by then.
    Direct3DEngine refused(direct3dInit);
    ASSERT_TRUE(refused.Initialize(&settings).IsError());
  }
  platform::d3d::ClearFaults();

  ASSERT_FALSE(Start().IsError());
  ASSERT_FALSE(engine->DrawFrame().IsError());
  const platform::WindowState second = *platform::ReadWindowState(window);
  EXPECT_TRUE(second.visible);
  EXPECT_EQ(second.style, first.style);
  EXPECT_EQ(second.exStyle, first.exStyle);
  EXPECT_EQ(second.clientRect.right - second.clientRect.left, 640);
  // One below the starting count, not two: a hide left over from the refused engine would add up
  // here.
  EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore - 1);
  EXPECT_EQ(platform::ddraw::ShownPicture(window).width, 640) << "the frame reached the window";
  engine.reset();
  EXPECT_EQ(platform::CursorDisplayCount(), cursorBefore);
  EXPECT_EQ(platform::ddraw::CountLive(), platform::ddraw::LiveObjects{});
}

}  // namespace
}  // namespace ddraw_engine_test
