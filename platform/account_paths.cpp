/*
 * Collects home folders from the environment and the account database, each passed through
 * CanonicalPath where it resolves.
 */
#include "platform/account_paths.h"

#include <pwd.h>
#include <stdlib.h>

namespace platform {
namespace {

void AddHome(const char* home, std::vector<std::string>& folders) {
  // An unset or empty home adds no entry.
  if (home == nullptr || *home == '\0') return;
  const std::string canonical = CanonicalPath(home);
  // An unresolvable home is kept as written; duplicates are kept too.
  folders.push_back(canonical.empty() ? std::string(home) : canonical);
}

}  // namespace

std::string CanonicalPath(const char* path) {
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return {};
  std::string canonical(resolved);
  // realpath allocated this buffer with malloc.
  free(resolved);
  return canonical;
}

std::vector<std::string> HomeFolders() {
  std::vector<std::string> folders;
  AddHome(getenv("HOME"), folders);
  setpwent();
  while (const passwd* account = getpwent()) AddHome(account->pw_dir, folders);
  endpwent();
  return folders;
}

}  // namespace platform
