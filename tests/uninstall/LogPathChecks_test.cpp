/*
 * Checks the path rules that decide what a log entry may refer to, working on strings alone
 * without touching any file. The tables go from normalising a path, through judging an entry
 * against the program folder /opt/game, to telling which folders are protected. The middle step
 * also checks the absolute path handed back for an entry judged inside.
 */
#include "uninstall/LogPathChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using uninstall::CheckEntry;
using uninstall::EntryVerdict;

TEST(NormalizeAbsolutePathTest, DropsDotsAndClimbsWithinTheRoot) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // An empty result means the path was refused. Climbing above the root is refused rather than
  // stopped there: in "/a/../../b" the first ".." removes "a" and the second has nothing left to
  // remove. "/a/.." ends exactly at the root and stays valid.
  const Case cases[] = {{"/a/b", "/a/b"},         {"\\a\\b", "/a/b"},     {"/a//b/", "/a/b"},
                        {"/a/./b", "/a/b"},       {"/a/b/../c", "/a/c"},  {"/a/..", "/"},
                        {"/..", ""},              {"/a/../../b", ""},     {"a/b", ""},
                        {"", ""},                 {"/a\\b/c", "/a/b/c"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(uninstall::NormalizeAbsolutePath(c.path), c.expected);
  }
}

struct EntryCase {
  std::string name;
  std::string entry;
  bool folder;
  EntryVerdict verdict;
  std::string absolute;  // when inside

  friend void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.name; }
};

class CheckEntryTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CheckEntryTest, JudgesTheEntryAgainstTheProgramFolder) {
  const EntryCase& c = GetParam();
  std::string absolute;
  EXPECT_EQ(CheckEntry(c.entry, "/opt/game", c.folder, absolute), c.verdict);
  // The path handed back is compared only for entries inside; for the other verdicts the test
  // leaves its content open.
  if (c.verdict == EntryVerdict::kInside) {
    EXPECT_EQ(absolute, c.absolute);
  }
}

// "../game/a" becomes /opt/game/../game/a and then /opt/game/a, so it is inside although it
// climbs. "/opt/gamesave/a" begins with the same characters as the program folder but is outside,
// so the comparison must end at a separator. The program folder itself counts as inside only when
// listed as a folder. The "\n" in one entry is a real line feed, unlike the doubled backslashes,
// which are separators.
const EntryCase kEntryCases[] = {
    {"RelativeFileIsTakenFromTheProgramFolder", "data\\level.kgl", false, EntryVerdict::kInside,
     "/opt/game/data/level.kgl"},
    {"AbsoluteFileInside", "/opt/game/game.exe", false, EntryVerdict::kInside, "/opt/game/game.exe"},
    {"BackslashRootedFileInside", "\\opt\\game\\a", false, EntryVerdict::kInside, "/opt/game/a"},
    {"DotsThatStayInside", "data/../readme.txt", false, EntryVerdict::kInside, "/opt/game/readme.txt"},
    {"ParentClimbIsOutside", "../etc/passwd", false, EntryVerdict::kOutside, ""},
    {"ClimbBackInIsInside", "../game/a", false, EntryVerdict::kInside, "/opt/game/a"},
    {"SiblingWithCommonPrefixIsOutside", "/opt/gamesave/a", false, EntryVerdict::kOutside, ""},
    {"AbsoluteElsewhereIsOutside", "/home/user/.profile", false, EntryVerdict::kOutside, ""},
    {"RootIsOutside", "/", true, EntryVerdict::kOutside, ""},
    {"ProgramFolderAsFileIsOutside", "/opt/game", false, EntryVerdict::kOutside, ""},
    {"ProgramFolderAsFolderIsInside", "/opt/game/", true, EntryVerdict::kInside, "/opt/game"},
    {"DotFolderIsTheProgramFolder", ".", true, EntryVerdict::kInside, "/opt/game"},
    {"ClimbAboveTheRootIsInvalid", "/../../x", false, EntryVerdict::kInvalid, ""},
    {"EmptyEntryIsInvalid", "", false, EntryVerdict::kInvalid, ""},
    {"ControlCharacterIsInvalid", "data\nlevel", false, EntryVerdict::kInvalid, ""},
    {"DeleteCharacterIsInvalid", "data\x7f", false, EntryVerdict::kInvalid, ""},
};

INSTANTIATE_TEST_SUITE_P(Entries, CheckEntryTest, ::testing::ValuesIn(kEntryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST(IsProtectedFolderTest, RefusesSystemTreesHomesAndTheirAncestors) {
  // The homes are passed in, so the result does not depend on the accounts of the machine running
  // the tests.
  const std::vector<std::string> homes = {"/home/ann", "/root"};
  struct Case {
    const char* folder;
    bool isProtected;
  };
  // Ancestors of a home are protected as well as the home itself, so /home is refused because of
  // /home/ann. A folder further down, /home/ann/games/x, is allowed, and so is /home/annex, which
  // shares only leading characters. Likewise /usr/local is refused while /usr/local/game is not.
  const Case cases[] = {{"/", true},                {"/opt", true},           {"/usr/local", true},
                        {"/var/lib", true},         {"/proc/1", true},        {"/usr/local/game", false},
                        {"/home/ann", true},        {"/home", true},          {"/root", true},
                        {"/home/ann/games/x", false}, {"/home/annex", false},  {"/opt/game", false},
                        {"/srv/games/x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(uninstall::IsProtectedFolder(c.folder, homes), c.isProtected);
  }
}

}  // namespace
