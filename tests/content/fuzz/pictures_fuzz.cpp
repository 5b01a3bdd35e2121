// Feeds arbitrary bytes to the content generator's picture readers: the
// first byte chooses PNG (even) or PCX (odd), the rest is the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "content/image_files.h"
#include "tests/support/fuzz_scratch_folder.h"

namespace {

constexpr std::size_t kLargestInput = 1 << 16;

// Reads every pixel through the accessor the checks use, so the sanitizers
// see each read against the buffer the header sized.
void Touch(const content::RawImage& image) {
  volatile std::uint32_t sum = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) sum = sum + image.argb(x, y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  std::optional<content::RawImage> image;
  if (data[0] % 2 == 1) {
    image = content::decodePcx(std::vector<std::uint8_t>(data + 1, data + size));
  } else {
    const auto path = fuzz_support::Scratch().Path() / "picture.png";
    if (!fuzz_support::WriteInput(path, data + 1, size - 1)) return 0;
    image = content::readPng(path.string());
  }
  if (image) Touch(*image);
  return 0;
}
