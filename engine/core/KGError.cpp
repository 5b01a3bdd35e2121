// Message ownership and chaining of engine errors.
#include "engine/core/KGError.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// A heap copy the value owns, or null when memory runs out.
char* CopyText(const char* text) {
  const std::size_t size = std::strlen(text) + 1;
  char* copy = new (std::nothrow) char[size];
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

// Adds a tab after each newline and leaves the first line alone: "a\nb" becomes a, newline, tab,
// b.
std::string IndentFollowingLines(const char* text) {
  std::string indented;
  for (const char* c = text; *c != '\0'; ++c) {
    indented += *c;
    if (*c == '\n') indented += '\t';
  }
  return indented;
}

}  // namespace

KGError::KGError(const char* format, ...) : type_(KGErrorFormatted) {
  if (format == nullptr) return;
  va_list args;
  va_start(args, format);
  // vsnprintf uses up its argument list, and the text is formatted twice, once to measure and once
  // to write, so the measuring pass gets a copy.
  va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // An empty result or a negative return leaves the message null, while the type still marks an
  // error.
  if (length + 1 >= 2) {
    const std::size_t size = static_cast<std::size_t>(length) + 1;
    message_ = new (std::nothrow) char[size];
    if (message_ != nullptr) std::vsnprintf(message_, size, format, args);
  }
  va_end(args);
}

KGError::KGError(KGErrorTypeEnum type, const char* text) { Set(type, text); }

KGError::KGError(const KGError& other) { Set(other.type_, other.message_); }

KGError::~KGError() { delete[] message_; }

KGError& KGError::operator=(const KGError& other) {
  Set(other.type_, other.message_);
  return *this;
}

// Copies before freeing, so the value's own message survives being passed in.
void KGError::Set(KGErrorTypeEnum type, const char* text) {
  type_ = type;
  char* copy = text != nullptr ? CopyText(text) : nullptr;
  delete[] message_;
  message_ = copy;
}

// Joining "a" with "b\nc" gives a, newline, b, newline, tab, c. With no left text the right one
// stands alone. Adding a right operand of type KGErrorNone yields a value that is no error,
// whatever the left one was.
KGError KGError::operator+(const KGError& other) const {
  const std::string left = message_ != nullptr ? message_ : "";
  const std::string right = IndentFollowingLines(other.message_ != nullptr ? other.message_ : "");
  const std::string joined = left.empty() ? right : left + "\n" + right;
  KGError result(other.type_);
  if (!joined.empty()) result.Set(other.type_, joined.c_str());
  return result;
}
