// The Windows file calls of the uninstaller: deleting files, removing
// folders, listing them and changing attributes. Names resolve like every
// other file name of the system (platform/file_system.h: both separators,
// without regard to case, the exact spelling first) but never through a
// symbolic link: each component is opened relative to its parent without
// following links, and the last one is removed relative to its parent, so a
// link is removed as a link and a path through a link fails.
//
// The last-error values are the system's errno values.
#pragma once

#include <cerrno>

#include "platform/win_types.h"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = ENOENT;
inline constexpr DWORD ERROR_NO_MORE_FILES = ENODATA;

// FILE_ATTRIBUTE_DIRECTORY only for a real folder. A link, and a folder on
// which another file system is mounted, carry FILE_ATTRIBUTE_REPARSE_POINT
// (a link never carries DIRECTORY). READONLY: the owner may not write.
// HIDDEN: the name begins with a full stop. SYSTEM: device nodes, sockets
// and pipes. NORMAL: none of the others.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;

inline constexpr int MAX_PATH = 260;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};

DWORD GetLastError();
void SetLastError(DWORD error);

// Removes a file or a link (never its target); folders are refused.
BOOL DeleteFileA(LPCSTR path);
// Removes an empty folder; a link is refused.
BOOL RemoveDirectoryA(LPCSTR path);

// The pattern is a folder followed by "\*" (or "/*"): every entry of that
// folder, "." and ".." included, in byte order of their names. A folder that
// does not exist fails with ERROR_FILE_NOT_FOUND; a link or a file in its
// path fails with another error.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* found);
BOOL FindClose(HANDLE search);

// FILE_ATTRIBUTE_READONLY takes the owner's write permission away, every
// other value gives it. A link is refused.
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);

using HLOCAL = void*;

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;

// Only FORMAT_MESSAGE_FROM_SYSTEM with FORMAT_MESSAGE_ALLOCATE_BUFFER: the
// system's text for the error, without a line end, in a buffer for
// LocalFree written through `buffer` (which then points to an LPSTR).
// Answers its length; 0 and no buffer when there is no text.
DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, void* arguments);
HLOCAL LocalFree(HLOCAL memory);
