// Writes the picture harness's seed corpus: RGB and RGBA PNGs, and PCX
// pictures of one, three and four planes.
#include <cstdio>
#include <filesystem>

#include "picture_seeds.h"

int main(int argc, char** argv) {
  std::error_code error;
  if (argc != 2 || (std::filesystem::create_directories(argv[1], error), error)) {
    std::fprintf(stderr, "usage: content_pictures_seeds <folder>\n");
    return 1;
  }
  using content_fuzz::Pattern;
  const std::filesystem::path folder = argv[1];
  const std::filesystem::path scratch = folder / "scratch.png.tmp";
  content_fuzz::WriteSeed(folder, "rgb.png", 0, content_fuzz::PngBytes(Pattern(9, 5, 3), scratch));
  content_fuzz::WriteSeed(folder, "rgba.png", 0, content_fuzz::PngBytes(Pattern(6, 7, 4), scratch));
  content_fuzz::WriteSeed(folder, "grey.pcx", 1, content::encodePcx(Pattern(16, 4, 1)));
  content_fuzz::WriteSeed(folder, "rgb.pcx", 1, content::encodePcx(Pattern(10, 3, 3)));
  content_fuzz::WriteSeed(folder, "rgba.pcx", 1, content::encodePcx(Pattern(4, 6, 4)));
  std::filesystem::remove(scratch, error);
  return 0;
}
