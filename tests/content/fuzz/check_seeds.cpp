// Writes the check harness's seed corpus: pictures at the sizes their rules
// name, routed to those rules, plus one too small for its rule.
#include <filesystem>
#include <iterator>
#include <string_view>

#include "check_targets.h"
#include "picture_seeds.h"

namespace {

// Inverts the harness's choice of target, which takes the first input byte modulo the table size:
// the target at index 3 gets route 3. The name must match the table's spelling exactly, as an
// unlisted one gets route 0, the first target.
std::uint8_t RouteOf(std::string_view target) {
  for (std::size_t i = 0; i < std::size(content_fuzz::kCheckTargets); ++i) {
    if (target == content_fuzz::kCheckTargets[i]) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto seedFolder = fuzz_support::SeedFolder(argc, argv, "content_check_seeds");
  if (!seedFolder) return 1;
  using content_fuzz::Pattern;
  using content_fuzz::PngBytes;
  const std::filesystem::path& folder = *seedFolder;
  const std::filesystem::path scratch = folder / "scratch.png.tmp";
  const auto seed = [&](const char* name, const char* target, const std::vector<std::uint8_t>& bytes) {
    return content_fuzz::WriteSeed(folder, name, RouteOf(target), bytes);
  };
  // The results are joined with &= rather than &&, so one failed seed does not keep the later ones
  // from being written.
  bool ok = seed("arrows", "source/arrows.png", PngBytes(Pattern(240, 32, 4), scratch));
  ok &= seed("jupiter", "source/jupiter.png", PngBytes(content_fuzz::Plain(1184, 512, 4), scratch));
  ok &= seed("icons", "source/icons.png", PngBytes(Pattern(87, 58, 3), scratch));
  ok &= seed("stars", "source/stars.png", PngBytes(Pattern(30, 6, 4), scratch));
  ok &= seed("congrats", "source/congrats.pcx", content::encodePcx(content_fuzz::Plain(592, 193, 3)));
  ok &= seed("font8x8", "source/fonts/font8x8.pcx", content::encodePcx(Pattern(256, 24, 1)));
  ok &= seed("menusolid", "source/fonts/menusolid.png", PngBytes(Pattern(64, 42, 4), scratch));
  // 30 by 20 is a tenth of the 300 by 200 the game needs.
  ok &= seed("stage_small", "source/credits/stageA.png", PngBytes(Pattern(30, 20, 3), scratch));
  std::error_code error;
  // The scratch file lies in the seed folder, so it is removed to keep it out of the corpus.
  std::filesystem::remove(scratch, error);
  return ok ? 0 : 1;
}
