// What a log can make the uninstaller delete, over a sentinel tree: install/
// is the program folder, outside/ must never change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/uninstall/install_log_writer.h"
#include "uninstall/LogAcceptance.h"
#include "uninstall/Uninstaller.h"

namespace {

namespace fs = std::filesystem;
using install_log_test::LogContents;

// Names, kinds, contents, modes and link targets of everything below a
// folder, links not followed.
std::string Fingerprint(const fs::path& folder) {
  std::ostringstream out;
  // Directory iteration has no fixed order; the sorted set makes two fingerprints of an unchanged
  // tree equal.
  std::set<std::string> lines;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    // symlink_status describes the link itself. With status, a link would be recorded as its
    // target and a dangling one as not found.
    const fs::file_status status = fs::symlink_status(entry.path());
    std::string line = entry.path().lexically_relative(folder).string() + " type " +
                       std::to_string(static_cast<int>(status.type())) + " mode " +
                       std::to_string(static_cast<int>(status.permissions()));
    if (status.type() == fs::file_type::symlink) {
      line += " -> " + fs::read_symlink(entry.path()).string();
    } else if (status.type() == fs::file_type::regular) {
      std::ifstream stream(entry.path(), std::ios::binary);
      line += " = " + std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    lines.insert(line);
  }
  for (const std::string& line : lines) out << line << '\n';
  return out.str();
}

std::set<std::string> EntriesBelow(const fs::path& folder) {
  std::set<std::string> names;
  // The iterator would throw on a missing folder, so a folder that has gone gives an empty set.
  if (!fs::exists(fs::symlink_status(folder))) return names;
  // Links to folders are not entered by default, so link_folder gives one name and nothing from
  // its target.
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    names.insert(it->path().lexically_relative(folder).string());
  }
  return names;
}

// Answers for the window during a run. Only the check box affects the outcome; the other calls do
// nothing, and the test reads the result from the uninstaller itself.
class AlwaysCheckedView final : public uninstall::UninstallView {
 public:
  explicit AlwaysCheckedView(bool force) : force_(force) {}
  void Repaint() override {}
  bool ForceRemovalChecked() override { return force_; }
  void ShowResultLog() override {}
  void RequestClose() override {}

 private:
  bool force_;
};

// Exactly one of log and rawLog is set, and the test chooses by whether log is empty. The log is a
// function because the temporary root, which most paths contain, is unknown until the fixture has
// made it.
struct SafetyRow {
  std::string name;
  // Builds the log from the root folder's path; nothing: the log's bytes
  // are given instead.
  std::function<LogContents(const std::string& root)> log;
  std::function<std::vector<std::uint8_t>()> rawLog;
  // The single word "outside" is a marker, not a message: the test then checks only the beginning,
  // kOutsideMessage.
  std::string message;                    // empty: the log is accepted
  bool force = false;                     // the check box, for accepted logs
  std::vector<std::string> resultParts;   // texts the result log holds
  // For a refused log this stays empty, so the whole program folder must still be there.
  std::set<std::string> gone;             // entries of install/ removed
  std::string homeFolder;                 // relative to the root, for $HOME

  friend void PrintTo(const SafetyRow& row, std::ostream* out) { *out << row.name; }
};

LogContents Named(const std::string& path, std::vector<std::string> files, std::vector<std::string> folders = {}) {
  return install_log_test::StandardLog("Game", path, std::move(files), std::move(folders));
}

// The offending entry follows after the line break, exactly as the log spells it.
const std::string kOutsideMessage = "Installation log names a path outside the application folder:\n";
const std::string kNotTheFolder = "Application path is not the folder of the installation log.";

using LogOf = std::function<LogContents(const std::string& root)>;

SafetyRow Refused(std::string name, LogOf log, std::string message, std::string homeFolder = "") {
  SafetyRow row;
  row.name = std::move(name);
  row.log = std::move(log);
  row.message = std::move(message);
  row.homeFolder = std::move(homeFolder);
  return row;
}

