// PNG decoding of screen-sized RGBA pictures: our reader beside libpng on
// the same files, which libpng writes with its own filter choice.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/files/PNG.h"
#include "tests/support/libpng_memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Smooth gradients with a little noise, as the game's pictures are.
Bytes MakePicture(std::uint32_t width, std::uint32_t height) {
  // Widening before the multiplication keeps the product out of 32-bit arithmetic.
  Bytes pixels(std::size_t{width} * height * 4);
  std::uint32_t noise = 12345;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // A fixed start value and wrapping 32-bit arithmetic give the same noise on each call, so
      // both readers get the same picture. Only the top four bits are used, adding 0 to 15 to red.
      noise = noise * 1103515245u + 12345u;
      std::uint8_t* p = &pixels[(std::size_t{y} * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(x / 3 + (noise >> 28));
      p[1] = static_cast<std::uint8_t>(y / 2);
      p[2] = static_cast<std::uint8_t>((x + y) / 5);
      // The left half is opaque; in the right half alpha follows the row number and starts again
      // at 0 on row 256.
      p[3] = static_cast<std::uint8_t>(x < width / 2 ? 255 : y);
    }
  }
  return pixels;
}

void AppendToBuffer(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Has to be passed although it does nothing: given a null flush function, libpng falls back to its
// own, which would treat the Bytes pointer as a FILE.
void NoFlush(png_structp) {}

Bytes EncodeWithLibpng(const Bytes& pixels, std::uint32_t width, std::uint32_t height) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(height);
  // libpng reports errors by jumping back here. The vectors are created before this point, so they
  // are still destroyed normally on the early return, and the caller gets an empty file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &file, AppendToBuffer, NoFlush);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The rows point into the caller's pixels and copy nothing, so the pixels must stay alive until
  // png_write_png returns. At a width of 640, row 1 starts at byte 2,560.
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(&pixels[std::size_t{y} * width * 4]);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return file;
}

Bytes FileFor(const benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  return EncodeWithLibpng(MakePicture(width, height), width, height);
}

void SetPixelThroughput(benchmark::State& state) {
  // Counts decoded bytes, not file bytes: a 640 by 480 picture is 1,228,800 bytes per pass. Call
  // it after the loop, when the iteration count is final.
  state.SetBytesProcessed(state.iterations() * state.range(0) * state.range(1) * 4);
}

void BM_PNGClassRead(benchmark::State& state) {
  Bytes file = FileFor(state);
  for (auto _ : state) {
    FILE* memory = fmemopen(file.data(), file.size(), "rb");
    PNGClass png;
    // The error does not leave the loop body at once, so the stream is still closed below.
    if (!png.Read(memory, false)) state.SkipWithError("PNGClass refused the picture");
    benchmark::DoNotOptimize(png.GetData());
    std::fclose(memory);
  }
  SetPixelThroughput(state);
}

void BM_LibpngRead(benchmark::State& state) {
  const Bytes file = FileFor(state);
  test_support::LibpngPicture picture;
  for (auto _ : state) {
    if (!test_support::DecodeWithLibpng(file, picture)) state.SkipWithError("libpng refused the picture");
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  SetPixelThroughput(state);
}

}  // namespace

BENCHMARK(BM_PNGClassRead)->Args({640, 480})->Args({1184, 512})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngRead)->Args({640, 480})->Args({1184, 512})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
