/*
 * Steps an uninstall run against a scripted file system and a recording view, then lets the same
 * folder walk loose on real files. The step tests write an install log, load it and compare the
 * exact order of file-system calls, the repainted texts and the final log text. Fixture, view and
 * run share one pointer: the view reads the run through it, so it must be set before the first
 * step. The walk tests keep a second tree outside the walked one, whose file must survive links,
 * mounts and a folder swapped during the walk.
 */
#include "uninstall/Uninstaller.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/uninstall/install_log_writer.h"

namespace {

namespace fs = std::filesystem;
using uninstall::CheckedPaths;
using uninstall::Uninstaller;

// Removes nothing: records every call and answers as configured.
class RecordingFileSystem final : public uninstall::UninstallFileSystem {
 public:
  // Holds one verb and path per listing or change, in call order. FindNextFile, FindClose and
  // GetLastError add nothing, so a test compares only what the run tried to list, alter or remove.
  std::vector<std::string> operations;
  // The delete, rmdir and attribute calls all go through Record, so a path entered here fails in
  // each of them.
  std::map<std::string, DWORD> failures;  // path -> error
  std::map<std::string, std::vector<WIN32_FIND_DATAA>> folders;

  BOOL DeleteFile(LPCSTR path) override { return Record("delete " + std::string(path), path); }
  BOOL RemoveDirectory(LPCSTR path) override { return Record("rmdir " + std::string(path), path); }
  HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATAA* found) override {
    operations.push_back("list " + std::string(pattern));
    std::string folder(pattern);
    folder.resize(folder.size() - 2);
    const auto listed = folders.find(folder);
    if (listed == folders.end() || listed->second.empty()) {
      lastError_ = listed == folders.end() ? ERROR_FILE_NOT_FOUND : ENOTDIR;
      return INVALID_HANDLE_VALUE;
    }
    // The caller gets entry 0 from this call, so FindNextFile has to go on from index 1.
    searches_.push_back({listed->second, 1});
    *found = listed->second.front();
    // The handle is the 1-based position in searches_, so the first search is not mistaken for a
    // null handle. The vector only grows, which keeps the handle of an outer folder valid while a
    // nested one is listed.
    return reinterpret_cast<HANDLE>(searches_.size());
  }
  BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA* found) override {
    Search& s = searches_.at(reinterpret_cast<std::size_t>(search) - 1);
    if (s.next >= s.entries.size()) {
      lastError_ = ERROR_NO_MORE_FILES;
      return FALSE;
    }
    *found = s.entries[s.next++];
    return TRUE;
  }
  BOOL FindClose(HANDLE) override { return TRUE; }
  BOOL SetFileAttributes(LPCSTR path, DWORD) override { return Record("normal " + std::string(path), path); }
  DWORD GetLastError() override { return lastError_; }

 private:
  struct Search {
    std::vector<WIN32_FIND_DATAA> entries;
    std::size_t next;
  };

  // Notes the attempt before looking up its outcome, so failed calls appear in operations too. A
  // success leaves lastError_ as it was.
  BOOL Record(std::string operation, LPCSTR path) {
    operations.push_back(std::move(operation));
    const auto failure = failures.find(path);
    if (failure == failures.end()) return TRUE;
    lastError_ = failure->second;
    return FALSE;
  }

  std::vector<Search> searches_;
  DWORD lastError_ = ERROR_SUCCESS;
};

WIN32_FIND_DATAA Entry(const char* name, DWORD attributes) {
  WIN32_FIND_DATAA found{};
  found.dwFileAttributes = attributes;
  // Copies at most MAX_PATH - 1 characters; the zeroed structure supplies the terminator for a
  // name that fills the field.
  std::strncpy(found.cFileName, name, MAX_PATH - 1);
  return found;
}

class RecordingView final : public uninstall::UninstallView {
 public:
  // Keeps a reference to the caller's pointer instead of its value, because the run needs the view
  // in its constructor and so cannot exist yet when the view is built.
  explicit RecordingView(const Uninstaller*& run) : run_(run) {}
  std::vector<int> repaintProgress;
  std::vector<std::string> repaintStatus;
  bool checked = true;
  int resultLogsShown = 0;
  int closeRequests = 0;

  void Repaint() override {
    // Both values are taken during the repaint itself, so they show what a user would see at that
    // moment, not the state after the step.
    repaintProgress.push_back(run_->Progress());
    repaintStatus.push_back(run_->StatusText());
  }
  bool ForceRemovalChecked() override { return checked; }
  void ShowResultLog() override {
    ++resultLogsShown;
    EXPECT_TRUE(run_->Running()) << "the result log is shown while the run is still marked running";
  }
  void RequestClose() override { ++closeRequests; }

