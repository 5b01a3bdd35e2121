// Text conversion between the 8-bit ANSI code page and 16-bit wide text, and
// the process's current directory, as the sound code names files. Wide text
// is 16 bits as on Windows, not Linux's 32-bit wchar_t. The ANSI code page
// here is Latin-1: every byte is one character.
#pragma once

#include "platform/win_types.h"

using WCHAR = char16_t;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;

inline constexpr UINT CP_ACP = 0;
inline constexpr DWORD MAX_PATH = 260;

// Converts byteCount bytes (-1: up to and including the terminator). Answers
// the characters written, or with wideCount 0 the characters needed; 0 when
// the buffer is too small.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int byteCount, LPWSTR wide,
                        int wideCount);

// The reverse; characters the code page lacks become defaultChar (or '?'),
// and *usedDefaultChar tells whether that happened.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR text,
                        int byteCount, LPCSTR defaultChar, BOOL* usedDefaultChar);

// The length of the current directory without its terminator when it fits in
// bufferLength characters, else the buffer size it needs (buffer untouched);
// 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
