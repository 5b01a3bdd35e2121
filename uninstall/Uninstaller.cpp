/*
 * Removes an installed program in small steps, one UninstallStep call doing one piece of work so
 * the window can stay responsive between calls. Start arms the run, then state_ moves from the
 * listed files to the listed folders, the optional forced removal and the summary, with index_ as
 * the position in the current list. Outcomes go into resultLog_, and failed_ picks the closing
 * sentence.
 */
#include "uninstall/Uninstaller.h"

#include <cstring>
#include <string>

#include "platform/shell_strings.h"

namespace uninstall {
namespace {

// Each limit keeps prefix, text and terminator inside the 260 bytes of statusText_: "Deleting
// File: " has 15 characters, and 15 + 244 + 1 = 260.
constexpr int kFileLimit = 244;
constexpr int kFolderLimit = 242;
constexpr int kForcedLimit = 230;
constexpr std::size_t kLongestFolderPath = 258;
constexpr std::size_t kLongestEntryPath = 260;

bool SkippedByWalk(const WIN32_FIND_DATAA& found) {
  // The dot test also drops "." and "..", without which the walk would recurse into itself or
  // climb to the parent.
  return (found.dwFileAttributes & FILE_ATTRIBUTE_SYSTEM) != 0 || found.cFileName[0] == '.';
}

}  // namespace

// The log, file system and view are held by reference and must outlive this object; the paths are
// its own.
Uninstaller::Uninstaller(const InstallLog& log, CheckedPaths paths, UninstallFileSystem& files, UninstallView& view)
    : log_(log), paths_(std::move(paths)), files_(files), view_(view) {}

void Uninstaller::Start() {
  if (running_) return;
  state_ = UninstallState::kFiles;
  index_ = 0;
  progress_ = 1;
  running_ = true;
}

void Uninstaller::UninstallStep() {
  switch (state_) {
    case UninstallState::kFiles:
      StepThroughList(true);
      break;
    case UninstallState::kFolders:
      StepThroughList(false);
      break;
    case UninstallState::kForcedRemoval:
      StepForcedRemoval();
      break;
    case UninstallState::kSummary:
      StepSummary();
      break;
  }
}

void Uninstaller::StepThroughList(bool files) {
  const char* entry = files ? log_.GetFile(index_) : log_.GetFolder(index_);
  // The end of a list uses up a turn of its own: nothing is deleted, and index_ returns to 0 for
  // the next list.
  if (entry == nullptr) {
    index_ = 0;
    state_ = files ? UninstallState::kFolders : UninstallState::kForcedRemoval;
    return;
  }
  SetStatus(files ? "Deleting File: " : "Removing Folder: ", entry, files ? kFileLimit : kFolderLimit);
  view_.Repaint();
  AppendLogText(statusText_);
  AppendLogText(" - ");
  // The log entry is only displayed; the deletion uses the checked path at the same index, so both
  // lists must match in order and length.
  const std::string& path = (files ? paths_.files : paths_.folders)[static_cast<std::size_t>(index_)];
  RecordOutcome(files ? files_.DeleteFile(path.c_str()) != FALSE : files_.RemoveDirectory(path.c_str()) != FALSE);
  ++progress_;
  ++index_;
}

void Uninstaller::StepForcedRemoval() {
  if (view_.ForceRemovalChecked()) {
    SetStatus("Forcing Folder Removal: ", paths_.applicationPath.c_str(), kForcedLimit);
    view_.Repaint();
    AppendLogText(statusText_);
    AppendLogText(" - ");
    AppendLogText(DeleteFolderTree(paths_.applicationPath.c_str()) ? "OK\r\n" : "Failed!\r\n");
  }
  state_ = UninstallState::kSummary;
}

void Uninstaller::StepSummary() {
  AppendLogText(failed_ ? "\r\nSome files or folders could not be deleted!"
                        : "\r\nUninstallation completed successfully!");
  view_.ShowResultLog();
  // Cleared only after the result log closes, so a Start during that time is still ignored.
  running_ = false;
  view_.RequestClose();
}

void Uninstaller::SetStatus(const char* prefix, const char* text, int limit) {
  std::strcpy(statusText_, prefix);
  StrNCatA(statusText_, text, limit);
}

void Uninstaller::AppendLogText(const char* text) {
  if (!resultLog_.AppendLogText(text)) failed_ = true;
}

// Must directly follow the file operation, since the error text comes from the last error code.
void Uninstaller::RecordOutcome(bool succeeded) {
  if (succeeded) {
    AppendLogText("OK\r\n");
    return;
  }
  char* message = nullptr;
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, files_.GetLastError(), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                      reinterpret_cast<LPSTR>(&message), 0, nullptr);
  if (length > 0 && message != nullptr) {
    if (message[length - 1] == '\n') message[length - 1] = '\0';
    AppendLogText(message);
    // FormatMessageA allocated this buffer, so it is released here.
    LocalFree(message);
  }
  AppendLogText("\r\n");
  failed_ = true;
}

bool Uninstaller::DeleteFolderTree(const char* path) {
  const std::size_t pathLength = std::strlen(path);
  if (pathLength >= kLongestFolderPath) return false;
  const std::string folder(path);
  WIN32_FIND_DATAA found{};
  const HANDLE search = files_.FindFirstFile((folder + "/*").c_str(), &found);
  // Only a folder that is not there counts as removed; a listing refused
  // for any other reason (a link in the way, no permission) is a failure.
  if (search == INVALID_HANDLE_VALUE) return files_.GetLastError() == ERROR_FILE_NOT_FOUND;
  bool noted = false;
  do {
    // A skipped entry is not noted as a failure itself, but it stays on disk and makes the final
    // RemoveDirectory fail.
    if (SkippedByWalk(found)) continue;
    if (pathLength + 1 + std::strlen(found.cFileName) >= kLongestEntryPath) {
      noted = true;
      continue;
    }
    const std::string entry = folder + '/' + found.cFileName;
    // Windows refuses to delete read-only files, so the attributes are reset first.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) != 0) {
      files_.SetFileAttributes(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    const DWORD attributes = found.dwFileAttributes;
    bool removed;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      removed = DeleteFolderTree(entry.c_str());
    } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      removed = false;  // another file system mounted here: the walk stays on this one
    } else {
      removed = files_.DeleteFile(entry.c_str()) != FALSE;  // a link goes as a link
    }
    noted = noted || !removed;
  } while (files_.FindNextFile(search, &found) != FALSE);
  // An open search handle would keep the folder from being removed, so it is closed first.
  files_.FindClose(search);
  if (files_.RemoveDirectory(path) == FALSE) noted = true;
  return !noted;
}

}  // namespace uninstall
