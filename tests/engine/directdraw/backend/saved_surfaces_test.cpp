// Saving the engine's surfaces into memory and restoring them into new
// surfaces of the same records, on surfaces of the stand-in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/engine/directdraw/backend/engine_fixture.h"

namespace ddraw_engine_test {
namespace {

// A second device on the engine's window with the saving calls opened.
class OpenDevice : public KGDirectDrawObjects {
 public:
  using KGDirectDrawObjects::KGDirectDrawObjects;
  using KGDirectDrawObjects::FreeSavedSurfaceData;
  using KGDirectDrawObjects::RestoreSurfaceData;
  using KGDirectDrawObjects::RestoreSurfaceFromMemory;
  using KGDirectDrawObjects::RestoreSurfaceList;
  using KGDirectDrawObjects::SaveSurfaceData;
  using KGDirectDrawObjects::SaveSurfaceToMemory;
};

// Runs a second device beside the engine's own, so the surfaces saved and restored here are those
// the tests add to it.
class SavedSurfaceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_FALSE(Start().IsError());
    device = std::make_unique<OpenDevice>(engine.get(), init);
    ASSERT_FALSE(device->Initialize().IsError());
  }
  void TearDown() override {
    device.reset();
    EngineTest::TearDown();
  }

  // Writes only the first of the four pixels; the tests compare no other. The checks inside are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  KGDirectDrawSurface* AddOther(int id, std::uint32_t firstPixel) {
    KGDirectDrawSurface* record = device->CreateOtherSurface(id, 2, 2);
    DDSURFACEDESC2 locked{};
    EXPECT_FALSE(device->LockSurface(record->surface, &locked).IsError());
    std::memcpy(locked.lpSurface, &firstPixel, sizeof firstPixel);
    device->UnlockSurface(record->surface);
    return record;
  }

  // Reading locks the surface and so adds to its lock count; any check of that count has to come
  // first.
  std::uint32_t FirstPixel(KGDirectDrawSurface* record) {
    DDSURFACEDESC2 locked{};
    EXPECT_FALSE(device->LockSurface(record->surface, &locked).IsError());
    std::uint32_t value = 0;
    std::memcpy(&value, locked.lpSurface, sizeof value);
    device->UnlockSurface(record->surface);
    return value;
  }

  std::unique_ptr<OpenDevice> device;
};

TEST_F(SavedSurfaceTest, ASurfaceSavesInRedGreenBlueOrderAndRestoresAsItWas) {
  // The value is alpha 0x80, red 30, green 20, blue 10. The surface holds it in memory as blue,
  // green, red, alpha, so saving swaps red and blue, and restoring must swap them back.
  KGDirectDrawSurface* record = AddOther(1, 0x801E140Au);
  // The caller owns the returned copy, hence the unique_ptr.
  std::unique_ptr<KGDirectDrawSurfaceInfo> info(device->SaveSurfaceToMemory(record));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bitsPerPixel, 32);
  EXPECT_EQ(std::vector<std::uint8_t>(info->pixels, info->pixels + 4), (std::vector<std::uint8_t>{30, 20, 10, 0x80}));
  EXPECT_EQ(info->palette, nullptr);
  EXPECT_EQ(info->paletteEntries, 0);
  // Wiped first, so the pixel read at the end can only come from the saved copy.
  device->ClearSurface(record->surface, true, nullptr, 0);
  ASSERT_TRUE(device->RestoreSurfaceFromMemory(record, info.get()));
  EXPECT_EQ(FirstPixel(record), 0x801E140Au);
}

TEST_F(SavedSurfaceTest, EveryListRestoresIntoNewSurfacesOfTheSameRecords) {
  EXPECT_FALSE(device->RestoreSurfaceData()) << "nothing saved yet";
  KGDirectDrawSurface* first = AddOther(1, 0xFF010203u);
  KGDirectDrawSurface* second = AddOther(2, 0xFF040506u);
  ASSERT_TRUE(device->SaveSurfaceData());
  device->ClearSurface(first->surface, true, nullptr, 0);
  device->ClearSurface(second->surface, true, nullptr, 0);
  // Restoring puts new surfaces into the same records. The record pointers stay good, but a
  // surface pointer taken earlier would be out of date.
  ASSERT_TRUE(device->RestoreSurfaceData());
  // The old surface had already been locked to write its pixel. A count of one therefore shows a
  // fresh surface, provided it is read before FirstPixel locks it again.
  EXPECT_EQ(platform::ddraw::CountsOf(first->surface)->locks, 1) << "a new surface, locked once to fill it";
  EXPECT_EQ(FirstPixel(first), 0xFF010203u);
  EXPECT_EQ(FirstPixel(second), 0xFF040506u);
  // Makes three records against the two that were saved.
  AddOther(3, 0);
  EXPECT_FALSE(device->RestoreSurfaceData()) << "a record added since saving";
  // Taken after the successful restore, so it is the surface the record holds now.
  IDirectDrawSurface7* untouched = second->surface;
  EXPECT_FALSE(device->RestoreSurfaceData());
  EXPECT_EQ(second->surface, untouched) << "a count mismatch touches no surface";
  device->FreeSavedSurfaceData();
  EXPECT_FALSE(device->RestoreSurfaceData());
}

TEST_F(SavedSurfaceTest, TwoBytePixelsSaveAsZerosAndRestoreNothing) {
  // Described by hand to get 16-bit pixels, as the surfaces AddOther makes are 32-bit.
  DDSURFACEDESC2 description{};
  description.dwSize = sizeof description;
  description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  description.dwWidth = 2;
  description.dwHeight = 1;
  description.ddpfPixelFormat.dwSize = sizeof description.ddpfPixelFormat;
  description.ddpfPixelFormat.dwFlags = DDPF_RGB;
  description.ddpfPixelFormat.dwRGBBitCount = 16;
  description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  // This record is not in the device's lists. Saving and restoring a single surface work on
  // whatever record they are given, so its size is filled in here.
  KGDirectDrawSurface record;
  record.width = 2;
  record.height = 1;
  ASSERT_EQ(device->GetDirectDraw()->CreateSurface(&description, &record.surface, nullptr), DD_OK);
  DDSURFACEDESC2 locked{};
  ASSERT_FALSE(device->LockSurface(record.surface, &locked).IsError());
  // Two pixels of two bytes each make four bytes. 0x7F differs from zero, so a restore that wrote
  // the saved zeros back would show.
  std::memset(locked.lpSurface, 0x7F, 4);
  device->UnlockSurface(record.surface);
  std::unique_ptr<KGDirectDrawSurfaceInfo> info(device->SaveSurfaceToMemory(&record));
  // The save still returns a block of the right size and depth, with its pixel bytes left at zero.
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bitsPerPixel, 16);
  EXPECT_EQ(std::vector<std::uint8_t>(info->pixels, info->pixels + 4), (std::vector<std::uint8_t>(4, 0)));
  // Reports success although no pixel is written, so a true result does not prove that the picture
  // came back.
  ASSERT_TRUE(device->RestoreSurfaceFromMemory(&record, info.get()));
  ASSERT_FALSE(device->LockSurface(record.surface, &locked).IsError());
  EXPECT_EQ(static_cast<std::uint8_t*>(locked.lpSurface)[0], 0x7F) << "nothing converts 2-byte pixels";
  device->UnlockSurface(record.surface);
}

}  // namespace
}  // namespace ddraw_engine_test
