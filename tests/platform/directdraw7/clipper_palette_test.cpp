// Clip lists, window clippers and palette entries.
#include "tests/platform/directdraw7/ddraw_fixture.h"

namespace ddraw_test {
namespace {

using platform::ddraw::ClipList;
using platform::ddraw::PaletteEntries;

// Comparing bytes is enough because RECT is four LONGs with no padding between them.
bool Same(const RECT& a, const RECT& b) { return std::memcmp(&a, &b, sizeof(RECT)) == 0; }

TEST_F(DirectDrawTest, ClipListKeepsTheRectanglesAndIgnoresTheBoundingRectangle) {
  // Both rectangles reach beyond the block's bounding rectangle (0, 0, 1, 1), so cutting the list
  // to it would change them. The checks below also fix their order.
  IDirectDrawClipper* clipper = MakeListClipper({RECT{10, 20, 30, 40}, RECT{0, 0, 5, 5}});
  const std::vector<RECT> list = *ClipList(clipper);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(Same(list[0], RECT{10, 20, 30, 40}));
  EXPECT_TRUE(Same(list[1], RECT{0, 0, 5, 5}));
}

TEST_F(DirectDrawTest, ClipListFromARegionClipsAFill) {
  const HRGN region = CreateRectRgn(1, 1, 3, 2);
  // With a null buffer GetRegionData returns the size it needs. The second call then fills the
  // block and returns 48: a 32-byte header and one 16-byte RECT.
  std::vector<BYTE> block(GetRegionData(region, 0, nullptr));
  ASSERT_EQ(GetRegionData(region, static_cast<DWORD>(block.size()),
                          reinterpret_cast<RGNDATA*>(block.data())),
            48u);
  // The region can go now because the block holds its own copy of the data.
  DeleteObject(region);
  IDirectDrawClipper* clipper = MakeClipper();
  ASSERT_EQ(clipper->SetClipList(reinterpret_cast<RGNDATA*>(block.data()), 0), DD_OK);
  IDirectDrawSurface7* surface = MakeOffscreen(4, 2);
  ASSERT_EQ(surface->SetClipper(clipper), DD_OK);
  DDBLTFX fx = FillOf(5);
  ASSERT_EQ(surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  // The region {1, 1, 3, 2} is columns 1 and 2 of row 1, which are indices 5 and 6 of a surface
  // four wide.
  EXPECT_EQ(Read(surface), (std::vector<DWORD>{0, 0, 0, 0, 0, 5, 5, 0}));
}

TEST_F(DirectDrawTest, MalformedClipListsAndWindowClippersAreRefused) {
  struct Case {
    const char* name;
    RGNDATAHEADER header;
  };
  // Each header departs in one field from a good one of 32 bytes with one rectangle. The last
  // claims two rectangles while its size field of 16 has room for one.
  const Case cases[] = {
      {"size 48", {48, RDH_RECTANGLES, 1, 16, {0, 0, 1, 1}}},
      {"other type", {32, 2, 1, 16, {0, 0, 1, 1}}},
      {"count beyond the block", {32, RDH_RECTANGLES, 2, 16, {0, 0, 1, 1}}},
  };
  IDirectDrawClipper* clipper = MakeClipper();
  for (const Case& c : cases) {
    // Room for two rectangles, so even a reader that believed the count of 2 would stay inside the
    // block.
    std::vector<BYTE> block(sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    std::memcpy(block.data(), &c.header, sizeof c.header);
    EXPECT_EQ(clipper->SetClipList(reinterpret_cast<RGNDATA*>(block.data()), 0),
              DDERR_INVALIDCLIPLIST)
        << c.name;
  }
  EXPECT_EQ(clipper->SetHWnd(0, reinterpret_cast<HWND>(0x4321)), DDERR_INVALIDPARAMS);
  // The window has to come before the list below: the header there is well formed, so the refusal
  // can only come from the clipper already following a window.
  ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
  std::vector<BYTE> block(sizeof(RGNDATAHEADER) + sizeof(RECT));
  const RGNDATAHEADER header{32, RDH_RECTANGLES, 1, 16, {0, 0, 1, 1}};
  std::memcpy(block.data(), &header, sizeof header);
  EXPECT_EQ(clipper->SetClipList(reinterpret_cast<RGNDATA*>(block.data()), 0),
            DDERR_CLIPPERISUSINGHWND);
}

TEST_F(DirectDrawTest, PaletteEntriesSetOneAtATimeReadBack) {
  // Kept in step with each successful SetEntries, as the picture of what the palette should hold.
  std::vector<PALETTEENTRY> entries(256, PALETTEENTRY{1, 2, 3, 0});
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries.data(), &palette,
                                   nullptr),
            DD_OK);
  Keep(palette);
  // First, inner and last index; 17, for example, stores {17, 0x40, 238, 0}.
  for (DWORD index : {0u, 17u, 255u}) {
    const PALETTEENTRY entry{BYTE(index), 0x40, BYTE(255 - index), 0};
    ASSERT_EQ(palette->SetEntries(0, index, 1, &entry), DD_OK);
    entries[index] = entry;
  }
  const PALETTEENTRY entry{};
  // Start 256 is past the end, and start 255 with two entries runs one over. The comparison below
  // also shows that the second call did not zero entry 255 before refusing.
  EXPECT_EQ(palette->SetEntries(0, 256, 1, &entry), DDERR_INVALIDPARAMS);
  EXPECT_EQ(palette->SetEntries(0, 255, 2, &entry), DDERR_INVALIDPARAMS);
  const std::vector<PALETTEENTRY> read = *PaletteEntries(palette);
  ASSERT_EQ(read.size(), 256u);
  EXPECT_EQ(std::memcmp(read.data(), entries.data(), 256 * sizeof(PALETTEENTRY)), 0);
}

TEST_F(DirectDrawTest, PalettesGoOnEightBitSurfacesOnly) {
  const std::vector<PALETTEENTRY> blank(256, PALETTEENTRY{});
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(object_->CreatePalette(DDPCAPS_8BIT, blank.data(), &palette, nullptr), DD_OK);
  // Kept before the surfaces are made, and TearDown releases in reverse order, so the surface goes
  // before the palette it holds.
  Keep(palette);
  EXPECT_EQ(MakeOffscreen(4, 4)->SetPalette(palette), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(MakeOffscreen(4, 4, DDSCAPS_SYSTEMMEMORY, 8)->SetPalette(palette), DD_OK);
}

}  // namespace
}  // namespace ddraw_test
