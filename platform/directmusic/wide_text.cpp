// Latin-1 conversions and the current directory.
#include "platform/directmusic/wide_text.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Converts one unit at a time by widening or narrowing it, so input and output counts are equal
// and the needed size is known before anything is written. Both converters ignore the code page
// and flags, and given an explicit count they add no terminator.
int LengthWithTerminator(LPCSTR text) { return static_cast<int>(std::strlen(text)) + 1; }

int LengthWithTerminator(LPCWSTR wide) {
  int length = 0;
  while (wide[length] != 0) ++length;
  return length + 1;
}

}  // namespace

int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int byteCount, LPWSTR wide, int wideCount) {
  if (text == nullptr || byteCount == 0 || byteCount < -1 || wideCount < 0) return 0;
  const int count = byteCount == -1 ? LengthWithTerminator(text) : byteCount;
  if (wideCount == 0) return count;
  if (wide == nullptr || wideCount < count) return 0;
  // Going through unsigned char keeps 0xE9 as 0x00E9; a signed char would be sign-extended to
  // 0xFFE9.
  for (int i = 0; i < count; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  return count;
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int wideCount, LPSTR text, int byteCount,
                        LPCSTR defaultChar, BOOL* usedDefaultChar) {
  // Cleared before the checks, so the caller gets a definite value even when the call fails.
  if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
  if (wide == nullptr || wideCount == 0 || wideCount < -1 || byteCount < 0) return 0;
  const int count = wideCount == -1 ? LengthWithTerminator(wide) : wideCount;
  if (byteCount == 0) return count;
  if (text == nullptr || byteCount < count) return 0;
  const char replacement = defaultChar != nullptr ? *defaultChar : '?';
  for (int i = 0; i < count; ++i) {
    // Works on 16-bit units, so a character stored as a surrogate pair becomes two replacements.
    const bool representable = wide[i] <= 0xFF;
    if (!representable && usedDefaultChar != nullptr) *usedDefaultChar = TRUE;
    text[i] = representable ? static_cast<char>(wide[i]) : replacement;
  }
  return count;
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  // With a null buffer getcwd allocates the result itself, which is why it is freed once copied.
  char* directory = getcwd(nullptr, 0);
  if (directory == nullptr) return 0;
  const std::string path(directory);
  free(directory);
  // Counts the terminator, unlike the success result: "/tmp" needs 5 and returns 4 when it fits.
  const auto needed = static_cast<DWORD>(path.size() + 1);
  if (buffer == nullptr || bufferLength < needed) return needed;
  std::memcpy(buffer, path.c_str(), needed);
  return needed - 1;
}
