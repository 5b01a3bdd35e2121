/*
 * Feeds install logs, built in memory as lists of items, to InstallLog and compares what its
 * accessors give with what the items hold. The parameterised cases pass through EncodeItems and
 * LoadStream; each either names the expected title, path, folders and files or expects a refusal,
 * after which the model must be empty. The remaining tests cover reloading, indexes out of range,
 * logs cut short, and the two free functions for copying a string and comparing folder depth. Each
 * test makes its own InstallLog, so no state passes between them.
 */
#include "uninstall/InstallLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/uninstall/install_log_writer.h"

namespace {

using install_log_test::Bytes;
using install_log_test::ItemsOf;
using install_log_test::LogContents;
using install_log_test::Text;
using install_log_test::Word;

// The folders stand before the files here, as in the stream, whereas StandardLog takes its files
// first; mixing up the two orders swaps the lists.
struct Expected {
  std::string title;
  std::string path;
  std::vector<std::string> folders;
  std::vector<std::string> files;
};

// The items are kept unencoded so that a case can damage a single one; the test encodes them just
// before loading.
struct LoadCase {
  std::string name;
  std::vector<Bytes> items;
  std::optional<Expected> accepted;  // nothing: refused

  // Found by GoogleTest through argument-dependent lookup, so a failure shows the case's name
  // instead of a dump of its bytes.
  friend void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }
};

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// The model after loading the stream from memory.
bool LoadStream(InstallLog& log, Bytes stream) {
  // fmemopen reads the vector's own memory rather than a copy. The parameter is taken by value and
  // outlives the local file, so the memory is still there when the stream is closed. A stream that
  // cannot be opened counts as not loaded.
  std::unique_ptr<FILE, FileCloser> file(fmemopen(stream.data(), stream.size(), "rb"));
  return file != nullptr && log.Load(file.get());
}

LogContents Basic() { return install_log_test::StandardLog("Game", "/opt/game", {}, {}); }

// Item 0 is the format number, item 1 holds the group sizes as consecutive words, and entry n is
// item n + 2. The entry count is independent of the sizes, so a case can make them disagree: {3,
// 1, 2} announces 6 entries, and passing 5 or 7 gives a mismatch.
std::vector<Bytes> WithGroupSizes(std::vector<std::uint32_t> sizes, int entries) {
  Bytes sizeItem;
  for (std::uint32_t size : sizes) {
    const Bytes word = Word(size);
    sizeItem.insert(sizeItem.end(), word.begin(), word.end());
  }
  std::vector<Bytes> items = {Word(0x00010000), sizeItem};
  for (int i = 0; i < entries; ++i) items.push_back(Text("entry" + std::to_string(i)));
  return items;
}

