// Processes and the program's own file: the path of the
// running program, the Windows folder, copying a file, and starting another
// program without waiting for it.
#pragma once

#include <string>
#include <vector>

#include "platform/win_files.h"
#include "platform/win_types.h"

// With a null module: the real path of the running program, links resolved.
// A buffer too small gets what fits, terminated, and the answer is its size.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// A folder private to this process, made owner-only with a unique name under
// $TMPDIR (else /tmp) on the first call; the same folder on later calls.
// Answers the length, or the size needed (terminator included) when the
// buffer is too small; 0 when the folder cannot be made.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

// Copies the contents and gives the copy owner-only permissions, execute
// included. An existing target is replaced only when failIfExists is FALSE.
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);

struct SECURITY_ATTRIBUTES;

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  BYTE* lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};

// Fills only the size; the rest is zero.
void GetStartupInfoA(STARTUPINFOA* info);

// The command line is split by the Windows rules (double quotes group blanks
// and are removed; backslashes before a quote escape it); its first word is
// started as the program, the rest as its arguments, without a shell, in the
// given current directory (a drive root such as "C:\" means "/") and with
// the environment block ("NAME=value\0...\0\0"; null: this process's). It
// does not wait. FALSE with the last error set when the program cannot be
// started. The application name must be null.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                    SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, STARTUPINFOA* startupInfo,
                    PROCESS_INFORMATION* processInformation);

// Closes the process and thread handles of CreateProcessA.
BOOL CloseHandle(HANDLE handle);

namespace platform {

// The words of a command line by the Windows rules.
std::vector<std::string> SplitCommandLine(const char* commandLine);

}  // namespace platform
