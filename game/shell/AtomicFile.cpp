#include "game/shell/AtomicFile.h"

#include <cstdio>
#include <string>

#include "platform/file_system.h"

namespace {

bool WriteWhole(const char* windowsPath, const void* bytes, std::size_t size) {
  FILE* file = platform::OpenFile(windowsPath, "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size && std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

}  // namespace

bool WriteFileAtomically(const char* windowsPath, const void* bytes, std::size_t size) {
  const std::string temporary = std::string(windowsPath) + ".tmp";
  if (WriteWhole(temporary.c_str(), bytes, size) && platform::ReplaceFile(temporary.c_str(), windowsPath)) {
    return true;
  }
  platform::RemoveFile(temporary.c_str());
  return false;
}
