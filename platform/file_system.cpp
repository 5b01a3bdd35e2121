// Case-insensitive mapping of Windows-style names onto the Linux file system,
// and the file operations built on it.
#include "platform/file_system.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/path_components.h"

namespace platform {
namespace {

// Walks a Windows-style name one component at a time, swaps each for the spelling found on disk,
// and hands the finished path to a POSIX or stdio call. ResolvePath does the walk with
// SplitComponents and FindEntry; the file operations call it first and treat an empty result as
// failure. Nothing is cached, so every call looks at the disk afresh.
char ToLowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> components;
  std::string current;
  for (char c : path) {
    if (!IsSeparator(c)) {
      current += c;
    } else if (!current.empty()) {
      // A moved-from string has no guaranteed content, so it is cleared before the next component
      // is collected.
      components.push_back(std::move(current));
      current.clear();
    }
  }
  // The last component has no separator after it. A trailing separator leaves nothing here, so
  // "Data\" and "Data" both give one component.
  if (!current.empty()) {
    components.push_back(std::move(current));
  }
  return components;
}

// Names of different length never match. Bytes outside A to Z must agree exactly, so accented
// letters stay case-sensitive.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b,
                            [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
}

namespace {

bool IsDotComponent(const std::string& component) { return component == "." || component == ".."; }

// An empty folder stands for the current directory.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) {
    return name;
  }
  return folder.back() == '/' ? folder + name : folder + '/' + name;
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as an entry.
bool EntryExists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// stat follows links, so a link to a folder counts as a folder.
bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ReadSortedEntries(const std::string& folder, std::vector<std::string>& names) {
  DIR* directory = opendir(folder.empty() ? "." : folder.c_str());
  if (directory == nullptr) {
    return false;
  }
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(directory);
  // readdir promises no order. Sorting makes FindEntry choose the same entry each time: "A.TXT"
  // comes before "a.txt" because 'A' is 65 and 'a' is 97.
  std::ranges::sort(names);
  return true;
}

// The spelling on disk of the entry of `folder` that `name` stands for, or an
// empty string when there is none.
std::string FindEntry(const std::string& folder, const std::string& name, bool mustBeFolder) {
  // Filtering by kind during the search lets a folder "DATA" be found for "data" even when a plain
  // file "Data" sorts after or before it.
  const auto fits = [&](const std::string& entry) {
    return !mustBeFolder || IsDirectory(JoinPath(folder, entry));
  };
  // Trying the given spelling first makes it win over other cases and saves reading the folder.
  if (EntryExists(JoinPath(folder, name)) && fits(name)) {
    return name;
  }
  std::vector<std::string> entries;
  if (!ReadSortedEntries(folder, entries)) {
    return {};
  }
  const auto match = std::ranges::find_if(entries, [&](const std::string& entry) {
    return EqualsIgnoringCase(entry, name) && fits(entry);
  });
  return match == entries.end() ? std::string() : *match;
}

bool IsWritingMode(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

}  // namespace

std::string ResolvePath(const char* windowsPath, bool forWriting) {
  if (windowsPath == nullptr || *windowsPath == '\0') {
    return {};
  }
  // Only '/' is tested. A leading '\' is dropped by SplitComponents, which leaves the path
  // relative.
  std::string resolved = windowsPath[0] == '/' ? "/" : "";
  const std::vector<std::string> components = SplitComponents(windowsPath);
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string& component = components[i];
    const bool isLast = i + 1 == components.size();
    std::string entry =
        IsDotComponent(component) ? component : FindEntry(resolved, component, !isLast);
    if (entry.empty()) {
      // A missing folder ends the walk even for writing; only a new last component keeps the
      // caller's spelling.
      if (!isLast || !forWriting) {
        return {};
      }
      entry = component;
    }
    resolved = JoinPath(resolved, entry);
  }
  // A name made only of separators, such as "\", has no components and means the current
  // directory.
  return resolved.empty() ? "." : resolved;
}

FILE* OpenFile(const char* windowsPath, const char* mode) {
  if (mode == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  const std::string path = ResolvePath(windowsPath, IsWritingMode(mode));
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

bool RemoveFile(const char* windowsPath) {
  const std::string path = ResolvePath(windowsPath, false);
  return !path.empty() && unlink(path.c_str()) == 0;
}

bool RenameFile(const char* fromWindowsPath, const char* toWindowsPath) {
  const std::string from = ResolvePath(fromWindowsPath, false);
  const std::string to = ResolvePath(toWindowsPath, true);
  // rename(2) would replace an existing file, so the destination is tested first. ResolvePath has
  // already turned it into the spelling on disk, which is how an entry in another case is noticed.
  if (from.empty() || to.empty() || EntryExists(to)) {
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplaceFile(const char* fromWindowsPath, const char* toWindowsPath) {
  const std::string from = ResolvePath(fromWindowsPath, false);
  const std::string to = ResolvePath(toWindowsPath, true);
  if (from.empty() || to.empty() || IsDirectory(from) || IsDirectory(to)) {
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileExists(const char* windowsPath) {
  const std::string path = ResolvePath(windowsPath, false);
  return !path.empty() && EntryExists(path) && !IsDirectory(path);
}

bool DirectoryExists(const char* windowsPath) {
  const std::string path = ResolvePath(windowsPath, false);
  return !path.empty() && IsDirectory(path);
}

bool MakeDirectory(const char* windowsPath) {
  const std::string path = ResolvePath(windowsPath, true);
  // A folder that exists in another case resolves to its own spelling, so mkdir fails on it. The
  // process umask narrows the 0777.
  return !path.empty() && mkdir(path.c_str(), 0777) == 0;
}

bool RemoveDirectory(const char* windowsPath) {
  const std::string path = ResolvePath(windowsPath, false);
  return !path.empty() && rmdir(path.c_str()) == 0;
}

bool ListDirectory(const char* windowsPath, std::vector<std::string>& names) {
  // Cleared before resolving, so a failed call leaves the list empty.
  names.clear();
  const std::string path = ResolvePath(windowsPath, false);
  return !path.empty() && ReadSortedEntries(path, names);
}

}  // namespace platform
