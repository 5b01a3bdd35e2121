// What the uninstaller needs to know of the machine's folders to judge a
// program folder: canonical names and the home folders of the accounts.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The absolute path with every link resolved, or an empty string when the
// path does not exist.
std::string CanonicalPath(const char* path);

// $HOME and the home folder of every account in the password database,
// canonical where they exist.
std::vector<std::string> HomeFolders();

}  // namespace platform
