// Presentation and screen capture: Present keeps the frame, the front buffer
// is read into a system-memory surface and saved as a PNG that reads back
// with the same colours and opaque alpha.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "device_fixture.h"
#include "platform/direct3d9/d3d_errors.h"
#include "platform/direct3d9/d3dx_surface.h"
#include "platform/direct3d9/directx_setup.h"
#include "platform/file_system.h"

namespace d3d_test {
namespace {

using platform::d3d::Fault;

// Rows of 0xFFRRGGBB, read with libpng.
std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height) {
  // libpng's simplified API wants the struct zeroed and its version set before the first call. On
  // either failure the result is empty and width and height keep the caller's values, so a caller
  // that starts them at 0 sees a size mismatch before it indexes any pixel.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    return {};
  }
  // Bytes in B, G, R, A order read as 0xAARRGGBB on a little-endian machine, which is the D3DCOLOR
  // layout. The row stride of 0 passed below means tightly packed rows, so pixel (x, y) is at y *
  // width + x.
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(std::size_t{image.width} * image.height);
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    return {};
  }
  width = int(image.width);
  height = int(image.height);
  return pixels;
}

class CaptureTest : public DeviceTest {
 protected:
  // The surface goes into created_, so the fixture's TearDown releases it and tests must not. A
  // failed creation is reported with EXPECT because the ASSERT macros cannot be used in a function
  // that returns a value.
  IDirect3DSurface9* MakeSystemSurface(UINT width, UINT height) {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8,
                                                   D3DPOOL_SYSTEMMEM, &surface, nullptr),
              D3D_OK);
    created_.push_back(surface);
    return surface;
  }

  // Neither colour is opaque (alpha 0x00 and 0x80), so an alpha of 0xFF in a capture cannot come
  // from the drawing. Clear is limited to the viewport, which paints the second colour over x
  // 0..7, y 0..3. The viewport stays on that corner afterwards, so later clears reach no further.
  void DrawFrame() {
    ClearTo(0x00204080);
    const D3DVIEWPORT9 corner{0, 0, 8, 4, 0.0f, 1.0f};
    device_->SetViewport(&corner);
    ClearTo(0x80FF0000);
  }

  // The process id keeps test processes that run side by side from sharing a file. Tests within
  // one process do share the name, which is why TearDown deletes it.
  std::string path_ = (std::filesystem::temp_directory_path() /
                       ("d3d_capture_" + std::to_string(::getpid()) + ".png"))
                          .string();

  // The result of remove is ignored because some tests save nothing here. The base TearDown must
  // still be called, as it releases the surfaces and the device.
  void TearDown() override {
    std::remove(path_.c_str());
    DeviceTest::TearDown();
  }
};

TEST_F(CaptureTest, FrontBufferIsTheLastPresentedFrameWithOpaqueAlpha) {
  IDirect3DSurface9* surface = MakeSystemSurface(kWidth, kHeight);
  DrawFrame();
  ASSERT_EQ(device_->GetFrontBufferData(0, surface), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<D3DCOLOR*>(locked.pBits), 0xFF000000u);  // nothing presented yet
  surface->UnlockRect();

  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ClearTo(0xFFFFFFFF);  // drawing after Present does not reach the front buffer
  ASSERT_EQ(device_->GetFrontBufferData(0, surface), D3D_OK);
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Rows are stepped by Pitch in bytes, since a row may be wider than its pixels. The lambda reads
  // locked by reference, so it is usable only between LockRect and UnlockRect.
  auto at = [&](int x, int y) {
    return reinterpret_cast<const D3DCOLOR*>(static_cast<const char*>(locked.pBits) +
                                             y * locked.Pitch)[x];
  };
  EXPECT_EQ(at(0, 0), 0xFFFF0000u);
  // (7, 3) is the last pixel of the 8 by 4 corner and (8, 3) the first one to its right, so an
  // edge that is off by one shows up.
  EXPECT_EQ(at(7, 3), 0xFFFF0000u);
  EXPECT_EQ(at(8, 3), 0xFF204080u);
  EXPECT_EQ(at(kWidth - 1, kHeight - 1), 0xFF204080u);
  surface->UnlockRect();
}

