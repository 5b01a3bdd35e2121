// Rectangular regions and the data blocks read from them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win_gdi.h"
#include "platform/win_region.h"

namespace {

// The bound field is the normalised form of given, and count is the number of rectangles the
// region must yield.
struct RegionCase {
  std::string name;
  RECT given;
  DWORD count;
  RECT bound;

  friend void PrintTo(const RegionCase& c, std::ostream* out) { *out << c.name; }
};

class RegionDataTest : public ::testing::TestWithParam<RegionCase> {};

// Asks for the size with a null buffer, then fetches into a buffer of exactly that size. The
// second call must report the same number of bytes. The 0xCD fill keeps bytes the call failed to
// write from passing as zeros.
std::vector<BYTE> RegionBytes(HRGN region) {
  std::vector<BYTE> bytes(GetRegionData(region, 0, nullptr), 0xCD);
  EXPECT_EQ(GetRegionData(region, static_cast<DWORD>(bytes.size()),
                          reinterpret_cast<RGNDATA*>(bytes.data())),
            bytes.size());
  return bytes;
}

TEST_P(RegionDataTest, BlockHoldsTheNormalisedRectangle) {
  const RegionCase& c = GetParam();
  const HRGN region = CreateRectRgnIndirect(&c.given);
  ASSERT_NE(region, nullptr);
  const std::vector<BYTE> bytes = RegionBytes(region);
  // A 32-byte header is followed by 16 bytes per rectangle, so one rectangle gives 48 bytes and an
  // empty region gives 32.
  ASSERT_EQ(bytes.size(), 32u + 16u * c.count);
  RGNDATAHEADER header;
  std::memcpy(&header, bytes.data(), sizeof header);
  EXPECT_EQ(header.dwSize, 32u);
  EXPECT_EQ(header.iType, RDH_RECTANGLES);
  EXPECT_EQ(header.nCount, c.count);
  EXPECT_EQ(header.nRgnSize, 16u * c.count);
  EXPECT_EQ(std::memcmp(&header.rcBound, &c.bound, sizeof(RECT)), 0);
  // An empty region's block ends with the header, so reading a rectangle at byte 32 would run past
  // the vector.
  if (c.count == 1) {
    EXPECT_EQ(std::memcmp(bytes.data() + 32, &c.bound, sizeof(RECT)), 0);
  }
  EXPECT_TRUE(DeleteObject(region));
}

// Reversed swaps its corners, so {30, 40, 10, 20} must come back as {10, 20, 30, 40}. Empty has no
// width, and its bound is all zeros rather than the position it was given.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, RegionDataTest,
    ::testing::Values(RegionCase{"Screen", {0, 0, 640, 480}, 1, {0, 0, 640, 480}},
                      RegionCase{"OnePixel", {0, 0, 1, 1}, 1, {0, 0, 1, 1}},
                      RegionCase{"Reversed", {30, 40, 10, 20}, 1, {10, 20, 30, 40}},
                      RegionCase{"Empty", {5, 5, 5, 9}, 0, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<RegionCase>& info) { return info.param.name; });

// A buffer of 47 bytes is one short of the 48 needed, so the call reports 48 and must not write
// even a partial header.
TEST(RegionTest, TooSmallABufferIsToldTheSizeAndLeftAlone) {
  const HRGN region = CreateRectRgn(0, 0, 8, 8);
  EXPECT_EQ(GetRegionData(region, 0, nullptr), 48u);
  std::vector<BYTE> bytes(47, 0xCD);
  EXPECT_EQ(GetRegionData(region, 47, reinterpret_cast<RGNDATA*>(bytes.data())), 48u);
  EXPECT_EQ(bytes, std::vector<BYTE>(47, 0xCD));
  DeleteObject(region);
}

TEST(RegionTest, DeletedRegionIsNoRegion) {
  const HRGN region = CreateRectRgn(0, 0, 8, 8);
  ASSERT_TRUE(DeleteObject(region));
  EXPECT_EQ(GetRegionData(region, 0, nullptr), 0u);
  EXPECT_FALSE(DeleteObject(region));
  EXPECT_EQ(GetRegionData(nullptr, 0, nullptr), 0u);
}

}  // namespace