// The first group belongs to the application: title, path and a third value. Folders follow, then
// files. With sizes {3, 1, 2} entry0 is the title, entry1 the path, entry3 the only folder, and
// entry4 and entry5 the files; entry2 appears in neither list.
std::vector<LoadCase> LoadCases() {
  std::vector<LoadCase> cases;
  LogContents oldVersion = Basic();
  // The largest value below 0x00010000, so this case and the next lie on either side of the limit.
  oldVersion.version = 0x0000FFFF;
  cases.push_back({"VersionBelowOneIsRefused", ItemsOf(oldVersion), std::nullopt});
  LogContents firstVersion = Basic();
  firstVersion.version = 0x00010000;
  cases.push_back({"VersionOneIsAccepted", ItemsOf(firstVersion), Expected{"Game", "/opt/game", {}, {}}});
  cases.push_back({"ThreeEmptyGroupsGiveTitleAndPathOnly", WithGroupSizes({3, 0, 0}, 3),
                   Expected{"entry0", "entry1", {}, {}}});
  cases.push_back({"FoldersAndFilesInStreamOrder", WithGroupSizes({3, 1, 2}, 6),
                   Expected{"entry0", "entry1", {"entry3"}, {"entry4", "entry5"}}});
  cases.push_back({"ApplicationGroupOfTwoIsRefused", WithGroupSizes({2, 1, 1}, 4), std::nullopt});
  cases.push_back({"TwoGroupSizeWordsAreRefused", WithGroupSizes({3, 0}, 3), std::nullopt});
  cases.push_back({"FourthGroupIsReadAndDiscarded", WithGroupSizes({3, 0, 0, 2}, 5),
                   Expected{"entry0", "entry1", {}, {}}});
  cases.push_back({"SizesOneAboveTheItemsAreRefused", WithGroupSizes({3, 1, 2}, 5), std::nullopt});
  cases.push_back({"SizesOneBelowTheItemsAreRefused", WithGroupSizes({3, 1, 2}, 7), std::nullopt});
  cases.push_back({"OneItemIsRefused", {Word(0x00010000)}, std::nullopt});
  // A larger application group must shift the groups behind it: with size 4, entry3 is skipped and
  // the folder is entry4.
  cases.push_back({"FourthApplicationEntryIsIgnored", WithGroupSizes({4, 1, 0}, 5),
                   Expected{"entry0", "entry1", {"entry4"}, {}}});
  std::vector<Bytes> oddSizeItem = WithGroupSizes({3, 0, 0}, 3);
  // Three words and one stray byte, so the item's length no longer divides evenly into words.
  oddSizeItem[1].push_back(0);
  cases.push_back({"GroupSizesNotWholeWordsAreRefused", oddSizeItem, std::nullopt});
  std::vector<Bytes> longVersion = WithGroupSizes({3, 0, 0}, 3);
  longVersion[0].push_back(0);
  cases.push_back({"VersionItemOfFiveBytesIsRefused", longVersion, std::nullopt});
  // The sizes add up to 4294967300, which is 4 in 32-bit arithmetic, exactly the number of entries
  // supplied. A reader that let the sum wrap would take the log as consistent.
  std::vector<Bytes> overflowingSizes = WithGroupSizes({3, 0xFFFFFFFFu, 2}, 4);
  cases.push_back({"GroupSizesThatOverflowAreRefused", overflowingSizes, std::nullopt});
  std::vector<Bytes> unterminated = WithGroupSizes({3, 0, 1}, 4);
  // Items 2 and 5 are entry0 and entry3, the title and the only file. The title has no closing
  // zero and must end at its size; the file has one in the middle and must end there, as "ab".
  unterminated[2] = Bytes{'T', 'i', 't'};
  unterminated[5] = Bytes{'a', 'b', 0, 'c'};
  cases.push_back({"EntriesEndAtTheirSizeOrFirstZero", unterminated, Expected{"Tit", "entry1", {}, {"ab"}}});
  return cases;
}

// TempFolderTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class InstallLogLoadTest : public test_support::TempFolderTest,
                           public ::testing::WithParamInterface<LoadCase> {};

