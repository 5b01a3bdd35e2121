/*
 * Runs the Windows-style file calls on real files, folders, links and mounts, and checks both
 * their results and what is left on disk. The fixture builds an inside/ tree whose links lead to
 * outside/, so any call that follows a link shows up as damage there. A table of single calls
 * covers deletion and attribute changes, and ListAll gathers a whole search into a map for the
 * listing tests. The last test covers system error texts and needs no files.
 */
#include "platform/win_files.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// inside/ holds the entries under test; outside/ what links point to.
class WinFilesTest : public test_support::TempFolderTest {
 protected:
  // The base SetUp has to run first: root_ is read from the current directory after it, and the
  // relative paths below resolve there.
  void SetUp() override {
    test_support::TempFolderTest::SetUp();
    root_ = fs::current_path().string();
    fs::create_directories("inside/folder");
    fs::create_directories("inside/empty");
    fs::create_directories("outside/target_folder");
    Write("inside/file.txt");
    Write("inside/folder/nested.txt");
    Write("outside/target.txt");
    Write("outside/target_folder/kept.txt");
    // The link targets are absolute because a relative one is resolved from the folder holding the
    // link: "outside/target.txt" would be sought under inside/.
    fs::create_symlink(root_ + "/outside/target.txt", "inside/file_link");
    fs::create_symlink(root_ + "/outside/target_folder", "inside/folder_link");
  }

  // The temporary stream closes at the end of the statement, so the contents are written out
  // before the next call looks at the file.
  static void Write(const std::string& path) { std::ofstream(path) << "contents"; }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  // symlink_status looks at the link itself, so a link counts as present even if its target is
  // missing.
  bool Present(const std::string& relative) const { return fs::symlink_status(At(relative)).type() != fs::file_type::not_found; }

  std::string root_;
};

struct NoFollowCase {
  const char* name;
  // The root arrives as an argument because the table is built before any fixture exists.
  std::function<BOOL(const std::string& root)> call;
  bool succeeds;
  // After the call gone must be absent and kept must still be there. A null in either skips that
  // check.
  const char* gone;  // relative to the root, or null
  const char* kept;

  friend void PrintTo(const NoFollowCase& c, std::ostream* out) { *out << c.name; }
};

// Each refusal aims at something that exists, so a false result cannot come from a missing path.
// The case-insensitive entry also uses backslashes, covering both kinds of name translation in one
// call.
const NoFollowCase kNoFollowCases[] = {
    {"DeleteFileRemovesAFile", [](const std::string& r) { return DeleteFileA((r + "/inside/file.txt").c_str()); },
     true, "inside/file.txt", nullptr},
    {"DeleteFileFindsTheNameWithoutRegardToCase",
     [](const std::string& r) { return DeleteFileA((r + "\\INSIDE\\File.TXT").c_str()); }, true, "inside/file.txt",
     nullptr},
    {"DeleteFileRemovesALinkNotItsTarget",
     [](const std::string& r) { return DeleteFileA((r + "/inside/file_link").c_str()); }, true, "inside/file_link",
     "outside/target.txt"},
    {"DeleteFileRefusesAPathThroughALink",
     [](const std::string& r) { return DeleteFileA((r + "/inside/folder_link/kept.txt").c_str()); }, false, nullptr,
     "outside/target_folder/kept.txt"},
    {"DeleteFileRefusesAFolder", [](const std::string& r) { return DeleteFileA((r + "/inside/empty").c_str()); },
     false, nullptr, "inside/empty"},
    {"RemoveDirectoryRemovesAnEmptyFolder",
     [](const std::string& r) { return RemoveDirectoryA((r + "/inside/empty").c_str()); }, true, "inside/empty",
     nullptr},
    {"RemoveDirectoryRefusesALinkToAFolder",
     [](const std::string& r) { return RemoveDirectoryA((r + "/inside/folder_link").c_str()); }, false, nullptr,
     "inside/folder_link"},
    {"RemoveDirectoryRefusesAPathThroughALink",
     [](const std::string& r) {
       // The folder is created empty, so only the link in the path can be the reason for refusing
       // to remove it.
       fs::create_directories(r + "/outside/target_folder/sub");
       return RemoveDirectoryA((r + "/inside/folder_link/sub").c_str());
     },
     false, nullptr, "outside/target_folder/sub"},
    {"SetFileAttributesRefusesALink",
     [](const std::string& r) { return SetFileAttributesA((r + "/inside/file_link").c_str(), FILE_ATTRIBUTE_READONLY); },
     false, nullptr, "inside/file_link"},
    {"SetFileAttributesRefusesAPathThroughALink",
     [](const std::string& r) {
       return SetFileAttributesA((r + "/inside/folder_link/kept.txt").c_str(), FILE_ATTRIBUTE_READONLY);
     },
     false, nullptr, "outside/target_folder/kept.txt"},
};

