// The PCX reader: header acceptance, plane layout and swapping, runs that
// cross plane lines and rows, truncated data and the palette block.
#include "engine/files/PCX.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "image_test_files.h"
#include "pcx_test_writer.h"
#include "tests/support/case_names.h"

namespace {

using test_images::Append;
using test_images::MakePcxFile;
using test_images::MakePcxHeader;
using test_images::PcxHeaderFields;
using test_images::PcxHeaderFor;
using test_images::PcxPaletteBlock;
using Bytes = std::vector<std::uint8_t>;

// A fixed seed makes the bytes repeatable. The eight possible values are 0, 1, 64, 65, 128, 129,
// 192 and 193.
Bytes RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(count);
  // Few distinct values give runs; values of 192 and up need run codes.
  for (auto& b : bytes) b = static_cast<std::uint8_t>((random() % 4) * 64 + random() % 2);
  return bytes;
}

Bytes TestPalette() {
  Bytes palette(768);
  // Values wrap at 256, so entry 37 holds 259 - 256 = 3. Neighbours always differ, so a palette
  // read one byte off does not match.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<std::uint8_t>(i * 7);
  return palette;
}

// Expects a picture that was read successfully, with rows packed rowSize bytes apart. The cast
// widens the product before it is computed.
Bytes PixelsOf(const PCXClass& pcx) { return Bytes(pcx.pixels, pcx.pixels + std::size_t{pcx.height} * pcx.rowSize); }

class PCXReadTest : public test_images::TempFolderTest {
 protected:
  bool Read(const Bytes& file, bool swapRB = false) {
    auto opened = OpenBytes(file);
    return pcx_.Read(opened.get(), swapRB);
  }

  // The state required after a failed Read as well as after Clear: no buffers and every size zero.
  void ExpectCleared() const {
    EXPECT_EQ(pcx_.pixels, nullptr);
    EXPECT_EQ(pcx_.palette, nullptr);
    EXPECT_EQ(pcx_.width, 0u);
    EXPECT_EQ(pcx_.height, 0u);
    EXPECT_EQ(pcx_.bitsPerPixel, 0u);
    EXPECT_EQ(pcx_.rowSize, 0u);
  }

  // One object serves all reads of a test, so a later Read also has to replace or drop the picture
  // of an earlier one.
  PCXClass pcx_;
};

struct HeaderCase {
  std::string name;
  std::function<void(PcxHeaderFields&)> change;
  bool valid;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class PCXHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PCXHeaderTest, AcceptsOnlyTheSupportedLayouts) {
  // The change is applied to an accepted 4 x 3 picture with three planes, so the result depends on
  // the changed field.
  PcxHeaderFields fields = PcxHeaderFor(4, 3, 3);
  GetParam().change(fields);
  EXPECT_EQ(IsValidPCXHeader(MakePcxHeader(fields).data()), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PCXHeaderTest,
    ::testing::Values(HeaderCase{"Version0", [](auto& f) { f.version = 0; }, true},
                      HeaderCase{"Version2", [](auto& f) { f.version = 2; }, true},
                      HeaderCase{"Version5", [](auto& f) { f.version = 5; }, true},
                      HeaderCase{"Version3", [](auto& f) { f.version = 3; }, false},
                      HeaderCase{"Version4", [](auto& f) { f.version = 4; }, false},
                      HeaderCase{"Manufacturer", [](auto& f) { f.manufacturer = 11; }, false},
                      HeaderCase{"Unencoded", [](auto& f) { f.encoding = 0; }, false},
                      HeaderCase{"FourBitsPerPlane", [](auto& f) { f.bitsPerPlane = 4; }, false},
                      HeaderCase{"OnePixelWide", [](auto& f) { f.xMax = f.xMin; }, false},
                      HeaderCase{"OnePixelHigh", [](auto& f) { f.yMax = f.yMin; }, false},
                      HeaderCase{"ReversedWindow", [](auto& f) { f.xMin = 9; }, false},
                      HeaderCase{"OffsetWindow", [](auto& f) { f.xMin = 100, f.xMax = 103; }, true},
                      HeaderCase{"OnePlane", [](auto& f) { f.planes = 1; }, true},
                      HeaderCase{"FourPlanes", [](auto& f) { f.planes = 4; }, true},
                      HeaderCase{"TwoPlanes", [](auto& f) { f.planes = 2; }, false},
                      HeaderCase{"NoBytesPerLine", [](auto& f) { f.bytesPerLine = 0; }, false},
                      HeaderCase{"GreyPalette", [](auto& f) { f.paletteType = 2; }, false}),
    test_support::ByPrintedCase());

TEST_F(PCXReadTest, RefusedHeaderReadsNothing) {
  PcxHeaderFields fields = PcxHeaderFor(2, 2, 3);
  fields.version = 3;
  Bytes file = MakePcxHeader(fields);
  // Twelve bytes are enough for 2 x 2 pixels in three planes, so only the version can cause the
  // refusal.
  Append(file, Bytes(12, 1));
  EXPECT_FALSE(Read(file));
  // A PCX header is 128 bytes long; these 100 bytes start with the right manufacturer byte, 10,
  // but end too early.
  EXPECT_FALSE(Read(Bytes(100, 10)));
  ExpectCleared();
}

struct LayoutCase {
  int planes;
  bool swapRB;
  Bytes firstPixel;  // planes hold 10, 20, 30, 40 in pixel 0
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.planes << (c.planes == 1 ? " plane" : " planes") << (c.swapRB ? " swapped" : "");
}

class PCXLayoutTest : public PCXReadTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PCXLayoutTest, InterleavesPlanesAndSwapsRedAndBlueOnRequest) {
  const int planes = GetParam().planes;
  const int width = 3;
  const int height = 2;
  // Everything except pixel 0 stays zero, so a plane value stored at the wrong place shows up.
  Bytes pixels(static_cast<std::size_t>(width) * height * planes, 0);
  for (int p = 0; p < planes; ++p) pixels[p] = static_cast<std::uint8_t>(10 * (p + 1));
  ASSERT_TRUE(Read(MakePcxFile(pixels, width, height, planes, TestPalette()), GetParam().swapRB));

