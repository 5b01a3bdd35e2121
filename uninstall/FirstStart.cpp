#include "uninstall/FirstStart.h"

#include <algorithm>

#include "platform/win_process.h"

namespace uninstall {
namespace {

constexpr DWORD kPathBuffer = MAX_PATH;

// A folder holding a double quote or a control character cannot be passed
// on a command line.
bool CanBeQuoted(std::string_view folder) {
  return std::ranges::none_of(folder, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return c == '"' || byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

bool IsBlankCommandLine(std::string_view commandLine) {
  return commandLine.find_first_not_of(" \t") == std::string_view::npos;
}

std::string RunFirstStart() {
  const char* launchFailed = "Failed to launch new copy of the uninstall program.";
  char ownPath[kPathBuffer] = {};
  const DWORD ownLength = GetModuleFileNameA(nullptr, ownPath, kPathBuffer);
  if (ownLength == 0 || ownLength >= kPathBuffer) return launchFailed;
  const std::string own(ownPath);
  const std::size_t slash = own.rfind('/');
  const std::string ownFolder = slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
  const std::string ownName = own.substr(ownFolder.size());
  if (!CanBeQuoted(ownFolder)) return launchFailed;

  char windowsFolder[kPathBuffer] = {};
  const UINT folderLength = GetWindowsDirectoryA(windowsFolder, kPathBuffer);
  if (folderLength == 0 || folderLength >= kPathBuffer) return "Failed to locate the windows folder.";
  std::string target(windowsFolder);
  if (target.back() != '/') target += '/';
  target += ownName;
  if (!CopyFileA(own.c_str(), target.c_str(), FALSE)) return "Failed to copy uninstall program to the windows folder.";

  // The second word carries its quotes escaped, so that the copy, whose
  // command line is split into words when it starts, finds the log path in
  // double quotes after its own name.
  std::string commandLine = "\"" + target + "\" \"\\\"" + ownFolder + "install.log\\\"\"";
  STARTUPINFOA startup{};
  GetStartupInfoA(&startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &startup, &process)) {
    return launchFailed;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return {};
}

}  // namespace uninstall
