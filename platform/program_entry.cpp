// main for the programs, which start at WinMain. Lives in its own static
// library so that test programs bringing their own main can link the
// platform without it.
#include "platform/program_entry.h"

#include <string>
#include <vector>

#include "platform/event_script.h"
#include "platform/win_window.h"

int main(int argc, char** argv) {
  platform::StartEventScript();
  const std::string commandLine = platform::CommandLineFromArguments(argc, argv);
  std::vector<char> writable(commandLine.begin(), commandLine.end());
  writable.push_back('\0');
  return WinMain(GetModuleHandleA(nullptr), nullptr, writable.data(), SW_SHOWNORMAL);
}