class NoFollowTest : public WinFilesTest, public ::testing::WithParamInterface<NoFollowCase> {};

TEST_P(NoFollowTest, NeverActsThroughALink) {
  const NoFollowCase& c = GetParam();
  // BOOL is an integer and any nonzero value means success, so it is reduced to a bool before
  // comparing.
  EXPECT_EQ(c.call(root_) != FALSE, c.succeeds);
  if (c.gone != nullptr) {
    EXPECT_FALSE(Present(c.gone)) << c.gone;
  }
  if (c.kept != nullptr) {
    EXPECT_TRUE(Present(c.kept)) << c.kept;
  }
  // These hold for every case, including those that name neither file. The write permission is
  // checked because a read-only request that passed through folder_link would leave the file in
  // place and only change its mode.
  EXPECT_TRUE(Present("outside/target.txt"));
  EXPECT_TRUE(Present("outside/target_folder/kept.txt"));
  EXPECT_EQ(fs::status(At("outside/target_folder/kept.txt")).permissions() & fs::perms::owner_write,
            fs::perms::owner_write);
}

INSTANTIATE_TEST_SUITE_P(Calls, NoFollowTest, ::testing::ValuesIn(kNoFollowCases),
                         [](const ::testing::TestParamInfo<NoFollowCase>& info) { return info.param.name; });

// Returns the attributes of each entry by name, or an empty map if the search cannot start. Using
// a map makes the comparison independent of the order in which the folder is read.
std::map<std::string, DWORD> ListAll(const std::string& pattern) {
  std::map<std::string, DWORD> entries;
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return entries;
  // FindFirstFileA has already delivered the first entry, so it is stored before the next one is
  // requested.
  do entries[found.cFileName] = found.dwFileAttributes;
  while (FindNextFileA(search, &found) != FALSE);
  // The loop ends on any failure, and only this code means the listing was complete. It is read
  // before FindClose, which could change it.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  FindClose(search);
  return entries;
}

