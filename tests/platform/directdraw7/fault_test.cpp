// Every named failure point fails its next call once and then works again.
#include <string>

#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

using platform::ddraw::Fault;

// The result a point fails with unless its table entry names another.
constexpr HRESULT kInjected = DDERR_GENERIC;

// The state every call needs, and each point's call.
class FaultTest : public DirectDrawTest {
 protected:
  void SetUp() override {
    DirectDrawTest::SetUp();
    // Comes first so that the flip chain and the mode change are asked for at the exclusive level,
    // which SetDisplayMode requires.
    ASSERT_EQ(object_->SetCooperativeLevel(window_, kExclusive), DD_OK);
    primary_ = Make(FlipChainDescription());
    back_ = BackBufferOf(primary_);
    system_ = MakeOffscreen(8, 8);
    clipper_ = MakeClipper();
    const std::vector<PALETTEENTRY> blank(256, PALETTEENTRY{});
    ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT, blank.data(), &palette_, nullptr), DD_OK);
    Keep(palette_);
  }

  // Creates a surface only for its result and drops it at once, so a point can be called again
  // without leftovers. The description is taken by value, which lets callers pass a temporary.
  HRESULT Created(DDSURFACEDESC2 description) {
    IDirectDrawSurface7* surface = nullptr;
    const HRESULT result = object_->CreateSurface(&description, &surface, nullptr);
    if (surface != nullptr) {
      surface->Release();
    }
    return result;
  }

  // Makes the one call that passes through the given point and returns its result. The test runs
  // it twice, first failing and then succeeding, so each case must leave the objects fit for a
  // second run, whichever way the first one ended.
  HRESULT Call(Fault point) {
    DDSURFACEDESC2 description{};
    // Set here for the cases that pass the description to GetSurfaceDesc or Lock.
    description.dwSize = sizeof description;
    DDBLTFX fx = FillOf(0);
    switch (point) {
      case Fault::kCreateObject: {
        IDirectDraw7* object = nullptr;
        const HRESULT result = DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&object),
                                                  IID_IDirectDraw7, nullptr);
        if (object != nullptr) {
          object->Release();
        }
        return result;
      }
      case Fault::kGetCaps: {
        DDCAPS caps{};
        caps.dwSize = sizeof caps;
        return object_->GetCaps(&caps, nullptr);
      }
      case Fault::kSetCooperativeLevel:
        // SetUp has already set this level; setting it again is allowed to its owner, so the
        // unfaulted call succeeds.
        return object_->SetCooperativeLevel(window_, kExclusive);
      case Fault::kSetDisplayMode:
        return object_->SetDisplayMode(640, 480, 32, 0, 0);
      // Creating a flip chain passes through both points, so one call serves them and the armed
      // fault decides where it fails.
      case Fault::kCreatePrimary:
      case Fault::kCreateBackBuffer: {
        // One primary at a time: the fixture's makes way and comes back.
        made_.erase(std::find(made_.begin(), made_.end(), primary_));
        // Its entry has just left made_; otherwise TearDown would release the same pointer again.
        primary_->Release();
        const HRESULT result = Created(FlipChainDescription());
        // Must follow the call under test: by then the armed fault is used up, so this creation
        // succeeds. Placed earlier, it would take the fault itself and fail the check inside Make.
        primary_ = Make(FlipChainDescription());
        return result;
      }
      case Fault::kCreateOffscreenVideo:
        return Created(OffscreenDescription(4, 4, DDSCAPS_VIDEOMEMORY));
      // The specific point and the general one share a system-memory surface; which fault fires
      // depends on which was armed.
      case Fault::kCreateOffscreenSystem:
      case Fault::kCreateAnySurface:
        return Created(OffscreenDescription(4, 4, DDSCAPS_SYSTEMMEMORY));
      case Fault::kCreateClipper: {
        IDirectDrawClipper* clipper = nullptr;
        const HRESULT result = object_->CreateClipper(0, &clipper, nullptr);
        if (clipper != nullptr) {
          clipper->Release();
        }
        return result;
      }
      case Fault::kSetHWnd:
        // A new clipper each time, so clipper_ never follows a window, which would make it refuse
        // clip lists. The fixture releases the extra ones.
        return MakeClipper()->SetHWnd(0, window_);
      case Fault::kSetClipList: {
        // With no rectangles the header is the whole block, so its address can be passed without a
        // buffer behind it.
        const RGNDATAHEADER header{32, RDH_RECTANGLES, 0, 0, {0, 0, 1, 1}};
        return clipper_->SetClipList(reinterpret_cast<const RGNDATA*>(&header), 0);
      }
      case Fault::kSetClipper:
        return system_->SetClipper(clipper_);
      case Fault::kGetAttachedSurface: {
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
        IDirectDrawSurface7* back = nullptr;
        // Success hands out a reference of its own, which has to be returned below or the surface
        // would outlive the test.
        const HRESULT result = primary_->GetAttachedSurface(&caps, &back);
        if (back != nullptr) {
          back->Release();
        }
        return result;
      }
      case Fault::kGetSurfaceDesc:
        return system_->GetSurfaceDesc(&description);
      case Fault::kCreatePalette: {
        const std::vector<PALETTEENTRY> blank(256, PALETTEENTRY{});
        IDirectDrawPalette* palette = nullptr;
        const HRESULT result = object_->CreatePalette(DDPCAPS_8BIT, blank.data(), &palette, nullptr);
        if (palette != nullptr) {
          palette->Release();
        }
        return result;
      }
      case Fault::kSetEntries: {
        const PALETTEENTRY entry{};
        return palette_->SetEntries(0, 0, 1, &entry);
      }
      case Fault::kLock: {
        const HRESULT result = system_->Lock(nullptr, &description, DDLOCK_WAIT, nullptr);
        // Unlocks only after a successful Lock, leaving the surface free for the second run.
        if (SUCCEEDED(result)) {
          system_->Unlock(nullptr);
        }
        return result;
      }
      case Fault::kUnlock:
        // The result is ignored because Unlock is under test. If the failed Unlock of the first
        // run left the surface locked, this Lock is refused, but there is still a lock for the
        // next line to end.
        system_->Lock(nullptr, &description, DDLOCK_WAIT, nullptr);
        return system_->Unlock(nullptr);
      case Fault::kColorFillBlt:
        return system_->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
      case Fault::kCopyBlt:
        return back_->Blt(nullptr, primary_, nullptr, DDBLT_WAIT, nullptr);
      case Fault::kFlip:
        return primary_->Flip(nullptr, DDFLIP_WAIT);
      // One path serves both points. When the query fails, gamma stays null and the query's result
      // is returned; when it succeeds, the result of SetGammaRamp replaces it.
      case Fault::kQueryGammaControl:
      case Fault::kSetGammaRamp: {
        IDirectDrawGammaControl* gamma = nullptr;
        HRESULT result =
            primary_->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma));
        if (gamma != nullptr) {
          DDGAMMARAMP ramp{};
          result = gamma->SetGammaRamp(0, &ramp);
          gamma->Release();
        }
        return result;
      }
    }
    // Reached only by a value without a case above, since each case returns. It is neither DD_OK
    // nor a result in the table, so a forgotten point fails its test.
    return DDERR_UNSUPPORTED;
  }

  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* back_ = nullptr;
  IDirectDrawSurface7* system_ = nullptr;
  IDirectDrawClipper* clipper_ = nullptr;
  IDirectDrawPalette* palette_ = nullptr;
};

