// The program's module handle and its command line.
#include <cstdint>

#include "platform/program_entry.h"

namespace {

// Any distinct non-null value serves: nothing reads through the handle.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(std::uintptr_t{0x400000});

}  // namespace

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  return moduleName == nullptr ? kProgramModule : nullptr;
}

namespace platform {

std::string CommandLineFromArguments(int argc, const char* const* argv) {
  std::string commandLine;
  for (int index = 1; index < argc; ++index) {
    if (index > 1) {
      commandLine += ' ';
    }
    commandLine += argv[index];
  }
  return commandLine;
}

}  // namespace platform
