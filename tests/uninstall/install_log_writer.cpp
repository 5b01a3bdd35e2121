/*
 * Turns the groups of a log into a flat list of byte items and runs them through the engine's
 * Huffman coder. StandardLog fills the groups, ItemsOf puts the version and the group sizes ahead
 * of the entries, and EncodeItems goes through a scratch file because the coder writes to an open
 * FILE.
 */
#include "tests/uninstall/install_log_writer.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/files/KHuffman.h"

namespace install_log_test {

Bytes Word(std::uint32_t value) {
  Bytes bytes;
  // Lowest byte first on any host: 0x00010000 becomes 00 00 01 00.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  return bytes;
}

Bytes Text(const std::string& text) {
  Bytes bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

LogContents StandardLog(const std::string& title, const std::string& path, std::vector<std::string> files,
                        std::vector<std::string> folders) {
  LogContents log;
  log.application = {Text(title), Text(path), Word(7)};
  log.files = std::move(files);
  log.folders = std::move(folders);
  return log;
}

// The sizes follow the same order as the entries: application, folders, files, later groups. Three
// application items, one folder and two files give the words 3, 1, 2 in a 12-byte item.
std::vector<Bytes> ItemsOf(const LogContents& log) {
  std::vector<Bytes> entries = log.application;
  Bytes sizes = Word(static_cast<std::uint32_t>(log.application.size()));
  auto appendWord = [&sizes](std::size_t value) {
    const Bytes word = Word(static_cast<std::uint32_t>(value));
    sizes.insert(sizes.end(), word.begin(), word.end());
  };
  appendWord(log.folders.size());
  for (const std::string& folder : log.folders) entries.push_back(Text(folder));
  appendWord(log.files.size());
  for (const std::string& file : log.files) entries.push_back(Text(file));
  for (const std::vector<Bytes>& group : log.laterGroups) {
    appendWord(group.size());
    entries.insert(entries.end(), group.begin(), group.end());
  }
  std::vector<Bytes> items = {Word(log.version), sizes};
  items.insert(items.end(), entries.begin(), entries.end());
  return items;
}

Bytes EncodeItems(const std::vector<Bytes>& items) {
  const std::string scratch = "encoded_log.tmp";
  // UseData takes a pointer to mutable chars, so the coder works on copies and the caller's items
  // stay untouched.
  std::vector<Bytes> buffers = items;
  {
    FILE* file = std::fopen(scratch.c_str(), "wb");
    if (file == nullptr) return {};
    KHuffman coder(KHuffmanBlockSize1);
    coder.UseFile(file);
    for (Bytes& buffer : buffers) {
      // One segment per item: every item size divides into it.
      const int size = static_cast<int>(buffer.size());
      // An empty item still gets a segment size of 1, never 0.
      coder.UseData(reinterpret_cast<char*>(buffer.data()), size, size > 0 ? size : 1);
    }
    const bool encoded = coder.EncodeData();
    // Closing flushes the buffered output, which has to happen before the scratch file is read
    // back.
    std::fclose(file);
    if (!encoded) {
      std::filesystem::remove(scratch);
      return {};
    }
  }
  std::ifstream stream(scratch, std::ios::binary);
  Bytes bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  std::filesystem::remove(scratch);
  return bytes;
}

bool WriteBytesTo(const std::string& path, const Bytes& bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A path that cannot be opened leaves the stream failed, so nothing is written and the result is
  // false.
  return static_cast<bool>(stream);
}

}  // namespace install_log_test
