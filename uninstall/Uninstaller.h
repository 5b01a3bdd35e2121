// The removal itself: one listed file or folder per idle turn, then the
// forced removal of the program folder, then the summary. What it shows and
// asks of the window goes through UninstallView.
#pragma once

#include <string>
#include <vector>

#include "uninstall/InstallLog.h"
#include "uninstall/ResultLog.h"
#include "uninstall/UninstallFileSystem.h"

namespace uninstall {

class UninstallView {
 public:
  virtual ~UninstallView() = default;
  // Paints the window at once, with the status text and progress as they are.
  virtual void Repaint() = 0;
  virtual bool ForceRemovalChecked() = 0;
  // Hides the window and shows the result log until the user closes it.
  virtual void ShowResultLog() = 0;
  virtual void RequestClose() = 0;
};

// A log that passed every check: the canonical program folder and the
// absolute, normalised path of every listed file and folder, in log order.
struct CheckedPaths {
  std::string applicationPath;
  std::vector<std::string> files;
  std::vector<std::string> folders;
};

enum class UninstallState { kFiles = 0, kFolders = 1, kForcedRemoval = 2, kSummary = 3 };

class Uninstaller {
 public:
  static constexpr int kStatusSize = 260;

  Uninstaller(const InstallLog& log, CheckedPaths paths, UninstallFileSystem& files, UninstallView& view);

  // The press of "&Uninstall"; ignored while running.
  void Start();
  bool Running() const { return running_; }
  // One step of the run; called once per idle turn while running.
  void UninstallStep();

  // True when the folder and everything in it could be removed.
  bool DeleteFolderTree(const char* path);

  int Progress() const { return progress_; }
  int Total() const { return log_.GetNumFiles() + log_.GetNumFolders(); }
  const char* StatusText() const { return statusText_; }
  const ResultLog& Log() const { return resultLog_; }

 private:
  void StepThroughList(bool files);
  void StepForcedRemoval();
  void StepSummary();
  void SetStatus(const char* prefix, const char* text, int limit);
  void AppendLogText(const char* text);
  void RecordOutcome(bool succeeded);

  const InstallLog& log_;
  CheckedPaths paths_;
  UninstallFileSystem& files_;
  UninstallView& view_;

  bool running_ = false;
  UninstallState state_ = UninstallState::kFiles;
  int index_ = 0;
  int progress_ = 0;
  bool failed_ = false;
  char statusText_[kStatusSize] = {};
  ResultLog resultLog_;
};

}  // namespace uninstall
