// The Windows value types, structures and handle names the game and engine
// were written with, given fixed widths so their sizes match the originals on
// a 64-bit Linux build (where C++ `long` is 64 bits and must not be used).
#pragma once

#include <cstddef>
#include <cstdint>

using BOOL = std::int32_t;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using HRESULT = std::int32_t;
using SIZE_T = std::size_t;
using ATOM = WORD;
using COLORREF = DWORD;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
// The message parameters and results carry pointers, so they have pointer width.
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Calling conventions of 32-bit Windows; one convention serves on Linux.
#define WINAPI
#define CALLBACK

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct POINT {
  LONG x;
  LONG y;
};

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SIZE {
  LONG cx;
  LONG cy;
};

// The halves are reachable both directly and through `u`, as code written
// against either spelling expects.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  std::int64_t QuadPart;
};

// Handles are pointers to distinct incomplete types so that passing a window
// where a menu is expected fails to compile, as it would on Windows. A module
// handle is the instance handle there too, so the two stay one type.
using HANDLE = struct HANDLE__*;
using HWND = struct HWND__*;
using HINSTANCE = struct HINSTANCE__*;
using HMODULE = HINSTANCE;
using HMENU = struct HMENU__*;
using HICON = struct HICON__*;
using HCURSOR = struct HCURSOR__*;
using HDC = struct HDC__*;
using HBRUSH = struct HBRUSH__*;
using HACCEL = struct HACCEL__*;
// Any drawing object: every GDI handle converts to it, as on Windows.
using HGDIOBJ = void*;
