/*
 * Judges paths purely as text. CheckEntry anchors a relative entry at the program folder,
 * normalises it and only then compares prefixes, so that ".." is resolved before the comparison.
 * IsProtectedFolder goes by the number of components and by the home folders. Both rely on
 * Components, which splits at either kind of slash.
 */
#include "uninstall/LogPathChecks.h"

#include <algorithm>
#include <array>

namespace uninstall {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HoldsControlCharacter(std::string_view text) {
  return std::ranges::any_of(text, [](char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // Going one step past the last character closes the final component; doubled separators add
    // none.
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return components;
}

// `path` is `folder` or lies below it; both normalised and absolute.
bool IsWithin(const std::string& path, const std::string& folder, bool allowEqual) {
  if (path == folder) return allowEqual;
  // The added slash keeps "/opt/game2" from counting as inside "/opt/game".
  const std::string prefix = folder == "/" ? folder : folder + '/';
  return path.starts_with(prefix);
}

}  // namespace

std::string NormalizeAbsolutePath(std::string_view path) {
  if (path.empty() || !IsSeparator(path.front())) return {};
  std::vector<std::string_view> kept;
  for (std::string_view component : Components(path)) {
    if (component == ".") continue;
    if (component != "..") {
      kept.push_back(component);
    } else if (kept.empty()) {
      return {};
    } else {
      kept.pop_back();
    }
  }
  std::string normalized;
  for (std::string_view component : kept) {
    normalized += '/';
    normalized += component;
  }
  // "/a/.." ends at the root and must give "/", because an empty result means an invalid path.
  return normalized.empty() ? "/" : normalized;
}

EntryVerdict CheckEntry(std::string_view entry, const std::string& applicationFolder, bool isFolder,
                        std::string& absolute) {
  absolute.clear();
  if (entry.empty() || HoldsControlCharacter(entry)) return EntryVerdict::kInvalid;
  // Under "/opt/game" the entry "data\a.dat" becomes "/opt/game/data/a.dat", while "../x" becomes
  // "/opt/x" and is outside.
  const std::string anchored =
      IsSeparator(entry.front()) ? std::string(entry) : applicationFolder + '/' + std::string(entry);
  absolute = NormalizeAbsolutePath(anchored);
  if (absolute.empty()) return EntryVerdict::kInvalid;
  return IsWithin(absolute, applicationFolder, isFolder) ? EntryVerdict::kInside : EntryVerdict::kOutside;
}

bool IsProtectedFolder(const std::string& canonicalFolder, const std::vector<std::string>& homeFolders) {
  static constexpr std::array<std::string_view, 8> kSystemTrees = {"usr", "var",  "etc", "boot",
                                                                   "dev", "proc", "run", "sys"};
  const std::vector<std::string_view> components = Components(canonicalFolder);
  // "/opt" is caught here and "/usr/local" by the next test; "/usr/local/game" passes both.
  if (components.size() < 2) return true;
  if (components.size() == 2 && std::ranges::find(kSystemTrees, components.front()) != kSystemTrees.end()) {
    return true;
  }
  // Asks whether the home lies within the folder, not the reverse: "/home/user" protects itself
  // and "/home", but not "/home/user/game".
  return std::ranges::any_of(homeFolders, [&](const std::string& home) {
    const std::string normalizedHome = NormalizeAbsolutePath(home);
    return !normalizedHome.empty() && IsWithin(normalizedHome, canonicalFolder, true);
  });
}

}  // namespace uninstall
