// The back end's result-code texts, its surface record, and the window
// queries it shares with the Direct3D back end.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/core/BackEndWindowQueries.h"
#include "engine/directdraw/KGDirectDrawErrors.h"
#include "engine/directdraw/KGDirectDrawSurface.h"
#include "platform/directdraw7/driver_controls.h"
#include "platform/win_user.h"

namespace {

// Checks three small pieces that need no running engine: the text given for a DirectDraw result
// code, the ownership of a surface by its record, and the client area of a window in two
// coordinate systems. The texts run from a table, while the other two tests create a real object
// or window, look at it and take it down again themselves.
struct ErrorTextCase {
  std::string name;
  HRESULT result;
  // Being a std::string, it makes the comparison go by content and not by address.
  std::string text;

  friend void PrintTo(const ErrorTextCase& c, std::ostream* out) { *out << c.name; }
};

class ErrorTextTest : public ::testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorTextTest, ResultCodeGivesItsText) {
  EXPECT_EQ(GetDDErrorString(GetParam().result), GetParam().text);
}

// Success and unlisted failures share this text, so the text alone cannot tell whether a call
// failed.
constexpr const char* kNoText = "Error Description Does Not Currently Exist";

// Two similar entries must not be swapped: InvalidMode reads "Unsupported Mode", while
// UnsupportedMode reads "Display Mode Not Supported". The last four cases pin the codes that get
// the fallback text.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorTextTest,
    ::testing::Values(
        ErrorTextCase{"Unsupported", DDERR_UNSUPPORTED, "Operation Not Supported"},
        ErrorTextCase{"Generic", DDERR_GENERIC, "Generic / Undefined Error"},
        ErrorTextCase{"OutOfMemory", DDERR_OUTOFMEMORY, "Out Of Memory"},
        ErrorTextCase{"InvalidParams", DDERR_INVALIDPARAMS, "Invalid Parameters"},
        ErrorTextCase{"InvalidMode", static_cast<HRESULT>(0x88760078), "Unsupported Mode"},
        ErrorTextCase{"InvalidObject", DDERR_INVALIDOBJECT, "Invalid Object"},
        ErrorTextCase{"LockedSurfaces", DDERR_LOCKEDSURFACES,
                      "Required Surfaces Are Currently Locked"},
        ErrorTextCase{"NoExclusiveMode", DDERR_NOEXCLUSIVEMODE,
                      "Operation Requires Exclusive Mode"},
        ErrorTextCase{"SurfaceBusy", DDERR_SURFACEBUSY, "Surface Is Currently Busy"},
        ErrorTextCase{"WasStillDrawing", DDERR_WASSTILLDRAWING,
                      "Surface Is Still In The Process Of Drawing"},
        ErrorTextCase{"HwndSubclassed", DDERR_HWNDSUBCLASSED, "Main Window Has Been Subclassed"},
        ErrorTextCase{"HwndAlreadySet", DDERR_HWNDALREADYSET,
                      "Main Window's Cooperative Level Was Already Set"},
        ErrorTextCase{"ExclusiveModeAlreadySet", DDERR_EXCLUSIVEMODEALREADYSET,
                      "Exclusive Cooperative Mode Already Set"},
        ErrorTextCase{"UnsupportedMode", static_cast<HRESULT>(0x8876024E),
                      "Display Mode Not Supported"},
        ErrorTextCase{"Success", DD_OK, kNoText},
        ErrorTextCase{"SurfaceLost", DDERR_SURFACELOST, kNoText},
        ErrorTextCase{"OutOfVideoMemory", DDERR_OUTOFVIDEOMEMORY, kNoText},
        ErrorTextCase{"InvalidClipList", DDERR_INVALIDCLIPLIST, kNoText}),
    [](const ::testing::TestParamInfo<ErrorTextCase>& info) { return info.param.name; });

TEST(SurfaceRecordTest, DeletingTheRecordReleasesItsSurface) {
  IDirectDraw7* object = nullptr;
  ASSERT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&object), IID_IDirectDraw7,
                               nullptr),
            DD_OK);
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  // DirectDraw reads only the fields named by these flags, so the size and the capabilities set
  // below need their bits here.
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  description.dwWidth = 4;
  description.dwHeight = 4;
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  auto* record = new KGDirectDrawSurface;
  // A new record carries the id -1 until somebody assigns one.
  EXPECT_EQ(record->id, -1);
  // The surface is created straight into the record, which then holds the only reference; the test
  // must not release it as well.
  ASSERT_EQ(object->CreateSurface(&description, &record->surface, nullptr), DD_OK);
  // The count covers all live surfaces, so the exact 1 also requires that nothing was left over
  // from before.
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, 1);
  delete record;
  EXPECT_EQ(platform::ddraw::CountLive().surfaces, 0);
  // The record releases only its surface; the DirectDraw object remains the test's own to release.
  object->Release();
}

TEST(BackEndWindowQueriesTest, ClientAreaInClientAndScreenCoordinates) {
  const WNDCLASSEXA windowClass{sizeof(WNDCLASSEXA), 0, DefWindowProcA, 0, 0,
                                GetModuleHandleA(nullptr), nullptr, nullptr, nullptr, nullptr,
                                "QUERYTEST", nullptr};
  RegisterClassExA(&windowClass);
  // A popup without border or caption has a client area as large as the window, so 64 x 48 at
  // (100, 50) must end at (164, 98) on the screen.
  const HWND window = CreateWindowExA(0, "QUERYTEST", "queries", WS_POPUP, 100, 50, 64, 48,
                                      nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  const RECT client = ClientAreaOf(window);
  const RECT screen = ClientScreenAreaOf(window);
  // RECT has no equality operator, so the four edges are compared as an array.
  EXPECT_EQ((std::array{client.left, client.top, client.right, client.bottom}),
            (std::array<LONG, 4>{0, 0, 64, 48}));
  EXPECT_EQ((std::array{screen.left, screen.top, screen.right, screen.bottom}),
            (std::array<LONG, 4>{100, 50, 164, 98}));
  // A null window is accepted and gives an empty rectangle at the origin.
  const RECT none = ClientScreenAreaOf(nullptr);
  EXPECT_EQ((std::array{none.left, none.top, none.right, none.bottom}),
            (std::array<LONG, 4>{0, 0, 0, 0}));
  DestroyWindow(window);
}

}  // namespace
