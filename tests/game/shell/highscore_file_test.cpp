// "highscore.dat": its bytes, read back independently of the game's reader;
// the records surviving a damaged, hostile or short file untouched; and a
// save that either replaces the file whole or keeps the previous one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/KHuffman.h"
#include "game/shell/GameState.h"
#include "game/shell/HighScores.h"
#include "game/shell/HighScoresFile.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::ReadBytes;
using shell_test::WriteFileBytes;
using Bytes = std::vector<std::uint8_t>;

// Checks the high score file from both ends: FillMemory puts recognizable records in the global
// tables, the game saves or loads them, and the result is compared either as raw bytes or as a
// Memory snapshot taken before and after. DecodeItems reads the stream through the coder alone, so
// that a saver and a loader sharing the same mistake cannot agree unnoticed. The fixture makes the
// tables before each test and deletes them afterwards; the helpers need them in place.
std::uint32_t WordAt(const char* bytes) {
  std::uint32_t value = 0;
  // Lowest byte first, so FA 05 00 00 gives 1530. The cast to an unsigned byte comes before the
  // widening, since a signed char such as 0xFA would otherwise fill the upper bits with ones.
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << (8 * i);
  return value;
}

// A snapshot of every record in memory, to compare before and after a call.
struct Memory {
  std::vector<std::string> entries;
  std::vector<std::uint32_t> courses;
  std::vector<bool> flags;
  // Compares member by member, so a single differing entry, course word or flag makes two
  // snapshots unequal.
  bool operator==(const Memory&) const = default;
};

std::string Describe(const KHighScoreEntry& e) {
  // The length is given because the initials have no terminator. They always fill the first three
  // characters, which the last test relies on to cut them off.
  return std::string(e.initials, 3) + " " + std::to_string(e.bones) + " " + std::to_string(e.time) + " " +
         std::to_string(e.day) + "/" + std::to_string(e.month) + "/" + std::to_string(e.year) + " " +
         std::to_string(e.route);
}

Memory Snapshot() {
  Memory m;
  for (int d = 0; d < 3; ++d) {
    // Goes by the table's own count, so a load that added or lost rows would also change the
    // snapshot.
    for (int p = 0; p < Game.HighScoreTables[d]->NumItems(); ++p) m.entries.push_back(Describe((*Game.HighScoreTables[d])[p]));
    for (const CourseRecord& r : Game.CourseRecords[d]) {
      m.courses.push_back(r.time);
      m.courses.push_back(r.bones);
    }
    m.flags.push_back(Game.CompletionFlags[d]);
  }
  return m;
}

KHighScoreEntry Entry(const char* initials, std::uint32_t bones, std::uint32_t time, std::uint32_t route) {
  KHighScoreEntry e;
  std::memcpy(e.initials, initials, 3);
  e.bones = bones;
  e.time = time;
  e.day = 17;
  e.month = 4;
  e.year = 2007;
  e.route = route;
  return e;
}

// Records unlike the defaults in every field, each value telling its place.
void FillMemory(std::uint32_t seed) {
  for (int d = 0; d < 3; ++d) {
    for (int p = 0; p < 10; ++p) {
      (*Game.HighScoreTables[d])[p] = Entry("K9 ", seed + 1000 * d + 10 * p, 60 + p, 0x80000000u | 3u);
    }
    // Seed, difficulty and course add up to the time: with seed 500, course 3 of difficulty 1 gets
    // 603.
    for (int n = 0; n < 16; ++n) Game.CourseRecords[d][n] = CourseRecord{seed + 100u * d + n, (3u << 16) | 7u};
  }
  Game.CompletionFlags[0] = true;
  Game.CompletionFlags[1] = false;
  Game.CompletionFlags[2] = true;
}

// The stream after the version word, decoded into buffers the coder makes.
std::vector<Bytes> DecodeItems(const char* name) {
  // Declared before the coder, so the file is closed after the coder is gone, on every way out.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name, "rb"), &std::fclose);
  std::vector<Bytes> items;
  // Skips the four version bytes, which are not part of the coded stream. Any failure returns an
  // empty list, which the caller's count check reports.
  if (file == nullptr || std::fseek(file.get(), 4, SEEK_SET) != 0) return items;
  KHuffman coder(KHuffmanBlockSize1);
  coder.UseFile(file.get());
  if (!coder.DecodeData()) return items;
  for (int i = 0; i < coder.GetNumDataItems(); ++i) {
    const KHuffmanDataItem* item = coder.GetDataItem(i);
    // Copies the bytes out, as the coder's own buffers are given up below.
    items.emplace_back(item->data, item->data + item->byteSize);
  }
  coder.FreeAllDataItems();
  return items;
}

