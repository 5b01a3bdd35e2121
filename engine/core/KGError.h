// The result value of every fallible engine operation: an error type and an
// owned copy of a message text. It crosses the boundary between the engine
// library and the game by value, so it keeps exactly these two fields.
#pragma once

#include <cstdint>

enum KGErrorTypeEnum : std::int32_t {
  KGErrorNone = 0,
  KGErrorFailed = 1,
  KGErrorCreation = 3,
  KGErrorSystemQuery = 5,
  KGErrorEngine = 6,
  KGErrorFileOpen = 7,
  KGErrorFormatted = 9,
  KGErrorNotFailure = 10,
};

class KGError {
 public:
  KGError() = default;
  explicit KGError(KGErrorTypeEnum type) : type_(type) {}
  // printf-style: type 9. Never pass text that is not a program literal as
  // the format; wrap it in "%s".
  explicit KGError(const char* format, ...) __attribute__((format(printf, 2, 3)));
  KGError(KGErrorTypeEnum type, const char* text);
  KGError(const KGError& other);
  ~KGError();

  KGError& operator=(const KGError& other);

  void Set(KGErrorTypeEnum type, const char* text);

  // The left message, a newline, then the right message with every further
  // line indented by one TAB; the type is always the right operand's.
  KGError operator+(const KGError& other) const;

  bool operator!() const { return IsError(); }
  bool IsError() const { return type_ != KGErrorNone && type_ != KGErrorNotFailure; }

  char* GetErrorMessage() const { return message_; }
  KGErrorTypeEnum GetErrorType() const { return type_; }
  const char* ErrorTypeText() const { return "Error"; }

 private:
  KGErrorTypeEnum type_ = KGErrorNone;
  char* message_ = nullptr;
};
