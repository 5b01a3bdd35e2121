// The entries of a log text, for comparing what was logged without the times.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace shell_test {

// Each entry's text with its further lines joined by "\n", the time prefix
// and the indentation taken off.
inline std::vector<std::string> LogEntries(const std::string& log) {
  constexpr std::size_t kPrefix = 21;
  std::vector<std::string> entries;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    const bool continuation = line.rfind(std::string(kPrefix, ' '), 0) == 0;
    const std::string text = line.size() >= kPrefix ? line.substr(kPrefix) : line;
    if (continuation && !entries.empty()) {
      entries.back() += "\n" + text;
    } else {
      entries.push_back(text);
    }
  }
  return entries;
}

}  // namespace shell_test
