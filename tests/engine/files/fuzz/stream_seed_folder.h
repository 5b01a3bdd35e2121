// Writing a seed corpus of Huffman-packed files. The seed programs run side
// by side in one build folder and the encoder's trial files live in the
// current directory, so each program works inside its own seed folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/file_system.h"

namespace stream_seeds {

// Creates the folder when missing and makes it the current directory.
inline bool EnterSeedFolder(const char* folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::filesystem::current_path(folder, error);
  return !error;
}

// Runs write on a new file of that name; false when the file cannot be
// written or write fails.
template <class Write>
bool WriteSeed(const std::string& name, Write write) {
  FILE* file = platform::OpenFile(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = write(file);
  return std::fclose(file) == 0 && written;
}

}  // namespace stream_seeds
