/*
 * Turns the quoted command-line argument into an accepted log, or into the message that refuses
 * it. AcceptLog opens and loads the log, CheckContents makes sure that title and path are present
 * and short enough, and CheckLogPaths then holds the program folder and the entries against the
 * folder the log lies in. The order matters: the later checks use pointers and a canonical folder
 * that the earlier ones have established. An empty message means success throughout.
 */
#include "uninstall/LogAcceptance.h"

#include <cstdio>
#include <cstring>

#include "platform/account_paths.h"
#include "platform/file_system.h"
#include "uninstall/LogPathChecks.h"

namespace uninstall {
namespace {

// Counts the two quotes, so the path between them may have up to 260 characters.
constexpr std::size_t kLongestArgument = 262;
constexpr std::size_t kLongestTitle = 99;
constexpr std::size_t kLongestApplicationPath = 259;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// "/opt/game/install.log" gives "/opt/game"; a file directly under the root gives "/", where
// substr alone would leave an empty text.
std::string FolderOf(const std::string& canonicalFile) {
  const std::size_t slash = canonicalFile.rfind('/');
  return slash == 0 ? "/" : canonicalFile.substr(0, slash);
}

std::string CheckApplicationPath(const char* given, const std::string& logFolder,
                                 const std::vector<std::string>& homeFolders, std::string& canonical) {
  const char* notTheFolder = "Application path is not the folder of the installation log.";
  if (given[0] != '/') return notTheFolder;
  canonical = platform::CanonicalPath(given);
  // Measured again, because the canonical form can be longer than the text CheckContents measured.
  if (canonical.size() > kLongestApplicationPath) return "Application path is too long.";
  // The empty test keeps a path without a canonical form from matching an equally empty logFolder.
  if (canonical.empty() || canonical != logFolder) return notTheFolder;
  if (IsProtectedFolder(canonical, homeFolders)) return "Application path names a protected folder.";
  return {};
}

// Stops at the first bad entry; absolutePaths then holds just the entries before it.
std::string CheckEntries(const InstallLog& log, bool folders, const std::string& applicationFolder,
                         std::vector<std::string>& absolutePaths) {
  const int count = folders ? log.GetNumFolders() : log.GetNumFiles();
  for (int i = 0; i < count; ++i) {
    const char* entry = folders ? log.GetFolder(i) : log.GetFile(i);
    std::string absolute;
    switch (CheckEntry(entry, applicationFolder, folders, absolute)) {
      case EntryVerdict::kInvalid:
        return "Installation log holds an invalid entry.";
      case EntryVerdict::kOutside:
        return std::string("Installation log names a path outside the application folder:\n") + entry;
      case EntryVerdict::kInside:
        absolutePaths.push_back(std::move(absolute));
        break;
    }
  }
  return {};
}

std::string CheckContents(const InstallLog& log) {
  const char* title = log.GetTitle();
  if (title == nullptr) return "Could not retrieve application title from the installation log.";
  if (std::strlen(title) > kLongestTitle) return "Application title is too long.";
  const char* path = log.GetAppPath();
  if (path == nullptr) return "Could not retrieve application path from the installation log.";
  if (std::strlen(path) > kLongestApplicationPath) return "Application path is too long.";
  return {};
}

}  // namespace

std::string CheckLogPaths(const InstallLog& log, const std::string& logFolder,
                          const std::vector<std::string>& homeFolders, CheckedPaths& paths) {
  // The application path goes first, since CheckEntries measures files and folders against the
  // canonical form stored here.
  std::string message = CheckApplicationPath(log.GetAppPath(), logFolder, homeFolders, paths.applicationPath);
  if (message.empty()) message = CheckEntries(log, false, paths.applicationPath, paths.files);
  if (message.empty()) message = CheckEntries(log, true, paths.applicationPath, paths.folders);
  return message;
}

std::string AcceptLog(std::string_view argument, AcceptedLog& accepted) {
  if (argument.size() > kLongestArgument) return "Installation log filename is too long.";
  // Without the size test a lone quote would pass as both the opening and the closing one.
  if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') {
    return "Installation log filename is invalid.";
  }
  const std::string logPath(argument.substr(1, argument.size() - 2));
  std::unique_ptr<FILE, FileCloser> file(platform::OpenFile(logPath.c_str(), "rb"));
  if (file == nullptr) return "Could not open installation log file.";
  accepted.log = std::make_unique<InstallLog>(nullptr);
  // The result is not needed: a refused log has a null title, which CheckContents turns into a
  // message.
  accepted.log->Load(file.get());
  file.reset();

  std::string message = CheckContents(*accepted.log);
  if (message.empty()) {
    const std::string logFolder = FolderOf(platform::CanonicalPath(platform::ResolvePath(logPath.c_str(), false).c_str()));
    message = CheckLogPaths(*accepted.log, logFolder, platform::HomeFolders(), accepted.paths);
  }
  if (!message.empty()) {
    accepted.log.reset();
    return message;
  }
  accepted.title = accepted.log->GetTitle();
  return {};
}

}  // namespace uninstall
