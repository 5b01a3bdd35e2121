// A scratch "data" folder that mirrors the generated one by symbolic links.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace shell_test {

// Links every file of the generated data folder into `target`, except those
// whose path relative to the data folder is in `leftOut` (in '/' spelling).
inline void MirrorData(const std::filesystem::path& target, const std::set<std::string>& leftOut) {
  const std::filesystem::path source = WINDHOUND_DATA_DIR;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source)) {
    const std::filesystem::path relative = std::filesystem::relative(entry.path(), source);
    if (entry.is_directory()) {
      std::filesystem::create_directories(target / relative);
    } else if (!leftOut.contains(relative.generic_string())) {
      std::filesystem::create_symlink(entry.path(), target / relative);
    }
  }
}

}  // namespace shell_test
