// The file calls the removal makes, behind one seam so that a run can be
// recorded without removing anything. The program uses the platform's calls,
// which never follow a link.
#pragma once

#include "platform/win_files.h"

namespace uninstall {

class UninstallFileSystem {
 public:
  virtual ~UninstallFileSystem() = default;

  virtual BOOL DeleteFile(LPCSTR path) = 0;
  virtual BOOL RemoveDirectory(LPCSTR path) = 0;
  virtual HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATAA* found) = 0;
  virtual BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA* found) = 0;
  virtual BOOL FindClose(HANDLE search) = 0;
  virtual BOOL SetFileAttributes(LPCSTR path, DWORD attributes) = 0;
  virtual DWORD GetLastError() = 0;
};

class PlatformFileSystem final : public UninstallFileSystem {
 public:
  BOOL DeleteFile(LPCSTR path) override { return DeleteFileA(path); }
  BOOL RemoveDirectory(LPCSTR path) override { return RemoveDirectoryA(path); }
  HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATAA* found) override { return FindFirstFileA(pattern, found); }
  BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA* found) override { return FindNextFileA(search, found); }
  BOOL FindClose(HANDLE search) override { return ::FindClose(search); }
  BOOL SetFileAttributes(LPCSTR path, DWORD attributes) override { return SetFileAttributesA(path, attributes); }
  DWORD GetLastError() override { return ::GetLastError(); }
};

}  // namespace uninstall
