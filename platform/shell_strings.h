// The shell's string helpers that the uninstaller builds its command line,
// paths and status line with.
#pragma once

#include "platform/win_types.h"

// The length of the leading run of `text` made of characters of `set`.
int StrSpnA(LPCSTR text, LPCSTR set);

// The first occurrence of the character, or null.
LPSTR StrChrA(LPCSTR text, WORD character);

// The last occurrence of the character before `end` (null: the terminator),
// or null.
LPSTR StrRChrA(LPCSTR start, LPCSTR end, WORD character);

// Appends at most `count` characters of `back` to `front` and a terminator;
// the count does not include the terminator. Answers `front`.
LPSTR StrNCatA(LPSTR front, LPCSTR back, int count);