// Leaving log empty sends the test to the raw bytes. The expected message speaks of the title
// because a log that cannot be read leaves the model without one.
SafetyRow RefusedBytes(std::string name, std::function<std::vector<std::uint8_t>()> bytes) {
  SafetyRow row;
  row.name = std::move(name);
  row.rawLog = std::move(bytes);
  row.message = "Could not retrieve application title from the installation log.";
  return row;
}

// The message stays empty, which is what marks the row as accepted.
SafetyRow Accepted(std::string name, LogOf log, bool force, std::vector<std::string> resultParts,
                   std::set<std::string> gone) {
  SafetyRow row;
  row.name = std::move(name);
  row.log = std::move(log);
  row.force = force;
  row.resultParts = std::move(resultParts);
  row.gone = std::move(gone);
  return row;
}

LogOf InProgramFolder(std::vector<std::string> files, std::vector<std::string> folders = {}) {
  // Captured by value, since the function runs long after these parameters are gone.
  return [=](const std::string& r) { return Named(r + "/install", files, folders); };
}

LogOf NamingFolder(std::string folder) {
  return [=](const std::string&) { return Named(folder, {}); };
}

std::vector<SafetyRow> SafetyRows() {
  // Expected where the program folder does match the log's folder but is the home folder or lies
  // above it. /usr does not match, so its row expects kNotTheFolder instead.
  const std::string protectedMessage = "Application path names a protected folder.";
  // A refusal covers the whole log: where game.bin stands before a bad entry, it must survive too.
  // A failed deletion in an accepted log does not stop the run, so game.bin still goes after
  // link_folder/a.txt fails with ELOOP. listed_folder is a link, hence ENOTDIR and no removal. The
  // forced row leaves .dotfile out of the entries that go, so install/ itself remains and the
  // result holds "Failed!". The error texts come from strerror because their wording depends on
  // the system.
  return {
      Refused("ParentClimbIsRefused", InProgramFolder({"../outside/secret.txt"}),
              kOutsideMessage + "../outside/secret.txt"),
      Refused("AbsolutePathOutsideIsRefused",
              [](const std::string& r) { return Named(r + "/install", {"game.bin", r + "/outside/secret.txt"}); },
              "outside"),
      Refused("RootFolderIsRefused", InProgramFolder({}, {"/"}), kOutsideMessage + "/"),
      Refused("InvalidEntryIsRefused", InProgramFolder({"game.bin", "a\tb"}), "Installation log holds an invalid entry."),
      Accepted("EntryThroughALinkedFolderFails", InProgramFolder({"link_folder/a.txt", "game.bin"}), false,
               {"Deleting File: link_folder/a.txt - " + std::string(std::strerror(ELOOP)) + "\r\n",
                "Deleting File: game.bin - OK\r\n", "Some files or folders could not be deleted!"},
               {"game.bin"}),
      Accepted("ListedLinkGoesItsTargetStays", InProgramFolder({"link_file"}), false,
               {"Deleting File: link_file - OK\r\n", "completed successfully"}, {"link_file"}),
      Accepted("LinkWhereAListedFolderShouldBeStays", InProgramFolder({}, {"listed_folder"}), false,
               {"Removing Folder: listed_folder - " + std::string(std::strerror(ENOTDIR))}, {}),
      Accepted("ForcedRemovalTakesLinksNotTargets", InProgramFolder({}), true,
               {"Forcing Folder Removal: ", " - Failed!\r\n", "completed successfully"},
               {"install.log", "game.bin", "data", "data/level.dat", "data/sub", "data/sub/x.dat", "readonly.txt",
                "rofolder", "rofolder/f.txt", "link_file", "link_folder", "chain", "dangling", "listed_folder"}),
      Refused("ParentOfTheProgramFolderIsRefused", [](const std::string& r) { return Named(r, {"install/game.bin"}); },
              kNotTheFolder),
      Refused("RootAsProgramFolderIsRefused", NamingFolder("/"), kNotTheFolder),
      Refused("EmptyProgramFolderIsNone", NamingFolder(""),
              "Could not retrieve application path from the installation log."),
      Refused("DotProgramFolderIsRefused", NamingFolder("."), kNotTheFolder),
      Refused("RelativeProgramFolderIsRefused", NamingFolder("install"), kNotTheFolder),
      Refused("SystemFolderIsRefused", NamingFolder("/usr"), kNotTheFolder),
      Refused("AnotherExistingFolderIsRefused", [](const std::string& r) { return Named(r + "/outside", {}); },
              kNotTheFolder),
      Refused("HomeFolderIsRefused", InProgramFolder({}), protectedMessage, "install"),
      Refused("FolderAboveTheHomeFolderIsRefused", InProgramFolder({}), protectedMessage, "install/data"),
      Accepted("LinkToTheProgramFolderIsAccepted",
               [](const std::string& r) { return Named(r + "/install_link", {"game.bin"}); }, false,
               {"Deleting File: game.bin - OK\r\n"}, {"game.bin"}),
      RefusedBytes("TruncatedLogIsRefused",
                   [] {
                     std::vector<std::uint8_t> bytes =
                         install_log_test::EncodeItems(install_log_test::ItemsOf(Named("/x", {"a"})));
                     // Half of a valid log, so the beginning is well formed and the refusal must
                     // come from the missing rest.
                     bytes.resize(bytes.size() / 2);
                     return bytes;
                   }),
      RefusedBytes("RandomBytesAreRefused",
                   [] {
                     std::vector<std::uint8_t> bytes(512);
                     unsigned state = 12345;
                     // A linear congruential generator with a fixed seed gives the same bytes in
                     // every run. Unsigned arithmetic wraps by definition, and the shift takes
                     // bits 16 to 23, since the lowest bits of such a generator repeat quickly.
                     // The first state is 3554416254, which gives the byte 220.
                     for (auto& b : bytes) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);
                     return bytes;
                   }),
  };
}

