// Writing a seed corpus of image files into the folder a seed program is given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace test_images {

// Creates the folder when it is missing; false when it cannot be used.
inline bool PrepareSeedFolder(const std::string& folder) {
  return platform::DirectoryExists(folder.c_str()) || platform::MakeDirectory(folder.c_str());
}

inline bool WriteSeedFile(const std::string& folder, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  FILE* file = platform::OpenFile((folder + "/" + name).c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace test_images