  EXPECT_EQ(pcx_.width, 3u);
  EXPECT_EQ(pcx_.height, 2u);
  EXPECT_EQ(pcx_.bitsPerPixel, 8u * planes);
  EXPECT_EQ(pcx_.rowSize, 3u * planes);
  EXPECT_EQ(Bytes(pcx_.pixels, pcx_.pixels + planes), GetParam().firstPixel);
  EXPECT_EQ(pcx_.GetData(), pcx_.pixels);
  EXPECT_EQ(pcx_.palette != nullptr, planes == 1);
}

// Swapping exchanges the first and third bytes of a pixel. It leaves one-plane pictures alone and
// keeps the fourth plane last.
INSTANTIATE_TEST_SUITE_P(Planes, PCXLayoutTest,
                         ::testing::Values(LayoutCase{1, false, {10}}, LayoutCase{1, true, {10}},
                                           LayoutCase{3, false, {10, 20, 30}}, LayoutCase{3, true, {30, 20, 10}},
                                           LayoutCase{4, false, {10, 20, 30, 40}},
                                           LayoutCase{4, true, {30, 20, 10, 40}}),
                         test_support::ByPrintedCase());

TEST_F(PCXReadTest, DecodesWhatTheWriterEncodes) {
  for (int planes : {1, 3, 4}) {
    const int width = 37;
    const int height = 11;
    const Bytes pixels = RandomBytes(std::size_t{width} * height * planes, planes);
    ASSERT_TRUE(Read(MakePcxFile(pixels, width, height, planes, TestPalette()))) << planes;
    EXPECT_EQ(PixelsOf(pcx_), pixels) << planes;
  }
}

