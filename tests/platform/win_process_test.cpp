/*
 * Starts real shell processes through CreateProcessA and reads back what they wrote, to check how
 * the command line, folder and environment reach a program. Splitting a command line into words is
 * also tested alone, because the quoting rules are easier to pin down without a process. The
 * remaining tests cover copying files with their permissions and finding the running program's
 * path. A started process has to be waited for before its output file is read.
 */
#include "platform/win_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(SplitCommandLineTest, WordsByTheWindowsRules) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes join text into the surrounding word, so a"b c"d is one word, and an empty pair still
  // makes an empty word. Backslashes are special only before a quote: two of them followed by a
  // quote give one backslash and an opening quote, while a\b stays as it is. An unclosed quote
  // runs to the end of the line.
  const Case cases[] = {
      {"", {}},
      {" \t ", {}},
      {"prog a  b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"E:\\Apps\\X\\install.log\"", {"C:\\Program Files\\x.exe", "E:\\Apps\\X\\install.log"}},
      {"a \"\" b", {"a", "", "b"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\\\"quoted\\\"\"", {"\"quoted\""}},
      {"a\\\\\"b c\"", {"a\\b c"}},
      {"a\\b", {"a\\b"}},
      {"\"unclosed quote", {"unclosed quote"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(platform::SplitCommandLine(c.line), c.words);
  }
}

class ProcessTest : public test_support::TempFolderTest {
 protected:
  // A file that cannot be opened reads as an empty string, so a program that wrote nothing fails
  // the comparison.
  static std::string Read(const std::string& path) {
    std::ifstream stream(path);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  }
  static void Wait(const PROCESS_INFORMATION& process) {
    int status = 0;
    // The process identifier is the child's real pid, which is why waitpid accepts it. Waiting
    // also reaps the child.
    waitpid(static_cast<pid_t>(process.dwProcessId), &status, 0);
  }
};

TEST_F(ProcessTest, StartsAProgramWithItsArgumentsFolderAndEnvironment) {
  const std::string here = fs::current_path().string();
  fs::create_directories("work");
  // The shell takes the word "sh" after the script as $0, so the quoted "one argument" becomes $1.
  // Printing it in brackets shows that it arrived as a single word.
  std::string commandLine = "/bin/sh -c \"pwd > " + here + "/out.txt; echo $MARK >> " + here +
                            "/out.txt; echo [$1] >> " + here + "/out.txt\" sh \"one argument\"";
  // Each entry ends with a null character, and the literal's own terminator adds the empty entry
  // that closes the block.
  const char environment[] = "MARK=given\0PATH=/usr/bin:/bin\0";
  STARTUPINFOA startup{};
  GetStartupInfoA(&startup);
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                             const_cast<char*>(environment), (here + "/work").c_str(), &startup, &process));
  Wait(process);
  EXPECT_TRUE(CloseHandle(process.hProcess));
  EXPECT_TRUE(CloseHandle(process.hThread));
  EXPECT_EQ(Read("out.txt"), here + "/work\ngiven\n[one argument]\n");
}

TEST_F(ProcessTest, DriveRootIsTheRootAndNullEnvironmentIsThisProcesses) {
  const std::string here = fs::current_path().string();
  // The variable is set in this process only, so the child can print it only by inheriting the
  // environment that the null argument stands for.
  setenv("WINDHOUND_PROCESS_TEST", "inherited", 1);
  std::string commandLine = "/bin/sh -c \"pwd > " + here + "/out.txt; echo $WINDHOUND_PROCESS_TEST >> " + here + "/out.txt\"";
  STARTUPINFOA startup{};
  PROCESS_INFORMATION process{};
  // The drive root "C:\" must become "/", which is what pwd then prints.
  ASSERT_TRUE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &startup, &process));
  Wait(process);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  unsetenv("WINDHOUND_PROCESS_TEST");
  EXPECT_EQ(Read("out.txt"), "/\ninherited\n");
}

TEST_F(ProcessTest, MissingProgramFailsWithTheLastErrorSet) {
  std::string commandLine = "\"" + fs::current_path().string() + "/no such program\" x";
  STARTUPINFOA startup{};
  PROCESS_INFORMATION process{};
  // Clearing the last error first ensures that the ENOENT read below was set by the failed call.
  SetLastError(0);
  EXPECT_FALSE(CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
}

TEST_F(ProcessTest, CopyGetsOwnerOnlyPermissionsAndReplacesOnlyWhenAsked) {
  std::ofstream("source.bin") << "program";
  std::ofstream("target.bin") << "old";
  // The last argument forbids replacing an existing file, so the old contents must survive.
  EXPECT_FALSE(CopyFileA("source.bin", "target.bin", TRUE));
  EXPECT_EQ(Read("target.bin"), "old");
  ASSERT_TRUE(CopyFileA("source.bin", "target.bin", FALSE));
  EXPECT_EQ(Read("target.bin"), "program");
  ASSERT_TRUE(CopyFileA("source.bin", "fresh.bin", TRUE));
  // Both copies end up with read, write and execute for the owner alone, even target.bin, which
  // existed before with its own permissions.
  EXPECT_EQ(fs::status("fresh.bin").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status("target.bin").permissions(), fs::perms::owner_all);
}

TEST(ModuleFileNameTest, IsTheRealPathOfTheRunningProgram) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(std::string(path, length), fs::canonical("/proc/self/exe").string());
  char small[4] = {};
  // A buffer that is too small returns its full size, 4, yet holds three characters and a
  // terminator. A result equal to the size therefore means the path was cut.
  EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 4u);
  EXPECT_EQ(std::string(small), std::string(path, 3));
}

}  // namespace
