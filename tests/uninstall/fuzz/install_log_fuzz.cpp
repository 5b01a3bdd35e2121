// Feeds arbitrary bytes to the install-log reader as an open file, then
// judges every entry it accepts against a fixed program folder, without the
// file system: no entry that passes may lie outside that folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "uninstall/InstallLog.h"
#include "uninstall/LogPathChecks.h"

namespace {

constexpr std::size_t kLargestInput = 4096;
const std::string kProgramFolder = "/fuzz/program";

void CheckAcceptedEntries(const InstallLog& log, bool folders) {
  const int count = folders ? log.GetNumFolders() : log.GetNumFiles();
  for (int i = 0; i < count; ++i) {
    std::string absolute;
    const char* entry = folders ? log.GetFolder(i) : log.GetFile(i);
    if (uninstall::CheckEntry(entry, kProgramFolder, folders, absolute) != uninstall::EntryVerdict::kInside) continue;
    const bool inside = absolute == kProgramFolder ? folders : absolute.starts_with(kProgramFolder + "/");
    if (!inside || absolute.find("/..") != std::string::npos || absolute.find("/./") != std::string::npos) {
      std::fprintf(stderr, "accepted outside the program folder: %s -> %s\n", entry, absolute.c_str());
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > kLargestInput) return 0;
  FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (file == nullptr) return 0;
  InstallLog log(nullptr);
  log.Load(file);
  std::fclose(file);
  CheckAcceptedEntries(log, false);
  CheckAcceptedEntries(log, true);
  return 0;
}
