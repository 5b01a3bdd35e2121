// The harnesses read and write the game's files in the current directory:
// each process works in a fresh folder of its own, removed at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz_support {

inline std::filesystem::path& ScratchFolder() {
  static std::filesystem::path folder;
  return folder;
}

inline void RemoveScratchFolder() {
  std::error_code error;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
  std::filesystem::remove_all(ScratchFolder(), error);
}

// Enters the folder on the first call.
inline void EnterScratchFolder() {
  if (!ScratchFolder().empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "windhound_fuzz_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  ScratchFolder() = pattern;
  std::filesystem::current_path(ScratchFolder());
  std::atexit(RemoveScratchFolder);
}

// A property every input must keep; a broken one ends the run as a crash.
inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace fuzz_support
