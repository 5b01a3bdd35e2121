// The second start up to the window: the quoted log path, the log itself and
// every check of what it names. A log is either accepted whole or refused
// with the message to show; nothing is deleted before it is accepted.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uninstall/InstallLog.h"
#include "uninstall/Uninstaller.h"

namespace uninstall {

struct AcceptedLog {
  std::unique_ptr<InstallLog> log;
  std::string title;
  CheckedPaths paths;
};

// The message that refuses the log, or an empty text when `accepted` holds
// it. `argument` is the command line after the program name.
std::string AcceptLog(std::string_view argument, AcceptedLog& accepted);

// The checks of what the log names, given the canonical folder that holds
// the log and the machine's home folders; apart for a caller that has no
// file system to ask (the fuzz harness).
std::string CheckLogPaths(const InstallLog& log, const std::string& logFolder,
                          const std::vector<std::string>& homeFolders, CheckedPaths& paths);

}  // namespace uninstall
