// Windows-style names against a mixed-case tree in a fresh temporary folder
// that is the current directory for the length of each test.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exercises the platform's file functions, which take backslashes and any letter case, on a disk
// that tells cases apart. The fixture builds a small mixed-case tree in a new temporary folder and
// makes it the current directory, so relative names mean the same to the platform calls and to
// std::filesystem. Tests act with Windows spellings, then check the outcome under exact names,
// mostly through ReadFile and NamesOnDisk. FileCloser lets a unique_ptr own what OpenFile returns,
// so leaving the scope closes the file.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern must be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "platform_fs_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    previousDirectory_ = fs::current_path();
    fs::current_path(root_);
    WriteFile("Data/TileSets/StageA.KGT", "tiles");
    WriteFile("Data/Levels/Easy/null.kgl", "level");
    WriteFile("Data/Levels/Easy/Stage1.KGL", "stage");
    WriteFile("Data/Sounds/jump.ogg", "sound");
    WriteFile("config.dat", "settings");
  }

  void TearDown() override {
    // The process has to leave the folder before it is deleted. Otherwise its current directory
    // would no longer exist, and current_path() in the next SetUp would fail.
    fs::current_path(previousDirectory_);
    fs::remove_all(root_);
  }

  static void WriteFile(const fs::path& path, const std::string& content) {
    if (path.has_parent_path()) {
      fs::create_directories(path.parent_path());
    }
    // The temporary stream is destroyed at the end of the statement, which flushes the content to
    // disk before the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
  }

  static std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
  }

  static std::string ReadAll(FILE* file) {
    std::string content;
    // The character is kept as an int so that a byte of 0xFF is not taken for EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
      content += static_cast<char>(c);
    }
    return content;
  }

  static std::vector<std::string> NamesOnDisk(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order. Sorting by byte value puts capitals first, so "Data"
    // comes before "config.dat" in the expected lists.
    std::ranges::sort(names);
    return names;
  }

  fs::path root_;
  fs::path previousDirectory_;
};

TEST_F(FileSystemTest, ResolvesWindowsNamesForReading) {
  struct Case {
    const char* windowsPath;
    const char* expected;  // empty: names nothing
  };
  // A leading backslash stands for the current folder and gives a relative result, while doubled
  // and trailing separators drop out. The "." and ".." parts are kept, so ".\DATA\..\Config.Dat"
  // becomes "./Data/../config.dat". A name below a plain file, such as "config.dat\inside",
  // resolves to nothing.
  const Case cases[] = {
      {"Data\\TileSets\\StageA.KGT", "Data/TileSets/StageA.KGT"},
      {"data\\tilesets\\stagea.kgt", "Data/TileSets/StageA.KGT"},
      {"DATA\\LEVELS\\easy\\NULL.KGL", "Data/Levels/Easy/null.kgl"},
      {"\\Data\\Sounds\\JUMP.OGG", "Data/Sounds/jump.ogg"},
      {"data/Sounds\\jump.OGG", "Data/Sounds/jump.ogg"},
      {"data\\\\sounds\\", "Data/Sounds"},
      {".\\DATA\\..\\Config.Dat", "./Data/../config.dat"},
      {"\\", "."},
      {"Data\\Missing\\null.kgl", ""},
      {"Data\\Sounds\\missing.ogg", ""},
      {"config.dat\\inside", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ResolvePath(c.windowsPath, false), c.expected) << c.windowsPath;
  }
}

TEST_F(FileSystemTest, AbsolutePathWithBackslashesStaysAbsolute) {
  // The root begins with a forward slash, which keeps the path absolute; only the tail has
  // backslashes and the wrong case.
  const std::string sounds = root_.string() + "\\data\\SOUNDS";
  EXPECT_EQ(platform::ResolvePath(sounds.c_str(), false), (root_ / "Data/Sounds").string());
  EXPECT_TRUE(platform::DirectoryExists(sounds.c_str()));
}

