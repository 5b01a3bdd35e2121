// Pictures for the content harnesses' seed corpora, as the generator's own
// writers make them, each prefixed with the byte that routes it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "content/image_files.h"
#include "tests/support/fuzz_seed_folder.h"

namespace content_fuzz {

inline content::RawImage Pattern(int width, int height, int channels) {
  content::RawImage image{width, height, channels, {}};
  for (int i = 0; i < width * height * channels; ++i) image.pixels.push_back(static_cast<std::uint8_t>((i / 5) * 29));
  return image;
}

// Large pictures filled with one colour, so their seeds stay small files.
inline content::RawImage Plain(int width, int height, int channels) {
  return content::RawImage{width, height, channels,
                           std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * channels, 0x80)};
}

// The PNG bytes by way of a file, since the writer takes a name.
inline std::vector<std::uint8_t> PngBytes(const content::RawImage& image, const std::filesystem::path& scratch) {
  content::writePng(scratch.string(), image);
  return *content::readFile(scratch.string());
}

inline bool WriteSeed(const std::filesystem::path& folder, const std::string& name, std::uint8_t route,
                      const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> seed{route};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  return fuzz_support::WriteSeed(folder / name, seed);
}

}  // namespace content_fuzz