TEST_F(WinFilesTest, ListingGivesEachEntryItsAttributes) {
  Write("inside/.hidden");
  Write("inside/locked.txt");
  // Removing the owner's write permission is what makes a file read-only in the listing.
  fs::permissions(At("inside/locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
  ASSERT_EQ(mkfifo(At("inside/pipe").c_str(), 0600), 0);
  // The target never exists. The link must still be listed, as a reparse point, instead of being
  // dropped because its target cannot be examined.
  fs::create_symlink(At("inside/missing"), At("inside/dangling"));

  const std::map<std::string, DWORD> entries = ListAll(At("inside") + "\\*");
  // Names starting with a dot are hidden, which includes "." and "..". Links carry only the
  // reparse flag, even folder_link, so a caller that descends into directories will not enter it.
  // A pipe is neither file nor folder and is marked as a system entry.
  const std::map<std::string, DWORD> expected = {
      {".", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {"..", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {".hidden", FILE_ATTRIBUTE_HIDDEN},
      {"dangling", FILE_ATTRIBUTE_REPARSE_POINT},
      {"empty", FILE_ATTRIBUTE_DIRECTORY},
      {"file.txt", FILE_ATTRIBUTE_NORMAL},
      {"file_link", FILE_ATTRIBUTE_REPARSE_POINT},
      {"folder", FILE_ATTRIBUTE_DIRECTORY},
      {"folder_link", FILE_ATTRIBUTE_REPARSE_POINT},
      {"locked.txt", FILE_ATTRIBUTE_READONLY},
      {"pipe", FILE_ATTRIBUTE_SYSTEM},
  };
  EXPECT_EQ(entries, expected);
}

TEST_F(WinFilesTest, BindMountIsAReparsePoint) {
  fs::create_directories("inside/mounted");
  // Mounting needs privileges that an ordinary test run lacks, so a failure here skips the test.
  if (mount(At("outside/target_folder").c_str(), At("inside/mounted").c_str(), nullptr, MS_BIND, nullptr) != 0) {
    GTEST_SKIP() << "this process may not mount";
  }
  const std::map<std::string, DWORD> entries = ListAll(At("inside") + "/*");
  // The mount is removed before the checks, so neither a failed expectation nor an exception from
  // at() leaves it behind.
  umount2(At("inside/mounted").c_str(), MNT_DETACH);
  // Unlike a link, a mount point keeps its directory flag beside the reparse flag, and its plain
  // neighbour shows that the flag is not given to every folder.
  EXPECT_EQ(entries.at("mounted"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(entries.at("folder"), FILE_ATTRIBUTE_DIRECTORY);
}

// Only a folder that does not exist may report ERROR_FILE_NOT_FOUND. A caller could take that code
// to mean there is nothing to list, which would be wrong for a link or a file in the path, so
// those must give some other error.
TEST_F(WinFilesTest, ListingTellsAMissingFolderFromOneThatCannotBeListed) {
  struct Case {
    const char* name;
    std::string pattern;
    bool notFound;
  };
  const Case cases[] = {{"missing folder", At("inside/nothing/*"), true},
                        {"link to a folder", At("inside/folder_link/*"), false},
                        {"file in the path", At("inside/file.txt/*"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WIN32_FIND_DATAA found{};
    EXPECT_EQ(FindFirstFileA(c.pattern.c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError() == ERROR_FILE_NOT_FOUND, c.notFound) << GetLastError();
  }
  // An ordinary folder lists normally, so the failures above come from the paths and not from the
  // pattern.
  EXPECT_EQ(ListAll(At("inside/folder") + "/*").count("nested.txt"), 1u);
}

// The read-only attribute maps to the owner's write permission in both directions: the file starts
// without it, NORMAL grants it and READONLY takes it away again.
TEST_F(WinFilesTest, NormalAttributesGiveTheOwnerWritePermission) {
  Write("inside/locked.txt");
  fs::permissions(At("inside/locked.txt"), fs::perms::owner_write, fs::perm_options::remove);
  ASSERT_NE(SetFileAttributesA(At("inside/locked.txt").c_str(), FILE_ATTRIBUTE_NORMAL), FALSE);
  EXPECT_EQ(fs::status(At("inside/locked.txt")).permissions() & fs::perms::owner_write, fs::perms::owner_write);
  ASSERT_NE(SetFileAttributesA(At("inside/locked.txt").c_str(), FILE_ATTRIBUTE_READONLY), FALSE);
  EXPECT_EQ(fs::status(At("inside/locked.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST(FormatMessageTest, SystemTextHasNoLineEndAndNoErrorHasNoText) {
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  char* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is really the address of a pointer
  // that the call fills in, hence the cast and the size of 0. The caller owns the text and frees
  // it with LocalFree.
  const DWORD length = FormatMessageA(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_GT(length, 0u);
  ASSERT_NE(text, nullptr);
  // ERROR_FILE_NOT_FOUND and ENOENT are both 2, so the system's own error text is expected.
  EXPECT_EQ(std::string(text), std::string(std::strerror(ENOENT)));
  EXPECT_NE(text[length - 1], '\n');
  LocalFree(text);
  char* none = nullptr;
  // For success there is no text: the length is 0 and the pointer stays null, so nothing has to be
  // freed.
  EXPECT_EQ(FormatMessageA(flags, nullptr, ERROR_SUCCESS, 0, reinterpret_cast<LPSTR>(&none), 0, nullptr), 0u);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