TEST_F(FileSystemTest, ChoosesAmongCaseTwinsPredictably) {
  WriteFile("Twins/SAVE.DAT", "upper");
  WriteFile("Twins/Save.dat", "mixed");
  WriteFile("Twins/save.dat", "lower");
  WriteFile("Shadow", "a file named like the folder");
  WriteFile("shadow/inside.txt", "in the folder");
  struct Case {
    const char* windowsPath;
    const char* expected;
  };
  // An exact spelling wins among twins. "SAVE.dat" matches none of the three exactly and gets
  // "SAVE.DAT", the first in byte order. A part followed by more path must be a folder, so
  // "Shadow\inside.txt" passes over the file "Shadow" although its spelling is exact.
  const Case cases[] = {
      {"twins\\Save.dat", "Twins/Save.dat"},       {"twins\\save.dat", "Twins/save.dat"},
      {"twins\\SAVE.dat", "Twins/SAVE.DAT"},       {"twins\\sAVE.DAT", "Twins/SAVE.DAT"},
      {"SHADOW\\Inside.txt", "shadow/inside.txt"}, {"Shadow\\inside.txt", "shadow/inside.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ResolvePath(c.windowsPath, false), c.expected) << c.windowsPath;
    EXPECT_EQ(platform::ResolvePath(c.windowsPath, true), c.expected) << c.windowsPath;
  }
}

TEST_F(FileSystemTest, OpensForReadingThroughTheMapping) {
  const File file(platform::OpenFile("DATA\\tilesets\\stagea.kgt", "rt"));
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file.get()), "tiles");
}

TEST_F(FileSystemTest, ReadingAMissingFileFailsCleanly) {
  for (const char* missing : {"Data\\Sounds\\missing.ogg", "Nowhere\\jump.ogg"}) {
    // errno is cleared first so that a value left by the previous round cannot satisfy the check
    // below.
    errno = 0;
    EXPECT_EQ(platform::OpenFile(missing, "rb"), nullptr) << missing;
    EXPECT_EQ(errno, ENOENT) << missing;
  }
}

TEST_F(FileSystemTest, NewFileKeepsTheSpellingGivenInsideExistingFolders) {
  {
    // The inner scope closes the file, so the buffered text is on disk before it is read back.
    const File file(platform::OpenFile("data\\TILESETS\\NewSet.KGT", "wb"));
    ASSERT_NE(file, nullptr);
    std::fputs("new", file.get());
  }
  // Folder parts take the spelling already on disk, while the new last part keeps the one given.
  EXPECT_EQ(NamesOnDisk("Data/TileSets"), (std::vector<std::string>{"NewSet.KGT", "StageA.KGT"}));
  EXPECT_EQ(ReadFile("Data/TileSets/NewSet.KGT"), "new");
}

TEST_F(FileSystemTest, WritingACaseTwinReusesTheExistingFile) {
  {
    // Mode "wt" empties the existing config.dat and the later "a" adds to it, which is why the
    // content ends as "rewritten+" with no second entry beside it.
    const File file(platform::OpenFile("CONFIG.DAT", "wt"));
    ASSERT_NE(file, nullptr);
    std::fputs("rewritten", file.get());
  }
  {
    const File file(platform::OpenFile("Config.Dat", "a"));
    ASSERT_NE(file, nullptr);
    std::fputs("+", file.get());
  }
  EXPECT_EQ(NamesOnDisk("."), (std::vector<std::string>{"Data", "config.dat"}));
  EXPECT_EQ(ReadFile("config.dat"), "rewritten+");
}

