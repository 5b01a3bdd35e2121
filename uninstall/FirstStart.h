// The first start: the uninstaller copies itself out of the program folder
// it is about to remove and starts the copy with the log beside it.
#pragma once

#include <string>
#include <string_view>

namespace uninstall {

// True for a command line of nothing but blanks and tabs.
bool IsBlankCommandLine(std::string_view commandLine);

// Copies the running program into the Windows folder and starts the copy
// with the quoted path of the "install.log" beside the running program, in
// the root folder and with this process's environment; does not wait.
// Answers the message to show, or an empty text when the copy was started.
std::string RunFirstStart();

}  // namespace uninstall
