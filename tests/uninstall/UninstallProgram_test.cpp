// The real uninstall program, run as a separate process over temporary
// install folders, headless: its messages come from the headless message box
// on standard error, which the program and its copy share with the test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/uninstall/install_log_writer.h"

namespace {

namespace fs = std::filesystem;
using install_log_test::LogContents;
using test_support::ProgramRun;
using test_support::RunProgram;

// The tests compare the whole captured output with this text, so any extra line on standard error,
// from the program or from its copy, makes them fail.
std::string Fatal(const std::string& message) { return "Fatal Error: " + message + "\n"; }

class UninstallProgramTest : public test_support::TempFolderTest {
 protected:
  // The base class runs first because `root_` is read from the current folder it leaves. The paths
  // built from `root_` are absolute, since the program is started with a different working folder.
  // Each test gets its own copy of the program, so the built one is never the one at risk of
  // removal.
  void SetUp() override {
    test_support::TempFolderTest::SetUp();
    root_ = fs::current_path().string();
    fs::create_directories("install");
    fs::create_directories("tmp");
    fs::copy_file(UNINSTALL_PROGRAM, "install/uninstall");
  }

  // Runs the installed copy from its own folder with the dummy SDL drivers, and with TMPDIR inside
  // the test's root so that whatever it copies can be found and cleared. Leak detection is off
  // because a leak report would add to the output and change the exit code.
  ProgramRun RunInstalled(const std::vector<std::string>& arguments, std::map<std::string, std::string> extra = {}) {
    std::map<std::string, std::string> environment = {{"SDL_VIDEODRIVER", "dummy"},
                                                      {"SDL_AUDIODRIVER", "dummy"},
                                                      {"TMPDIR", root_ + "/tmp"},
                                                      {"ASAN_OPTIONS", "detect_leaks=0"}};
    // `insert` keeps keys that are already there: `extra` can add HOME, but it cannot replace
    // TMPDIR or the drivers.
    environment.insert(extra.begin(), extra.end());
    return RunProgram(root_ + "/install/uninstall", arguments, root_ + "/install", environment);
  }

  // ASSERT_TRUE needs a void function, and a failure leaves only this helper, not the test that
  // called it.
  void WriteLog(const LogContents& log) { ASSERT_TRUE(install_log_test::WriteLog(root_ + "/install/install.log", log)); }
  // The quotes are part of the argument itself. No shell strips them, and the program refuses a
  // path without them.
  std::string Quoted(const std::string& path) const { return "\"" + path + "\""; }
  std::string LogArgument() const { return Quoted(root_ + "/install/install.log"); }

  std::string root_;
};

// One refused start. The log and the arguments are functions because the cases are built before
// any test has a folder; the root is known only once SetUp has run.
struct ProtocolCase {
  std::string name;
  // The log written into the program folder (nothing: none), from the root.
  std::function<std::optional<LogContents>(const std::string& root)> log;
  // The arguments, from the quoted log path and the root.
  std::function<std::vector<std::string>(const std::string& logArgument, const std::string& root)> arguments;
  std::string message;
  bool homeIsProgramFolder = false;

