// The file calls resolve a name one component at a time from a folder
// descriptor, opening each folder with O_NOFOLLOW, so no link along the path
// is ever followed and a folder swapped for a link mid-way is refused.
#include "platform/win_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_components.h"

using platform::EqualsIgnoringCase;
using platform::IsSeparator;
using platform::SplitComponents;

namespace {

thread_local DWORD lastError = ERROR_SUCCESS;

bool Fail(int error) {
  lastError = static_cast<DWORD>(error);
  return false;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  void Reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

  int fd_;
};

bool StatEntry(int folder, const std::string& name, struct stat& info) {
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// Every entry of an open folder, "." and ".." included, in byte order.
bool ReadEntries(int folder, std::vector<std::string>& names) {
  const int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (readable < 0) return Fail(errno);
  DIR* directory = fdopendir(readable);
  if (directory == nullptr) {
    const int error = errno;
    close(readable);
    return Fail(error);
  }
  while (const dirent* entry = readdir(directory)) names.emplace_back(entry->d_name);
  closedir(directory);
  std::ranges::sort(names);
  return true;
}

// The spelling on disk of `name` in the folder: the exact one when it
// exists, else the first match without regard to case; the name itself when
// nothing matches, so the call that uses it reports the missing entry.
std::string MatchEntry(int folder, const std::string& name) {
  struct stat info {};
  if (name == "." || name == ".." || StatEntry(folder, name, info)) return name;
  std::vector<std::string> entries;
  if (!ReadEntries(folder, entries)) return name;
  const auto match = std::ranges::find_if(entries, [&](const std::string& e) { return EqualsIgnoringCase(e, name); });
  return match == entries.end() ? name : *match;
}

// Opens a folder of `parent` as a path descriptor; a link is refused.
Descriptor OpenFolderNoFollow(int parent, const std::string& name) {
  struct stat info {};
  const int refusal = !StatEntry(parent, name, info) ? errno
                      : S_ISLNK(info.st_mode)       ? ELOOP
                      : !S_ISDIR(info.st_mode)      ? ENOTDIR
                                                    : 0;
  if (refusal != 0) {
    Fail(refusal);
    return Descriptor();
  }
  Descriptor folder(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.Valid()) Fail(errno);
  return folder;
}

Descriptor OpenStart(std::string_view path) {
  Descriptor start(open(!path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!start.Valid()) Fail(errno);
  return start;
}

// Walks the given components from the start of the path.
Descriptor WalkFolders(std::string_view path, const std::vector<std::string>& components, std::size_t count) {
  Descriptor folder = OpenStart(path);
  for (std::size_t i = 0; i < count && folder.Valid(); ++i) {
    if (components[i] == ".") continue;
    folder = OpenFolderNoFollow(folder.Get(), MatchEntry(folder.Get(), components[i]));
  }
  return folder;
}

// The folder that holds the path's last component, and that component's
// spelling on disk. A path without components names no entry.
struct ParentAndName {
  Descriptor parent;
  std::string name;
};

bool ResolveParent(const char* path, ParentAndName& resolved) {
  if (path == nullptr) return Fail(EINVAL);
  const std::vector<std::string> components = SplitComponents(path);
  if (components.empty() || components.back() == "." || components.back() == "..") return Fail(EINVAL);
  resolved.parent = WalkFolders(path, components, components.size() - 1);
  if (!resolved.parent.Valid()) return false;
  resolved.name = MatchEntry(resolved.parent.Get(), components.back());
  return true;
}

// Another file system, or a bind mount of the same one (which keeps the
// device number), is mounted on the folder.
bool IsMountPoint(int folder, const std::string& name, const struct stat& info, dev_t folderDevice) {
  if (info.st_dev != folderDevice) return true;
  struct statx extended {};
  return statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, 0, &extended) == 0 &&
         (extended.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (extended.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

DWORD AttributesOf(int folder, const std::string& name, const struct stat& info, dev_t folderDevice) {
  DWORD attributes = 0;
  if (S_ISLNK(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  } else if (S_ISDIR(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
    const bool ownFolderOrParent = name == "." || name == "..";
    if (!ownFolderOrParent && IsMountPoint(folder, name, info, folderDevice)) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  } else if (!S_ISREG(info.st_mode)) {
    attributes |= FILE_ATTRIBUTE_SYSTEM;
  }
  if (!S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (name.starts_with('.')) attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

struct FoundEntry {
  std::string name;
  DWORD attributes;
  std::uint64_t size;
};

struct Search {
  std::vector<FoundEntry> entries;
  std::size_t next = 0;
};

void FillFindData(const FoundEntry& entry, WIN32_FIND_DATAA& found) {
  found = WIN32_FIND_DATAA{};
  found.dwFileAttributes = entry.attributes;
  found.nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
  found.nFileSizeLow = static_cast<DWORD>(entry.size);
  std::strncpy(found.cFileName, entry.name.c_str(), MAX_PATH - 1);
}

bool ListFolder(const std::string& folderPath, Search& search) {
  const std::vector<std::string> components = SplitComponents(folderPath);
  const Descriptor folder = WalkFolders(folderPath, components, components.size());
  struct stat folderInfo {};
  if (!folder.Valid()) return false;
  if (fstat(folder.Get(), &folderInfo) != 0) return Fail(errno);
  std::vector<std::string> names;
  if (!ReadEntries(folder.Get(), names)) return false;
  for (const std::string& name : names) {
    struct stat info {};
    if (!StatEntry(folder.Get(), name, info)) continue;  // gone since it was read
    search.entries.push_back(
        {name, AttributesOf(folder.Get(), name, info, folderInfo.st_dev), static_cast<std::uint64_t>(info.st_size)});
  }
  return true;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

BOOL DeleteFileA(LPCSTR path) {
  ParentAndName target;
  if (!ResolveParent(path, target)) return FALSE;
  struct stat info {};
  if (!StatEntry(target.parent.Get(), target.name, info)) return Fail(errno);
  if (S_ISDIR(info.st_mode)) return Fail(EISDIR);
  return unlinkat(target.parent.Get(), target.name.c_str(), 0) == 0 ? TRUE : Fail(errno);
}

BOOL RemoveDirectoryA(LPCSTR path) {
  ParentAndName target;
  if (!ResolveParent(path, target)) return FALSE;
  return unlinkat(target.parent.Get(), target.name.c_str(), AT_REMOVEDIR) == 0 ? TRUE : Fail(errno);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found) {
  const std::string_view text = pattern == nullptr ? std::string_view() : pattern;
  if (text.size() < 2 || text.back() != '*' || !IsSeparator(text[text.size() - 2]) || found == nullptr) {
    Fail(EINVAL);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<Search>();
  // "/*" lists the root itself.
  const std::string folder(text.size() == 2 ? text.substr(0, 1) : text.substr(0, text.size() - 2));
  if (!ListFolder(folder, *search)) return INVALID_HANDLE_VALUE;
  if (search->entries.empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  FillFindData(search->entries[search->next++], *found);
  return reinterpret_cast<HANDLE>(search.release());
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* found) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || found == nullptr) return Fail(EINVAL);
  auto* search = reinterpret_cast<Search*>(handle);
  if (search->next >= search->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  FillFindData(search->entries[search->next++], *found);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return Fail(EINVAL);
  delete reinterpret_cast<Search*>(handle);
  return TRUE;
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  ParentAndName target;
  if (!ResolveParent(path, target)) return FALSE;
  // A path descriptor of the entry itself: the mode is changed on what was
  // checked, even if the name is swapped for a link meanwhile.
  const Descriptor entry(openat(target.parent.Get(), target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!entry.Valid() || fstat(entry.Get(), &info) != 0) return Fail(errno);
  if (S_ISLNK(info.st_mode)) return Fail(ELOOP);
  const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? info.st_mode & ~S_IWUSR : info.st_mode | S_IWUSR;
  const std::string byDescriptor = "/proc/self/fd/" + std::to_string(entry.Get());
  return chmod(byDescriptor.c_str(), mode & 07777) == 0 ? TRUE : Fail(errno);
}

DWORD FormatMessageA(DWORD flags, const void*, DWORD messageId, DWORD, LPSTR buffer, DWORD, void*) {
  const DWORD wanted = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER;
  if ((flags & wanted) != wanted || buffer == nullptr || messageId == ERROR_SUCCESS) return 0;
  const char* text = std::strerror(static_cast<int>(messageId));
  const std::size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (copy == nullptr) return 0;
  std::memcpy(copy, text, length + 1);
  *reinterpret_cast<LPSTR*>(buffer) = copy;
  return static_cast<DWORD>(length);
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
