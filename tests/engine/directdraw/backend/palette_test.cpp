// The 8-bit palette work: colours placed into the primary palette, use
// counts kept by conversions, and one palette built from saved surfaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/engine/directdraw/backend/engine_fixture.h"

namespace ddraw_engine_test {
namespace {

// Checks palette work by reading back the primary palette and the counts kept beside it. The using
// declarations make the inherited palette and saving calls callable from the tests, which run them
// on a second device created after the engine has started. Colours reach the palette either
// directly, through AddColorsToPalette, which raises a lock count per entry, or from pixels, where
// SaveSurfaceData must run before ComputeOptimalPalette.
class OpenPaletteDevice : public KGDirectDrawObjects {
 public:
  using KGDirectDrawObjects::KGDirectDrawObjects;
  using KGDirectDrawObjects::ComputeOptimalPalette;
  using KGDirectDrawObjects::SaveSurfaceData;
};

class PaletteTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_FALSE(Start().IsError());
    device = std::make_unique<OpenPaletteDevice>(engine.get(), init);
    ASSERT_FALSE(device->Initialize().IsError());
  }
  void TearDown() override {
    // The device was built on the engine's pointer, so it goes before the engine does.
    device.reset();
    EngineTest::TearDown();
  }

  // Returns a copy, so a test must call this again to see later changes.
  std::vector<PALETTEENTRY> Entries() { return *platform::ddraw::PaletteEntries(device->GetPrimaryPalette()); }

  std::unique_ptr<OpenPaletteDevice> device;
};

TEST_F(PaletteTest, ColoursFillFreeEntriesFromOneThenReplaceTheNearest) {
  std::vector<unsigned char> colours;
  // Colours 0 to 255 are (i, 0, 7). Colours 256 to 299 start red again from 0 with green 100, so
  // the last one is (43, 100, 7).
  for (int i = 0; i < 300; ++i) colours.insert(colours.end(), {std::uint8_t(i % 256), std::uint8_t(i / 256 * 100), 7});
  ASSERT_FALSE(device->AddColorsToPalette(colours.data(), 300, -1).IsError());
  const std::vector<PALETTEENTRY> entries = Entries();
  EXPECT_EQ(entries[0].peRed, 0);
  EXPECT_EQ(entries[0].peBlue, 0) << "entry 0 stays black";
  EXPECT_EQ(entries[2].peRed, 1);
  // Entry 0 is passed over, so colour i lands in entry i + 1 until colour 254 fills entry 255.
  EXPECT_EQ(entries[254].peRed, 253);
  EXPECT_EQ(entries[255].peRed, 255) << "colour 255 replaced its nearest, 254";
  const std::uint32_t* locks = device->GetPaletteLockCounts();
  EXPECT_EQ(locks[2], 1u);
  // One count for colour 254 and one for colour 255, which took its place: replacing an entry adds
  // to its count.
  EXPECT_EQ(locks[255], 2u);
  // The 44 colours of green 100 each replace the one before them in entry 1.
  EXPECT_EQ(entries[1].peRed, 43);
  EXPECT_EQ(entries[1].peGreen, 100);
  // One count for colour 0 plus 44 for the replacements.
  EXPECT_EQ(locks[1], 45u);
  // This copy has three bytes per entry with red first, so 3 * 255 is the red of the last entry.
  EXPECT_EQ(device->GetSystemMemoryPalette()[3 * 255], 255);
}