TEST_F(PCXReadTest, RunCarriesIntoTheNextRow) {
  Bytes file = MakePcxHeader(PcxHeaderFor(6, 2, 1));
  // The picture needs 12 bytes. After 1 and 2 the run of ten 7s gives four to row 0 and six to row
  // 1. The last pair is surplus and must not disturb finding the palette.
  Append(file, {1, 2, 0xC0 | 10, 7, 0xC2, 200});
  Append(file, PcxPaletteBlock(TestPalette()));
  ASSERT_TRUE(Read(file));
  EXPECT_EQ(PixelsOf(pcx_), (Bytes{1, 2, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
}

TEST_F(PCXReadTest, RunCarriesIntoTheNextPlaneOfTheSameRow) {
  Bytes file = MakePcxHeader(PcxHeaderFor(2, 2, 3));
  // Row 0: a run of 3 fills plane 0 and starts plane 1; row 1: one run.
  Append(file, {0xC3, 5, 6, 7, 8, 0xC6, 9});
  ASSERT_TRUE(Read(file));
  // Row 0 decodes to planes 5 5, 5 6 and 7 8, which interleave to pixels (5, 5, 7) and (5, 6, 8).
  EXPECT_EQ(PixelsOf(pcx_), (Bytes{5, 5, 7, 5, 6, 8, 9, 9, 9, 9, 9, 9}));
}

TEST_F(PCXReadTest, RunPastTheEndOfTheImageStopsThere) {
  Bytes file = MakePcxHeader(PcxHeaderFor(2, 2, 1));
  // 0xFF is a run of 63, but only three pixels remain after the 3. The other 60 are dropped, and
  // the palette behind them must still be read intact.
  Append(file, {3, 0xFF, 4});
  Append(file, PcxPaletteBlock(TestPalette()));
  ASSERT_TRUE(Read(file));
  EXPECT_EQ(PixelsOf(pcx_), (Bytes{3, 4, 4, 4}));
  EXPECT_EQ(Bytes(pcx_.palette, pcx_.palette + 768), TestPalette());
}

TEST_F(PCXReadTest, SkipsThePaddingOfLinesLongerThanTheWidth) {
  PcxHeaderFields fields = PcxHeaderFor(3, 2, 3);
  // Each plane line carries one byte more than the three pixels. It has to be consumed but not
  // stored, so rowSize is 3 x 3 = 9, not 12.
  fields.bytesPerLine = 4;
  Bytes pixels(18);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i + 1);
  Bytes file = MakePcxHeader(fields);
  Append(file, test_images::EncodePcxRuns(pixels, 3, 2, 3, 4));
  ASSERT_TRUE(Read(file));
  EXPECT_EQ(pcx_.rowSize, 9u);
  EXPECT_EQ(PixelsOf(pcx_), pixels);
}

TEST_F(PCXReadTest, DataEndingBeforeTheImageIsCompleteFails) {
  const Bytes header = MakePcxHeader(PcxHeaderFor(4, 2, 1));
  // Eight bytes are needed. The data stop after three literals, after a run of seven, and after
  // seven literals with a run code that lacks its value.
  for (const Bytes& data : {Bytes{1, 2, 3}, Bytes{0xC7, 1}, Bytes{1, 2, 3, 4, 5, 6, 7, 0xC1}}) {
    Bytes file = header;
    Append(file, data);
    EXPECT_FALSE(Read(file));
    ExpectCleared();
  }
}

TEST_F(PCXReadTest, HeaderClaimingMoreThanTheFileCanHoldIsRefused) {
  PcxHeaderFields fields = PcxHeaderFor(2, 2, 4);
  // This claims about 65536 x 65536 pixels of four bytes, some 17 billion bytes, while 4096 bytes
  // of data can expand to at most 2048 runs of 63, or 129024 bytes.
  fields.xMax = fields.yMax = 0xFFFF;
  fields.bytesPerLine = 0xFFFF;
  Bytes file = MakePcxHeader(fields);
  Append(file, Bytes(4096, 0xFF));
  EXPECT_FALSE(Read(file));
  ExpectCleared();
}

TEST_F(PCXReadTest, EightBitPictureNeedsThePaletteMarker) {
  const Bytes pixels = RandomBytes(64 * 16, 3);
  Bytes good = MakePcxFile(pixels, 64, 16, 1, TestPalette());
  ASSERT_TRUE(Read(good));
  EXPECT_EQ(Bytes(pcx_.palette, pcx_.palette + 768), TestPalette());

  Bytes wrongMarker = good;
  // The marker stands before the 768 palette bytes, so 769 from the end. The pixels are still
  // complete, yet the read fails and the picture read before is gone too.
  wrongMarker[wrongMarker.size() - 769] = 11;
  EXPECT_FALSE(Read(wrongMarker));
  ExpectCleared();

  Bytes tooShort = MakePcxHeader(PcxHeaderFor(2, 2, 1));
  // The first four bytes are the pixels, though 12 is also the marker value; what follows is far
  // too short for a palette block.
  Append(tooShort, {12, 1, 2, 3, 4});
  EXPECT_FALSE(Read(tooShort));
}

TEST_F(PCXReadTest, ClearForgetsThePicture) {
  ASSERT_TRUE(Read(MakePcxFile(RandomBytes(12, 1), 2, 2, 3)));
  pcx_.Clear();
  ExpectCleared();
}

}  // namespace