TEST_P(InstallLogLoadTest, ReadsOrRefusesTheLog) {
  const LoadCase& c = GetParam();
  InstallLog log(nullptr);
  const bool loaded = LoadStream(log, install_log_test::EncodeItems(c.items));
  // An assertion and not an expectation, because the code below dereferences accepted whenever
  // loading was meant to succeed.
  ASSERT_EQ(loaded, c.accepted.has_value());
  if (!c.accepted) {
    EXPECT_EQ(log.GetTitle(), nullptr);
    EXPECT_EQ(log.GetAppPath(), nullptr);
    EXPECT_EQ(log.GetNumFolders(), 0);
    EXPECT_EQ(log.GetNumFiles(), 0);
    return;
  }
  EXPECT_STREQ(log.GetTitle(), c.accepted->title.c_str());
  EXPECT_STREQ(log.GetAppPath(), c.accepted->path.c_str());
  // The counts are asserted first, so the loops cannot index past the end of the expected vectors.
  ASSERT_EQ(log.GetNumFolders(), static_cast<int>(c.accepted->folders.size()));
  ASSERT_EQ(log.GetNumFiles(), static_cast<int>(c.accepted->files.size()));
  for (int i = 0; i < log.GetNumFolders(); ++i) EXPECT_STREQ(log.GetFolder(i), c.accepted->folders[i].c_str());
  for (int i = 0; i < log.GetNumFiles(); ++i) EXPECT_STREQ(log.GetFile(i), c.accepted->files[i].c_str());
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Logs, InstallLogLoadTest, ::testing::ValuesIn(LoadCases()),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

class InstallLogTest : public test_support::TempFolderTest {};

// Loading twice into one model shows that a refusal also clears what an earlier success left. The
// second stream holds just the format item, with no group sizes.
TEST_F(InstallLogTest, RefusedLogEmptiesAModelThatHeldALog) {
  InstallLog log(nullptr);
  ASSERT_TRUE(LoadStream(log, install_log_test::EncodeItems(
                                  ItemsOf(install_log_test::StandardLog("Game", "/opt/game", {"a"}, {"b"})))));
  ASSERT_EQ(log.GetNumFiles(), 1);
  EXPECT_FALSE(LoadStream(log, install_log_test::EncodeItems({Word(0x00010000)})));
  EXPECT_EQ(log.GetTitle(), nullptr);
  EXPECT_EQ(log.GetAppPath(), nullptr);
  EXPECT_EQ(log.GetNumFiles(), 0);
  EXPECT_EQ(log.GetNumFolders(), 0);
}

TEST_F(InstallLogTest, IndexesOutsideTheListsGiveNull) {
  InstallLog log(nullptr);
  ASSERT_TRUE(LoadStream(log, install_log_test::EncodeItems(
                                  ItemsOf(install_log_test::StandardLog("Game", "/opt/game", {"a", "b"}, {"c"})))));
  EXPECT_STREQ(log.GetFile(1), "b");
  EXPECT_EQ(log.GetFile(2), nullptr);
  EXPECT_EQ(log.GetFile(-1), nullptr);
  EXPECT_STREQ(log.GetFolder(0), "c");
  EXPECT_EQ(log.GetFolder(1), nullptr);
}

TEST_F(InstallLogTest, ExtraValueIsTheThirdApplicationEntry) {
  InstallLog log(nullptr);
  ASSERT_TRUE(LoadStream(log, install_log_test::EncodeItems(ItemsOf(Basic()))));
  EXPECT_EQ(log.GetExtraValue(), 7u);
  EXPECT_EQ(log.GetFormatVersion(), 0x00010000u);
}

// Tries each proper prefix, from no bytes to all but the last. The size check beforehand keeps the
// loop from passing with next to nothing to cut, and a new model in each round keeps one result
// from hiding another.
TEST_F(InstallLogTest, LogCutShortAnywhereIsRefused) {
  const Bytes whole =
      install_log_test::EncodeItems(ItemsOf(install_log_test::StandardLog("Game", "/opt/game", {"a", "b"}, {"c"})));
  ASSERT_GT(whole.size(), 8u);
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("cut at " + std::to_string(length));
    InstallLog log(nullptr);
    EXPECT_FALSE(LoadStream(log, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))));
    EXPECT_EQ(log.GetTitle(), nullptr);
  }
}

TEST(InstallLogConstructionTest, GivenTitleIsCopiedAndEmptyTitleIsNone) {
  std::string title = "Windy";
  InstallLog log(title.c_str());
  // Changing the caller's buffer after construction would show through if the model had kept the
  // pointer.
  title[0] = 'X';
  EXPECT_STREQ(log.GetTitle(), "Windy");
  EXPECT_EQ(InstallLog("").GetTitle(), nullptr);
  EXPECT_EQ(InstallLog(nullptr).GetTitle(), nullptr);
}

TEST(DuplicateStringTest, CopiesNonEmptyTextAndAnswersNullForEmpty) {
  EXPECT_EQ(DuplicateString(""), nullptr);
  const char* original = "abc";
  // The result is an array the caller owns and must release with delete[], which
  // unique_ptr<char[]> does.
  std::unique_ptr<char[]> copy(DuplicateString(original));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), original);
  EXPECT_STREQ(copy.get(), "abc");
}

TEST(CompareFolderDepthTest, OrdersByBackslashCount) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  // Only backslashes count: "a/b/c" has none and so is shallower than "a\b". The result is
  // compared with exactly -1, 0 or 1, so a comparison returning the difference in depth would fail
  // once it exceeded one.
  const Case cases[] = {{"a", "a\\b", -1},        {"a\\b", "a", 1},     {"a\\b", "c\\d", 0},
                        {"a/b/c", "a\\b", -1},    {"", "", 0},          {"\\\\", "x\\y", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareFolderDepth(c.a, c.b), c.expected);
  }
}

}  // namespace