 private:
  const Uninstaller*& run_;
};

class UninstallRunTest : public test_support::TempFolderTest {
 protected:
  // Loads a log of the entries; the checked paths are the entries below
  // kFolder.
  void Prepare(std::vector<std::string> files, std::vector<std::string> folders) {
    ASSERT_TRUE(install_log_test::WriteLog("install.log", install_log_test::StandardLog("Game", kFolder, files, folders)));
    FILE* file = std::fopen("install.log", "rb");
    ASSERT_NE(file, nullptr);
    log_ = std::make_unique<InstallLog>(nullptr);
    log_->Load(file);
    std::fclose(file);
    CheckedPaths paths;
    paths.applicationPath = kFolder;
    // The tests expect the bare entry in the status text, "a.txt", and this joined path in the
    // file-system call, "/opt/game/a.txt".
    for (const std::string& f : files) paths.files.push_back(kFolder + "/" + f);
    for (const std::string& f : folders) paths.folders.push_back(kFolder + "/" + f);
    run_ = std::make_unique<Uninstaller>(*log_, paths, files_, view_);
    // Must follow each new run_, or the view would report on a run that no longer exists.
    runPointer_ = run_.get();
  }

  // Presses "&Uninstall" and steps until the run ends; answers the steps.
  int RunToEnd(int uncheckAfterSteps = -1) {
    run_->Start();
    int steps = 0;
    while (run_->Running() && steps < 1000) {
      if (steps == uncheckAfterSteps) view_.checked = false;
      run_->UninstallStep();
      ++steps;
    }
    return steps;
  }

  // Text() may be null, which std::string cannot be built from, so null becomes an empty string.
  std::string Log() const { return run_->Log().Text() == nullptr ? "" : run_->Log().Text(); }

  const std::string kFolder = "/opt/game";
  RecordingFileSystem files_;
  const Uninstaller* runPointer_ = nullptr;
  RecordingView view_{runPointer_};
  std::unique_ptr<InstallLog> log_;
  // Declared last so that it is destroyed first: its steps call into files_ and view_, which have
  // to outlive it.
  std::unique_ptr<Uninstaller> run_;
};