class HighScoreFileTest : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    CreateHighScoreTables();
  }
  void TearDown() override {
    DeleteHighScoreTables();
    ShellTest::TearDown();
  }
};

TEST_F(HighScoreFileTest, SavedBytesHoldTheVersionEntriesRecordsAndFlagsInTheirPlaces) {
  FillMemory(500);
  Game.CompletionFlags[1] = false;
  ASSERT_TRUE(SaveHighScores());
  const Bytes file = ReadBytes("highscore.dat");
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), (Bytes{0x00, 0x00, 0x01, 0x00}));
  const std::vector<Bytes> items = DecodeItems("highscore.dat");
  // Three difficulties of ten entries make items 0 to 29; item 30 holds the course records and
  // item 31 the flags.
  ASSERT_EQ(items.size(), 32u);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(items[i].size(), 28u) << "entry item " << i;
  // Normal, place 4: bones 500 + 1000 + 30, time 63, 17/4/2007, route.
  const Bytes normalFourth = {'K', '9', ' ', 0,    0xFA, 0x05, 0, 0, 63, 0, 0, 0, 17,   0,
                              0,   0,   4,   0,    0,    0,    0xD7, 0x07, 0, 0, 3, 0, 0, 0x80};
  // Item 13 is difficulty 1 times ten entries plus index 3. The year 2007 is 0x07D7 and appears as
  // D7 07.
  EXPECT_EQ(items[13], normalFourth);
  ASSERT_EQ(items[30].size(), 384u);
  const char* courses = reinterpret_cast<const char*>(items[30].data());
  // Records are eight bytes, time then bones, sixteen to a difficulty: (32 + 15) * 8 = 376 is the
  // last record of the 384 bytes. The bones of Normal course 3 lie at 19 * 8 + 4 = 156.
  EXPECT_EQ(WordAt(courses + (2 * 16 + 15) * 8), 500u + 200u + 15u) << "Hard marathon time";
  EXPECT_EQ(WordAt(courses + (1 * 16 + 3) * 8 + 4), (3u << 16) | 7u) << "Normal course 3 bones";
  ASSERT_EQ(items[31].size(), 4u);
  // One byte for each flag: the first and third are 1, the second is 0, which read as a word gives
  // 0x00010001.
  EXPECT_EQ(WordAt(reinterpret_cast<const char*>(items[31].data())), 0x00010001u) << "Easy and Hard completed";
}

TEST_F(HighScoreFileTest, WhatWasSavedLoadsBackWhole) {
  FillMemory(700);
  const Memory saved = Snapshot();
  ASSERT_TRUE(SaveHighScores());
  DeleteHighScoreTables();
  // Clears the course records and flags as well as the tables, so equality afterwards can only
  // come from the file.
  std::memset(Game.CourseRecords, 0, sizeof Game.CourseRecords);
  for (bool& flag : Game.CompletionFlags) flag = false;
  CreateHighScoreTables();
  ASSERT_TRUE(LoadHighScores());
  EXPECT_EQ(Snapshot(), saved);
}

TEST_F(HighScoreFileTest, WithoutAFileTheDefaultsStandAndNothingIsWritten) {
  // A missing file counts as success, unlike a refused one.
  ASSERT_TRUE(LoadHighScores());
  const KHighScoreEntry& first = (*Game.HighScoreTables[1])[0];
  EXPECT_EQ(std::string(first.initials, 3), "AAA");
  EXPECT_EQ(first.bones, 0u);
  EXPECT_FALSE(std::filesystem::exists("highscore.dat"));
}

TEST_F(HighScoreFileTest, AnotherVersionIsDeletedAndTheDefaultsStand) {
  FillMemory(900);
  ASSERT_TRUE(SaveHighScores());
  Bytes file = ReadBytes("highscore.dat");
  // Byte 2 is the only nonzero byte of the version word. The rest of the stream stays valid, so
  // the refusal rests on the version alone.
  file[2] = 0x02;
  WriteFileBytes("highscore.dat", file);
  DeleteHighScoreTables();
  CreateHighScoreTables();
  const Memory before = Snapshot();
  EXPECT_FALSE(LoadHighScores());
  EXPECT_FALSE(std::filesystem::exists("highscore.dat"));
  EXPECT_EQ(Snapshot(), before);
}

