// A fixture for the Huffman, level and tile-set tests: a fresh temporary
// folder as the current directory (the encoder puts its trial files there),
// and little-endian words read and written in byte buffers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

namespace stream_test {

using Bytes = std::vector<std::uint8_t>;

using test_support::File;

inline Bytes ReadWholeFile(const std::string& path) {
  std::ifstream stream(platform::ResolvePath(path.c_str(), false), std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline void AppendWord(Bytes& bytes, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

inline std::uint32_t WordAt(const Bytes& bytes, std::size_t at) {
  std::uint32_t word = 0;
  for (int i = 3; i >= 0; --i) word = (word << 8) | bytes.at(at + static_cast<std::size_t>(i));
  return word;
}

inline void PutWordAt(Bytes& bytes, std::size_t at, std::uint32_t word) {
  for (int i = 0; i < 4; ++i) bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(word >> (8 * i));
}

class TempFolderTest : public test_support::TempFolderTest {
 protected:
  // Runs write on a new file and answers its result and the bytes written.
  template <class Write>
  bool WriteFile(Write write, Bytes& bytes) {
    const std::string name = NextName();
    bool result = false;
    {
      File file(platform::OpenFile(name.c_str(), "wb"));
      EXPECT_NE(file, nullptr);
      if (file == nullptr) return false;
      result = write(file.get());
    }
    bytes = ReadWholeFile(name);
    return result;
  }

  static bool Exists(const char* name) { return std::filesystem::exists(name); }
};

}  // namespace stream_test
