// Cooperative levels and display modes.
#include <optional>
#include <string>

#include "platform/window_state.h"
#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

using platform::ddraw::CooperativeLevel;
using platform::ddraw::DisplayMode;
using platform::ddraw::DisplayModeSet;

// One attempt to set a mode: the level to take first, the mode to ask for and the result expected.
struct LevelCase {
  std::string name;
  DWORD level;  // set before the call; 0: none
  DWORD width;
  DWORD height;
  DWORD bits;
  HRESULT result;

  friend void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }
};

class DisplayModeTest : public DirectDrawTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(DisplayModeTest, ModeIsSetOnlyWithTheExclusiveLevelAndAnOfferedMode) {
  const LevelCase& c = GetParam();
  // Zero skips the call altogether, which is a different state from having set DDSCL_NORMAL.
  if (c.level != 0) {
    ASSERT_EQ(object_->SetCooperativeLevel(window_, c.level), DD_OK);
  }
  EXPECT_EQ(object_->SetDisplayMode(c.width, c.height, c.bits, 0, 0), c.result);
  // A refused mode must leave no mode recorded, so failures expect an empty optional rather than
  // the requested values.
  const std::optional<DisplayMode> expected =
      c.result == DD_OK ? std::optional(DisplayMode{c.width, c.height, c.bits}) : std::nullopt;
  EXPECT_EQ(DisplayModeSet(object_), expected);
  // Restoring succeeds in each case, including those where no mode was set or the level is not
  // exclusive.
  EXPECT_EQ(object_->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(DisplayModeSet(object_), std::nullopt);
}

// The first two rows ask for a good mode at the wrong level; the last two hold the exclusive level
// and change only the size or only the depth. Each refusal so has a single cause.
INSTANTIATE_TEST_SUITE_P(
    Levels, DisplayModeTest,
    ::testing::Values(LevelCase{"NoLevel", 0, 640, 480, 32, DDERR_NOEXCLUSIVEMODE},
                      LevelCase{"Normal", DDSCL_NORMAL, 640, 480, 32, DDERR_NOEXCLUSIVEMODE},
                      LevelCase{"Exclusive640x480x32", kExclusive, 640, 480, 32, DD_OK},
                      LevelCase{"Exclusive800x600x32", kExclusive, 800, 600, 32,
                                DDERR_INVALIDMODE},
                      LevelCase{"Exclusive640x480x16", kExclusive, 640, 480, 16,
                                DDERR_INVALIDMODE}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

TEST_F(DirectDrawTest, OfferedModesFollowTheDriverSettings) {
  // The table above has this mode refused under the default settings. Adding it after the object
  // was made still works, so the list is consulted when the mode is set; TearDown puts the
  // defaults back.
  platform::ddraw::Driver().modes.push_back(DisplayMode{800, 600, 32});
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  EXPECT_EQ(object_->SetDisplayMode(800, 600, 32, 0, 0), DD_OK);
}

TEST_F(DirectDrawTest, LevelsOtherThanTheTwoAndHandlesOfNoWindowAreRefused) {
  // Exclusive without full screen, then normal combined with full screen: known flags, but neither
  // is an accepted combination.
  EXPECT_EQ(object_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  EXPECT_EQ(object_->SetCooperativeLevel(window_, DDSCL_NORMAL | DDSCL_FULLSCREEN),
            DDERR_INVALIDPARAMS);
  // The level is good here, so the handle alone causes the refusal.
  EXPECT_EQ(object_->SetCooperativeLevel(reinterpret_cast<HWND>(0x1234), DDSCL_NORMAL),
            DDERR_INVALIDPARAMS);
  // Still no level at all, so none of the refused calls was partly applied.
  EXPECT_EQ(CooperativeLevel(object_), 0u);
}

TEST_F(DirectDrawTest, ExclusiveLevelHasOneOwnerWhoMaySetItAgain) {
  IDirectDraw7* second = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&second), IID_IDirectDraw7,
                               nullptr),
            DD_OK);
  // made_ holds IUnknown pointers, so a second object can be kept like a surface; TearDown
  // releases it before object_.
  Keep(second);
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  EXPECT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  EXPECT_EQ(second->SetCooperativeLevel(window_, kExclusive), DDERR_EXCLUSIVEMODEALREADYSET);
  // Only the exclusive level is reserved; another object may take the normal one while the owner
  // holds it.
  EXPECT_EQ(second->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  // Dropping to normal gives up ownership without releasing the object, which lets the second
  // object succeed with the call it was refused before.
  ASSERT_EQ(object_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(second->SetCooperativeLevel(window_, kExclusive), DD_OK);
  EXPECT_EQ(CooperativeLevel(second), kExclusive);
  EXPECT_EQ(CooperativeLevel(object_), DDSCL_NORMAL);
}

TEST_F(DirectDrawTest, ExclusiveLevelShowsAHiddenWindow) {
  // Made without WS_VISIBLE, unlike the fixture's window, so that the level change has something
  // to show.
  const HWND hidden = MakeWindow(WS_POPUP);
  ASSERT_FALSE(platform::ReadWindowState(hidden)->visible);
  ASSERT_EQ(object_->SetCooperativeLevel(hidden, kExclusive), DD_OK);
  EXPECT_TRUE(platform::ReadWindowState(hidden)->visible);
  // Moves the object to the fixture's window first, so it is not left at the exclusive level on a
  // window about to be destroyed.
  object_->SetCooperativeLevel(window_, DDSCL_NORMAL);
  DestroyWindow(hidden);
}

TEST_F(DirectDrawTest, ModeChangesLoseVideoMemorySurfacesOnly) {
  ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
  // All three surfaces have to exist before the mode is set, because the change is what loses
  // them. The flip chain names no memory kind in its description and is lost as well.
  IDirectDrawSurface7* video = MakeOffscreen(8, 8, DDSCAPS_VIDEOMEMORY);
  IDirectDrawSurface7* system = MakeOffscreen(8, 8, DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface7* primary = Make(FlipChainDescription());
  ASSERT_EQ(object_->SetDisplayMode(640, 480, 32, 0, 0), DD_OK);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
  // Brings the same surface back without making a new one.
  EXPECT_EQ(video->Restore(), DD_OK);
  EXPECT_EQ(video->IsLost(), DD_OK);
  // Restoring the mode counts as a change too: the video surface just brought back is lost again,
  // while the system-memory one survives both.
  EXPECT_EQ(object_->RestoreDisplayMode(), DD_OK);
  EXPECT_EQ(video->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(system->IsLost(), DD_OK);
}

}  // namespace
}  // namespace ddraw_test
