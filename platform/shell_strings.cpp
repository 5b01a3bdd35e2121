/*
 * Scans and joins null-terminated strings in place, allocating nothing: the searches return
 * pointers into the caller's text, and appending needs room in the caller's buffer.
 */
#include "platform/shell_strings.h"

#include <cstring>

int StrSpnA(LPCSTR text, LPCSTR set) { return static_cast<int>(std::strspn(text, set)); }

LPSTR StrChrA(LPCSTR text, WORD character) {
  for (; *text != '\0'; ++text) {
    // The unsigned cast lets characters from 0x80 up match: 0xE9 compares as 233, not as -23.
    if (static_cast<unsigned char>(*text) == character) return const_cast<LPSTR>(text);
  }
  return nullptr;
}

LPSTR StrRChrA(LPCSTR start, LPCSTR end, WORD character) {
  if (end == nullptr) end = start + std::strlen(start);
  for (LPCSTR at = end; at != start;) {
    --at;
    if (static_cast<unsigned char>(*at) == character) return const_cast<LPSTR>(at);
  }
  return nullptr;
}

LPSTR StrNCatA(LPSTR front, LPCSTR back, int count) {
  char* end = front + std::strlen(front);
  for (int i = 0; i < count && back[i] != '\0'; ++i) *end++ = back[i];
  *end = '\0';
  return front;
}
