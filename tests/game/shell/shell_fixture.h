// The fixture of the shell's tests: a fresh scratch folder as the current
// directory, the game state at its start values, and a clock that moves only
// when the test says so.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/ErrorLog.h"
#include "game/shell/GameState.h"
#include "platform/clock.h"
#include "tests/support/temp_folder.h"

namespace shell_test {

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

class ShellTest : public test_support::TempFolderTest {
 protected:
  // The clock starts at 1 second so that no reading is the 0 taken for
  // "not yet set".
  static constexpr std::uint64_t kStartNanoseconds = 1'000'000'000;

  void SetUp() override {
    TempFolderTest::SetUp();
    ResetGameState();
  }

  void TearDown() override {
    CloseLog();
    ResetGameState();
    TempFolderTest::TearDown();
  }

  void AdvanceMilliseconds(std::uint64_t milliseconds) { clock_.Advance(milliseconds * 1'000'000); }

  // The log so far; closes it, so the entries are on the disk.
  std::string LogText() {
    CloseLog();
    return ReadText("ErrorLog.txt");
  }

  platform::ManualClock clock_{kStartNanoseconds, 0};
  platform::ScopedClock scopedClock_{clock_};
};

}  // namespace shell_test