TEST_F(PaletteTest, ASkippedColourIsLeftOut) {
  const unsigned char colours[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  // The last argument is the zero-based index of the colour to skip; the -1 used elsewhere skips
  // none.
  ASSERT_FALSE(device->AddColorsToPalette(colours, 4, 3).IsError());
  const std::vector<PALETTEENTRY> entries = Entries();
  EXPECT_EQ(entries[3].peRed, 3);
  EXPECT_EQ(entries[4].peRed, 0) << "the fourth colour is skipped";
}

TEST_F(PaletteTest, ARefusedEntryEndsThePlacing) {
  const unsigned char colours[] = {1, 1, 1, 2, 2, 2};
  platform::ddraw::FailNext(platform::ddraw::Fault::kSetEntries, DDERR_GENERIC);
  EXPECT_EQ(Message(device->AddColorsToPalette(colours, 2, -1)), "Palette Entry Modification Failure");
  // The count stays at zero when the entry could not be set, and the second colour is not tried.
  EXPECT_EQ(device->GetPaletteLockCounts()[1], 0u);
  EXPECT_EQ(Entries()[2].peRed, 0);
}

TEST_F(PaletteTest, UseCountsExistOnlyBetweenInitAndKillAndCountConvertedIndices) {
  EXPECT_EQ(device->GetPaletteUseCount(), nullptr);
  // Clearing before any counts exist has to be harmless.
  device->ClearPaletteUseCount();
  device->InitPaletteUseCount();
  ASSERT_NE(device->GetPaletteUseCount(), nullptr);
  unsigned char palette[] = {0, 0, 0, 10, 10, 10, 200, 200, 200};
  // The nearest palette entries are 1 for 11, 2 for 199 and 1 for 12, which gives both the output
  // and the use counts below.
  std::vector<std::uint8_t> in = {11, 11, 11, 199, 199, 199, 12, 12, 12};
  std::vector<std::uint8_t> out(3, 0);
  KGDirectDrawConversion& conversion = device->Conversion();
  conversion.SetBlitSurfaceData(KGBlitSurface0, KGBlitMemoryBuffer, in.data());
  conversion.SetBlitSurfaceDimensions(KGBlitSurface0, 3, 1, 24);
  conversion.SetBlitSurfaceData(KGBlitSurface1, KGBlitMemoryBuffer, out.data());
  conversion.SetBlitSurfaceDimensions(KGBlitSurface1, 3, 1, 8);
  conversion.SetBlitSurfacePalette(KGBlitSurface1, palette, 3);
  conversion.SetClipMode(KGDirectDrawClipNone);
  // Without a transparent colour every source pixel is converted, and so counted.
  conversion.SetSrcTransparent(KGBlitSurface0, kNoTransparentColor);
  conversion.Blit(KGBlit0To1, 0, 0, 0, 0);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{1, 2, 1}));
  EXPECT_EQ(device->GetPaletteUseCount()[1], 2u);
  EXPECT_EQ(device->GetPaletteUseCount()[2], 1u);
  // Clearing zeroes the counts but keeps the array; killing them takes the array away.
  device->ClearPaletteUseCount();
  EXPECT_EQ(device->GetPaletteUseCount()[1], 0u);
  device->KillPaletteUseCount();
  EXPECT_EQ(device->GetPaletteUseCount(), nullptr);
}

TEST_F(PaletteTest, WithoutSavedSurfacesTheOptimalPaletteChangesNothing) {
  // Having nothing saved counts as success, not as an error.
  ASSERT_FALSE(device->ComputeOptimalPalette().IsError());
  EXPECT_EQ(Entries()[1].peRed, 0);
}

TEST_F(PaletteTest, TheOptimalPaletteHoldsTheColoursOfTheSavedSurfaces) {
  KGDirectDrawSurface* record = device->CreateOtherSurface(1, 2, 1);
  DDSURFACEDESC2 locked{};
  ASSERT_FALSE(device->LockSurface(record->surface, &locked).IsError());
  // Pixels are 0xAARRGGBB: one of red 0x10, green 0x20, blue 0x30, and one black. Both lie in a
  // single row, so the copy needs no pitch.
  const std::uint32_t pixels[] = {0xFF102030u, 0xFF000000u};
  std::memcpy(locked.lpSurface, pixels, sizeof pixels);
  device->UnlockSurface(record->surface);
  ASSERT_TRUE(device->SaveSurfaceData());
  ASSERT_FALSE(device->ComputeOptimalPalette().IsError());
  const std::vector<PALETTEENTRY> entries = Entries();
  EXPECT_EQ(entries[1].peRed, 0x10);
  EXPECT_EQ(entries[1].peGreen, 0x20);
  EXPECT_EQ(entries[1].peBlue, 0x30);
  EXPECT_EQ(entries[2].peRed, 0) << "black is left out: entry 0 holds it";
  EXPECT_EQ(device->GetPaletteLockCounts()[1], 0u) << "the lock counts start again";
}

}  // namespace
}  // namespace ddraw_engine_test
