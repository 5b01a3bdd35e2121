// Writes the check harness's seed corpus: pictures at the sizes their rules
// name, routed to those rules, plus one too small for its rule.
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "check_targets.h"
#include "picture_seeds.h"

namespace {

std::uint8_t RouteOf(std::string_view target) {
  for (std::size_t i = 0; i < std::size(content_fuzz::kCheckTargets); ++i) {
    if (target == content_fuzz::kCheckTargets[i]) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::error_code error;
  if (argc != 2 || (std::filesystem::create_directories(argv[1], error), error)) {
    std::fprintf(stderr, "usage: content_check_seeds <folder>\n");
    return 1;
  }
  using content_fuzz::Pattern;
  using content_fuzz::PngBytes;
  const std::filesystem::path folder = argv[1];
  const std::filesystem::path scratch = folder / "scratch.png.tmp";
  content_fuzz::WriteSeed(folder, "arrows", RouteOf("source/arrows.png"), PngBytes(Pattern(240, 32, 4), scratch));
  content_fuzz::WriteSeed(folder, "jupiter", RouteOf("source/jupiter.png"), PngBytes(content_fuzz::Plain(1184, 512, 4), scratch));
  content_fuzz::WriteSeed(folder, "icons", RouteOf("source/icons.png"), PngBytes(Pattern(87, 58, 3), scratch));
  content_fuzz::WriteSeed(folder, "stars", RouteOf("source/stars.png"), PngBytes(Pattern(30, 6, 4), scratch));
  content_fuzz::WriteSeed(folder, "congrats", RouteOf("source/congrats.pcx"), content::encodePcx(content_fuzz::Plain(592, 193, 3)));
  content_fuzz::WriteSeed(folder, "font8x8", RouteOf("source/fonts/font8x8.pcx"), content::encodePcx(Pattern(256, 24, 1)));
  content_fuzz::WriteSeed(folder, "menusolid", RouteOf("source/fonts/menusolid.png"),
                          PngBytes(Pattern(64, 42, 4), scratch));
  content_fuzz::WriteSeed(folder, "stage_small", RouteOf("source/credits/stageA.png"),
                          PngBytes(Pattern(30, 20, 3), scratch));
  std::filesystem::remove(scratch, error);
  return 0;
}
