// The text of what a run did, shown in the "Uninstall Log" dialog. It grows
// geometrically so that appending a line costs no copy of the whole log.
#pragma once

#include <cstddef>

namespace uninstall {

class ResultLog {
 public:
  ResultLog() = default;
  ~ResultLog();

  ResultLog(const ResultLog&) = delete;
  ResultLog& operator=(const ResultLog&) = delete;

  // False when memory runs out; the log then keeps its text.
  bool AppendLogText(const char* text);

  // Null until something was appended.
  const char* Text() const { return text_; }
  std::size_t Length() const { return length_; }

 private:
  char* text_ = nullptr;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace uninstall
