// "config.dat": its 28 bytes, the values accepted when it is read, and a save
// that either replaces the file whole or leaves the previous one as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/shell/ConfigFile.h"
#include "game/shell/GameState.h"
#include "game/shell/Settings.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using shell_test::ReadBytes;
using shell_test::ShellTest;
using shell_test::WriteFileBytes;

// After a first start with Direct3D and no file.
const std::vector<std::uint8_t> kDefaultFile = {0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
                                                0x64, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00, 0x03, 0x00,
                                                0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01};

// Writes the value low byte first, as the file stores its numbers: 1234 (0x04D2) at offset 6
// becomes D2 04 00 00. The vector is taken by value, so kDefaultFile stays untouched and calls can
// be nested. The caller must leave room for four bytes from `at`.
std::vector<std::uint8_t> WithWord(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return bytes;
}

// Also works on its own copy; `at` must lie inside the vector, since the index is not checked.
std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// Plays the part of the display's list of rates for DecodeConfig, with 60 as the one rate on
// offer. The default file holds rate 0 and is still accepted, so 0 does not need to be offered.
bool Offers60(std::uint32_t rate) { return rate == 60; }

// Pins the layout byte for byte, because files already saved must stay readable; the tests below
// build their input from the same 28 bytes.
TEST(ConfigFileTest, DefaultsEncodeAsTheKnownBytes) {
  const ConfigBytes bytes = EncodeConfig(ConfigValues{});
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kDefaultFile);
}

TEST(ConfigFileTest, EveryFieldIsReadAtTheEdgesItAcceptsAndRefusedPastThem) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  };
  const auto& d = kDefaultFile;
  // Each row departs from the accepted defaults in one field or in the length, so a refusal can
  // only come from that change. The offsets are 0 version, 4 accessible menus, 5 3D, 6 refresh
  // rate, 10 music, 14 sound, 18 effects level, 22 smooth scrolling, 23 frame-rate cap and 27 full
  // screen. A field added to the file needs its own rows here.
  const Case cases[] = {
      {"defaults", d, true},
      {"accessible menus 1", WithByte(d, 4, 1), true},
      {"accessible menus 2", WithByte(d, 4, 2), false},
      {"3D off", WithByte(d, 5, 0), true},
      {"3D 2", WithByte(d, 5, 2), false},
      {"refresh rate offered", WithWord(d, 6, 60), true},
      {"refresh rate not offered", WithWord(d, 6, 61), false},
      {"music volume 0", WithWord(d, 10, 0), true},
      {"music volume -1", WithWord(d, 10, 0xFFFFFFFF), false},
      {"music volume 101", WithWord(d, 10, 101), false},
      {"sound volume 0", WithWord(d, 14, 0), true},
      {"sound volume -1", WithWord(d, 14, 0xFFFFFFFF), false},
      {"sound volume 101", WithWord(d, 14, 101), false},
      {"effects level 0", WithWord(d, 18, 0), true},
      {"effects level -1", WithWord(d, 18, 0xFFFFFFFF), false},
      {"effects level 4", WithWord(d, 18, 4), false},
      {"smooth scrolling off", WithByte(d, 22, 0), true},
      {"smooth scrolling 2", WithByte(d, 22, 2), false},
      {"frame-rate cap 25", WithWord(d, 23, 25), true},
      {"frame-rate cap 50", WithWord(d, 23, 50), true},
      {"frame-rate cap 100", WithWord(d, 23, 100), true},
      {"frame-rate cap 24", WithWord(d, 23, 24), false},
      {"frame-rate cap 101", WithWord(d, 23, 101), false},
      {"frame-rate cap -25", WithWord(d, 23, static_cast<std::uint32_t>(-25)), false},
      {"windowed", WithByte(d, 27, 0), true},
      {"full screen 2", WithByte(d, 27, 2), false},
      {"version 0x00020000", WithWord(d, 0, 0x00020000), false},
      {"20 bytes", std::vector<std::uint8_t>(d.begin(), d.begin() + 20), false},
      {"27 bytes", std::vector<std::uint8_t>(d.begin(), d.begin() + 27), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeConfig(c.bytes, Offers60).has_value(), c.accepted) << c.name;
  }
}

TEST(ConfigFileTest, ReadsEveryFieldByItsOffset) {
  // The numeric fields hold different values, so reading one at another's offset shows up: 0x3C is
  // 60, 0x50 is 80, 0x1E is 30 and 0x32 is 50. The flags for 3D, smooth scrolling and full screen
  // are the reverse of the defaults.
  std::vector<std::uint8_t> bytes = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x3C, 0x00, 0x00, 0x00,
                                     0x50, 0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x01, 0x00,
                                     0x00, 0x00, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00};
  bytes.resize(40, 0xEE);  // a longer file: the tail is ignored
  const std::optional<ConfigValues> values = DecodeConfig(bytes, Offers60);
  ASSERT_TRUE(values);
  EXPECT_TRUE(values->AccessibleMenus);
  EXPECT_FALSE(values->Acceleration3DOption);
  EXPECT_EQ(values->RefreshRate, 60u);
  EXPECT_EQ(values->MusicVolume, 80);
  EXPECT_EQ(values->SoundVolume, 30);
  EXPECT_EQ(values->EffectsLevel, 1);
  EXPECT_FALSE(values->SmoothScrolling);
  EXPECT_EQ(values->FramerateCap, 50);
  EXPECT_FALSE(values->FullScreen);
}

