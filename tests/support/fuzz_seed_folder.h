// The command line and the files of the seed programs, each given the one
// folder it fills with its harness's seed corpus.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace fuzz_support {

// The folder named by the only argument, created when missing; none, after
// the usage is printed, when it cannot be.
inline std::optional<std::filesystem::path> SeedFolder(int argc, char** argv, const char* program) {
  std::error_code error;
  if (argc == 2 && (std::filesystem::create_directories(argv[1], error), !error)) return std::filesystem::path(argv[1]);
  std::fprintf(stderr, "usage: %s <folder>\n", program);
  return std::nullopt;
}

inline bool WriteSeed(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace fuzz_support
