/*
 * Both overloads end in the callback version, where WriteWhole fills and closes the ".tmp" file
 * before ReplaceFile puts it in the target's place.
 */
#include "game/shell/AtomicFile.h"

#include <string>

#include "platform/file_system.h"

namespace {

bool WriteWhole(const char* windowsPath, const std::function<bool(FILE*)>& write) {
  FILE* file = platform::OpenFile(windowsPath, "wb");
  if (file == nullptr) return false;
  const bool written = write(file) && std::fflush(file) == 0;
  // Buffered bytes can still fail on flush or close, so both results count. The file is closed
  // even after a failed write, which releases it before the removal.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

bool WriteFileAtomically(const char* windowsPath, const void* bytes, std::size_t size) {
  return WriteFileAtomically(windowsPath, [&](FILE* file) { return std::fwrite(bytes, 1, size, file) == size; });
}

bool WriteFileAtomically(const char* windowsPath, const std::function<bool(FILE*)>& write) {
  const std::string temporary = std::string(windowsPath) + ".tmp";
  if (WriteWhole(temporary.c_str(), write) && platform::ReplaceFile(temporary.c_str(), windowsPath)) return true;
  platform::RemoveFile(temporary.c_str());
  return false;
}