class ConfigTest : public ShellTest {};

TEST_F(ConfigTest, NoFileKeepsTheDefaults) {
  // A missing file counts as success, unlike a corrupt one, for which LoadConfig returns false.
  EXPECT_TRUE(LoadConfig());
  EXPECT_TRUE(Game.Acceleration3D);
  EXPECT_EQ(Game.MusicVolume, 100);
}

TEST_F(ConfigTest, AValidFileSetsTheOptionsAndTheBackEnd) {
  // Three fields are changed at once: 3D off, windowed, music volume 40. The upper-case name
  // checks that the file is found whatever the case of its letters.
  WriteFileBytes("CONFIG.DAT", WithWord(WithByte(WithByte(kDefaultFile, 5, 0), 27, 0), 10, 40));
  EXPECT_TRUE(LoadConfig());
  EXPECT_FALSE(Game.Acceleration3DOption);
  // The saved option also decides the back end in use, so both flags must follow the file.
  EXPECT_FALSE(Game.Acceleration3D);
  EXPECT_FALSE(Game.FullScreen);
  EXPECT_EQ(Game.MusicVolume, 40);
}

TEST_F(ConfigTest, ACorruptFileKeepsEveryDefault) {
  // Valid fields before the bad one must not be taken either.
  WriteFileBytes("config.dat", WithWord(WithByte(kDefaultFile, 5, 0), 23, static_cast<std::uint32_t>(-1)));
  EXPECT_FALSE(LoadConfig());
  EXPECT_TRUE(Game.Acceleration3D);
  EXPECT_TRUE(Game.Acceleration3DOption);
  EXPECT_EQ(Game.FramerateCap, 0);
}

// The ambient spawner and the bubble emitters step by (4 - level): they rely
// on no other level ever reaching the game.
TEST_F(ConfigTest, OnlyEffectsLevelsZeroToThreeReachTheGame) {
  // The refused levels come first, while the game still holds its default of 3; the accepted level
  // 0 must come last because it changes Game. 0xFFFFFFFF is -1 when read as a signed number.
  for (std::uint32_t level : {4u, 5u, 0xFFFFFFFFu}) {
    WriteFileBytes("config.dat", WithWord(kDefaultFile, 18, level));
    EXPECT_FALSE(LoadConfig()) << level;
    EXPECT_EQ(Game.EffectsLevel, 3) << level;
  }
  WriteFileBytes("config.dat", WithWord(kDefaultFile, 18, 0));
  EXPECT_TRUE(LoadConfig());
  EXPECT_EQ(Game.EffectsLevel, 0);
}

TEST_F(ConfigTest, ARateTheDisplayDoesNotOfferMakesTheFileCorrupt) {
  // 1234 is a rate the display does not list, so the whole file is refused and the rate stays at
  // its default of 0.
  WriteFileBytes("config.dat", WithWord(kDefaultFile, 6, 1234));
  EXPECT_FALSE(LoadConfig());
  EXPECT_EQ(Game.RefreshRate, 0u);
}

TEST_F(ConfigTest, SaveWritesTheOptionsAndReplacesAFileOfAnyCase) {
  // The old file is longer than the 28 bytes of a config, so a save that only wrote over its start
  // would leave a tail of 0xEE and fail the comparison below.
  WriteFileBytes("Config.Dat", std::vector<std::uint8_t>(40, 0xEE));
  Game.Acceleration3DOption = false;
  Game.SoundVolume = 70;
  ASSERT_TRUE(SaveConfig());
  EXPECT_EQ(ReadBytes("Config.Dat"), WithWord(WithByte(kDefaultFile, 5, 0), 14, 70));
  std::vector<std::string> names;
  // Lists the working folder, which must hold the one file under its old spelling: a save under
  // "config.dat" would appear as a second entry.
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"Config.Dat"}) << "no temporary file and no second config";
}

// A full disk: the temporary file the save writes first is the device that
// is always full, so its flush fails (this works for root as well, whom a
// read-only folder would not stop).
TEST_F(ConfigTest, AFailedSaveLeavesThePreviousFileAndNoTemporaryFile) {
  const std::vector<std::uint8_t> previous = WithWord(kDefaultFile, 10, 20);
  WriteFileBytes("config.dat", previous);
  std::filesystem::create_symlink("/dev/full", "config.dat.tmp");
  // The log has to be open before the save, since the failure message is checked below.
  OpenLog();
  Game.MusicVolume = 90;
  SaveConfigOrLogFailure();
  EXPECT_EQ(ReadBytes("config.dat"), previous);
  // is_symlink looks at the link itself and not at its target, so this tells whether the save
  // removed its temporary name.
  EXPECT_FALSE(std::filesystem::is_symlink("config.dat.tmp"));
  // The elapsed time is part of the compared text, so nothing in this test may advance the clock
  // before the message is written.
  EXPECT_EQ(LogText(), "     0.000 seconds - Failed to Update Configuration File: Keeping Previous File\n");
}

}  // namespace