TEST_F(UninstallRunTest, TwoFilesAndAFolderFillTheBarInThirds) {
  Prepare({"a.txt", "b.txt"}, {"data"});
  RunToEnd();
  EXPECT_EQ(run_->Total(), 3);
  // Progress is the 1-based number of the entry in hand when the repaint comes: 1 and 2 for the
  // files, 3 for the folder, and 4 for the forced removal, which Total leaves out.
  EXPECT_EQ(view_.repaintProgress, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(view_.repaintStatus, (std::vector<std::string>{"Deleting File: a.txt", "Deleting File: b.txt",
                                                           "Removing Folder: data", "Forcing Folder Removal: /opt/game"}));
  // The fake has no listing for /opt/game and answers ERROR_FILE_NOT_FOUND. The walk takes that as
  // already removed, so the log says OK although no rmdir of the folder follows.
  EXPECT_EQ(files_.operations, (std::vector<std::string>{"delete /opt/game/a.txt", "delete /opt/game/b.txt",
                                                         "rmdir /opt/game/data", "list /opt/game/*"}));
  EXPECT_EQ(Log(),
            "Deleting File: a.txt - OK\r\n"
            "Deleting File: b.txt - OK\r\n"
            "Removing Folder: data - OK\r\n"
            "Forcing Folder Removal: /opt/game - OK\r\n"
            "\r\nUninstallation completed successfully!");
  EXPECT_EQ(view_.resultLogsShown, 1);
  EXPECT_EQ(view_.closeRequests, 1);
  EXPECT_FALSE(run_->Running());
}

TEST_F(UninstallRunTest, FailedEntriesCarryTheSystemTextAndTheFailureSummary) {
  Prepare({"gone.txt"}, {"busy"});
  // Failures are keyed by the joined path. The first one must not stop the run, since the folder's
  // line is expected as well.
  files_.failures["/opt/game/gone.txt"] = ENOENT;
  files_.failures["/opt/game/busy"] = ENOTEMPTY;
  // Without the forced removal the log holds just the two failed entries and the summary they lead
  // to.
  view_.checked = false;
  RunToEnd();
  EXPECT_EQ(Log(), std::string("Deleting File: gone.txt - ") + std::strerror(ENOENT) + "\r\n" +
                       "Removing Folder: busy - " + std::strerror(ENOTEMPTY) + "\r\n" +
                       "\r\nSome files or folders could not be deleted!");
}

TEST_F(UninstallRunTest, FailedForcedRemovalLeavesTheSummaryAsItWas) {
  Prepare({}, {});
  // The walk passes over names that begin with a dot, so .keep stays, and the rmdir of /opt/game
  // is scripted to fail with ENOTEMPTY. The summary depends on the logged entries alone; there are
  // none, so it still reports success.
  files_.folders["/opt/game"] = {Entry(".", FILE_ATTRIBUTE_DIRECTORY), Entry(".keep", FILE_ATTRIBUTE_HIDDEN)};
  files_.failures["/opt/game"] = ENOTEMPTY;
  RunToEnd();
  EXPECT_EQ(Log(), "Forcing Folder Removal: /opt/game - Failed!\r\n\r\nUninstallation completed successfully!");
}

TEST_F(UninstallRunTest, LogWithoutEntriesGoesStraightToTheForcedRemoval) {
  Prepare({}, {});
  const int steps = RunToEnd();
  EXPECT_EQ(run_->Total(), 0);
  EXPECT_EQ(steps, 4);  // end of files, end of folders, forced removal, summary
  // Of the four steps only the forced removal repaints. Finding a list at its end neither repaints
  // nor moves the progress on from 1.
  EXPECT_EQ(view_.repaintProgress, (std::vector<int>{1}));
  EXPECT_EQ(Log(), "Forcing Folder Removal: /opt/game - OK\r\n\r\nUninstallation completed successfully!");
}

// The box is cleared after Start and still takes effect, so the run has to ask for its state when
// the forced removal is due, not when the button is pressed.
TEST_F(UninstallRunTest, UncheckingTheBoxBeforeTheForcedRemovalSkipsIt) {
  Prepare({"a.txt"}, {});
  RunToEnd(2);  // after the file and the end of both lists
  EXPECT_EQ(files_.operations, (std::vector<std::string>{"delete /opt/game/a.txt"}));
  EXPECT_EQ(Log(), "Deleting File: a.txt - OK\r\n\r\nUninstallation completed successfully!");
}

TEST_F(UninstallRunTest, StatusTextsKeepToTheirLimits) {
  // Longer than either limit, so both texts are cut to 259 characters: the 15 of "Deleting File: "
  // leave 244 for the name, the 17 of "Removing Folder: " leave 242.
  const std::string longName(300, 'n');
  Prepare({longName}, {longName});
  RunToEnd();
  ASSERT_EQ(view_.repaintStatus.size(), 3u);
  EXPECT_EQ(view_.repaintStatus[0], "Deleting File: " + std::string(244, 'n'));
  EXPECT_EQ(view_.repaintStatus[1], "Removing Folder: " + std::string(242, 'n'));
  for (const std::string& status : view_.repaintStatus) EXPECT_LE(status.size(), 259u);
}

TEST_F(UninstallRunTest, ForcedRemovalStatusKeepsToItsLimit) {
  Prepare({}, {});
  CheckedPaths paths;
  // This path has 259 characters. The status keeps 230 of them after its 24-character prefix, 254
  // in all, so this limit is lower than that of the entry texts.
  paths.applicationPath = "/" + std::string(258, 'p');
  // Prepare always uses kFolder, so its run is replaced here by one with the long path; the loaded
  // log is kept.
  run_ = std::make_unique<Uninstaller>(*log_, paths, files_, view_);
  runPointer_ = run_.get();
  RunToEnd();
  ASSERT_EQ(view_.repaintStatus.size(), 1u);
  EXPECT_EQ(view_.repaintStatus[0], "Forcing Folder Removal: " + paths.applicationPath.substr(0, 230));
  EXPECT_TRUE(files_.operations.empty()) << "a folder path of 258 characters or more is not touched";
}

TEST_F(UninstallRunTest, SecondPressWhileRunningChangesNothing) {
  Prepare({"a.txt", "b.txt"}, {});
  run_->Start();
  run_->UninstallStep();
  // If this press began the run anew, a.txt would be deleted a second time and the progress would
  // not reach 3 after two steps.
  run_->Start();
  run_->UninstallStep();
  EXPECT_EQ(files_.operations, (std::vector<std::string>{"delete /opt/game/a.txt", "delete /opt/game/b.txt"}));
  EXPECT_EQ(run_->Progress(), 3);
}

TEST_F(UninstallRunTest, WalkSkipsSystemAndDotEntriesAndNormalisesReadOnlyOnes) {
  Prepare({}, {});
  // One entry for each way the walk can go. "locked" has its attributes reset before the delete,
  // "sub" is emptied before its own rmdir, and "link", a reparse point without the directory flag,
  // is deleted like a file. "mount" carries both flags and is left.
  files_.folders["/opt/game"] = {Entry(".", FILE_ATTRIBUTE_DIRECTORY), Entry("..", FILE_ATTRIBUTE_DIRECTORY),
                                 Entry("pipe", FILE_ATTRIBUTE_SYSTEM), Entry("locked", FILE_ATTRIBUTE_READONLY),
                                 Entry("sub", FILE_ATTRIBUTE_DIRECTORY), Entry("link", FILE_ATTRIBUTE_REPARSE_POINT),
                                 Entry("mount", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)};
  files_.folders["/opt/game/sub"] = {Entry("x", FILE_ATTRIBUTE_NORMAL)};
  // The fake lets the rmdir of /opt/game succeed, so the false result comes from what the walk
  // left behind.
  EXPECT_FALSE(run_->DeleteFolderTree("/opt/game"));
  EXPECT_EQ(files_.operations,
            (std::vector<std::string>{"list /opt/game/*", "normal /opt/game/locked", "delete /opt/game/locked",
                                      "list /opt/game/sub/*", "delete /opt/game/sub/x", "rmdir /opt/game/sub",
                                      "delete /opt/game/link", "rmdir /opt/game"}))
      << "the mount point is neither entered nor removed, and the pipe is left";
}

// The same walk for real.
class DeleteFolderTreeTest : public test_support::TempFolderTest {
 protected:
  void SetUp() override {
    test_support::TempFolderTest::SetUp();
    root_ = fs::current_path().string();
    fs::create_directories("outside/folder");
    std::ofstream("outside/folder/kept.txt") << "kept";
    log_ = std::make_unique<InstallLog>(nullptr);
    // The paths can stay empty because these tests call DeleteFolderTree directly and never start
    // the run.
    run_ = std::make_unique<Uninstaller>(*log_, CheckedPaths{}, files_, view_);
    runPointer_ = run_.get();
  }

  bool OutsideIntact() const { return fs::exists(root_ + "/outside/folder/kept.txt"); }

  std::string root_;
  uninstall::PlatformFileSystem files_;
  const Uninstaller* runPointer_ = nullptr;
  RecordingView view_{runPointer_};
  std::unique_ptr<InstallLog> log_;
  std::unique_ptr<Uninstaller> run_;
};

TEST_F(DeleteFolderTreeTest, RemovesReadOnlyEntriesAndLinksButNoTargets) {
  fs::create_directories("game/sub/deeper");
  std::ofstream("game/sub/deeper/a.txt") << "a";
  std::ofstream("game/locked.txt") << "l";
  fs::permissions("game/locked.txt", fs::perms::owner_write, fs::perm_options::remove);
  // On POSIX an entry can be removed only from a writable folder, so without special privileges
  // a.txt goes only if the walk makes "deeper" writable first.
  fs::permissions("game/sub/deeper", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_symlink(root_ + "/outside/folder", "game/to_outside");
  fs::create_symlink(root_ + "/outside/folder/kept.txt", "game/to_file");
  fs::create_symlink("game/nowhere", "game/dangling");
  EXPECT_TRUE(run_->DeleteFolderTree((root_ + "/game").c_str()));
  // symlink_status does not follow links, so even a dangling link left under this name would count
  // as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status("game")));
  EXPECT_TRUE(OutsideIntact());
}

TEST_F(DeleteFolderTreeTest, OutcomesOfFoldersThatCannotBeWalked) {
  struct Case {
    const char* name;
    std::string folder;
    bool removed;
  };
  fs::create_directories("dotted");
  std::ofstream("dotted/.config") << "c";
  std::ofstream("plain_file") << "f";
  fs::create_symlink(root_ + "/outside/folder", "linked");
  // Pads the path to exactly 258 characters whatever the length of root_: with a root of 20, the
  // slash and 237 letters make up the rest.
  const std::string longFolder = root_ + "/" + std::string(257 - root_.size(), 'l');
  fs::create_directories(longFolder);
  // A missing folder is already in the wanted state and gives true. A lookup through a plain file
  // fails with ENOTDIR instead of ENOENT, so it does not pass for missing.
  const Case cases[] = {{"missing folder counts as removed", root_ + "/missing", true},
                        {"dot-named entry stays", root_ + "/dotted", false},
                        {"path through a file", root_ + "/plain_file/x", false},
                        {"the folder is a link", root_ + "/linked", false},
                        {"path of 258 characters", longFolder, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_->DeleteFolderTree(c.folder.c_str()), c.removed);
  }
  EXPECT_TRUE(fs::exists("dotted/.config"));
  EXPECT_TRUE(fs::exists(longFolder));
  EXPECT_TRUE(fs::is_symlink("linked"));
  EXPECT_TRUE(OutsideIntact());
}

// A bind mount is another file system as far as the walk is concerned.
class BindMount {
 public:
  BindMount(const std::string& source, const std::string& target)
      : target_(target), mounted_(mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0) {}
  ~BindMount() {
    // Runs only after a successful mount, so a refused one never detaches something else at that
    // path. MNT_DETACH takes the mount out of the tree even while it is in use.
    if (mounted_) umount2(target_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same target a second time.
  BindMount(const BindMount&) = delete;
  BindMount& operator=(const BindMount&) = delete;
  bool Mounted() const { return mounted_; }

 private:
  std::string target_;
  bool mounted_;
};

TEST_F(DeleteFolderTreeTest, MountPointInsideIsLeftAlone) {
  fs::create_directories("game/mounted");
  std::ofstream("game/a.txt") << "a";
  const BindMount bind(root_ + "/outside/folder", root_ + "/game/mounted");
  if (!bind.Mounted()) GTEST_SKIP() << "this process may not mount";
  // "game" cannot go while the mounted folder is in it, but the walk still removes a.txt beside
  // the mount.
  EXPECT_FALSE(run_->DeleteFolderTree((root_ + "/game").c_str()));
  EXPECT_TRUE(OutsideIntact());
  EXPECT_TRUE(fs::exists("game/mounted/kept.txt")) << "the walk never entered the other file system";
  EXPECT_FALSE(fs::exists("game/a.txt"));
}

// Swaps a listed folder for a link to the outside right after its parent is
// listed, as a racing process could.
class SwappingFileSystem final : public uninstall::UninstallFileSystem {
 public:
  SwappingFileSystem(std::string watched, std::string swapped, std::string target)
      : watched_(std::move(watched)), swapped_(std::move(swapped)), target_(std::move(target)) {}

  BOOL DeleteFile(LPCSTR path) override { return real_.DeleteFile(path); }
  BOOL RemoveDirectory(LPCSTR path) override { return real_.RemoveDirectory(path); }
  HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATAA* found) override {
    const HANDLE search = real_.FindFirstFile(pattern, found);
    // The swap comes after the real listing has begun, so the walk already holds a search on the
    // watched folder. That folder may be listed only once: a second swap would try to rename the
    // link over the moved folder, and fs::rename would throw.
    if (pattern == watched_ + "/*") {
      fs::rename(swapped_, swapped_ + ".moved");
      fs::create_symlink(target_, swapped_);
    }
    return search;
  }
  BOOL FindNextFile(HANDLE search, WIN32_FIND_DATAA* found) override { return real_.FindNextFile(search, found); }
  BOOL FindClose(HANDLE search) override { return real_.FindClose(search); }
  BOOL SetFileAttributes(LPCSTR path, DWORD attributes) override { return real_.SetFileAttributes(path, attributes); }
  DWORD GetLastError() override { return real_.GetLastError(); }

 private:
  uninstall::PlatformFileSystem real_;
  std::string watched_, swapped_, target_;
};

TEST_F(DeleteFolderTreeTest, FolderSwappedForALinkAfterListingLeadsNowhere) {
  fs::create_directories("game/sub");
  std::ofstream("game/sub/a.txt") << "a";
  // By the time the walk turns to "sub", the name leads to outside/folder. Following it would
  // delete kept.txt.
  SwappingFileSystem swapping(root_ + "/game", root_ + "/game/sub", root_ + "/outside/folder");
  Uninstaller run(*log_, CheckedPaths{}, swapping, view_);
  EXPECT_FALSE(run.DeleteFolderTree((root_ + "/game").c_str()));
  EXPECT_TRUE(OutsideIntact());
  EXPECT_TRUE(fs::exists("game/sub.moved/a.txt")) << "the moved folder is no longer in the walk";
}

}  // namespace
