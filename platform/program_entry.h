// The program entry. A program defines WinMain; the platform_main library
// provides main, which builds the command line and calls it. The programs'
// module handle is the instance handle WinMain receives.
#pragma once

#include <string>

#include "platform/win_types.h"

// Defined by the program. The command line is writable and holds the
// arguments after the program name joined with single blanks; the result is
// the exit code.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The program's instance for null, null for any named module.
HMODULE GetModuleHandleA(LPCSTR moduleName);

inline HMODULE GetModuleHandle(LPCSTR moduleName) { return GetModuleHandleA(moduleName); }

namespace platform {

// The arguments after the program name joined with single blanks.
std::string CommandLineFromArguments(int argc, const char* const* argv);

}  // namespace platform