  // Without this GoogleTest would print a failing parameter as raw bytes.
  friend void PrintTo(const ProtocolCase& c, std::ostream* out) { *out << c.name; }
};

LogContents TitleAndPath(const std::string& title, const std::string& path) {
  return install_log_test::StandardLog(title, path, {}, {});
}

std::vector<ProtocolCase> ProtocolCases() {
  auto noLog = [](const std::string&) { return std::optional<LogContents>(); };
  auto logArgument = [](const std::string& argument, const std::string&) { return std::vector<std::string>{argument}; };
  auto fixed = [](std::string argument) {
    return [argument](const std::string&, const std::string&) { return std::vector<std::string>{argument}; };
  };
  // Clearing the path entry gives an accepted title a failure of its own: 99 characters get as far
  // as the missing path, while 100 stop at the title check.
  auto withTitle = [](std::string title) {
    return [title](const std::string& root) {
      LogContents log = TitleAndPath(title, root + "/install");
      log.application[1] = {};  // no path: the title check passed
      return std::optional(log);
    };
  };
  // The leading slash counts towards the length, so `withPath(259)` is "/" and 258 letters. Such a
  // path is never the log's folder, so passing the length check still ends in a refusal, with a
  // different message.
  auto withPath = [](std::size_t length) {
    return [length](const std::string&) { return std::optional(TitleAndPath("Game", "/" + std::string(length - 1, 'p'))); };
  };
  // The limits come in pairs, one length that passes and the next that fails. For the argument,
  // two quotes, a slash and 259 letters make 262 characters, which fail only when the file is
  // opened; one letter more gives 263 and the length message.
  return {
      {"ArgumentOf262CharactersIsAccepted", noLog, fixed("\"/" + std::string(259, 'x') + "\""),
       "Could not open installation log file."},
      {"ArgumentOf263CharactersIsTooLong", noLog, fixed("\"/" + std::string(260, 'x') + "\""),
       "Installation log filename is too long."},
      {"LoneQuoteIsInvalid", noLog, fixed("\""), "Installation log filename is invalid."},
      {"UnclosedQuoteIsInvalid", noLog, fixed("\"/tmp/install.log"), "Installation log filename is invalid."},
      {"UnquotedPathIsInvalid", noLog, fixed("/tmp/install.log"), "Installation log filename is invalid."},
      {"MissingLogCannotBeOpened", noLog, logArgument, "Could not open installation log file."},
      {"TitleOf99CharactersIsAccepted", withTitle(std::string(99, 't')), logArgument,
       "Could not retrieve application path from the installation log."},
      {"TitleOf100CharactersIsTooLong", withTitle(std::string(100, 't')), logArgument, "Application title is too long."},
      {"LogWithoutTitle",
       [](const std::string& root) {
         // The folder is right, so the empty title is the one thing left to refuse.
         LogContents log = TitleAndPath("", root + "/install");
         return std::optional(log);
       },
       logArgument, "Could not retrieve application title from the installation log."},
      {"PathOf259CharactersIsAccepted", withPath(259), logArgument,
       "Application path is not the folder of the installation log."},
      {"PathOf260CharactersIsTooLong", withPath(260), logArgument, "Application path is too long."},
      {"ProgramFolderOtherThanTheLogs",
       [](const std::string& root) { return std::optional(TitleAndPath("Game", root)); }, logArgument,
       "Application path is not the folder of the installation log."},
      {"ProgramFolderThatIsAHome",
       [](const std::string& root) { return std::optional(TitleAndPath("Game", root + "/install")); }, logArgument,
       "Application path names a protected folder.", true},
      {"EntryOutsideTheProgramFolder",
       [](const std::string& root) {
         // The entry climbs out of the program folder with "..", and the message repeats it on a
         // second line just as the log wrote it.
         return std::optional(install_log_test::StandardLog("Game", root + "/install", {"../tmp/x"}, {}));
       },
       logArgument, "Installation log names a path outside the application folder:\n../tmp/x"},
  };
}

class StartProtocolTest : public UninstallProgramTest, public ::testing::WithParamInterface<ProtocolCase> {};

// A refusal still exits with 0, so the message is what tells the cases apart. The program file
// must survive every one of them.
TEST_P(StartProtocolTest, RefusesWithItsMessageAndExitCodeZero) {
  const ProtocolCase& c = GetParam();
  // An empty optional leaves the folder without a log, which the argument cases need in order to
  // end at the opening step.
  if (const std::optional<LogContents> log = c.log(root_)) WriteLog(*log);
  std::map<std::string, std::string> extra;
  if (c.homeIsProgramFolder) extra["HOME"] = root_ + "/install";
  const ProgramRun run = RunInstalled(c.arguments(LogArgument(), root_), extra);
  EXPECT_EQ(run.output, Fatal(c.message));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(fs::exists(root_ + "/install/uninstall")) << "nothing was removed";
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique, so
// a new case needs a name without blanks.
INSTANTIATE_TEST_SUITE_P(Arguments, StartProtocolTest, ::testing::ValuesIn(ProtocolCases()),
                         [](const ::testing::TestParamInfo<ProtocolCase>& info) { return info.param.name; });

// The copy the first start left in its private folder under TMPDIR.
std::vector<fs::path> CopiesBelow(const fs::path& folder) {
  std::vector<fs::path> copies;
  // The private folder's name is not known to the test, so files are looked for at any depth and
  // folders are left out.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) copies.push_back(entry.path());
  }
  return copies;
}

// Starts without a usable argument. The log has an empty title, so the title message can appear
// only if the log was found and opened, and nothing goes on to be deleted.
TEST_F(UninstallProgramTest, FirstStartRelaunchesACopyThatReadsTheLogBesideTheProgram) {
  WriteLog(TitleAndPath("", root_ + "/install"));
  fs::create_directories("elsewhere");
  // The link's folder holds no log. Getting the title message from there shows that the program
  // follows the link to its real folder instead of using the working folder or the name it was
  // started by.
  fs::create_symlink(root_ + "/install/uninstall", "elsewhere/link");
  struct Start {
    const char* name;
    std::string program;
    std::string folder;
    std::vector<std::string> arguments;
  };
  // The last start passes arguments made only of blanks and tabs, which have to count as no
  // argument at all.
  const Start starts[] = {
      {"by its full path", root_ + "/install/uninstall", root_ + "/install", {}},
      {"by a relative name", "./uninstall", root_ + "/install", {}},
      {"through a link elsewhere", "./link", root_ + "/elsewhere", {}},
      {"with blanks and tabs", root_ + "/install/uninstall", root_ + "/install", {" \t ", "\t"}},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.name);
    // A separate TMPDIR for each start keeps the count of copies at exactly one. The names contain
    // blanks, so the copy also has to run from a path with blanks.
    const fs::path temporary = root_ + "/tmp/" + start.name;
    fs::create_directories(temporary);
    const ProgramRun run = RunProgram(start.program, start.arguments, start.folder,
                               {{"SDL_VIDEODRIVER", "dummy"}, {"TMPDIR", temporary.string()}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    EXPECT_EQ(run.output, Fatal("Could not retrieve application title from the installation log."));
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<fs::path> copies = CopiesBelow(temporary);
    // This has to stop the test on failure, because the lines below read `copies[0]`.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].filename(), "uninstall");
    EXPECT_EQ(fs::status(copies[0].parent_path()).permissions(), fs::perms::owner_all) << "the private folder";
    EXPECT_EQ(fs::status(copies[0]).permissions(), fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(root_ + "/install/install.log"));
  }
}

// The log path is read between double quotes, which a folder name holding a quote would break. The
// start must fail before anything is written, hence the check that the temporary folder is still
// empty.
TEST_F(UninstallProgramTest, ProgramFolderWithAQuoteIsNotRelaunched) {
  fs::create_directories("with\"quote");
  fs::copy_file(UNINSTALL_PROGRAM, "with\"quote/uninstall");
  const ProgramRun run = RunProgram(root_ + "/with\"quote/uninstall", {}, root_,
                             {{"SDL_VIDEODRIVER", "dummy"}, {"TMPDIR", root_ + "/tmp"}, {"ASAN_OPTIONS", "detect_leaks=0"}});
  EXPECT_EQ(run.output, Fatal("Failed to launch new copy of the uninstall program."));
  EXPECT_TRUE(fs::is_empty(root_ + "/tmp")) << "nothing was copied";
}

// Reads the program's dynamic section, where each shared library it loads has a NEEDED entry.
// Finding libc there proves that the listing was really read; without that check an empty one
// would satisfy the two negative checks.
TEST(UninstallLinkTest, ProgramLinksNeitherTheEngineNorASharedPlatform) {
  FILE* pipe = popen((std::string("readelf -d ") + UNINSTALL_PROGRAM).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string needed;
  char line[512];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    if (std::string(line).find("NEEDED") != std::string::npos) needed += line;
  }
  // `pclose` returns the command's exit status, so a missing `readelf` or an unreadable program
  // fails here.
  ASSERT_EQ(pclose(pipe), 0);
  EXPECT_NE(needed.find("libc.so"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("Lumenkit"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libplatform"), std::string::npos) << needed;
}

}  // namespace
