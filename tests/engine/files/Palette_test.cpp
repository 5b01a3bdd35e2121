// Palette building (distinct colours, fixed and excluded colours, merging
// rounds and modes, 8-bit pictures, refusals, list ownership) and colour
// matching.
#include "engine/files/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iomanip>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

using Rgb = std::array<int, 3>;

// Pixels kept alive for the RawImageStruct that points at them.
struct Picture {
  // Lays the colours out as one row. The bytes are first filled with 0x77, so at 32 bits each
  // fourth byte holds a value that would spoil the results if it were taken for part of the
  // colour.
  Picture(const std::vector<Rgb>& colors, std::uint32_t bitsPerPixel = 24) {
    const std::size_t step = bitsPerPixel / 8;
    bytes.assign(colors.size() * step, 0x77);
    for (std::size_t i = 0; i < colors.size(); ++i) {
      for (int c = 0; c < 3; ++c) bytes[i * step + c] = static_cast<unsigned char>(colors[i][c]);
    }
    // The image only points into bytes. A copied Picture would still refer to the first one's
    // buffer, and a temporary Picture lasts just to the end of the full expression that uses its
    // image.
    image.pixels = bytes.data();
    image.width = static_cast<std::uint32_t>(colors.size());
    image.height = 1;
    image.bitsPerPixel = bitsPerPixel;
  }

  std::vector<unsigned char> bytes;
  RawImageStruct image;
};

// Colours at least 25 apart in every channel.
std::vector<Rgb> Grid(int count) {
  std::vector<Rgb> colors;
  // Blue runs fastest, so the list comes out in ascending order of red, green and blue. Each
  // channel has 11 values, so at most 1331 colours are available, and a larger count still returns
  // 1331.
  for (int r = 0; r <= 250 && static_cast<int>(colors.size()) < count; r += 25) {
    for (int g = 0; g <= 250 && static_cast<int>(colors.size()) < count; g += 25) {
      for (int b = 0; b <= 250 && static_cast<int>(colors.size()) < count; b += 25) colors.push_back({r, g, b});
    }
  }
  return colors;
}

