/*
 * Keeps one zero-terminated buffer and moves it to a larger one when the next text does not fit.
 */
#include "uninstall/ResultLog.h"

#include <cstring>
#include <new>

namespace uninstall {

ResultLog::~ResultLog() { delete[] text_; }

bool ResultLog::AppendLogText(const char* text) {
  const std::size_t added = std::strlen(text);
  const std::size_t needed = length_ + added + 1;
  if (needed > capacity_) {
    // With a capacity of 100, a need of 120 gives 200 and a need of 500 gives 500.
    const std::size_t capacity = needed > 2 * capacity_ ? needed : 2 * capacity_;
    char* grown = new (std::nothrow) char[capacity];
    if (grown == nullptr) return false;
    if (text_ != nullptr) std::memcpy(grown, text_, length_);
    delete[] text_;
    text_ = grown;
    capacity_ = capacity;
  }
  std::memcpy(text_ + length_, text, added + 1);
  length_ += added;
  return true;
}

}  // namespace uninstall
