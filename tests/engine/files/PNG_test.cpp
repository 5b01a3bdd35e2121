// The PNG reader: colour types and every row filter, Paeth tie-breaking,
// image data split over IDAT chunks, skipped chunks and every refusal.
#include "engine/files/PNG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "image_test_files.h"
#include "png_test_writer.h"
#include "tests/support/case_names.h"

namespace {

using test_images::Bytes;
using test_images::Deflate;
using test_images::FilterRows;
using test_images::IdatChunks;
using test_images::MakePng;
using test_images::PngChunk;
using test_images::PngHeaderData;
using test_images::PngLayout;

// Draws one generator value per byte, so the same seed always gives the same bytes and a shorter
// count gives a prefix of a longer one. SmallData relies on this: its three rows equal
// SmallPixels, and its two-row variant is their first 24 bytes.
Bytes RandomPixels(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  Bytes pixels(count);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(random());
  return pixels;
}

// Works on its own copy, so the caller's pixels stay in stored order. With a step of 4 the alpha
// byte at i + 3 is not touched.
Bytes SwapRedAndBlue(Bytes pixels, std::size_t step) {
  for (std::size_t i = 0; i + 2 < pixels.size(); i += step) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// Joins the parts in list order without adding anything between them, so a test can leave out,
// repeat or reorder chunks freely.
Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Signature() { return test_images::PngSignature(); }
// Takes the colour type before the depth, while PngHeaderData takes them the other way round.
// Header(2, 3, 2, 16) therefore means colour type 2 at 16 bits.
Bytes Header(std::uint32_t w, std::uint32_t h, std::uint8_t type = 2, std::uint8_t depth = 8, std::uint8_t lace = 0) {
  return PngChunk("IHDR", PngHeaderData(w, h, depth, type, lace));
}
Bytes End() { return PngChunk("IEND", {}); }
// A tEXt chunk holds a keyword, a zero byte and the text, here "Comment" and "hi".
Bytes Text() { return PngChunk("tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}); }

// A 4 x 3 RGB picture and its one IDAT chunk, to build files around.
const Bytes& SmallPixels() {
  static const Bytes pixels = RandomPixels(4 * 3 * 3, 99);
  return pixels;
}
// Builds 3 + rowsMore - rowsFewer rows of 12 bytes each, whatever the header beside it claims:
// SmallData(0, 1) yields 24 pixel bytes where a 4 x 3 header needs 36. The count is unsigned, so
// rowsFewer must not exceed 3 + rowsMore.
Bytes SmallData(std::size_t rowsMore = 0, std::size_t rowsFewer = 0) {
  const std::size_t rows = 3 + rowsMore - rowsFewer;
  return IdatChunks(Deflate(FilterRows(RandomPixels(12 * rows, 99), 12, rows, 3, {1, 4})), 0);
}

class PNGReadTest : public test_images::TempFolderTest {
 protected:
  // Every call decodes into the same png_ object, so a second call in one test also shows what
  // happens to the picture left by the first.
  bool Read(const Bytes& file, bool swapRB = false) {
    auto opened = OpenBytes(file);
    return png_.Read(opened.get(), swapRB);
  }

  // The row size is widened to size_t before the multiplication, so the byte count is not computed
  // in 32 bits. Call it after a successful Read, since a refused one leaves no pixels to copy.
  Bytes Pixels() const { return Bytes(png_.pixels, png_.pixels + std::size_t{png_.rowSize} * png_.height); }

  void ExpectCleared() const {
    EXPECT_EQ(png_.pixels, nullptr);
    EXPECT_EQ(png_.width, 0u);
    EXPECT_EQ(png_.height, 0u);
    EXPECT_EQ(png_.bitsPerPixel, 0u);
    EXPECT_EQ(png_.rowSize, 0u);
    EXPECT_EQ(png_.colorType, 0);
  }

  PNGClass png_;
};

// The tuple holds colour type, filter number and whether red and blue are swapped, in the order
// the structured binding in the test unpacks them.
class PNGFilterTest : public PNGReadTest,
                      public ::testing::WithParamInterface<std::tuple<std::uint8_t, std::uint8_t, bool>> {};

TEST_P(PNGFilterTest, UndoesTheFilterOfEveryRow) {
  const auto [colorType, filter, swapRB] = GetParam();
  // Bytes per pixel: colour type 6 is RGBA and type 2 is RGB. The filters look back by this
  // distance for the byte to the left.
  const std::size_t step = colorType == 6 ? 4 : 3;
  const std::uint32_t width = 7;
  const std::uint32_t height = 5;
  // The seed differs for each pair of filter and colour type, for example 3 * 10 + 6 = 36, while
  // the swapped and unswapped runs of a pair share one picture.
  const Bytes pixels = RandomPixels(step * width * height, filter * 10 + colorType);
  ASSERT_TRUE(Read(MakePng(pixels, width, height, colorType, PngLayout{{filter}}), swapRB));

  EXPECT_EQ(png_.width, width);
  EXPECT_EQ(png_.height, height);
  EXPECT_EQ(png_.bitsPerPixel, 8 * step);
  // Rows are packed without padding: 7 pixels make 21 bytes in RGB and 28 in RGBA.
  EXPECT_EQ(png_.rowSize, step * width);
  EXPECT_EQ(png_.palette, nullptr);
  EXPECT_EQ(png_.GetData(), png_.pixels);
  EXPECT_EQ(Pixels(), swapRB ? SwapRedAndBlue(pixels, step) : pixels);
}

// Two colour types, five filters and two swap settings give 20 cases. The values are plain ints
// that googletest converts to the tuple's types.
INSTANTIATE_TEST_SUITE_P(ColorTypesAndFilters, PNGFilterTest,
                         ::testing::Combine(::testing::Values(2, 6), ::testing::Values(0, 1, 2, 3, 4),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           // Gives names such as RgbaFilter3SwappingRedAndBlue. Parameterised test
                           // names have to be unique and may not contain spaces or punctuation.
                           return std::string(std::get<0>(info.param) == 6 ? "Rgba" : "Rgb") + "Filter" +
                                  std::to_string(std::get<1>(info.param)) +
                                  (std::get<2>(info.param) ? "SwappingRedAndBlue" : "");
                         });

// The neighbours are ints because the Paeth estimate left + above - upperLeft can fall outside 0
// to 255.
struct PaethCase {
  int left, above, upperLeft, predicted;
};

void PrintTo(const PaethCase& c, std::ostream* os) {
  *os << "left " << c.left << " above " << c.above << " upper left " << c.upperLeft;
}

class PNGPaethTest : public PNGReadTest, public ::testing::WithParamInterface<PaethCase> {};

// A 2 x 2 grey-valued RGB picture: the first row holds upper-left and above,
// the second row's first pixel is left, and its second pixel is coded as
// "exactly the Paeth prediction".
TEST_P(PNGPaethTest, BreaksTiesLeftThenAboveThenUpperLeft) {
  const auto [left, above, upperLeft, predicted] = GetParam();
  // The stream is built by hand, with a filter byte before each row; 0 stores the first row as it
  // is.
  Bytes filtered{0};
  for (int v : {upperLeft, upperLeft, upperLeft, above, above, above}) filtered.push_back(static_cast<std::uint8_t>(v));
  // Filter 4 is Paeth. The first pixel of a row has zeros to its left and upper left, so its
  // prediction is the byte above. It is stored as a difference modulo 256: left 0 under upperLeft
  // 10 is stored as 246, and 246 + 10 wraps back to 0.
  filtered.push_back(4);
  // The first pixel's prediction is the pixel above it.
  for (int i = 0; i < 3; ++i) filtered.push_back(static_cast<std::uint8_t>(left - upperLeft));
  // A stored difference of zero makes the decoded pixel equal to the prediction itself.
  filtered.insert(filtered.end(), 3, 0);
  ASSERT_TRUE(Read(Concat({Signature(), Header(2, 2), IdatChunks(Deflate(filtered), 0), End()})));
  const Bytes pixels = Pixels();
  // Rows are 6 bytes long, so byte 6 starts the second row. If left were decoded wrongly, the
  // prediction checked next would rest on the wrong neighbour.
  EXPECT_EQ(pixels[6], left);
  EXPECT_EQ(Bytes(pixels.begin() + 9, pixels.end()), Bytes(3, static_cast<std::uint8_t>(predicted)));
}

// The estimate is left + above - upperLeft, and the nearest neighbour wins. In the first case it
// is 0 + 15 - 10 = 5, at distances 5, 10 and 5, so left wins the tie. In the second it is again 5,
// at distances 10, 5 and 5, so above wins. In the fifth it is 500 and in the last -255, both
// outside a byte.
INSTANTIATE_TEST_SUITE_P(Ties, PNGPaethTest,
                         ::testing::Values(PaethCase{0, 15, 10, 0},      // left and upper-left tie: left
                                           PaethCase{15, 0, 10, 0},      // above and upper-left tie: above
                                           PaethCase{10, 30, 20, 20},    // upper-left nearest
                                           PaethCase{100, 200, 50, 200}, // above nearest
                                           PaethCase{250, 250, 0, 250},  // estimate beyond 255
                                           PaethCase{0, 0, 255, 0}),
                         test_support::ByPrintedCase());    // estimate below 0

TEST_F(PNGReadTest, UnknownFilterTypeLeavesTheRowAsStored) {
  // The second row's filter byte is 9, while the PNG standard defines only 0 to 4. The reader
  // accepts the row and passes its six bytes through.
  Bytes filtered{0, 1, 2, 3, 4, 5, 6, 9, 10, 20, 30, 40, 50, 60};
  ASSERT_TRUE(Read(Concat({Signature(), Header(2, 2), IdatChunks(Deflate(filtered), 0), End()})));
  EXPECT_EQ(Pixels(), (Bytes{1, 2, 3, 4, 5, 6, 10, 20, 30, 40, 50, 60}));
}

TEST_F(PNGReadTest, ImageDataSplitOverManyChunksDecodesTheSame) {
  const Bytes pixels = RandomPixels(4 * 20 * 9, 5);
  // With one byte per chunk even the two-byte zlib header is split, so the reader has to carry its
  // inflate state from chunk to chunk.
  for (std::size_t idatSize : {1, 2, 7, 100}) {
    ASSERT_TRUE(Read(MakePng(pixels, 20, 9, 6, PngLayout{{0, 1, 2, 3, 4}, idatSize}))) << idatSize;
    EXPECT_EQ(Pixels(), pixels) << idatSize;
  }
  const Bytes compressed = Deflate(FilterRows(pixels, 80, 9, 4, {3}));
  const Bytes half(compressed.begin(), compressed.begin() + 10);
  const Bytes rest(compressed.begin() + 10, compressed.end());
  // An empty IDAT adds no bytes but still belongs to the run, so it must neither end the image
  // data nor count as a failure, whether it comes first or in the middle.
  const Bytes empty = PngChunk("IDAT", {});
  ASSERT_TRUE(Read(Concat({Signature(), PngChunk("IHDR", PngHeaderData(20, 9, 8, 6)), empty, PngChunk("IDAT", half),
                           empty, PngChunk("IDAT", rest), End()})));
  EXPECT_EQ(Pixels(), pixels);
}

TEST_F(PNGReadTest, SkipsOtherChunksAroundTheImageData) {
  const Bytes gamma = PngChunk("gAMA", {0, 0, 0xB1, 0x8F});
  // Other chunks may stand before and after the image data, but not inside it; the SecondDataRun
  // refusal covers that. The gamma chunk leaves the pixel values unchanged.
  ASSERT_TRUE(Read(Concat({Signature(), Header(4, 3), gamma, Text(), SmallData(), Text(), gamma, End()})));
  EXPECT_EQ(Pixels(), SmallPixels());
}

TEST_F(PNGReadTest, ReadsFromTheFilesCurrentPosition) {
  auto file = OpenBytes(Concat({Bytes{1, 2, 3}, Signature(), Header(4, 3), SmallData(), End()}));
  // Skips three leading bytes. A reader that went back to the start of the file would find 1, 2, 3
  // in place of the signature.
  ASSERT_EQ(std::fseek(file.get(), 3, SEEK_SET), 0);
  ASSERT_TRUE(png_.Read(file.get(), false));
  EXPECT_EQ(Pixels(), SmallPixels());
}

TEST_F(PNGReadTest, FailedReadClearsAnEarlierPicture) {
  ASSERT_TRUE(Read(Concat({Signature(), Header(4, 3), SmallData(), End()})));
  // Only the end chunk is missing, so the refusal comes after complete image data, and neither the
  // new picture nor the earlier one may remain.
  EXPECT_FALSE(Read(Concat({Signature(), Header(4, 3), SmallData()})));
  ExpectCleared();
}

struct RefusalCase {
  std::string name;
  Bytes file;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class PNGRefusalTest : public PNGReadTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PNGRefusalTest, RefusesAndLeavesNothing) {
  EXPECT_FALSE(Read(GetParam().file));
  ExpectCleared();
}

// Offsets follow the IHDR layout: width at 0, height at 4, then depth, colour type, compression,
// filter and interlace at 8 to 12, numbers high byte first. WithHeaderByte(0, 0x80) thus makes the
// width 0x80000004. The byte is changed before the chunk is built around it.
Bytes WithHeaderByte(std::size_t at, std::uint8_t value) {
  Bytes data = PngHeaderData(4, 3, 8, 2);
  data[at] = value;
  return Concat({Signature(), PngChunk("IHDR", data), SmallData(), End()});
}

Bytes Cut(Bytes file, std::size_t dropped) {
  file.resize(file.size() - dropped);
  return file;
}

Bytes ChunkLongerThanTheFile() {
  Bytes file = Concat({Signature(), Header(4, 3), SmallData(), End()});
  // The signature takes 8 bytes and the header chunk 25 (length 4, type 4, data 13, checksum 4).
  // The big-endian length that follows has its low byte at offset 3, and 240 is more than the file
  // has left.
  file[8 + 25 + 3] = 0xF0;  // the IDAT length's low byte
  return file;
}

Bytes CorruptData() {
  Bytes data = SmallData();
  // Skips the chunk's length and type (8 bytes) and the zlib header (2 bytes), and stops before
  // the 4-byte checksum, so only the compressed content is altered.
  for (std::size_t i = 10; i < data.size() - 4; ++i) data[i] ^= 0x5A;
  return Concat({Signature(), Header(4, 3), data, End()});
}

// Where the colour type or depth changes, the width usually changes too, so that a row still takes
// the 12 bytes SmallData supplies: 12 grey pixels, 6 of grey with alpha, or 2 of RGB at 16 bits.
// The data length then gives no other reason to refuse. The huge picture would need 100000 *
// 100000 * 4 bytes, and a row of 0x7FFFFFFF RGBA pixels does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Files, PNGRefusalTest,
    ::testing::Values(
        RefusalCase{"WrongSignature", Concat({Bytes{137, 'P', 'N', 'G', 13, 10, 26, 0}, Header(4, 3), SmallData(), End()})},
        RefusalCase{"PaletteType", Concat({Signature(), Header(4, 3, 3), PngChunk("PLTE", Bytes(768)), SmallData(), End()})},
        RefusalCase{"SixteenBits", Concat({Signature(), Header(2, 3, 2, 16), SmallData(), End()})},
        RefusalCase{"Interlaced", Concat({Signature(), Header(4, 3, 2, 8, 1), SmallData(), End()})},
        RefusalCase{"Grey", Concat({Signature(), Header(12, 3, 0), SmallData(), End()})},
        RefusalCase{"GreyAlpha", Concat({Signature(), Header(6, 3, 4), SmallData(), End()})},
        RefusalCase{"NonstandardDepth", Concat({Signature(), Header(4, 3, 2, 4), SmallData(), End()})},
        RefusalCase{"UnknownInterlace", Concat({Signature(), Header(4, 3, 2, 8, 2), SmallData(), End()})},
        RefusalCase{"ZeroWidth", WithHeaderByte(3, 0)},
        RefusalCase{"WidthBeyondTheStandard", WithHeaderByte(0, 0x80)},
        RefusalCase{"CompressionMethod", WithHeaderByte(10, 1)},
        RefusalCase{"FilterMethod", WithHeaderByte(11, 1)},
        RefusalCase{"ShortHeader", Concat({Signature(), PngChunk("IHDR", Bytes(12, 1)), SmallData(), End()})},
        RefusalCase{"SecondHeader", Concat({Signature(), Header(4, 3), Header(4, 3), SmallData(), End()})},
        RefusalCase{"ChunkBeforeHeader", Concat({Signature(), Text(), Header(4, 3), SmallData(), End()})},
        RefusalCase{"DataBeforeHeader", Concat({Signature(), SmallData(), Header(4, 3), End()})},
        RefusalCase{"NoImageData", Concat({Signature(), Header(4, 3), End()})},
        RefusalCase{"MissingEnd", Concat({Signature(), Header(4, 3), SmallData()})},
        RefusalCase{"MissingEndAfterOtherChunk", Concat({Signature(), Header(4, 3), SmallData(), Text()})},
        RefusalCase{"SecondDataRun", Concat({Signature(), Header(4, 3), SmallData(), Text(), SmallData(), End()})},
        RefusalCase{"FileCutInsideTheData", Cut(Concat({Signature(), Header(4, 3), SmallData()}), 6)},
        RefusalCase{"ChunkLongerThanTheFile", ChunkLongerThanTheFile()},
        RefusalCase{"DataOneRowShort", Concat({Signature(), Header(4, 3), SmallData(0, 1), End()})},
        RefusalCase{"DataOneRowLong", Concat({Signature(), Header(4, 3), SmallData(1, 0), End()})},
        RefusalCase{"CorruptData", CorruptData()},
        RefusalCase{"HugePictureFromLittleData", Concat({Signature(), Header(100000, 100000, 6), SmallData(), End()})},
        RefusalCase{"RowSizeOverflow", Concat({Signature(), Header(0x7FFFFFFF, 1, 6), SmallData(), End()})}),
    test_support::ByPrintedCase());

}  // namespace
