// A fixture that runs each test in a fresh temporary folder as the current
// directory, removed afterwards, with its files written and opened through
// the platform's file calls like the code under test does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace test_support {

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

inline bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  File file(platform::OpenFile(path.c_str(), "wb"));
  return file != nullptr &&
         (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size());
}

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "windhound_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(root_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
  }

  std::string NextName() { return "file" + std::to_string(fileNumber_++) + ".bin"; }

  // Writes the bytes as a new file and opens it for reading.
  File OpenBytes(const std::vector<std::uint8_t>& bytes) {
    const std::string name = NextName();
    EXPECT_TRUE(WriteBytes(name, bytes));
    return File(platform::OpenFile(name.c_str(), "rb"));
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
  int fileNumber_ = 0;
};

}  // namespace test_support