// One row of the table: the test's name, the point to arm and the result it should fail with.
// PrintTo makes the test output show the name instead of raw bytes.
struct Point {
  std::string name;
  Fault fault;
  HRESULT result = kInjected;

  friend void PrintTo(const Point& p, std::ostream* out) { *out << p.name; }
};

class FaultPointTest : public FaultTest, public ::testing::WithParamInterface<Point> {};

TEST_P(FaultPointTest, FailsOnceWithTheGivenResult) {
  const Point& p = GetParam();
  // Armed after SetUp has finished, so the fixture's own calls cannot use the fault up.
  platform::ddraw::FailNext(p.fault, p.result);
  EXPECT_EQ(Call(p.fault), p.result);
  // The same call again shows that the fault fired once only and that the failure left the objects
  // usable.
  EXPECT_EQ(Call(p.fault), DD_OK);
}

// Three rows replace the default result, which shows that the code given to FailNext is passed
// through unchanged: DDERR_OUTOFMEMORY, DDERR_SURFACEBUSY and E_NOINTERFACE.
INSTANTIATE_TEST_SUITE_P(
    Points, FaultPointTest,
    ::testing::Values(Point{"CreateObject", Fault::kCreateObject},
                      Point{"GetCaps", Fault::kGetCaps},
                      Point{"SetCooperativeLevel", Fault::kSetCooperativeLevel},
                      Point{"SetDisplayMode", Fault::kSetDisplayMode},
                      Point{"CreatePrimary", Fault::kCreatePrimary},
                      Point{"CreateBackBuffer", Fault::kCreateBackBuffer},
                      Point{"CreateOffscreenVideo", Fault::kCreateOffscreenVideo},
                      Point{"CreateOffscreenSystem", Fault::kCreateOffscreenSystem},
                      Point{"CreateAnySurface", Fault::kCreateAnySurface, DDERR_OUTOFMEMORY},
                      Point{"CreateClipper", Fault::kCreateClipper},
                      Point{"SetHWnd", Fault::kSetHWnd},
                      Point{"SetClipList", Fault::kSetClipList},
                      Point{"SetClipper", Fault::kSetClipper},
                      Point{"GetAttachedSurface", Fault::kGetAttachedSurface},
                      Point{"GetSurfaceDesc", Fault::kGetSurfaceDesc},
                      Point{"CreatePalette", Fault::kCreatePalette},
                      Point{"SetEntries", Fault::kSetEntries},
                      Point{"LockBusy", Fault::kLock, DDERR_SURFACEBUSY},
                      Point{"Unlock", Fault::kUnlock},
                      Point{"ColorFillBlt", Fault::kColorFillBlt},
                      Point{"CopyBlt", Fault::kCopyBlt},
                      Point{"Flip", Fault::kFlip},
                      Point{"QueryGammaControl", Fault::kQueryGammaControl, E_NOINTERFACE},
                      Point{"SetGammaRamp", Fault::kSetGammaRamp}),
    [](const ::testing::TestParamInfo<Point>& info) { return info.param.name; });

TEST_F(FaultTest, ClearedFaultsDoNotFire) {
  platform::ddraw::FailNext(Fault::kFlip, kInjected);
  // The fixture relies on this before and after each test, so a fault armed but never reached
  // cannot fire in the next one.
  platform::ddraw::ClearFaults();
  EXPECT_EQ(Call(Fault::kFlip), DD_OK);
}

}  // namespace
}  // namespace ddraw_test
