// Differential test: generated PNGs of both accepted colour types, random
// row filters and random IDAT splits decode pixel for pixel as libpng
// decodes them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/files/PNG.h"
#include "tests/support/libpng_memory.h"
#include "image_test_files.h"
#include "png_test_writer.h"

namespace {

using test_images::Bytes;

using test_support::DecodeWithLibpng;
using test_support::LibpngPicture;

class PNGDifferentialTest : public test_images::TempFolderTest {};

TEST_F(PNGDifferentialTest, EveryPixelMatchesLibpng) {
  std::mt19937 random(20240521);
  for (int picture = 0; picture < 300; ++picture) {
    const std::uint8_t colorType = random() % 2 ? 6 : 2;
    const std::uint32_t width = 1 + random() % 40;
    const std::uint32_t height = 1 + random() % 24;
    Bytes pixels((colorType == 6 ? 4 : 3) * width * height);
    // Smooth pictures with noise exercise the predictors the way photos do.
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<std::uint8_t>(i * (picture % 5) + random() % (1 + picture % 64));
    }
    test_images::PngLayout layout;
    layout.filters.clear();
    for (std::uint32_t y = 0; y < height; ++y) layout.filters.push_back(static_cast<std::uint8_t>(random() % 5));
    layout.idatSize = random() % 3 == 0 ? 0 : 1 + random() % 64;
    const Bytes file = test_images::MakePng(pixels, width, height, colorType, layout);

    LibpngPicture expected;
    ASSERT_TRUE(DecodeWithLibpng(file, expected)) << picture;
    PNGClass png;
    auto opened = OpenBytes(file);
    ASSERT_TRUE(png.Read(opened.get(), false)) << picture;
    ASSERT_EQ(png.width, expected.width) << picture;
    ASSERT_EQ(png.height, expected.height) << picture;
    ASSERT_EQ(Bytes(png.pixels, png.pixels + std::size_t{png.rowSize} * png.height), expected.pixels) << picture;
  }
}

}  // namespace
