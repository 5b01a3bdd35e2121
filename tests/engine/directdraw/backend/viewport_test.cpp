// DirectDraw viewports keep their screen rectangle as a one-rectangle clip
// list whose header never changes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/directdraw/KGViewPortDirectDraw.h"
#include "tests/engine/directdraw/backend/engine_fixture.h"

namespace ddraw_engine_test {
namespace {

// The region's Buffer is raw bytes, so the rectangle is copied out into a real RECT instead of
// being read through a cast pointer.
RECT RegionRectangle(const KGViewPortDirectDraw& viewPort) {
  RECT area{};
  std::memcpy(&area, viewPort.GetClipRegion()->Buffer, sizeof area);
  return area;
}

void ExpectRect(const RECT& actual, RECT expected) {
  EXPECT_EQ(actual.left, expected.left);
  EXPECT_EQ(actual.top, expected.top);
  EXPECT_EQ(actual.right, expected.right);
  EXPECT_EQ(actual.bottom, expected.bottom);
}

TEST_F(EngineTest, TheClipRegionFollowsTheScreenRectangleUnderAFixedHeader) {
  engine = std::make_unique<TestEngine>(init);
  KGViewPortDirectDraw first(engine.get(), 1);
  KGViewPortDirectDraw second(engine.get(), 2);
  const RGNDATAHEADER& header = first.GetClipRegion()->rdh;
  // 32 is four DWORD fields plus the 16-byte rcBound; nRgnSize below is 16 because the list holds
  // a single RECT.
  EXPECT_EQ(header.dwSize, 32u);
  EXPECT_EQ(header.iType, static_cast<DWORD>(RDH_RECTANGLES));
  EXPECT_EQ(header.nCount, 1u);
  EXPECT_EQ(header.nRgnSize, 16u);
  ExpectRect(RegionRectangle(first), {0, 0, 1, 1});

  first.Set(RECT{0, 0, 640, 480}, 640, 480, false);
  ExpectRect(RegionRectangle(first), {0, 0, 640, 480});
  // The bound stays one pixel square although the rectangle behind it has just grown to 640 x 480.
  ExpectRect(first.GetClipRegion()->rdh.rcBound, {0, 0, 1, 1});
  SCOPED_TRACE("each viewport has its own region");
  ExpectRect(RegionRectangle(second), {0, 0, 1, 1});

  second.Set(RECT{10, 10, 309, 229}, 320, 240, false);
  ASSERT_TRUE(second.SetCurrentResolution(640, 480));
  ExpectRect(RegionRectangle(second), second.screen);
  // The comparison above takes its expectation from the viewport itself, so it would also pass if
  // neither value had changed. Requiring the right edge to leave 309 proves that the region
  // followed a real move.
  EXPECT_NE(second.screen.right, 309) << "the new resolution moved the viewport";
  ExpectRect(second.GetClipRegion()->rdh.rcBound, {0, 0, 1, 1});
}

}  // namespace
}  // namespace ddraw_engine_test
