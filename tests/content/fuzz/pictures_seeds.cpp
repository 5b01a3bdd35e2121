// Writes the picture harness's seed corpus: RGB and RGBA PNGs, and PCX
// pictures of one, three and four planes.
#include <filesystem>

#include "picture_seeds.h"

int main(int argc, char** argv) {
  const auto seedFolder = fuzz_support::SeedFolder(argc, argv, "content_pictures_seeds");
  if (!seedFolder) return 1;
  using content_fuzz::Pattern;
  const std::filesystem::path& folder = *seedFolder;
  const std::filesystem::path scratch = folder / "scratch.png.tmp";
  bool ok = content_fuzz::WriteSeed(folder, "rgb.png", 0, content_fuzz::PngBytes(Pattern(9, 5, 3), scratch));
  ok &= content_fuzz::WriteSeed(folder, "rgba.png", 0, content_fuzz::PngBytes(Pattern(6, 7, 4), scratch));
  ok &= content_fuzz::WriteSeed(folder, "grey.pcx", 1, content::encodePcx(Pattern(16, 4, 1)));
  ok &= content_fuzz::WriteSeed(folder, "rgb.pcx", 1, content::encodePcx(Pattern(10, 3, 3)));
  ok &= content_fuzz::WriteSeed(folder, "rgba.pcx", 1, content::encodePcx(Pattern(4, 6, 4)));
  std::error_code error;
  std::filesystem::remove(scratch, error);
  return ok ? 0 : 1;
}