class SafetyTest : public test_support::TempFolderTest, public ::testing::WithParamInterface<SafetyRow> {
 protected:
  void SetUp() override {
    // Must come first: it makes the temporary folder and enters it, and root_ and the relative
    // paths in BuildTree depend on that.
    test_support::TempFolderTest::SetUp();
    root_ = fs::current_path().string();
    const char* home = getenv("HOME");
    // Copied into a string because a later setenv may invalidate the pointer from getenv.
    if (home != nullptr) savedHome_ = home;
    BuildTree();
  }

  void TearDown() override {
    if (savedHome_) {
      setenv("HOME", savedHome_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    std::error_code ignored;
    // Without write permission on rofolder, an ordinary user cannot delete the file in it, and the
    // base class's remove_all would throw. The forced row has already removed the folder, so the
    // error is ignored.
    fs::permissions(root_ + "/install/rofolder", fs::perms::owner_all, fs::perm_options::add, ignored);
    test_support::TempFolderTest::TearDown();
  }

  void BuildTree() {
    fs::create_directories("install/data/sub");
    fs::create_directories("install/rofolder");
    fs::create_directories("outside/folder/deep");
    fs::create_directories("outside/folder2");
    Write("install/game.bin", "program");
    Write("install/data/level.dat", "level");
    Write("install/data/sub/x.dat", "x");
    Write("install/readonly.txt", "r");
    Write("install/rofolder/f.txt", "f");
    // No row expects this entry to go, not even the one with forced removal.
    Write("install/.dotfile", "dot");
    // Permissions are taken away only after the files are written, as f.txt could not be created
    // in a read-only folder. Deleting a file needs write permission on its folder, so rofolder is
    // the harder obstacle of the two.
    fs::permissions("install/readonly.txt", fs::perms::owner_write, fs::perm_options::remove);
    fs::permissions("install/rofolder", fs::perms::owner_write, fs::perm_options::remove);
    Write("outside/secret.txt", "secret");
    Write("outside/folder/a.txt", "a");
    Write("outside/folder/deep/b.txt", "b");
    Write("outside/folder2/c.txt", "c");
    fs::create_symlink(root_ + "/outside/secret.txt", "install/link_file");
    fs::create_symlink(root_ + "/outside/folder", "install/link_folder");
    // A relative target is resolved from the link's own folder, so this is a link to
    // install/link_folder, which leads outside in turn.
    fs::create_symlink("link_folder", "install/chain");
    fs::create_symlink(root_ + "/outside/missing", "install/dangling");
    fs::create_symlink(root_ + "/outside/folder2", "install/listed_folder");
    // Lies beside install/ and outside/, so neither of the compared trees contains it.
    fs::create_symlink(root_ + "/install", "install_link");
  }

  static void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::string root_;
  // Empty when HOME was not set, in which case TearDown removes the variable instead of restoring
  // it.
  std::optional<std::string> savedHome_;
};

TEST_P(SafetyTest, LogLeadsNowhereOutsideTheProgramFolder) {
  const SafetyRow& row = GetParam();
  // Has to happen before AcceptLog, whose result in these rows depends on the home folder.
  if (!row.homeFolder.empty()) setenv("HOME", (root_ + "/" + row.homeFolder).c_str(), 1);
  const std::string logPath = root_ + "/install/install.log";
  if (row.log) {
    ASSERT_TRUE(install_log_test::WriteLog(logPath, row.log(root_)));
  } else {
    ASSERT_TRUE(install_log_test::WriteBytesTo(logPath, row.rawLog()));
  }
  // Both records are taken after the log is written, so install.log counts among the entries of
  // install/ and the forced row lists it as gone.
  const std::string outsideBefore = Fingerprint(root_ + "/outside");
  const std::set<std::string> installBefore = EntriesBelow(root_ + "/install");

  uninstall::AcceptedLog accepted;
  const std::string message = uninstall::AcceptLog("\"" + logPath + "\"", accepted);
  if (row.message.empty()) {
    // An assertion, because accepted.log is dereferenced below and a refused log need not provide
    // one.
    ASSERT_EQ(message, "");
    uninstall::PlatformFileSystem files;
    AlwaysCheckedView view(row.force);
    // The accepted log, the file system and the view are declared before the uninstaller, so they
    // outlive it.
    uninstall::Uninstaller run(*accepted.log, accepted.paths, files, view);
    // Start is called once, then one step at a time until Running turns false, with no event loop
    // involved.
    run.Start();
    while (run.Running()) run.UninstallStep();
    const std::string result = run.Log().Text();
    for (const std::string& part : row.resultParts) {
      // Each part is searched for separately, so the row does not fix the order or the text
      // between them.
      EXPECT_NE(result.find(part), std::string::npos) << part << "\nin\n" << result;
    }
  } else if (row.message == "outside") {
    // The full message would contain the temporary root, which the table cannot know, so only the
    // fixed beginning is compared.
    EXPECT_TRUE(message.starts_with(kOutsideMessage)) << message;
  } else {
    // An expectation and not an assertion, so the trees are still compared when the wording
    // differs.
    EXPECT_EQ(message, row.message);
  }

  std::set<std::string> expectedLeft;
  for (const std::string& name : installBefore) {
    if (!row.gone.contains(name)) expectedLeft.insert(name);
  }
  // Equality works both ways: an entry missing without being listed fails, and so does a listed
  // one that is still there. For link_file, everything but that one name must remain.
  EXPECT_EQ(EntriesBelow(root_ + "/install"), expectedLeft);
  // Compared for every row, accepted or refused; contents and modes count, so a file rewritten or
  // made writable through a link would show.
  EXPECT_EQ(Fingerprint(root_ + "/outside"), outsideBefore);
}

INSTANTIATE_TEST_SUITE_P(Rows, SafetyTest, ::testing::ValuesIn(SafetyRows()),
                         [](const ::testing::TestParamInfo<SafetyRow>& info) { return info.param.name; });

}  // namespace