TEST_F(CaptureTest, RefusesSurfacesThatCannotHoldTheFrame) {
  // One column too few is enough for a refusal.
  EXPECT_EQ(device_->GetFrontBufferData(0, MakeSystemSurface(kWidth - 1, kHeight)),
            D3DERR_INVALIDCALL);
  // This surface has the right size, so E_FAIL can come only from the injected fault.
  platform::d3d::FailNext(Fault::kGetFrontBufferData, E_FAIL);
  EXPECT_EQ(device_->GetFrontBufferData(0, MakeSystemSurface(kWidth, kHeight)), E_FAIL);
}

TEST_F(CaptureTest, SavedPngReadsBackWithTheSameColours) {
  IDirect3DSurface9* surface = MakeSystemSurface(kWidth, kHeight);
  DrawFrame();
  ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  ASSERT_EQ(device_->GetFrontBufferData(0, surface), D3D_OK);
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
  int width = 0, height = 0;
  const std::vector<std::uint32_t> png = ReadPng(path_, width, height);
  // The sizes are asserted before the loop because an unreadable file gives an empty vector, which
  // must not be indexed.
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  const platform::d3d::Pixels front = platform::d3d::ReadFrontBuffer(device_);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      ASSERT_EQ(png[std::size_t(y) * kWidth + x], front.At(x, y) | 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(CaptureTest, SaveRefusesOtherFormatsAndReportsFailure) {
  IDirect3DSurface9* surface = MakeSystemSurface(4, 4);
  EXPECT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_NE(D3DXSaveSurfaceToFileA("/nonexistent-folder/capture.png", D3DXIFF_PNG, surface,
                                   nullptr, nullptr),
            D3D_OK);
}

// The game names captures the Windows way; the file must land in the
// folder that exists in another case, not as a name holding a backslash.
TEST_F(CaptureTest, SaveMapsAWindowsStyleNameOntoExistingFolders) {
  // mkdtemp replaces the X's in place, so the name has to be a writable array and folder can be
  // built only after the call.
  char pattern[] = "/tmp/d3d_capture_folder_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directory(folder / "shots");
  const std::string windowsName = folder.string() + "/Shots\\Cap.png";
  IDirect3DSurface9* surface = MakeSystemSurface(4, 4);
  const HRESULT saved = D3DXSaveSurfaceToFileA(windowsName.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr);
  // The outcome is gathered first and the folder deleted before any expectation is evaluated.
  // Paths are made relative to drop the random folder name, and sorted because directory iteration
  // has no fixed order.
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(entries.begin(), entries.end());
  const bool exists = platform::FileExists(windowsName.c_str());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(saved, D3D_OK);
  // Comparing the whole list also rules out a second folder called Shots and a file with a
  // backslash in its name.
  EXPECT_EQ(entries, (std::vector<std::string>{"shots", "shots/Cap.png"}));
  EXPECT_TRUE(exists);
}

TEST(ErrorNamesTest, NamesTheDeviceCodesAndHasAFixedTextForOthers) {
  EXPECT_STREQ(DXGetErrorString9(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
  EXPECT_STREQ(DXGetErrorString9(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET");
  EXPECT_STREQ(DXGetErrorString9(D3DERR_DRIVERINTERNALERROR), "D3DERR_DRIVERINTERNALERROR");
  EXPECT_STREQ(DXGetErrorString9(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
  EXPECT_STREQ(DXGetErrorString9(0x12345678), kUnknownErrorName);
}

TEST(DirectXSetupTest, ReportsVersionNine) {
  DWORD version = 0, revision = 0;
  ASSERT_NE(DirectXSetupGetVersion(&version, &revision), 0);
  // The high word is 4 and the low word 9, so masking with 0xFFFF below leaves 9.
  EXPECT_EQ(version, 0x00040009u);
  EXPECT_GE(version & 0xFFFF, 9u);
  EXPECT_EQ(DirectXSetupGetVersion(nullptr, &revision), 0);
}

}  // namespace
}  // namespace d3d_test