// A stream cut anywhere, in the first entries, at the last entry, inside the
// course records or in the flags, leaves every record as it was in memory.
TEST_F(HighScoreFileTest, AStreamCutAnywhereChangesNothingInMemoryAndIsDeleted) {
  FillMemory(100);
  ASSERT_TRUE(SaveHighScores());
  const Bytes whole = ReadBytes("highscore.dat");
  // Memory now differs from the file: the first entry has 300 bones, the file's has 100. Even one
  // record taken over from a cut stream would show.
  FillMemory(300);
  const Memory before = Snapshot();
  // Starts with the empty file and ends one byte short of the whole. Each pass writes the file
  // anew, because the refused load before it deleted it.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE("cut after byte " + std::to_string(length) + " of " + std::to_string(whole.size()));
    WriteFileBytes("highscore.dat", Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
    EXPECT_FALSE(LoadHighScores());
    EXPECT_FALSE(std::filesystem::exists("highscore.dat"));
    ASSERT_EQ(Snapshot(), before);
  }
  WriteFileBytes("highscore.dat", whole);
  EXPECT_TRUE(LoadHighScores()) << "the whole file still loads";
}

// A full disk: the temporary file is the device that is always full, so its
// flush fails (as root, a read-only folder would not stop the write).
TEST_F(HighScoreFileTest, AFailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile) {
  FillMemory(100);
  ASSERT_TRUE(SaveHighScores());
  const Bytes previous = ReadBytes("highscore.dat");
  std::filesystem::create_symlink("/dev/full", "highscore.dat.tmp");
  OpenLog();
  // Another seed than the saved file's, so a save that did replace it would change the bytes.
  FillMemory(200);
  SaveHighScoresOrLogFailure();
  EXPECT_EQ(ReadBytes("highscore.dat"), previous);
  // Both checks are needed: exists() follows a link to its target, while is_symlink() looks at the
  // link itself and would find one left behind.
  EXPECT_FALSE(std::filesystem::is_symlink("highscore.dat.tmp"));
  EXPECT_FALSE(std::filesystem::exists("highscore.dat.tmp"));
  EXPECT_EQ(LogText(), "     0.000 seconds - Failed to Update High Scores File: Keeping Previous File\n");
}

TEST_F(HighScoreFileTest, InitialsTheEntryCannotProduceComeBackAsBlanksAndNothingElseChanges) {
  struct Case {
    const char* name;
    char initials[3];
    const char* expected;
  };
  // Each unusable character becomes a blank in its own place and the others do not move up.
  // Lower-case letters count as unusable too, so "%sZ" turns into two blanks and Z.
  const Case cases[] = {
      {"format", {'%', 's', 'Z'}, "  Z"},
      {"line break", {'A', '\n', 'B'}, "A B"},
      {"escape", {'^', 'C', '0'}, " C0"},
      {"high bytes", {'\x80', '\xFF', '9'}, "  9"},
      {"no terminator needed", {'X', 'Y', 'Z'}, "XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written from a local record set straight to the file, so the bad initials reach the loader
    // without passing through the tables in memory.
    HighScoreRecords records;
    records.tables[2][4] = Entry("QQQ", 4321, 75, 15u);
    std::memcpy(records.tables[2][4].initials, c.initials, 3);
    FILE* file = std::fopen("highscore.dat", "wb");
    ASSERT_TRUE(WriteHighScoreFile(file, records));
    // Closed before the load, or bytes still in the buffer could be missing from the file.
    std::fclose(file);
    // The load must succeed: bad initials are mended, not a reason to refuse the file as a wrong
    // version is.
    ASSERT_TRUE(LoadHighScores());
    const KHighScoreEntry& e = (*Game.HighScoreTables[2])[4];
    EXPECT_EQ(std::string(e.initials, 3), c.expected);
    // With the three initials cut off, the rest must match what was put in, so the mending touched
    // no other field.
    EXPECT_EQ(Describe(e).substr(3), " 4321 75 17/4/2007 15");
  }
}

}  // namespace
