// Writes "install.log" files for the uninstaller's tests with the engine's
// encoder: a log is a list of data items, built here from its groups.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace install_log_test {

using Bytes = std::vector<std::uint8_t>;

Bytes Word(std::uint32_t value);
// The text and its terminating zero.
Bytes Text(const std::string& text);

struct LogContents {
  std::uint32_t version = 0x00010000;
  std::vector<Bytes> application;  // title, path, extra value, ...
  std::vector<std::string> folders;
  std::vector<std::string> files;
  std::vector<std::vector<Bytes>> laterGroups;
};

// A log with a title, a path, an extra value and the lists.
LogContents StandardLog(const std::string& title, const std::string& path, std::vector<std::string> files,
                        std::vector<std::string> folders);

// Version item, group sizes and entries, in stream order.
std::vector<Bytes> ItemsOf(const LogContents& log);

// The stream of the items, encoded in a scratch file in the current folder;
// empty when the encoder refuses them.
Bytes EncodeItems(const std::vector<Bytes>& items);

bool WriteBytesTo(const std::string& path, const Bytes& bytes);
inline bool WriteLog(const std::string& path, const LogContents& log) {
  return WriteBytesTo(path, EncodeItems(ItemsOf(log)));
}

}  // namespace install_log_test
