// libpng as the independent judge of our PNG reader: decodes a PNG file held
// in memory into its rows of bytes, as libpng itself reads them.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace test_support {

struct LibpngPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

namespace libpng_detail {

struct MemoryInput {
  const std::vector<std::uint8_t>* file;
  std::size_t at;
};

inline void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (input->at + count > input->file->size()) png_error(png, "read past the end");
  std::memcpy(out, input->file->data() + input->at, count);
  input->at += count;
}

}  // namespace libpng_detail

// libpng reports errors by longjmp; everything it may jump over is set up
// before setjmp and is trivially destructible or owned by the caller.
inline bool DecodeWithLibpng(const std::vector<std::uint8_t>& file, LibpngPicture& picture) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  libpng_detail::MemoryInput input{&file, 0};
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &input, libpng_detail::ReadFromMemory);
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

}  // namespace test_support
