// A program for the program-entry test: it reports what main handed WinMain
// and exits with the length of the command line.
#include <cstdio>
#include <cstring>

#include "platform/program_entry.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
  const std::size_t length = std::strlen(commandLine);
  std::printf("[%s] instance %s, previous %s, show %d\n", commandLine,
              instance == GetModuleHandleA(nullptr) && instance != nullptr ? "ok" : "wrong",
              previous == nullptr ? "none" : "some", showCommand);
  std::memset(commandLine, '*', length);
  return static_cast<int>(length);
}
