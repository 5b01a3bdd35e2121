// Differential test: generated PNGs of both accepted colour types, random
// row filters and random IDAT splits decode pixel for pixel as libpng
// decodes them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/files/PNG.h"
#include "image_test_files.h"
#include "png_test_writer.h"

namespace {

using test_images::Bytes;

struct LibpngPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes pixels;
};

struct MemoryInput {
  const Bytes* file;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (input->at + count > input->file->size()) png_error(png, "read past the end");
  std::memcpy(out, input->file->data() + input->at, count);
  input->at += count;
}

// libpng reports errors by longjmp; everything it may jump over is set up
// before setjmp and is trivially destructible or owned by the caller.
bool DecodeWithLibpng(const Bytes& file, LibpngPicture& picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryInput input{&file, 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, ReadFromMemory);
  png_read_info(png, info);
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  picture.pixels.assign(rowBytes * picture.height, 0);
  rows.resize(picture.height);
  for (std::uint32_t y = 0; y < picture.height; ++y) rows[y] = picture.pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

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
