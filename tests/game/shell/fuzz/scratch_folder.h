// The harnesses read and write the game's files in the current directory:
// each process works in a fresh folder of its own, removed at exit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/file_system.h"

namespace fuzz_support {

inline std::filesystem::path& ScratchFolder() {
  static std::filesystem::path folder;
  return folder;
}

inline void RemoveScratchFolder() {
  std::error_code error;
  std::filesystem::remove_all(ScratchFolder(), error);
}

// The scratch folder as the current directory while it lives, made on first
// use; the caller's directory comes back after, so relative corpus paths hold.
class InScratchFolder {
 public:
  InScratchFolder() : previous_(std::filesystem::current_path()) {
    if (ScratchFolder().empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "windhound_fuzz_XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) std::abort();
      ScratchFolder() = pattern;
      std::atexit(RemoveScratchFolder);
    }
    std::filesystem::current_path(ScratchFolder());
  }
  ~InScratchFolder() { std::filesystem::current_path(previous_); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// The fuzzer's input as the file the game reads.
inline bool WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
  FILE* file = platform::OpenFile(name, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// A property every input must keep; a broken one ends the run as a crash.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace fuzz_support