// The palette is packed as red, green, blue triples, so the buffer must hold at least 3 * count
// bytes.
std::vector<Rgb> Entries(const unsigned char* palette, int count) {
  std::vector<Rgb> entries;
  for (int i = 0; i < count; ++i) entries.push_back({palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
  return entries;
}

bool Contains(const std::vector<Rgb>& entries, const Rgb& color) {
  return std::find(entries.begin(), entries.end(), color) != entries.end();
}

// The progress callback is a plain function and cannot capture the fixture, so this pointer leads
// it to the running test's list. It is null outside a test, and RecordProgress may be called only
// between SetUp and TearDown.
std::vector<PaletteProgress>* reports = nullptr;
// Stores a copy of the report, so the list does not depend on how long the builder keeps the
// original.
void RecordProgress(PaletteProgress* progress) { reports->push_back(*progress); }

class PaletteBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { reports = &reports_; }
  void TearDown() override { reports = nullptr; }

  // The builder gets a copy of the set, which leaves the lists to the set.
  std::vector<Rgb> Build(const std::vector<RawImageStruct>& images, const std::vector<std::uint32_t>& fixed,
                         const std::vector<std::uint32_t>& excluded, PaletteOptions options = {}) {
    RawImageSet set;
    for (const auto& image : images) set.images->Add(image);
    for (std::uint32_t color : fixed) set.fixedColors->Add(color);
    for (std::uint32_t color : excluded) set.excludedColors->Add(color);
    // Replaces any callback the caller put into the options, so tests can pass nullptr there and
    // still get reports.
    options.progress = RecordProgress;
    // Starts at a value no build returns, so the check below proves that a refused build sets the
    // count to 0 itself.
    int count = -1;
    std::unique_ptr<unsigned char[]> palette(BuildOptimalPalette(set, options, &count));
    // Both a refusal and an empty palette would return an empty list; built_ keeps the two apart.
    built_ = palette != nullptr;
    if (!built_) {
      EXPECT_EQ(count, 0);
    }
    return built_ ? Entries(palette.get(), count) : std::vector<Rgb>{};
  }

  std::vector<std::int32_t> Stages() const {
    std::vector<std::int32_t> stages;
    for (const auto& report : reports_) stages.push_back(report.stage);
    return stages;
  }

  // Stage 4 is the merging stage, and each of its reports carries the number of colours at that
  // moment. The sequence shows in which pass a merge took place.
  std::vector<std::int32_t> MergingTotals() const {
    std::vector<std::int32_t> totals;
    for (const auto& report : reports_) {
      if (report.stage == 4) totals.push_back(report.paletteColors);
    }
    return totals;
  }

  std::vector<PaletteProgress> reports_;
  bool built_ = false;
};

TEST_F(PaletteBuildTest, FewColoursComeOutFixedFirstThenAscendingUnmerged) {
  for (std::uint32_t bits : {24u, 32u}) {
    reports_.clear();
    std::vector<Rgb> colors;
    // Red rises with i, so the 200 colours are distinct and already in the ascending order
    // expected of the palette.
    for (int i = 0; i < 200; ++i) colors.push_back({i, 255 - i, i % 7});
    std::vector<Rgb> pixels = colors;
    // Fifty repeats and a shuffle make sure that neither duplicates nor the order of the pixels
    // shows in the result.
    pixels.insert(pixels.end(), colors.begin(), colors.begin() + 50);
    std::shuffle(pixels.begin(), pixels.end(), std::mt19937(bits));
    std::vector<std::uint32_t> fixed;
    // The fixed colours run downwards, from 0x0A141E to 0x010203, so sorting them would be
    // noticed. Their top byte is set and must not matter.
    for (std::uint32_t i = 0; i < 10; ++i) fixed.push_back(0xFF000000u | (0x010203u * (10 - i)));

    const std::vector<Rgb> palette = Build({Picture(pixels, bits).image}, fixed, {});
    ASSERT_EQ(palette.size(), 210u) << bits;
    for (std::uint32_t i = 0; i < 10; ++i) {
      const int n = static_cast<int>(10 - i);
      EXPECT_EQ(palette[i], (Rgb{n, 2 * n, 3 * n})) << bits;
    }
    EXPECT_EQ(std::vector<Rgb>(palette.begin() + 10, palette.end()), colors) << bits;
    // Stage 4 is absent because 200 picture colours and 10 fixed ones fit into 256 entries, which
    // leaves nothing to merge.
    EXPECT_EQ(Stages(), (std::vector<std::int32_t>{0, 1, 2, 3, 5, 6})) << bits;
    // Counts the picture's colours alone; the fixed ones appear only in the palette total.
    EXPECT_EQ(reports_.back().distinctColors, 200) << bits;
    EXPECT_EQ(reports_.back().paletteColors, 210) << bits;
  }
}

TEST_F(PaletteBuildTest, MergeWeighsByOccurrenceCount) {
  std::vector<Rgb> pixels = Grid(255);
  // Moves the grid to 5, 30, 55 and so on, clear of the extra colours. The 255 grid colours and
  // two more make 257, one too many, so exactly one merge is needed.
  for (auto& c : pixels) c = {c[0] + 5, c[1] + 5, c[2] + 5};
  pixels.insert(pixels.end(), {{10, 10, 10}, {10, 10, 10}, {10, 10, 10}, {14, 10, 10}});
  const std::vector<Rgb> palette = Build({Picture(pixels).image}, {}, {});
  ASSERT_EQ(palette.size(), 256u);
  // Three pixels of red 10 and one of red 14 give the weighted mean (3 * 10 + 14) / 4 = 11.
  EXPECT_TRUE(Contains(palette, {11, 10, 10}));
  EXPECT_FALSE(Contains(palette, {10, 10, 10}));
  EXPECT_FALSE(Contains(palette, {14, 10, 10}));
}

TEST_F(PaletteBuildTest, CountsThatWrappedToZeroMergeHalfway) {
  std::vector<Rgb> pixels = Grid(255);
  for (auto& c : pixels) c = {c[0] + 5, c[1] + 5, c[2] + 5};
  // 65536 is 2 to the 16th, so a 16-bit occurrence count ends at zero for both colours. A mean
  // weighted by those counts would divide by zero; the result expected is the midpoint, (10 + 14)
  // / 2 = 12.
  pixels.insert(pixels.end(), 65536, Rgb{10, 10, 10});
  pixels.insert(pixels.end(), 65536, Rgb{14, 10, 10});
  const std::vector<Rgb> palette = Build({Picture(pixels).image}, {}, {});
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_TRUE(Contains(palette, {12, 10, 10}));
  EXPECT_FALSE(Contains(palette, {10, 10, 10}));
}

TEST_F(PaletteBuildTest, ThresholdGrowsByTheStepEachRound) {
  std::vector<Rgb> pixels = Grid(255);
  for (auto& c : pixels) c = {c[0] + 5, c[1] + 5, c[2] + 5};
  // The two colours are 10 apart in red, too far for the first threshold of 5 but within reach
  // once the step of 5 is added. Each occurs once, so they merge at 15.
  pixels.insert(pixels.end(), {{10, 10, 10}, {20, 10, 10}});
  const std::vector<Rgb> palette = Build({Picture(pixels).image}, {}, {}, PaletteOptions{nullptr, 0, 5, 5});
  ASSERT_EQ(palette.size(), 256u);
  EXPECT_TRUE(Contains(palette, {15, 10, 10}));
  EXPECT_FALSE(Contains(palette, {20, 10, 10}));
  // Round one (threshold 5) reports three passes without a merge; round
  // two (threshold 10) merges in its first pass.
  EXPECT_EQ(MergingTotals(), (std::vector<std::int32_t>{257, 257, 257, 256}));
}

// The totals are only the start of the expected sequence; later reports may follow and are not
// compared.
struct ModeCase {
  std::int32_t mode;
  std::vector<std::int32_t> firstMergingTotals;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class PaletteModeTest : public PaletteBuildTest, public ::testing::WithParamInterface<ModeCase> {};

// 601 colours where the only close pair is never adjacent in sorted order
// nor found by the red and green neighbour searches: only the all-pairs
// pass merges it in the first round.
TEST_P(PaletteModeTest, AllPairsPassRunsOnlyWhenTheModeAllowsIt) {
  std::vector<Rgb> pixels = Grid(597);
  // Sorted, the four run (112, 112, 112), (112, 113, 162), (113, 112, 212), (113, 113, 112). The
  // first and last differ by 1 in red and green, and the two between them are kept away by their
  // blue. The grid's red ends at 100.
  pixels.insert(pixels.end(), {{112, 112, 112}, {113, 113, 112}, {112, 113, 162}, {113, 112, 212}});
  Build({Picture(pixels).image}, {}, {}, PaletteOptions{nullptr, GetParam().mode, 5, 5});
  ASSERT_TRUE(built_);
  const std::vector<std::int32_t> totals = MergingTotals();
  const std::vector<std::int32_t>& expected = GetParam().firstMergingTotals;
  // Has to stop the test when there are too few reports, because the next line copies that many
  // from the start of the list.
  ASSERT_GE(totals.size(), expected.size());
  EXPECT_EQ(std::vector<std::int32_t>(totals.begin(), totals.begin() + expected.size()), expected);
}

// In modes 2 and 3 the fourth report drops to 600, as the all-pairs pass comes after three others.
// Mode 4 merges in its very first report, while modes 0 and 1 still stand at 601 in the fourth.
INSTANTIATE_TEST_SUITE_P(Modes, PaletteModeTest,
                         ::testing::Values(ModeCase{0, {601, 601, 601, 601}}, ModeCase{1, {601, 601, 601, 601}},
                                           ModeCase{2, {601, 601, 601, 600}}, ModeCase{3, {601, 601, 601, 600}},
                                           ModeCase{4, {600}}),
                         test_support::ByPrintedCase());

TEST_F(PaletteBuildTest, ExcludedColoursNeverReachThePalette) {
  const Picture picture({{1, 2, 3}, {0, 0, 0}, {4, 5, 6}, {0, 0, 0}});
  // The excluded list names black twice and also a colour the picture lacks; neither may disturb
  // the result. Excluded colours are left out of the distinct count as well.
  EXPECT_EQ(Build({picture.image}, {}, {0x000000, 0x000000, 0x123456}), (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(reports_.back().distinctColors, 2);
}

TEST_F(PaletteBuildTest, EightBitPicturesAreReadThroughTheirPalette) {
  unsigned char colors[] = {200, 0, 0, 0, 200, 0, 0, 0, 200};
  // Entry 1, green, is used by no pixel and so stays out of the result. The other two come out in
  // ascending order of colour, not of index.
  unsigned char indices[] = {2, 0, 2, 2};
  RawImageStruct image;
  image.pixels = indices;
  image.palette = colors;
  image.paletteEntries = 3;
  image.width = 2;
  image.height = 2;
  image.bitsPerPixel = 8;
  EXPECT_EQ(Build({image}, {}, {}), (std::vector<Rgb>{{0, 0, 200}, {200, 0, 0}}));
}

struct RefusalCase {
  std::string name;
  std::uint32_t bitsPerPixel;
  bool withPalette;
  std::uint32_t paletteEntries;
  int fixedColors;
  std::int32_t step;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PaletteRefusalTest : public PaletteBuildTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PaletteRefusalTest, BuildsNoPalette) {
  const RefusalCase& c = GetParam();
  unsigned char colors[12] = {};
  unsigned char pixels[4] = {0, 1, 2, 3};
  RawImageStruct image;
  image.pixels = pixels;
  image.palette = c.withPalette ? colors : nullptr;
  image.paletteEntries = c.paletteEntries;
  // A depth of 0 stands for a picture without pixels. At 8 bits the four pixels use indices 0 to
  // 3; otherwise the same four bytes serve as a single pixel.
  image.width = c.bitsPerPixel == 0 ? 0 : (c.bitsPerPixel == 8 ? 4 : 1);
  image.height = 1;
  image.bitsPerPixel = c.bitsPerPixel;
  std::vector<std::uint32_t> fixed;
  // Steps of 3 keep the fixed colours distinct, so 256 of them fill the palette completely. The
  // 24-bit pixel, 0x000102, equals 3 * 86 and is among them, and that build is refused all the
  // same.
  for (int i = 0; i < c.fixedColors; ++i) fixed.push_back(static_cast<std::uint32_t>(i * 3));
  PaletteOptions options;
  options.step = c.step;
  EXPECT_TRUE(Build({image}, fixed, {}, options).empty());
  EXPECT_FALSE(built_);
}

// With three palette entries the pixel index 3 is the first one out of range. A step of 0 would
// leave the merging threshold where it is from round to round.
INSTANTIATE_TEST_SUITE_P(Inputs, PaletteRefusalTest,
                         ::testing::Values(RefusalCase{"EightBitsWithoutPalette", 8, false, 4, 0, 5},
                                           RefusalCase{"EightBitsWithEmptyPalette", 8, true, 0, 0, 5},
                                           RefusalCase{"IndexBeyondThePalette", 8, true, 3, 0, 5},
                                           RefusalCase{"SixteenBits", 16, false, 0, 0, 5},
                                           RefusalCase{"StepZero", 24, false, 0, 0, 0},
                                           RefusalCase{"MoreFixedColoursThanEntries", 24, false, 0, 257, 5},
                                           RefusalCase{"FullFixedPaletteAndAPictureColour", 24, false, 0, 256, 5},
                                           RefusalCase{"NoColourAtAll", 0, false, 0, 0, 5}),
                         test_support::ByPrintedCase());

TEST(RawImageSetTest, CopyLeavesTheListsToTheirOwner) {
  Picture picture({{9, 9, 9}});
  RawImageSet set(picture.image, 0x010203);
  int count = 0;
  std::unique_ptr<unsigned char[]> palette(BuildOptimalPalette(set, PaletteOptions{}, &count));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Entries(palette.get(), count), (std::vector<Rgb>{{1, 2, 3}, {9, 9, 9}}));
  // The builder received a copy that shares the list pointers. Had it deleted the lists, these
  // reads and the reset below would touch freed memory.
  EXPECT_EQ(set.images->NumItems(), 1);
  EXPECT_EQ(set.fixedColors->NumItems(), 1);

  set.ResetImageList(8);
  EXPECT_EQ(set.images->NumItems(), 0);
}

TEST(RawImageSetTest, HandedOverSetIsDeletedByTheBuilder) {
  Picture picture({{9, 9, 9}});
  int count = 0;
  // The set is a temporary, so the caller keeps nothing through which the lists could be freed
  // afterwards. The second argument adds black as a fixed colour, which makes two entries with the
  // picture's own.
  std::unique_ptr<unsigned char[]> palette(BuildOptimalPalette(RawImageSet(picture.image, 0), PaletteOptions{}, &count));
  EXPECT_EQ(count, 2);
}

struct NearestCase {
  std::uint32_t color;
  std::vector<unsigned char> palette;
  int index;
};

// Switches back to decimal before the entry count, because std::hex stays in force on the stream.
void PrintTo(const NearestCase& c, std::ostream* os) {
  *os << "colour 0x" << std::hex << std::uppercase << std::setw(6) << std::setfill('0') << c.color << " among "
      << std::dec << c.palette.size() / 3;
}

class NearestColorTest : public ::testing::TestWithParam<NearestCase> {};

TEST_P(NearestColorTest, PicksTheFirstClosestEntry) {
  const NearestCase& c = GetParam();
  const int count = static_cast<int>(c.palette.size() / 3);
  EXPECT_EQ(FindNearestPaletteColorRGB(c.color, c.palette.data(), count), c.index);
}

// The second case is a tie: (5, 5, 0) differs by 5 in red and green from both entries, and the
// first wins. In the third, entries 1 and 2 both match exactly and 1 is returned. An empty palette
// also gives 0, so callers can't take 0 as proof of a match.
INSTANTIATE_TEST_SUITE_P(Palettes, NearestColorTest,
                         ::testing::Values(NearestCase{0xFFFFFF, {0, 0, 0, 250, 250, 250}, 1},
                                           NearestCase{0x050500, {10, 0, 0, 0, 10, 0}, 0},
                                           NearestCase{0x000000, {1, 1, 1, 0, 0, 0, 0, 0, 0}, 1},
                                           NearestCase{0xFF0000, {0, 0, 0, 0, 255, 255, 255, 0, 1}, 2},
                                           NearestCase{0x808080, {}, 0}),
                         test_support::ByPrintedCase());

TEST(SplitRGBTest, WritesRedGreenBlueAndIgnoresTheTopByte) {
  unsigned char out[3] = {};
  SplitRGB(0xAB123456u, out);
  EXPECT_EQ(out[0], 0x12);
  EXPECT_EQ(out[1], 0x34);
  EXPECT_EQ(out[2], 0x56);
}

}  // namespace
