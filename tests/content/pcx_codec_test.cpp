// The PCX writer's output decodes back to the same pixels, with every run
// inside its plane line, and pictures the engine could not read are refused.
#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

#include "content/image_files.h"
#include "tests/support/case_names.h"

namespace {

using content::RawImage;

// Builds synthetic pictures, sends them through the PCX encoder and decoder in memory and compares
// pixels, then checks the grey trailer and the refusals. The variant picks what stresses the
// run-length code, where a byte of 0xC0 or more reads as a run count: long runs, lone high values
// that must be wrapped as runs of one, or short mixed runs. Nothing touches the disk, and the
// tests share no state.
RawImage pattern(int width, int height, int channels, int variant) {
    RawImage image{width, height, channels, {}};
    for (int i = 0; i < width * height * channels; ++i) {
        switch (variant) {
            case 0: image.pixels.push_back(0xC7); break;                            // one long run of a code-like byte
            case 1: image.pixels.push_back(static_cast<std::uint8_t>(0xC0 + i % 64)); break;  // singles >= 192
            default: image.pixels.push_back(static_cast<std::uint8_t>((i / 7) * 37)); break;
        }
    }
    return image;
}

struct RoundTripCase {
    int width, height, channels, variant;
};

// The variant indexes kPatterns, so it must stay within 0 to 2, although pattern's default branch
// takes any other number.
void PrintTo(const RoundTripCase& c, std::ostream* os) {
    static const char* const kPatterns[] = {"one run", "high singles", "mixed"};
    *os << c.channels << " channels " << c.width << "x" << c.height << " " << kPatterns[c.variant];
}

class PcxRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PcxRoundTrip, DecodesToTheSamePixels) {
    const auto [width, height, channels, variant] = GetParam();
    const RawImage image = pattern(width, height, channels, variant);
    const auto decoded = content::decodePcx(content::encodePcx(image));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width, width);
    ASSERT_EQ(decoded->height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(decoded->argb(x, y), image.argb(x, y)) << x << ", " << y;
}

// A PCX run holds at most 63 bytes, so the 200-wide line of equal bytes needs 63 + 63 + 63 + 11
// and the 130-wide one 63 + 63 + 4.
INSTANTIATE_TEST_SUITE_P(Cases, PcxRoundTrip,
                         testing::Values(RoundTripCase{200, 3, 3, 0}, RoundTripCase{64, 4, 3, 1},
                                         RoundTripCase{30, 6, 4, 2}, RoundTripCase{130, 2, 1, 0},
                                         RoundTripCase{2, 2, 3, 2}),
                         test_support::ByPrintedCase());

TEST(PcxWriter, GreyPictureEndsWithPaletteMarker) {
    const std::vector<std::uint8_t> bytes = content::encodePcx(pattern(8, 2, 1, 2));
    // The 128-byte header and the 769-byte trailer (marker plus 256 RGB entries) are the least
    // size, which also keeps the index below in range.
    ASSERT_GE(bytes.size(), 128u + 769u);
    EXPECT_EQ(bytes[bytes.size() - 769], 0x0C);
    EXPECT_EQ(bytes[65], 1);
}

// Each picture breaks one rule alone: 7x4 has enough rows, and 8x1 has an even width.
TEST(PcxWriter, RefusesPicturesTheEngineCannotRead) {
    EXPECT_THROW(content::encodePcx(pattern(7, 4, 3, 2)), std::runtime_error);  // odd width
    EXPECT_THROW(content::encodePcx(pattern(8, 1, 3, 2)), std::runtime_error);  // one row
}

}  // namespace