TEST_F(FileSystemTest, WritingIntoAMissingFolderFailsCleanly) {
  errno = 0;
  EXPECT_EQ(platform::OpenFile("Data\\Missing\\log.txt", "w"), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(platform::ResolvePath("Data\\Missing\\log.txt", true), "");
  // The failed open must not have created the missing folder on the way.
  EXPECT_EQ(NamesOnDisk("Data"), (std::vector<std::string>{"Levels", "Sounds", "TileSets"}));
}

TEST_F(FileSystemTest, TellsFilesFromFolders) {
  struct Case {
    const char* windowsPath;
    bool isFile;
    bool isFolder;
  };
  const Case cases[] = {
      {"CONFIG.DAT", true, false},
      {"data\\levels\\EASY", false, true},
      {"\\", false, true},
      {"data\\levels\\missing", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FileExists(c.windowsPath), c.isFile) << c.windowsPath;
    EXPECT_EQ(platform::DirectoryExists(c.windowsPath), c.isFolder) << c.windowsPath;
  }
}

TEST_F(FileSystemTest, RenamesThroughTheMapping) {
  EXPECT_TRUE(platform::RenameFile("data\\SOUNDS\\JUMP.OGG", "DATA\\sounds\\Leap.ogg"));
  EXPECT_EQ(NamesOnDisk("Data/Sounds"), std::vector<std::string>{"Leap.ogg"});
  EXPECT_EQ(ReadFile("Data/Sounds/Leap.ogg"), "sound");
}

TEST_F(FileSystemTest, RenameRefusesMissingSourcesAndExistingDestinations) {
  EXPECT_FALSE(platform::RenameFile("Data\\Sounds\\missing.ogg", "Data\\Sounds\\other.ogg"));
  // JUMP.OGG counts as an existing destination because it matches jump.ogg, so the rename is
  // refused and not carried out over it.
  EXPECT_FALSE(platform::RenameFile("config.dat", "Data\\Sounds\\JUMP.OGG"));
  EXPECT_FALSE(platform::RenameFile("config.dat", "Nowhere\\config.dat"));
  EXPECT_EQ(ReadFile("config.dat"), "settings");
  EXPECT_EQ(ReadFile("Data/Sounds/jump.ogg"), "sound");
}

TEST_F(FileSystemTest, ReplaceTakesThePlaceOfTheEntryInAnyCase) {
  // The entry on disk is put in capitals so that the destination "config.dat" matches it by case
  // folding only. The replacement then takes over the name CONFIG.DAT, not the spelling passed in.
  fs::rename("config.dat", "CONFIG.DAT");
  WriteFile("config.tmp", "new settings");
  EXPECT_TRUE(platform::ReplaceFile("Config.TMP", "config.dat"));
  EXPECT_EQ(NamesOnDisk("."), (std::vector<std::string>{"CONFIG.DAT", "Data"}));
  EXPECT_EQ(ReadFile("CONFIG.DAT"), "new settings");
}

TEST_F(FileSystemTest, ReplaceMovesAFileToANewName) {
  EXPECT_TRUE(platform::ReplaceFile("data\\sounds\\jump.ogg", "Data\\Sounds\\leap.ogg"));
  EXPECT_EQ(NamesOnDisk("Data/Sounds"), std::vector<std::string>{"leap.ogg"});
  EXPECT_EQ(ReadFile("Data/Sounds/leap.ogg"), "sound");
}

TEST_F(FileSystemTest, ReplaceRefusesMissingSourcesFoldersAndMissingFolders) {
  EXPECT_FALSE(platform::ReplaceFile("missing.dat", "config.dat"));
  EXPECT_FALSE(platform::ReplaceFile("data\\sounds", "config.dat"));
  EXPECT_FALSE(platform::ReplaceFile("config.dat", "Data\\Sounds"));
  EXPECT_FALSE(platform::ReplaceFile("config.dat", "Nowhere\\config.dat"));
  // Both files must come through the four refusals with their content unchanged.
  EXPECT_EQ(ReadFile("config.dat"), "settings");
  EXPECT_EQ(ReadFile("Data/Sounds/jump.ogg"), "sound");
}

TEST_F(FileSystemTest, RemovesFilesButNotFolders) {
  EXPECT_TRUE(platform::RemoveFile("DATA\\SOUNDS\\JUMP.OGG"));
  EXPECT_FALSE(fs::exists("Data/Sounds/jump.ogg"));
  // The same name fails the second time, since the file is already gone.
  EXPECT_FALSE(platform::RemoveFile("DATA\\SOUNDS\\JUMP.OGG"));
  EXPECT_FALSE(platform::RemoveFile("data\\sounds"));
  EXPECT_TRUE(fs::is_directory("Data/Sounds"));
}

TEST_F(FileSystemTest, ListsAFolderSortedByName) {
  // The stale entry shows that a listing replaces the vector's content and does not append to it;
  // a failed listing leaves the vector empty.
  std::vector<std::string> names{"stale"};
  EXPECT_TRUE(platform::ListDirectory("data\\LEVELS\\easy", names));
  EXPECT_EQ(names, (std::vector<std::string>{"Stage1.KGL", "null.kgl"}));
  EXPECT_TRUE(platform::ListDirectory("\\", names));
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "config.dat"}));
  EXPECT_FALSE(platform::ListDirectory("data\\missing", names));
  EXPECT_TRUE(names.empty());
}

TEST_F(FileSystemTest, MakesAndRemovesFoldersThroughTheMapping) {
  EXPECT_TRUE(platform::MakeDirectory("data\\Saves"));
  EXPECT_TRUE(fs::is_directory("Data/Saves"));
  // SAVES matches the folder Saves made above, so it already exists. The next call fails too,
  // because missing parent folders are not created.
  EXPECT_FALSE(platform::MakeDirectory("DATA\\SAVES"));
  EXPECT_FALSE(platform::MakeDirectory("Missing\\Saves"));
  EXPECT_EQ(NamesOnDisk("Data"),
            (std::vector<std::string>{"Levels", "Saves", "Sounds", "TileSets"}));

  EXPECT_TRUE(platform::RemoveDirectory("DATA\\saves"));
  // This folder still holds files, and only an empty one is removed.
  EXPECT_FALSE(platform::RemoveDirectory("data\\levels\\easy"));
  EXPECT_TRUE(fs::is_directory("Data/Levels/Easy"));
  EXPECT_FALSE(platform::RemoveDirectory("data\\saves"));
}

}  // namespace
